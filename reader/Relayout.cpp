// reader/Relayout.cpp: the book laid out again after an open or a setting that changes
// the page grid.
#include <algorithm>
#include <chrono>

#include "document/ReadingPosition.h"
#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "reader/TatebonView.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

intptr_t CTatebonView::OnReformat(uintptr_t /*wParam*/, intptr_t lParam) {
    ++m_nReformats;
    // The grid must not change under a page being drawn.
    if (IsRendererRunning()) m_renderer.WaitIdle();

    // The page to come back to, and where its text began: lParam 0 the stored reading
    // position, any other the text on the screen, read before pagination forgets it.
    int nPage = 0;
    int32_t nOffset = -1;
    const std::u16string strTitle = m_doc.GetTitle();
    if (lParam == 0) {
        if (!strTitle.empty()) {
            nPage = std::max(0, GetProfileInt(u"Cur", strTitle, 0));
            nOffset = ReadPositionOffset(u"Cur", strTitle);
        }
    } else {
        nPage = std::max(0, m_nCurPage.load());
        if (nPage < PageStartTable::kSize) nOffset = m_doc.PageStarts().Get(nPage);
    }
    ComputeLayoutMetrics();
    m_nCurPage = nPage;

    if (IsRendererRunning()) m_renderer.WaitIdle();
    if (!StartPagination()) return 0;  // reported; there is nothing to show

    // Until the page holding the offset is known, then until it and the two after it
    // are delimited, or the whole book is. Without an offset in the text the page
    // stands as stored.
    const int32_t nLength = m_doc.GetTextLength();
    waiting::WaitUntil(
        [&] {
            const bool bFinished = m_paginator.m_bFinished.load();
            const PageOfOffset found =
                FindPageOfOffset(m_doc.PageStarts(), nOffset, nLength, bFinished);
            if (found.state == PageOfOffset::State::Pending) return false;
            if (found.state == PageOfOffset::State::Found) nPage = found.nPage;
            return m_paginator.m_nPagesDone.load() >= nPage + 2 || bFinished;
        },
        100ms);
    // Only a page beyond the end moves, to the last page; an empty text keeps 0.
    if (m_paginator.m_nPagesDone.load() < nPage + 2 && m_paginator.m_bFinished.load())
        nPage = std::clamp(nPage, 0, std::max(0, m_doc.GetLastPage()));
    m_nCurPage = nPage;

    ShowTitlePopup();
    if (IsRendererRunning()) m_renderer.Invalidate();
    if (m_doc.HasText())
        ShowPageForward();
    else
        m_host.Invalidate();
    return 0;
}

void CTatebonView::ShowTitlePopup() {
    const std::u16string strBookTitle = m_doc.GetBookTitle();
    if (strBookTitle.empty()) return;
    const CRect rcWindow = m_host.GetWindowRect();
    const int h = m_typesetter.m_sizeBody.cy;
    const CRect rc{2, rcWindow.bottom - h, 2 + rcWindow.Width() - 4, rcWindow.bottom};
    m_host.ShowTitlePopup(strBookTitle + u"・" + m_doc.GetBookAuthor(), rc);
}
