// reader/TatebonView.h
#pragma once
#include <cstdint>

#include "reader/Command.h"
#include "render/PageView.h"

class CTatebonDoc;
class IViewHost;

// The view's private messages.
enum : unsigned {
    WM_REFORMAT = 0x1401,   // lay the book out again; lParam 0 restores the reading
                            // position, any other keeps the text on the screen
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
    // Commands: navigation, bookmarks, the setting commands.
    intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override;
    // Posts WM_REFORMAT with lParam = the hint (0 after an open: restore the position).
    void OnUpdate(int nHint) override;

    // ---- Re-layout (Relayout.cpp) -------------------------------------------------
    // Waits for an idle renderer, computes the grid, restarts pagination and waits for
    // the page to show and the two after it: the page now holding the text of the
    // stored reading position (lParam 0) or of the current page (any other), or, where
    // that text is not known, the stored or current page number, clamped to the book.
    // Then shows the title popup, forgets the cached images and shows the page.
    intptr_t OnReformat(uintptr_t wParam, intptr_t lParam);
    // The re-layouts this view has run.
    int ReformatCount() const { return m_nReformats; }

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

    // ---- Dialogs (DialogCommands.cpp) ----------------------------------------------
    // 32819: the display settings dialog, modal, without parent.
    void OnDisplaySettings();

    // ---- Bookmarks (Bookmarks.cpp) and setting commands (SettingCommands.cpp) ------
    // "Siori"/title = the current page, "SioriPos"/title = where its text begins.
    void SaveBookmark();
    // Copies the bookmark into the reading position, once the renderer is idle, and
    // lays the book out again from it.
    void OnOpenBookmark();
    // The page the bookmark opens under the layout in force; -1 without one.
    int BookmarkPage() const;
    // A book with a title and text: only then do the bookmark commands do anything.
    bool CanUseBookmarks() const;
    // FONT/BODY (default 110) + nStep, with FONT/RUBY in proportion; a result outside
    // kMinBodySize..kMaxBodySize does nothing.
    void StepFontSize(int nStep);
    static constexpr int kMinBodySize = 60, kMaxBodySize = 300;
    // ---- Notes (Notes.cpp) --------------------------------------------------------
    // The footnote command (also the Up arrow on a page with notes): nothing without
    // notes; one note is shown at once; more are offered in a popup (menu 133) at
    // (2W / 3, 22), whose choice is posted through the routing.
    void ShowNoteMenu();
    // Note i of the page: the line of the text that begins with its key, in the note
    // dialog over the lower half of the view window, or a box when no line does; then
    // input is blocked. Nothing for an index past the page's notes.
    void ShowNote(int i);

private:
    void AddBookmarkCommands();
    void AddSettingCommands();
    void SetFontSize(int nBody, int nRuby);
    // ---- Finished reading (FinishedReading.cpp) -------------------------------------
    // 32788: gives the book's file the name 読了 + its name; 32787: deletes it. Each
    // asks first and, once the file is done with, empties the view: page 0 of no book.
    void OnFinishedReading();
    void OnDeleteFile();

    // ---- The text-file association (Association.cpp) ----------------------------------
    // 32826: makes the reader the desktop's default for text files, or puts back what
    // was there before.
    void OnAssociate();

private:
    void AddFinishedReadingCommands();
    void AddAssociationCommands();
    // On the last page known, past nMinPage.
    bool IsOnLastPagePast(int nMinPage) const;
    // After the book's file is gone: the timed message, then the view without a book.
    void CloseFinishedBook(std::u16string_view strMessage);
    // Copies the book's position and bookmark entries to the title it is now known by.
    void CopyBookEntries(const std::u16string& strFrom, const std::u16string& strTo);
    void Associate();
    void UndoAssociation();

    // A popup menu at pt whose items take their state from the route (all disabled
    // without one); the choice is posted as a command.
    void TrackRoutedPopup(const CMenu& menu, CPoint pt);
    // The book's title and author along the bottom of the view window for a while.
    void ShowTitlePopup();
    void AddNavigationCommands();
    // 32798, 32799..32808, and the disabled title and author items 32789, 32790.
    void AddNoteCommands();
    void AddDialogCommands();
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
    int m_nReformats = 0;
};
