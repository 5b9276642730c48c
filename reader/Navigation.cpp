// reader/Navigation.cpp: taps, keys, the page commands, the input block after a turn,
// the page-control menu and the go-to-page dialog.
#include <algorithm>

#include "document/TatebonDoc.h"
#include "platform/ViewHost.h"
#include "reader/GotoPageDlg.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

namespace {

// WM_PAGE_MENU's wParam for the menu at the top-left corner (the F5 key and its kin).
constexpr uintptr_t kMenuAtCorner = 0x101;

}  // namespace

void CTatebonView::AddNavigationCommands() {
    const auto fnCanGoOn = [this](CCmdUI& ui) {
        ui.Enable(!m_doc.IsAtOrBeyondLastPage(m_nCurPage));
    };
    const auto fnCanGoBack = [this](CCmdUI& ui) { ui.Enable(m_nCurPage != 0); };
    m_commands.Add(
        ID_NEXT_PAGE, [this] { OnNextPage(); }, fnCanGoOn);
    m_commands.Add(
        ID_PREV_PAGE, [this] { OnPrevPage(); }, fnCanGoBack);
    m_commands.Add(
        ID_NEXT_10, [this] { OnNext10(); }, fnCanGoOn);
    m_commands.Add(
        ID_PREV_10, [this] { OnPrev10(); }, fnCanGoBack);
    m_commands.Add(
        ID_LAST_PAGE, [this] { OnLastPage(); }, fnCanGoOn);
    m_commands.Add(
        ID_FIRST_PAGE, [this] { OnFirstPage(); }, fnCanGoBack);
    m_commands.Add(ID_GOTO_PAGE, [this] { OnGotoPage(); });
    m_commands.Add(ID_F5MENU, [this] { m_host.PostMessage(WM_PAGE_MENU, kMenuAtCorner, 0); });
    // Choosing it only closes the menu.
    m_commands.Add(ID_CLOSE_MENU, [] {});
}

int CTatebonView::LastPageIndex() const {
    // An empty text has no page at all; the page commands treat it as page 0.
    return std::max(0, m_doc.GetLastPage());
}

void CTatebonView::OnLButtonDown(int x, int y) {
    // With a single page there is nothing to turn, so every tap offers the menu; the
    // menu's zone answers even while a turn blocks input.
    if (m_doc.GetLastPage() <= 0 || m_rcMenuZone.Get().Contains(x, y)) {
        m_host.PostMessage(WM_PAGE_MENU, 0, 0);
        return;
    }
    if (m_bInputBlocked) return;
    if (TapTurnsForward(x, y))
        OnNextPage();
    else
        OnPrevPage();
}

bool CTatebonView::TapTurnsForward(int x, int y) const {
    if (m_bRotate) return y >= m_rcClient.Height() / 2;
    const int w = m_rcClient.Width();
    const int h = m_rcClient.bottom;
    if (x > 2 * w / 3) return false;
    if (x < w / 3) return true;
    // The middle third is cut by the line from the top-left corner to (2W/3, H): below
    // and left of it turns forward.
    if (w <= 0) return y > 0;
    const double s = h / (2 * w / 3.0);
    return y > static_cast<int>(x * s);
}

void CTatebonView::OnKeyDown(unsigned nVirtKey) {
    if (m_bInputBlocked) return;
    switch (nVirtKey) {
        case 'P':
        case VK_F1:
            BlockInput();
            m_host.PostMessage(WM_PAGE_MENU, 0, 0);
            break;
        case VK_LEFT:
        case VK_DOWN:
        case VK_RETURN:
        case VK_ESCAPE:
            OnNextPage();
            break;
        case VK_RIGHT:
            OnPrevPage();
            break;
        case VK_UP:
            if (!m_notes.empty())
                ShowNoteMenu();
            else
                OnPrevPage();
            break;
        default:
            break;
    }
}

intptr_t CTatebonView::OnPageMenu(uintptr_t wParam) {
    const CMenu menu = PageControlMenu();
    const CRect rcZone = m_rcMenuZone.Get();
    const CPoint pt = wParam == kMenuAtCorner ? CPoint{30, 30} : CPoint{rcZone.left, rcZone.top};
    TrackRoutedPopup(menu, pt);
    return 0;
}

void CTatebonView::TrackRoutedPopup(const CMenu& menu, CPoint pt) {
    const unsigned nId = m_host.TrackPopupMenu(menu, pt, [this](CCmdUI& ui) {
        if (m_pRoute)
            ui = m_pRoute->Update(ui.nId);
        else
            ui.Enable(false);
    });
    // Through the routing, like any other menu's choice.
    if (nId != 0) m_host.PostCommand(nId);
}

void CTatebonView::BlockInput() {
    m_bInputBlocked = true;
    m_host.SetTimer(ID_TIMER_UNBLOCK, 200);
}

void CTatebonView::OnNextPage() {
    if (m_doc.IsAtOrBeyondLastPage(m_nCurPage)) return;
    m_nCurPage = m_nCurPage + 1;
    BlockInput();
    ShowPageForward();
}

void CTatebonView::OnPrevPage() {
    // At page 0 the page is shown again.
    if (m_nCurPage > 0) m_nCurPage = m_nCurPage - 1;
    BlockInput();
    ShowPageBackward();
}

void CTatebonView::OnNext10() {
    m_nCurPage = std::min(m_nCurPage + 10, LastPageIndex());
    BlockInput();
    ShowPageForward();
}

void CTatebonView::OnPrev10() {
    m_nCurPage = std::max(m_nCurPage - 10, 0);
    BlockInput();
    ShowPageBackward();
}

void CTatebonView::OnFirstPage() {
    m_nCurPage = 0;
    BlockInput();
    ShowPageBackward();
}

void CTatebonView::OnLastPage() {
    m_nCurPage = LastPageIndex();
    BlockInput();
    ShowPageForward();
}

void CTatebonView::OnGotoPage() {
    CGotoPageDlg dlg(m_nCurPage, m_doc.GetLastPage());
    if (!dlg.DoModal(m_host) || dlg.m_nPageNumber == m_nCurPage) return;
    m_nCurPage = dlg.m_nPageNumber;
    BlockInput();
    ShowPageForward();
}
