// reader/TatebonView.h
#pragma once
#include <cstdint>

#include "render/PageView.h"

class CTatebonDoc;
class IViewHost;

// The view's private messages.
enum : unsigned {
    WM_REFORMAT = 0x1401,   // lay the book out again; lParam 0 restores the reading position
    WM_PAGE_MENU = 0x1402,  // the page-control menu
};
// The framework's command that reopens the most recent file.
enum : unsigned { ID_FILE_MRU_FILE1 = 57616 };

// The reader's view: its settings (read from the profile once, at construction), the
// current page, the message table and the commands, over the page presentation of
// CPageView. It talks to its window only through IViewHost, and attaches itself to
// the host as the window that receives messages, paints and ticks.
class CTatebonView : public CPageView {
public:
    CTatebonView(IViewHost& host, CTatebonDoc& doc);
    ~CTatebonView() override;

    // The message table: WM_REFORMAT, WM_TIMER.
    intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override;
    // Posts WM_REFORMAT with lParam = the hint (0 after an open: restore the position).
    void OnUpdate(int nHint) override;

    // ---- Re-layout (Relayout.cpp) -------------------------------------------------
    // Waits for an idle renderer, computes the grid, chooses the page (lParam 0: the
    // stored reading position), restarts pagination and waits for the pages around it,
    // shows the title popup, forgets the cached images and shows the page.
    intptr_t OnReformat(uintptr_t wParam, intptr_t lParam);

private:
    // The book's title and author along the bottom of the view window for a while.
    void ShowTitlePopup();
};
