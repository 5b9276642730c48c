// platform/ViewHost.h
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Menu.h"
#include "platform/Types.h"

class CDC;

// Window messages the view receives through OnMessage.
enum : unsigned { WM_TIMER = 0x0113, WM_USER = 0x0400 };

// Message boxes: buttons, icon and answer.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNO = 0x04,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Timer ids of the popups.
enum : unsigned { ID_TIMER_TIMED_MESSAGE = 119, ID_TIMER_TITLE_POPUP = 197 };

struct CLocalTime {
    int nYear = 2000, nMonth = 1, nDay = 1, nHour = 0, nMinute = 0, nSecond = 0;
    friend bool operator==(const CLocalTime&, const CLocalTime&) = default;
};

// What the host calls on the view's window. User-interface thread only.
class IViewWindow {
public:
    virtual ~IViewWindow() = default;
    // A posted message, or WM_TIMER with the timer id as wParam.
    virtual intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) = 0;
    // The paint step: draw into dc, a default-state context on the window surface; the
    // host shows the painted region when this returns.
    virtual void OnDraw(CDC& dc) = 0;
};

// What the reader's view asks of the window it lives in, in device coordinates (the
// portrait screen of the device, whether or not the window shows it turned). The
// desktop shell implements it over a real window; CHeadlessHost implements it in
// memory for tests and the command-line tool. User-interface thread only.
class IViewHost {
public:
    virtual ~IViewHost() = default;

    // The window that receives messages, paints and ticks; null detaches it.
    virtual void Attach(IViewWindow* pWindow) = 0;

    // The view's drawing area; left = top = 0.
    virtual CRect GetClientRect() const = 0;
    // The view window on the device screen.
    virtual CRect GetWindowRect() const = 0;
    // The part of the device screen applications may use.
    virtual CRect GetWorkArea() const = 0;

    // A new context in its default state (black text on white, OPAQUE, default font,
    // black pen, white brush) drawing on the window surface, client size. What is drawn
    // reaches the screen with Present (or the next paint's).
    virtual std::unique_ptr<CDC> GetWindowDC() = 0;
    // Shows rc of the window surface now.
    virtual void Present(const CRect& rc) = 0;
    // Shows the pixels of the one-pixel line LineTo draws from ptFrom up to, not
    // including, ptTo. By default in short pieces through Present, so a diagonal costs
    // its length and never its bounding box; a host may show the line in one go.
    virtual void PresentLine(CPoint ptFrom, CPoint ptTo);
    // Asks for a later paint (OnDraw) of rc, or of the whole client area.
    virtual void Invalidate(std::optional<CRect> rc = std::nullopt) = 0;

    // Queued to the view's OnMessage, in order.
    virtual void PostMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) = 0;
    // A command for the main window (the framework's commands, such as reopening the
    // most recent file).
    virtual void PostCommand(unsigned nId) = 0;
    // Ticks reach OnMessage(WM_TIMER, id) every nElapse ms; setting a running id again
    // restarts it.
    virtual void SetTimer(unsigned nId, unsigned nElapse) = 0;
    virtual void KillTimer(unsigned nId) = 0;

    // The deliberate pauses of what a person sees (the wipe's pacing).
    virtual void Sleep(int nMs) = 0;
    virtual CLocalTime GetLocalTime() const = 0;

    // A modeless one-line strip (device rectangle rc) that never takes focus, ignores
    // Escape and closes itself after 3000 ms (timer 197). Several may overlap.
    virtual void ShowTitlePopup(std::u16string_view strText, const CRect& rc) = 0;
    // A modal message titled "Tatebon" with OK; returns on OK or after 3000 ms (timer 119).
    virtual void RunTimedMessage(std::u16string_view strText) = 0;
    // A modal box titled "Tatebon"; nType combines MB_* buttons and icon. Returns IDOK,
    // IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(std::u16string_view strText, unsigned nType) = 0;

    // A popup menu at device point pt, aligned left and top; update fills in each
    // command item's state as it shows. The chosen id, or 0 when nothing was chosen.
    virtual unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) = 0;
    // The file-open dialog starting in strFolder (empty: the documents folder). The chosen
    // path (native bytes), or none.
    virtual std::optional<std::string> RunOpenDialog(const std::string& strFolder) = 0;
    // The go-to-page dialog: the label, a number field with the range nFirst..nLast
    // holding nValue, OK. The text in the field on OK, or none.
    virtual std::optional<std::u16string> RunGotoDialog(std::u16string_view strLabel, int nFirst,
                                                        int nLast, int nValue) = 0;
    // The running program's file (the module file name): by default /proc/self/exe as
    // the system resolves it, empty when it cannot be read.
    virtual std::string GetProgramPath() const;
    // Brings the main window to the front.
    virtual void Raise() = 0;
    // Closes the main window; the program ends when its event loop does.
    virtual void CloseMainWindow() = 0;
    // Where the commands posted with PostCommand go (the application's routing); empty
    // drops them.
    virtual void SetCommandHandler(std::function<void(unsigned)> fn) = 0;
};

