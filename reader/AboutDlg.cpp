// reader/AboutDlg.cpp
#include "reader/AboutDlg.h"

#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"

namespace {

// Shows version details and lets the user choose the font. OnInitDialog fills the list before it
// preselects the stored name, because the preselection searches the filled list. Selection changes
// pass through OnControl, which refreshes the select button. A chosen name is written as soon as
// that button is clicked, but the shift flag waits for OnOK, so leaving another way keeps a new
// font and drops a changed check box.
constexpr char16_t kCloseWithOk[] = u"閉じるにはOKボタンを押してください";

// An exact item wins over the list box's own prefix search, which starts after item 0:
// without this, "DejaVu Sans" as item 0 would lose to "DejaVu Sans Mono".
int PreselectIndex(const CListBox& list, const std::u16string& strName) {
    if (strName.empty()) return LB_ERR;
    const int nExact = list.FindStringExact(-1, strName);
    return nExact != LB_ERR ? nExact : list.FindString(0, strName);
}

}  // namespace

const CDialogTemplate& AboutDialogTemplate() {
    using K = CDialogItem::Kind;
    static const CDialogTemplate tmpl{
        IDD_ABOUTBOX,
        u"バージョン情報 (Tatebon)",
        u"ＭＳ Ｐゴシック",
        9,
        128,
        152,
        {
            {K::Icon, 0, u"", 1, 3, 20, 20},
            {K::Static, 0, u"Tatebon Version 2.10", 39, 5, 72, 8},
            {K::Static, 0, u"(C) Rinza", 35, 17, 76, 8},
            {K::Static, 0, u"青空文庫を縦書きで読む", 4, 39, 120, 8},
            {K::DefButton, IDOK, u"OK", 113, 0, 13, 12},
            {K::Static, 0, u"再描画バージョン", 27, 66, 80, 8},
            {K::ListBox, IDC_FONT_LIST, u"", 2, 80, 87, 55},
            {K::Button, IDC_SELECT_FONT, u"選択", 93, 83, 25, 14},
            {K::CheckBox, IDC_SHIFT_SMALL, u"小文字、記号をずらす", 4, 140, 112, 10},
        }};
    return tmpl;
}

CFontChoice ChooseFontItems(const std::vector<std::u16string>& families,
                            const std::u16string& strName) {
    // Sorted like m_listFonts, so the returned index refers to the sorted items and not to
    // positions in families.
    CListBox list(true);
    for (const std::u16string& strFamily : families)
        list.AddString(strFamily);
    return {list.Items(), PreselectIndex(list, strName)};
}

CAboutDlg::CAboutDlg(std::optional<std::vector<std::u16string>> families)
    : CModalDialog(AboutDialogTemplate()), m_families(std::move(families)) {}

// Attaches the controls first, since the check box is then used through m_checkShift. Saving reads
// the box into m_nShift as 1 or 0; otherwise m_nShift sets the box. A stored 5 therefore shows as
// checked, and OK writes it back as 1.
void CAboutDlg::DoDataExchange(bool bSave) {
    DDX_Control(IDC_SELECT_FONT, m_btnSelect);
    DDX_Control(IDC_FONT_LIST, m_listFonts);
    DDX_Control(IDC_SHIFT_SMALL, m_checkShift);
    if (bSave)
        m_nShift = m_checkShift.GetCheck() == BST_CHECKED ? 1 : 0;
    else
        m_checkShift.SetCheck(m_nShift ? BST_CHECKED : BST_UNCHECKED);
}

bool CAboutDlg::OnInitDialog() {
    CModalDialog::OnInitDialog();
    // Every family, unfiltered; the list box sorts. A dialog run again starts with an
    // empty list, as a new window's would.
    m_listFonts.ResetContent();
    for (const std::u16string& strFamily : m_families ? *m_families : EnumFontFamilies())
        m_listFonts.AddString(strFamily);
    const std::u16string strName = GetProfileString(u"FONT", u"NAME", u"Tahoma");
    m_nShift = GetProfileInt(u"FONT", u"SHIFT", 1);
    // Must follow the read of SHIFT, or the box would show the earlier m_nShift.
    UpdateData(false);
    Preselect(strName);
    return true;
}

void CAboutDlg::Preselect(const std::u16string& strName) {
    m_listFonts.SetCurSel(PreselectIndex(m_listFonts, strName));
    UpdateSelectButton();
}

void CAboutDlg::UpdateSelectButton() {
    m_btnSelect.EnableWindow(m_listFonts.GetCurSel() != LB_ERR);
}

void CAboutDlg::OnControl(unsigned nId, unsigned nCode) {
    if (nId == IDC_SELECT_FONT && nCode == BN_CLICKED)
        OnSelectFont();
    else if (nId == IDC_FONT_LIST && nCode == LBN_SELCHANGE)
        UpdateSelectButton();
}

void CAboutDlg::OnSelectFont() {
    const int i = m_listFonts.GetCurSel();
    if (i == LB_ERR) return;
    WriteProfileString(u"FONT", u"NAME", m_listFonts.GetText(i));
    // The name is already stored here, so without a host only the notice is skipped.
    if (IViewHost* pHost = Host()) pHost->MessageBox(kCloseWithOk, MB_OK | MB_ICONINFORMATION);
}

void CAboutDlg::OnOK() {
    // Brings the box's current state into m_nShift; without it the value loaded on opening would
    // be stored again.
    UpdateData(true);
    WriteProfileInt(u"FONT", u"SHIFT", m_nShift);
    CModalDialog::OnOK();
}
