// typeset/Pagination.cpp
#include "typeset/Pagination.h"

#include <chrono>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/ErrorReport.h"
#include "typeset/Paginator.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

void ResetProgress(CPaginator& paginator) {
    paginator.m_nPagesDone.store(-2);
    paginator.m_bFinished.store(false);
}

void ResetPageStarts(CTatebonDoc& doc) {
    doc.PageStarts().Set(0, 0);
    doc.SeekToPage(0);
    doc.StorePageStart(0);
    doc.ClearPageStarts();
    doc.Headings().Reset();
}

// A thread that is not running is never waited for: without one, no pass will ever
// make the paginator idle or finished.
bool EnsureRunning(CPaginator& paginator) {
    if (paginator.IsRunning() || paginator.Start()) return true;
    ReportError(u"ページ計算", Utf8ToUtf16("pagination cannot run: " + paginator.StartFailure()));
    return false;
}

}  // namespace

bool StartPagination(CPaginator& paginator, CTatebonDoc& doc, const WalkGrid& grid) {
    if (!paginator.m_pDoc) paginator.m_pDoc = &doc;
    if (!EnsureRunning(paginator)) {
        ResetProgress(paginator);
        ResetPageStarts(doc);
        return false;
    }
    ResetProgress(paginator);
    paginator.m_nStatus.store(CPaginator::kStopRequest);
    // Idle, not merely waiting: a pass triggered a moment ago may not have begun yet.
    waiting::WaitUntil([&] { return paginator.IsIdle(); }, 100ms);
    // A pass that ended while we waited may have published its results: drop them.
    ResetProgress(paginator);
    ResetPageStarts(doc);

    paginator.m_bKeepLastLine.store(grid.bKeepLastLine ? 1 : 0);
    paginator.m_bHideAnnotations.store(grid.bHideAnnotations ? 1 : 0);
    paginator.m_bRich.store(grid.bRich ? 1 : 0);
    paginator.m_nColumns.store(grid.nColumns);
    paginator.m_nChars.store(grid.nChars);
    // The paginator already runs below normal priority from its start; Linux would not
    // let it be raised and lowered again, so there is nothing to set here.
    paginator.Trigger();
    return true;
}

void StopPagination(CPaginator& paginator, int nLastPage) {
    if (paginator.IsRunning()) {
        paginator.m_nStatus.store(CPaginator::kStopRequest);
        waiting::WaitUntil([&] { return paginator.IsIdle() || paginator.HasExited(); }, 100ms);
    }
    paginator.m_nPagesDone.store(-2);
    paginator.m_nStatus.store(nLastPage);
    paginator.m_bFinished.store(true, std::memory_order_release);
}

bool WaitForPagination(const CPaginator& paginator) {
    if (!paginator.IsRunning()) return false;
    const auto finished = [&] { return paginator.m_bFinished.load(std::memory_order_acquire); };
    waiting::WaitUntil([&] { return finished() || paginator.HasExited(); }, 100ms);
    return finished();
}