// A window that exists only in memory. The window surface starts black and all
// invalid. PumpMessages runs what the event loop of a real window would, round after
// round until a round finds nothing to do: every posted message in order (those posted
// meanwhile included), the posted commands, one paint of the invalid region, then the
// earliest tick or popup close that was due when the pump began, so that a timer
// shorter than its handler cannot keep a pump going. The clock is manual (it moves
// only by AdvanceClock, Sleep and the timed message) or the real one. A tick
// reschedules its timer by whole periods on the manual clock (a timer overdue by
// several periods ticks once, as a real window's would) and to now + period on the
// real one; an elapse of 0 runs as 1 ms. A paint takes the invalid region before
// OnDraw, so what OnDraw invalidates waits for the next paint. Title popups are not
// drawn on the surface; each is listed in OpenPopups until 3000 ms after it opened.
// Without a window, messages, paints and ticks are dropped. Modal calls answer at once
// from a script; unanswered boxes answer No (yes/no), OK (OK alone, and unknown
// buttons) or cancel (OK/cancel).
//
// Every request is recorded as one line: the call's name, its integers separated by
// single spaces, then its text, if the call has one, after one space (UTF-8, with \ as
// \\, LF as \n and CR as \r, so a CR LF reads \r\n):
// "PostMessage 5121 0 0", "PostCommand 57616", "SetTimer 1000 2000", "KillTimer 198",
// "TitlePopup 2 627 478 640 TEXT", "TimedMessage TEXT", "MessageBox question yesno TEXT"
// (icon question, information, warning or none; buttons ok, okcancel or yesno),
// "PopupMenu 132 30 30" (the menu's resource id, 0 for one built at run time, and the
// point), "OpenDialog FOLDER", "GotoDialog LABEL", "Raise", "CloseMainWindow".
// A queued menu answer is chosen only when, after the update of every command item, it
// is an enabled command item of the menu or of one of its submenus; otherwise nothing
// is chosen.
// Queries, Present, Invalidate, Sleep and GetWindowDC are not recorded.
class CHeadlessHost : public IViewHost {
public:
    enum class Clock { Manual, Real };
    struct Popup {
        std::u16string strText;
        CRect rc;
        int64_t nCloseAt;  // clock ms
    };

    explicit CHeadlessHost(int nWidth = 480, int nHeight = 640, Clock clock = Clock::Manual);
    ~CHeadlessHost() override;

    // IViewHost.
    void Attach(IViewWindow* pWindow) override;
    CRect GetClientRect() const override;
    CRect GetWindowRect() const override;
    CRect GetWorkArea() const override;
    std::unique_ptr<CDC> GetWindowDC() override;
    void Present(const CRect& rc) override;
    void Invalidate(std::optional<CRect> rc = std::nullopt) override;
    void PostMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override;
    void PostCommand(unsigned nId) override;
    void SetTimer(unsigned nId, unsigned nElapse) override;
    void KillTimer(unsigned nId) override;
    void Sleep(int nMs) override;
    CLocalTime GetLocalTime() const override;
    void ShowTitlePopup(std::u16string_view strText, const CRect& rc) override;
    void RunTimedMessage(std::u16string_view strText) override;
    int MessageBox(std::u16string_view strText, unsigned nType) override;
    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override;
    std::optional<std::string> RunOpenDialog(const std::string& strFolder) override;
    std::optional<std::u16string> RunGotoDialog(std::u16string_view strLabel, int nFirst, int nLast,
                                                int nValue) override;
    void Raise() override;
    void CloseMainWindow() override;
    // What SetProgramPath gave, else the default.
    std::string GetProgramPath() const override;
    void SetProgramPath(std::string strPath) { m_strProgramPath = std::move(strPath); }

