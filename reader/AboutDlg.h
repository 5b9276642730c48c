// reader/AboutDlg.h
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialog.h"

// Template 100 and its controls.
enum : unsigned {
    IDD_ABOUTBOX = 100,
    IDC_FONT_LIST = 1007,
    IDC_SELECT_FONT = 1020,
    IDC_SHIFT_SMALL = 1021,
};

// The version information, which is also the font chooser: every installed font family
// in a sorted list, "選択" storing the selected one as "FONT"/"NAME" at once (it counts
// from the next re-layout), and the check box "FONT"/"SHIFT" stored by OK. User-interface
// thread only.
//
// Opening selects the item equal to the stored name (ASCII case ignored), else the first
// one that begins with it searching from item 1 and wrapping round to item 0; an empty
// name selects nothing. "選択" is disabled while nothing is selected.
class CAboutDlg : public CModalDialog {
public:
    // families: the list to show; none lists EnumFontFamilies() when the dialog opens.
    explicit CAboutDlg(std::optional<std::vector<std::u16string>> families = std::nullopt);

    bool OnInitDialog() override;
    void OnOK() override;
    // "選択": the selected item's text to "FONT"/"NAME", then the notice to close with OK.
    void OnSelectFont();

    CButton m_btnSelect;
    CListBox m_listFonts{true};
    int m_nShift = 0;  // the check box; 0 until the dialog opens

protected:
    void DoDataExchange(bool bSave) override;
    void OnControl(unsigned nId, unsigned nCode) override;

private:
    void Preselect(const std::u16string& strName);
    void UpdateSelectButton();

    std::optional<std::vector<std::u16string>> m_families;
    CButton m_checkShift;  // check box 1021, exchanged with m_nShift
};

const CDialogTemplate& AboutDialogTemplate();

// The list the chooser shows for families, in its order, and the index it opens on for
// the stored name (LB_ERR: none): what CAboutDlg's opening computes, without a dialog.
struct CFontChoice {
    std::vector<std::u16string> items;
    int nSelected = LB_ERR;
};
CFontChoice ChooseFontItems(const std::vector<std::u16string>& families,
                            const std::u16string& strName);
