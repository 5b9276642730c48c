// reader/Relayout.cpp: the book laid out again after an open or a setting that changes
// the page grid.
#include <algorithm>
#include <chrono>

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "reader/TatebonView.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

intptr_t CTatebonView::OnReformat(uintptr_t /*wParam*/, intptr_t lParam) {
    ++m_nReformats;
    // The grid must not change under a page being drawn.
    if (IsRendererRunning()) m_renderer.WaitIdle();
    ComputeLayoutMetrics();

    int nPage = 0;
    const std::u16string strTitle = m_doc.GetTitle();
    if (lParam == 0 && !strTitle.empty()) nPage = std::max(0, GetProfileInt(u"Cur", strTitle, 0));
    m_nCurPage = nPage;

    if (IsRendererRunning()) m_renderer.WaitIdle();
    if (!StartPagination()) return 0;  // reported; there is nothing to show

    // Until the page and the two after it are delimited, or the whole book is.
    waiting::WaitUntil(
        [&] {
            return m_paginator.m_nPagesDone.load() >= nPage + 2 || m_paginator.m_bFinished.load();
        },
        100ms);
    // Only a stored page beyond the end moves, to the last page; an empty text keeps 0.
    if (m_paginator.m_nPagesDone.load() < nPage + 2 && m_paginator.m_bFinished.load())
        m_nCurPage = std::clamp(nPage, 0, std::max(0, m_doc.GetLastPage()));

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
