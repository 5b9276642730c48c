// typeset/Paginator.cpp
#include "typeset/Paginator.h"

#include "document/TatebonDoc.h"
#include "platform/Thread.h"
#include "workers/WaitHelper.h"

int CPaginator::StartPriority() const {
    return kPriorityBelowNormal;
}

void CPaginator::Finish(int nStatus, int nLastPage) {
    m_pDoc->SetLastPage(nLastPage);
    m_nStatus.store(nStatus);
    m_bFinished.store(true, std::memory_order_release);
    waiting::NotifyPublished();
}

namespace {

// Pagination's sink, listing the headings of rich typesetting as it goes.
struct CPaginatorSink : CPaginationOrderSink {
    HeadingTable& headings;
    int nPage;
    void Heading(int nLevel, int32_t nOffset, int32_t nLength) {
        headings.Add({nLevel, nPage, nOffset, nLength, false});
    }
    void HeadingBlock(int nLevel, int32_t nOffset, int32_t nLength) {
        headings.Add({nLevel, nPage, nOffset, nLength, true});
    }
};

}  // namespace

void CPaginator::DoWork() {
    m_nStatus.store(-1);
    // Our own reference: the book stays alive for this run even if another is opened.
    const auto pText = m_pDoc->GetText();
    if (!pText->IsLoaded()) return Finish(0, m_pDoc->GetLastPage());
    const WalkGrid grid{m_nColumns.load(), m_nChars.load(), m_bKeepLastLine.load() != 0,
                        m_bHideAnnotations.load() != 0, m_bRich.load() != 0};
    PageStartTable& table = m_pDoc->PageStarts();
    table.Set(0, 0);
    if (!grid.Advances()) return Finish(0, 0);  // would never end

    CBufferSource src(pText->Data(), pText->Length());
    int nPage = 0;
    uint64_t nState = 0;  // what the page before handed on (rich typesetting)
    while (!src.AtEnd() && nPage + 1 < PageStartTable::kSize) {
        if (m_nStatus.load(std::memory_order_relaxed) == kStopRequest) return;
        CPaginatorSink sink{{}, m_pDoc->Headings(), nPage};
        WalkPage(src, sink, grid, nState);
        nState = sink.nNextState;
        if (sink.nNextStart >= 0) {
            table.Set(nPage + 1, sink.nNextStart, sink.nNextState);
            m_pDoc->SetLastPage(nPage);
        }
        // Published after the entry, so a reader that sees the count sees the start.
        m_nPagesDone.store(nPage, std::memory_order_release);
        waiting::NotifyPublished();
        ++nPage;
    }
    Finish(nPage - 1, nPage - 1);
}