    // Runs posted messages, paints and due ticks until none is left.
    void PumpMessages();
    // Manual clock: pumps, then moves the clock by nMs, delivering ticks and popup closes
    // in time order (setting the clock to each one's time and pumping after each); then
    // pumps. Real clock: sleeps nMs (not counted as a pause of the view), then pumps.
    void AdvanceClock(int64_t nMs);
    // Milliseconds on the host clock since construction.
    int64_t Now() const;
    // The local time at clock 0 (manual clock; 2000-01-01 00:00:00 by default).
    void SetLocalTime(const CLocalTime& t);

    // Answers for the next modal calls, in order per kind. Unanswered: nothing chosen
    // (menus, dialogs).
    void QueueBoxAnswer(int nAnswer);
    void QueueMenuAnswer(unsigned nId);  // 0: nothing chosen
    void QueueOpenAnswer(std::optional<std::string> strPath);
    void QueueGotoAnswer(std::optional<std::u16string> strText);
    // Answers queued and never asked for.
    size_t UnusedAnswers() const;
    // The main window was closed (CloseMainWindow).
    bool IsClosed() const { return m_bClosed; }

    // Called after the paint's Present, with the painted rectangle.
    void SetPaintListener(std::function<void(const CRect&)> fn);
    // Commands posted with PostCommand go here when set (during PumpMessages).
    void SetCommandHandler(std::function<void(unsigned)> fn) override;

    void Resize(int nWidth, int nHeight);

    const CBitmap& Surface() const { return m_surface; }
    const std::vector<std::string>& Record() const { return m_record; }
    void ClearRecord() { m_record.clear(); }
    const std::vector<Popup>& OpenPopups() const { return m_popups; }
    bool HasTimer(unsigned nId) const { return m_timers.count(nId) != 0; }
    std::optional<CRect> InvalidRect() const { return m_invalid; }
    bool HasPendingMessages() const { return !m_messages.empty() || !m_commands.empty(); }
    // The sum of the pauses asked for, and how long they really took.
    int64_t SleptMs() const { return m_nSleptMs; }
    std::chrono::nanoseconds SleptMeasured() const { return m_slept; }
    // Presents so far, and the pixels they covered (to keep drawing outside a paint
    // honest about what it shows).
    int64_t PresentCount() const { return m_nPresents; }
    int64_t PresentedPixels() const { return m_nPresentedPixels; }
    int PaintCount() const { return m_nPaints; }

private:
    struct Message {
        unsigned nMsg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    struct Timer {
        unsigned nElapse;
        int64_t nDue;
    };

    // A tick of m_timers[nTimer], or the close of m_popups[nPopup].
    struct Event {
        int64_t nAt;
        bool bTick;
        unsigned nTimer;
        size_t nPopup;
    };

    void AddRecord(std::string strLine);
    // strCall, one space, then strText escaped as the record's texts are.
    void AddRecord(std::string strCall, std::u16string_view strText);
    bool RunOneRound(int64_t nUpTo);
    bool DeliverMessages();
    bool DeliverCommands();
    bool Paint();
    // The earliest at or before nUpTo; ticks before closes at the same time.
    std::optional<Event> EarliestEvent(int64_t nUpTo) const;
    void Deliver(const Event& e);

    int m_nWidth, m_nHeight;
    Clock m_clock;
    IViewWindow* m_pWindow = nullptr;
    CBitmap m_surface;
    std::optional<CRect> m_invalid;
    std::deque<Message> m_messages;
    std::deque<unsigned> m_commands;
    std::map<unsigned, Timer> m_timers;
    std::vector<Popup> m_popups;
    std::deque<int> m_boxAnswers;
    std::deque<unsigned> m_menuAnswers;
    std::deque<std::optional<std::string>> m_openAnswers;
    std::deque<std::optional<std::u16string>> m_gotoAnswers;
    bool m_bClosed = false;
    std::optional<std::string> m_strProgramPath;
    std::vector<std::string> m_record;
    std::function<void(const CRect&)> m_paintListener;
    std::function<void(unsigned)> m_commandHandler;
    int64_t m_nManualNow = 0;
    std::chrono::steady_clock::time_point m_start;
    CLocalTime m_localTime;
    int64_t m_nSleptMs = 0;
    std::chrono::nanoseconds m_slept{0};
    int64_t m_nPresents = 0, m_nPresentedPixels = 0;
    int m_nPaints = 0;
};

// A new default-state context drawing on bitmap: what a host's GetWindowDC gives.
std::unique_ptr<CDC> MakeWindowDC(CBitmap& bitmap);

// The text of a record line: UTF-8, with \ as \\, LF as \n and CR as \r.
std::string EscapeRecordText(std::u16string_view strText);
// A box's icon as records name it: question, information, warning or none.
const char* MessageBoxIconName(unsigned nType);
