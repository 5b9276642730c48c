// reader/TatebonView.h
#pragma once
#include <cstdint>

#include "reader/Command.h"
#include "render/PageView.h"

class CTatebonDoc;
class IViewHost;

// The view's private messages.
enum : unsigned {
    WM_REFORMAT = 0x1401,   // lay the book out again; lParam 0 restores the reading position
    WM_PAGE_MENU = 0x1402,  // the page-control menu
};
// Input messages the window sends the view: a tap (lParam = x | y << 16, device
// coordinates) and a key the accelerators did not take (wParam = virtual-key code).
enum : unsigned { WM_KEYDOWN = 0x0100, WM_LBUTTONDOWN = 0x0201 };
constexpr intptr_t MakePointParam(int x, int y) {
    return static_cast<intptr_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

// The reader's view: its settings (read from the profile once, at construction), the
// current page, the message table and the commands, over the page presentation of
// CPageView. It talks to its window only through IViewHost, and attaches itself to
// the host as the window that receives messages, paints and ticks.
class CTatebonView : public CPageView {
public:
    CTatebonView(IViewHost& host, CTatebonDoc& doc);
    ~CTatebonView() override;

    // The message table: WM_REFORMAT, WM_PAGE_MENU, WM_LBUTTONDOWN, WM_KEYDOWN, WM_TIMER.
    intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override;
    // Posts WM_REFORMAT with lParam = the hint (0 after an open: restore the position).
    void OnUpdate(int nHint) override;

    // ---- Re-layout (Relayout.cpp) -------------------------------------------------
    // Waits for an idle renderer, computes the grid, chooses the page (lParam 0: the
    // stored reading position), restarts pagination and waits for the pages around it,
    // shows the title popup, forgets the cached images and shows the page.
    intptr_t OnReformat(uintptr_t wParam, intptr_t lParam);

    // ---- Navigation (Navigation.cpp) ----------------------------------------------
    // The view's command table (page commands, go-to page, the page menu), and the
    // route its page-control menu updates its items through (the application's).
    const CCommandTable& Commands() const { return m_commands; }
    void SetCommandRoute(const CCommandRoute* pRoute) { m_pRoute = pRoute; }
    void OnLButtonDown(int x, int y);
    void OnKeyDown(unsigned nVirtKey);
    intptr_t OnPageMenu(uintptr_t wParam);
    // Input is ignored for 200 ms (timer 198).
    void BlockInput();
    void OnNextPage();
    void OnPrevPage();
    void OnNext10();
    void OnPrev10();
    void OnFirstPage();
    void OnLastPage();
    void OnGotoPage();

private:
    // The book's title and author along the bottom of the view window for a while.
    void ShowTitlePopup();
    void AddNavigationCommands();
    // "青空[#]を組版する": rich typesetting on or off ("AOZORA"/"RICH").
    void AddRichCommands();
    // "見出し一覧": the listed headings to choose one to go to.
    void OnHeadings();
    // The document's last page, 0 for an empty text.
    int LastPageIndex() const;
    // Without rotation the screen is cut into thirds; turned, into halves.
    bool TapTurnsForward(int x, int y) const;

    CCommandTable m_commands;
    const CCommandRoute* m_pRoute = nullptr;
};
