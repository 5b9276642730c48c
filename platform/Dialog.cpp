// platform/Dialog.cpp
#include "platform/Dialog.h"

#include <algorithm>

#include "platform/DC.h"
#include "platform/ViewHost.h"

namespace {

// Keeps the state of a dialog's controls in plain objects and runs a modal dialog over them. The
// controls' setters store a value and then call Changed, so a listening host can mirror it. User
// actions, whether scripted through ApplyStep or queued through PostCommand, meet in OnCommand,
// which sends OK and cancel to their own handlers and the rest to OnControl. DoModal hands the
// dialog to the host and clears what belonged to the run afterwards. Two helpers turn dialog units
// into pixels.
char16_t FoldAscii(char16_t ch) {
    return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
}

// The length test comes first because the loop indexes text up to the prefix's length. An empty
// prefix matches every text.
bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && StartsWithFolded(a, b);
}

int RoundedScale(int n, int nNum, int nDen) {
    const long long v = static_cast<long long>(n) * nNum;
    // Halves go away from zero: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7 gives -11. Negative values
    // are negated first because integer division cuts towards zero.
    return static_cast<int>(v >= 0 ? (v + nDen / 2) / nDen : -((-v + nDen / 2) / nDen));
}

}  // namespace

// ---- Controls --------------------------------------------------------------------------

void CWndControl::EnableWindow(bool bEnable) {
    m_bEnabled = bEnable;
    Changed();
}

void CButton::SetCheck(int nCheck) {
    m_nCheck = nCheck;
    Changed();
}

void CButton::Invalidate(bool) {
    ++m_nInvalidations;
    Changed();
}

void CSliderCtrl::SetRange(int nMin, int nMax, bool) {
    m_nMin = nMin;
    m_nMax = nMax;
    // std::clamp needs its upper bound not below the lower one. The inner max ensures that: a
    // range of 10..5 pins the position to 10.
    m_nPos = std::clamp(m_nPos, m_nMin, std::max(m_nMin, m_nMax));
    Changed();
}

int CSliderCtrl::SetLineSize(int nSize) {
    const int nOld = m_nLine;
    m_nLine = nSize;
    Changed();
    return nOld;
}

int CSliderCtrl::SetPageSize(int nSize) {
    const int nOld = m_nPage;
    m_nPage = nSize;
    Changed();
    return nOld;
}

void CSliderCtrl::SetPos(int nPos) {
    m_nPos = std::clamp(nPos, m_nMin, std::max(m_nMin, m_nMax));
    Changed();
}

int CompareListItems(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return FoldAscii(a[i]) < FoldAscii(b[i]) ? -1 : 1;
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Texts equal without case still get a fixed order: "Apple" goes before "apple". The result is
    // 0 only for identical texts.
    return a.compare(b);
}

int CListBox::AddString(std::u16string_view strItem) {
    auto it = m_items.end();
    // upper_bound puts an item after those equal to it, so duplicates keep the order they were
    // added in.
    if (m_bSorted)
        it = std::upper_bound(m_items.begin(), m_items.end(), strItem,
                              [](std::u16string_view a, const std::u16string& b) {
                                  return CompareListItems(a, b) < 0;
                              });
    // Taken before the insert, which may invalidate the iterator.
    const int i = static_cast<int>(it - m_items.begin());
    m_items.insert(it, std::u16string(strItem));
    // Keeps the same item selected: with item 2 selected, an insert at 1 makes it 3. LB_ERR is
    // below any index and stays.
    if (m_nSel >= i) ++m_nSel;
    Changed();
    return i;
}

void CListBox::ResetContent() {
    m_items.clear();
    m_nSel = LB_ERR;
    Changed();
}

std::u16string CListBox::GetText(int i) const {
    return i >= 0 && i < GetCount() ? m_items[static_cast<size_t>(i)] : std::u16string();
}

int CListBox::SetCurSel(int i) {
    m_nSel = i >= 0 && i < GetCount() ? i : LB_ERR;
    Changed();
    return m_nSel;
}

int CListBox::FindString(int nStartAfter, std::u16string_view strPrefix) const {
    const int n = GetCount();
    // With 4 items and nStartAfter 2 the search visits 3, 0, 1, 2, so the starting item comes
    // last. An empty list never reaches the modulo.
    const int nFirst = nStartAfter >= 0 && nStartAfter < n ? nStartAfter + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (nFirst + k) % n;
        if (StartsWithFolded(m_items[static_cast<size_t>(i)], strPrefix)) return i;
    }
    return LB_ERR;
}

int CListBox::FindStringExact(int nStartAfter, std::u16string_view strText) const {
    const int n = GetCount();
    const int nFirst = nStartAfter >= 0 && nStartAfter < n ? nStartAfter + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (nFirst + k) % n;
        if (EqualsFolded(m_items[static_cast<size_t>(i)], strText)) return i;
    }
    return LB_ERR;
}

int CListBox::SelectString(int nStartAfter, std::u16string_view strPrefix) {
    const int i = FindString(nStartAfter, strPrefix);
    if (i != LB_ERR) SetCurSel(i);
    return i;
}

// ---- Templates -----------------------------------------------------------------------

