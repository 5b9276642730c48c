// reader/GotoPageDlg.h
#pragma once
#include <optional>
#include <string>
#include <string_view>

class IViewHost;

// The page number a typed text names: blanks (space, tab) around, an optional "-", then
// ASCII digits of any length, clamped to nFirst..nLast (a number too large for an int
// clamps too). nullopt for anything else, an empty text included. nFirst <= nLast.
std::optional<int> ParseGotoText(std::u16string_view text, int nFirst, int nLast);

// The go-to-page dialog ("ページ移動") as the view runs it: the label "current/last"
// over a number field with the range 1..last + 1, holding the current page.
class CGotoPageDlg {
public:
    // Pages are 0-based; a last page below 0 (an empty text) counts as 0.
    CGotoPageDlg(int nCurPage, int nLastPage);

    // Runs the dialog on the host. True when it closed with OK on a whole number;
    // m_nPageNumber then holds the chosen page, 0-based.
    bool DoModal(IViewHost& host);

    int m_nCurPage;
    int m_nLastPage;
    std::u16string m_strLabel;  // current + 1 "/" last + 1
    int m_nPageNumber;          // 1-based while the dialog runs, 0-based after OK
};
