// platform/Dialog.h
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class CBitmap;
class CDC;
class CModalDialog;
class IViewHost;

// Whatever the ticks of a host timer go to: the view's window or a dialog.
class ITimerOwner {
public:
    virtual ~ITimerOwner() = default;
    virtual void OnTimer(unsigned nId) = 0;
};

// Notification codes a control sends with its command.
enum : unsigned { BN_CLICKED = 0, LBN_SELCHANGE = 1 };
enum : int { LB_ERR = -1, BST_UNCHECKED = 0, BST_CHECKED = 1 };

// ---- Controls --------------------------------------------------------------------------
// The dialogs' controls as the program's code sees them: plain state that a host's
// widgets mirror. A host listens for changes the code makes (SetChangeListener) and
// puts the user's changes in through the same setters. User-interface thread only.

class CWndControl {
public:
    virtual ~CWndControl() = default;
    unsigned GetDlgCtrlID() const { return m_nId; }
    CModalDialog* GetParent() const { return m_pParent; }
    void EnableWindow(bool bEnable);
    bool IsWindowEnabled() const { return m_bEnabled; }
    // A pen-down at (x, y) of the control's own pixels.
    virtual void OnLButtonDown(int, int) {}
    // The picture a static control shows, if any.
    virtual const CBitmap* GetBitmap() const { return nullptr; }
    // Called after every change the setters make; one listener per control.
    void SetChangeListener(std::function<void()> fn) { m_listener = std::move(fn); }

protected:
    void Changed() const {
        if (m_listener) m_listener();
    }

private:
    friend class CModalDialog;  // binds id and parent
    unsigned m_nId = 0;
    CModalDialog* m_pParent = nullptr;
    bool m_bEnabled = true;
    std::function<void()> m_listener;
};

// A push button, check box or owner-drawn button.
class CButton : public CWndControl {
public:
    int GetCheck() const { return m_nCheck; }
    void SetCheck(int nCheck);
    // Asks for the button to be drawn again (bErase: background first).
    void Invalidate(bool bErase = true);
    int InvalidateCount() const { return m_nInvalidations; }

private:
    int m_nCheck = BST_UNCHECKED;
    int m_nInvalidations = 0;
};

// A track bar: a position inside a range, moved by line and page steps. A new
// control has the range 0..100, position 0, line size 1 and page size 20.
class CSliderCtrl : public CWndControl {
public:
    // The position is clamped into the new range. bRedraw only says whether a host
    // shows it at once; the state changes either way.
    void SetRange(int nMin, int nMax, bool bRedraw = false);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    int SetLineSize(int nSize);  // the previous size
    int SetPageSize(int nSize);  // the previous size
    int GetLineSize() const { return m_nLine; }
    int GetPageSize() const { return m_nPage; }
    int GetPos() const { return m_nPos; }
    void SetPos(int nPos);  // clamped into the range

private:
    int m_nMin = 0, m_nMax = 100, m_nPos = 0, m_nLine = 1, m_nPage = 20;
};

// A list box. A sorted one keeps its items in the order CompareListItems gives.
class CListBox : public CWndControl {
public:
    explicit CListBox(bool bSorted = false) : m_bSorted(bSorted) {}
    // Index where the item went.
    int AddString(std::u16string_view strItem);
    // No items, nothing selected.
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::u16string GetText(int i) const;  // empty outside the list
    const std::vector<std::u16string>& Items() const { return m_items; }
    int GetCurSel() const { return m_nSel; }
    // -1 (or any index outside the list) selects nothing; returns LB_ERR then.
    int SetCurSel(int i);
    // The first item after nStartAfter, wrapping round, whose text begins with strPrefix
    // (ASCII letters without case); nStartAfter -1 searches from item 0. LB_ERR for none.
    int FindString(int nStartAfter, std::u16string_view strPrefix) const;
    // Likewise, for an item equal to strText.
    int FindStringExact(int nStartAfter, std::u16string_view strText) const;
    // FindString, and the item found selected (nothing changes when none is found).
    int SelectString(int nStartAfter, std::u16string_view strPrefix);

private:
    bool m_bSorted;
    std::vector<std::u16string> m_items;
    int m_nSel = LB_ERR;
};

// The order of a sorted list box: ASCII letters compared without case, then, for
// texts equal that way, code unit by code unit. Negative, 0 or positive.
int CompareListItems(std::u16string_view a, std::u16string_view b);

// ---- Templates -----------------------------------------------------------------------
// A dialog's window as its resource describes it, in dialog units.