CSize DialogBaseUnits(std::u16string_view strFont, int nPointSize) {
    CFont font;
    if (!font.CreatePointFont(nPointSize * 10, strFont)) return {4, 8};  // a unit a pixel
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(&font);
    CSize size;
    (void)dc.GetTextExtentExPointW(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", &size);
    dc.SelectObject(pOld);
    // The text has 52 letters, so width / 26 is twice the average: 338 gives 13, then 14 / 2 = 7.
    // The minimum of 1 keeps the scale positive.
    return {std::max(1, (size.cx / 26 + 1) / 2), std::max(1, size.cy)};
}

CRect DialogUnitsToPixels(int x, int y, int cx, int cy, CSize base) {
    const int l = RoundedScale(x, base.cx, 4), t = RoundedScale(y, base.cy, 8);
    // The size is rounded by itself, so equal boxes stay equal wherever they stand. With base.cx
    // 6, x = 7 and cx = 7 both become 11 and the right edge is 22, not the 21 that rounding 14
    // units would give.
    return {l, t, l + RoundedScale(cx, base.cx, 4), t + RoundedScale(cy, base.cy, 8)};
}

// ---- Dialogs -------------------------------------------------------------------------

int CModalDialog::DoModal(IViewHost& host) {
    // Must be set before the run, since SetTimer does nothing without a host.
    m_pHost = &host;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    const int nResult = host.RunModalDialog(*this);
    host.KillOwnerTimers(*this);
    // Commands left over when the dialog ended must not reach a later run.
    m_posted.clear();
    for (auto& [nId, pControl] : m_controls)
        pControl->SetChangeListener({});
    m_pHost = nullptr;
    return nResult;
}

bool CModalDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CModalDialog::OnOK() {
    // The exchange comes before the end, so the members are up to date when the dialog closes.
    // OnCancel leaves them as they were.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CModalDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CModalDialog::OnCommand(unsigned nId, unsigned nCode) {
    if (nId == IDOK)
        OnOK();
    else if (nId == IDCANCEL)
        OnCancel();
    else
        OnControl(nId, nCode);
}

CWndControl* CModalDialog::GetDlgItem(unsigned nId) const {
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

bool CModalDialog::ApplyStep(const CDialogStep& step) {
    using Kind = CDialogStep::Kind;
    // Handled before the lookup, so OK and cancel work without a bound control.
    if (step.kind == Kind::Press && (step.nId == IDOK || step.nId == IDCANCEL)) {
        OnCommand(step.nId, BN_CLICKED);
        return true;
    }
    CWndControl* pControl = GetDlgItem(step.nId);
    if (!pControl || !pControl->IsWindowEnabled()) return false;
    switch (step.kind) {
        case Kind::Select: {
            auto* pList = dynamic_cast<CListBox*>(pControl);
            const int i = pList ? pList->FindStringExact(-1, step.strText) : LB_ERR;
            // Exact to the code unit: a script names the item it means.
            if (i == LB_ERR || pList->GetText(i) != step.strText) return false;
            // The selection changes before the command is sent, so OnControl already sees the new
            // one. The check box below keeps the same order.
            pList->SetCurSel(i);
            OnCommand(step.nId, LBN_SELCHANGE);
            return true;
        }
        case Kind::Press:
        case Kind::Check: {
            auto* pButton = dynamic_cast<CButton*>(pControl);
            if (!pButton) return false;
            if (step.kind == Kind::Check) pButton->SetCheck(step.nA ? BST_CHECKED : BST_UNCHECKED);
            OnCommand(step.nId, BN_CLICKED);
            return true;
        }
        case Kind::Slider: {
            auto* pSlider = dynamic_cast<CSliderCtrl*>(pControl);
            if (!pSlider) return false;
            pSlider->SetPos(step.nA);
            return true;
        }
        case Kind::Tap:
            pControl->OnLButtonDown(step.nA, step.nB);
            return true;
        case Kind::Wait:
            return false;  // the host's clock, not a control
    }
    return false;
}

void CModalDialog::PostCommand(unsigned nId, unsigned nCode) {
    m_posted.emplace_back(nId, nCode);
    // Queued first, so a listener that delivers at once finds the command. Calling a copy lets the
    // listener replace itself while it runs.
    if (auto fn = m_postListener) fn();
}

bool CModalDialog::DeliverPosted() {
    bool bDid = false;
    // Tested before each command: one that ends the dialog holds back those behind it, while
    // commands posted by a handler are delivered in this same loop.
    while (!m_posted.empty() && !m_bEnded) {
        const auto [nId, nCode] = m_posted.front();
        // Removed before it is handled, so a nested DeliverPosted cannot run it twice.
        m_posted.pop_front();
        OnCommand(nId, nCode);
        bDid = true;
    }
    return bDid;
}

void CModalDialog::EndDialog(int nResult) {
    // Only records the outcome; the host has to notice IsEnded and leave its loop.
    m_bEnded = true;
    m_nResult = nResult;
}

void CModalDialog::DDX_Control(unsigned nId, CWndControl& control) {
    control.m_nId = nId;
    control.m_pParent = this;
    // Stores a plain pointer, so the control must live as long as the dialog uses it. Binding the
    // same control again changes nothing.
    m_controls[nId] = &control;
}

bool CModalDialog::UpdateData(bool bSave) {
    DoDataExchange(bSave);
    return true;
}

void CModalDialog::SetTimer(unsigned nId, unsigned nElapse) {
    if (m_pHost) m_pHost->SetOwnerTimer(*this, nId, nElapse);
}