struct CDialogItem {
    enum class Kind {
        Static,
        Icon,
        Bitmap,
        Button,
        DefButton,
        OwnerDraw,
        CheckBox,
        ListBox,
        Slider
    };
    Kind kind = Kind::Static;
    unsigned nId = 0;  // 0: a static nobody addresses
    std::u16string strText{};
    int x = 0, y = 0, cx = 0, cy = 0;
    bool bCentred = false;  // static text centred in its box
};

struct CDialogTemplate {
    unsigned nId = 0;
    std::u16string strCaption;
    std::u16string strFont;  // face name, at nPointSize points
    int nPointSize = 9;
    int cx = 0, cy = 0;
    std::vector<CDialogItem> items;
};

// Pixels per 4 horizontal and per 8 vertical dialog units: the average width of the
// dialog font's letters a..z and A..Z (whole pixels: (sum / 26 + 1) / 2), and its line
// height, as platform/ fonts measure them.
CSize DialogBaseUnits(std::u16string_view strFont, int nPointSize);
// A box in dialog units as pixels: x and cx by base.cx / 4, y and cy by base.cy / 8,
// each rounded to the nearest.
CRect DialogUnitsToPixels(int x, int y, int cx, int cy, CSize base);

// ---- Dialogs -------------------------------------------------------------------------

// One thing a user does in a dialog, as a script hands it to a headless host.
struct CDialogStep {
    enum class Kind {
        Select,  // list nId: the item equal to strText becomes the selection
        Press,   // button nId, when enabled
        Check,   // check box nId: state nA
        Slider,  // slider nId: position nA
        Tap,     // control nId: a pen-down at (nA, nB) of its pixels
        Wait,    // nA ms pass: timers tick
    };
    Kind kind = Kind::Press;
    unsigned nId = 0;
    int nA = 0, nB = 0;
    std::u16string strText{};
};
struct CDialogAnswer {
    std::vector<CDialogStep> steps;
    bool bOk = false;  // then OK (button 1), else cancel (button 2)
};

// A modal dialog of the program, toolkit-free: its template, the controls bound to it,
// the framework's steps (data exchange, OK, cancel) and the handlers derived dialogs
// add. A host builds the window from the template, calls OnInitDialog, binds its
// widgets to the controls and forwards the user's actions until EndDialog.
// User-interface thread only.
class CModalDialog : public ITimerOwner {
public:
    explicit CModalDialog(CDialogTemplate tmpl) : m_template(std::move(tmpl)) {}
    ~CModalDialog() override = default;
    CModalDialog(const CModalDialog&) = delete;
    CModalDialog& operator=(const CModalDialog&) = delete;

    const CDialogTemplate& Template() const { return m_template; }
    // Runs the dialog on host until it ends: IDOK or IDCANCEL. Its timers end with it.
    int DoModal(IViewHost& host);
    // The host of the run in progress; null outside DoModal.
    IViewHost* Host() const { return m_pHost; }

    // The framework's initialisation: the data exchange to the controls (which binds
    // them at the first exchange). True: the host sets the focus.
    virtual bool OnInitDialog();
    // Reads the controls into the members, then ends with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    // A command from control nId: 1 is OK, 2 cancel, the rest goes to OnControl.
    void OnCommand(unsigned nId, unsigned nCode);
    void OnTimer(unsigned) override {}
    // Paints owner-drawn control nId into dc over rcItem (the control's own pixels).
    virtual void OnDrawItem(unsigned, CDC&, const CRect&) {}

    CWndControl* GetDlgItem(unsigned nId) const;
    // A scripted step on the bound controls, with the notifications the user's action
    // sends; false when there is no such control or item, or the button is disabled.
    bool ApplyStep(const CDialogStep& step);

    // Commands that controls posted to the dialog, delivered through OnCommand in order.
    void PostCommand(unsigned nId, unsigned nCode);
    bool DeliverPosted();
    // Called at each PostCommand, so that a host can deliver from its event loop.
    void SetPostListener(std::function<void()> fn) { m_postListener = std::move(fn); }

    void EndDialog(int nResult);
    bool IsEnded() const { return m_bEnded; }
    int Result() const { return m_nResult; }

protected:
    // Binds controls (DDX_Control) and exchanges values both ways (bSave: controls to
    // members).
    virtual void DoDataExchange(bool) {}
    void DDX_Control(unsigned nId, CWndControl& control);
    bool UpdateData(bool bSave = true);
    virtual void OnControl(unsigned, unsigned) {}
    // A timer of this dialog on the host of the run.
    void SetTimer(unsigned nId, unsigned nElapse);

private:
    CDialogTemplate m_template;
    IViewHost* m_pHost = nullptr;
    std::map<unsigned, CWndControl*> m_controls;
    std::deque<std::pair<unsigned, unsigned>> m_posted;
    std::function<void()> m_postListener;
    bool m_bEnded = false;
    int m_nResult = 0;
};
