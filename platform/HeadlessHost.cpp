// platform/HeadlessHost.cpp
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/ViewHost.h"

namespace {

// Used both for how long a title popup stays open and for how far a timed message moves the manual
// clock.
constexpr int64_t kPopupLifeMs = 3000;

// Puts a space before each number, so {1, 2} becomes " 1 2" and can follow a call's name directly.
std::string Ints(std::initializer_list<int64_t> values) {
    std::string strOut;
    for (int64_t n : values)
        strOut += " " + std::to_string(n);
    return strOut;
}

unsigned Buttons(unsigned nType) {
    // The low four bits select the button set; sets other than the two named here are treated as a
    // plain OK box.
    const unsigned n = nType & 0x0F;
    return n == MB_OKCANCEL || n == MB_YESNO ? n : MB_OK;
}

const char* ButtonsName(unsigned nButtons) {
    return nButtons == MB_YESNO ? "yesno" : nButtons == MB_OKCANCEL ? "okcancel" : "ok";
}

int DefaultAnswer(unsigned nButtons) {
    // The declining button where there is one, so an unscripted question is not agreed to.
    return nButtons == MB_YESNO ? IDNO : nButtons == MB_OKCANCEL ? IDCANCEL : IDOK;
}

// The smallest rectangle around both: {0, 0, 10, 10} and {20, 5, 30, 8} give {0, 0, 30, 10}. An
// empty rectangle would stretch the result, so Invalidate filters those out.
CRect Union(const CRect& a, const CRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The manual local time has no zone and no daylight saving: plain calendar arithmetic.
CLocalTime FromChrono(std::chrono::sys_time<std::chrono::milliseconds> t) {
    using namespace std::chrono;
    // floor rather than truncation, so that times before 1970 also leave a time of day that is not
    // negative.
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss hms{floor<seconds>(t - date)};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

std::chrono::sys_time<std::chrono::milliseconds> ToChrono(const CLocalTime& t) {
    using namespace std::chrono;
    const sys_days date{year{t.nYear} / month{static_cast<unsigned>(t.nMonth)} /
                        day{static_cast<unsigned>(t.nDay)}};
    return date + hours{t.nHour} + minutes{t.nMinute} + seconds{t.nSecond};
}

CLocalTime SystemLocalTime() {
    const time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace

CHeadlessHost::CHeadlessHost(int nWidth, int nHeight, Clock clock)
    : m_nWidth(0), m_nHeight(0), m_clock(clock), m_start(std::chrono::steady_clock::now()) {
    // Creates the surface and marks the whole area invalid, so the first pump with a window
    // attached paints everything.
    Resize(nWidth, nHeight);
}

CHeadlessHost::~CHeadlessHost() = default;

std::string CHeadlessHost::GetProgramPath() const {
    return m_strProgramPath ? *m_strProgramPath : IViewHost::GetProgramPath();
}

void CHeadlessHost::Attach(IViewWindow* pWindow) {
    // Null is accepted: queued messages are then consumed without being delivered.
    m_pWindow = pWindow;
}

CRect CHeadlessHost::GetClientRect() const {
    return {0, 0, m_nWidth, m_nHeight};
}

CRect CHeadlessHost::GetWindowRect() const {
    return GetClientRect();
}

CRect CHeadlessHost::GetWorkArea() const {
    return GetClientRect();
}

std::unique_ptr<CDC> CHeadlessHost::GetWindowDC() {
    return MakeWindowDC(m_surface);
}

void CHeadlessHost::Present(const CRect& rc) {
    // Counts every call, even one whose rectangle lies outside the window; the pixel count takes
    // just the visible part.
    ++m_nPresents;
    const CRect rcShown = rc.Intersect(GetClientRect());
    if (!rcShown.IsEmpty())
        m_nPresentedPixels += static_cast<int64_t>(rcShown.Width()) * rcShown.Height();
}

void CHeadlessHost::Invalidate(std::optional<CRect> rc) {
    const CRect rcNew = rc ? rc->Intersect(GetClientRect()) : GetClientRect();
    if (rcNew.IsEmpty()) return;
    // One bounding rectangle is kept, so several calls before a pump lead to a single paint.
    m_invalid = m_invalid ? Union(*m_invalid, rcNew) : rcNew;
}

void CHeadlessHost::PostMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) {
    AddRecord("PostMessage " + std::to_string(nMsg) + " " + std::to_string(wParam) + " " +
              std::to_string(lParam));
    m_messages.push_back({nMsg, wParam, lParam});
}

void CHeadlessHost::PostCommand(unsigned nId) {
    AddRecord("PostCommand " + std::to_string(nId));
    m_commands.push_back(nId);
}

void CHeadlessHost::SetTimer(unsigned nId, unsigned nElapse) {
    AddRecord("SetTimer " + std::to_string(nId) + " " + std::to_string(nElapse));
    // A period of 0 would make Deliver divide by zero and keep the timer due forever. The record
    // shows the value as passed. Setting an id again replaces its timer.
    const unsigned nPeriod = std::max(nElapse, 1u);
    m_timers[nId] = {nPeriod, Now() + nPeriod};
}

void CHeadlessHost::KillTimer(unsigned nId) {
    AddRecord("KillTimer " + std::to_string(nId));
    m_timers.erase(nId);
}

void CHeadlessHost::Sleep(int nMs) {
    const int nPause = std::max(nMs, 0);
    const auto start = std::chrono::steady_clock::now();
    // Moves the manual clock without delivering anything; timers that fall due wait for the next
    // pump.
    if (m_clock == Clock::Manual)
        m_nManualNow += nPause;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(nPause));
    // The time really spent is added up apart from the time asked for, and on the manual clock the
    // two differ widely.
    m_slept += std::chrono::steady_clock::now() - start;
    m_nSleptMs += nPause;
}

CLocalTime CHeadlessHost::GetLocalTime() const {
    if (m_clock == Clock::Real) return SystemLocalTime();
    // m_localTime is the time at manual clock 0, not at the moment it was set. With 23:59:59 and
    // 1500 ms elapsed, the result is 00:00:00 of the next day.
    return FromChrono(ToChrono(m_localTime) + std::chrono::milliseconds(Now()));
}

void CHeadlessHost::ShowTitlePopup(std::u16string_view strText, const CRect& rc) {
    AddRecord("TitlePopup" + Ints({rc.left, rc.top, rc.right, rc.bottom}) + " " +
              EscapeRecordText(strText));
    m_popups.push_back({std::u16string(strText), rc, Now() + kPopupLifeMs});
}

void CHeadlessHost::RunTimedMessage(std::u16string_view strText) {
    AddRecord("TimedMessage " + EscapeRecordText(strText));
    // On the real clock nobody waits for the dialog: it is as if OK were pressed at once.
    if (m_clock == Clock::Manual) AdvanceClock(kPopupLifeMs);
}

int CHeadlessHost::MessageBox(std::u16string_view strText, unsigned nType) {
    const unsigned nButtons = Buttons(nType);
    AddRecord(std::string("MessageBox ") + MessageBoxIconName(nType) + " " + ButtonsName(nButtons) +
              " " + EscapeRecordText(strText));
    // A queued answer is returned as it is, without a check against the buttons shown.
    if (m_boxAnswers.empty()) return DefaultAnswer(nButtons);
    const int nAnswer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return nAnswer;
}

void CHeadlessHost::PumpMessages() {
    // The limit is fixed at the start, so timers falling due during the pump wait for the next one
    // and the loop can end. Messages posted by handlers are still delivered in this pump.
    const int64_t nUpTo = Now();
    while (RunOneRound(nUpTo)) {
    }
}

void CHeadlessHost::AdvanceClock(int64_t nMs) {
    const int64_t nTarget = Now() + std::max<int64_t>(nMs, 0);
    if (m_clock == Clock::Real) {
        // The real clock cannot be stepped, so what fell due during the sleep is delivered in one
        // pump afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(nTarget - Now()));
        PumpMessages();
        return;
    }
    PumpMessages();  // what is queued now comes before anything later
    // Goes from event to event, so a handler sees the clock at its own due time: a 1000 ms timer
    // set at 0 ticks at 1000, 2000 and 3000 when the clock advances by 3000.
    while (const std::optional<Event> e = EarliestEvent(nTarget)) {
        // An event may be overdue after a handler moved the clock, hence the max.
        m_nManualNow = std::max(m_nManualNow, e->nAt);
        Deliver(*e);
        PumpMessages();
    }
    // A handler may have moved the clock on (a timed message of its own): never back.
    m_nManualNow = std::max(m_nManualNow, nTarget);
    PumpMessages();
}

int64_t CHeadlessHost::Now() const {
    if (m_clock == Clock::Manual) return m_nManualNow;
    // Milliseconds since construction on the steady clock, which changes to the system time do not
    // affect.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
}

void CHeadlessHost::SetLocalTime(const CLocalTime& t) {
    m_localTime = t;
}

void CHeadlessHost::QueueBoxAnswer(int nAnswer) {
    m_boxAnswers.push_back(nAnswer);
}

void CHeadlessHost::SetPaintListener(std::function<void(const CRect&)> fn) {
    m_paintListener = std::move(fn);
}

void CHeadlessHost::SetCommandHandler(std::function<void(unsigned)> fn) {
    m_commandHandler = std::move(fn);
}

void CHeadlessHost::Resize(int nWidth, int nHeight) {
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    // A size that cannot hold a bitmap leaves the surface empty, which ignores drawing.
    (void)m_surface.Create(m_nWidth, m_nHeight);
    // The old rectangle was clipped to the old size and may reach beyond the new one.
    m_invalid.reset();
    Invalidate();
}

void CHeadlessHost::AddRecord(std::string strLine) {
    m_record.push_back(std::move(strLine));
}

void CHeadlessHost::AddRecord(std::string strCall, std::u16string_view strText) {
    // Escaping keeps a record entry on one line whatever the text holds.
    AddRecord(std::move(strCall) + " " + EscapeRecordText(strText));
}

bool CHeadlessHost::RunOneRound(int64_t nUpTo) {
    // Messages and commands come before painting, so what they invalidate is drawn once. At most
    // one timer or popup event follows, and the work it causes is done in the next round, before
    // another event.
    bool bDid = DeliverMessages();
    bDid |= DeliverCommands();
    bDid |= Paint();
    if (const std::optional<Event> e = EarliestEvent(nUpTo)) {
        Deliver(*e);
        bDid = true;
    }
    return bDid;
}

// Handlers may post, pump or detach while they run: nothing is held across a call.
bool CHeadlessHost::DeliverMessages() {
    bool bDid = false;
    while (!m_messages.empty()) {
        // Copied and removed before the call, because the handler may post and so change the
        // queue. Messages it posts are delivered by this same loop.
        const Message m = m_messages.front();
        m_messages.pop_front();
        if (m_pWindow) m_pWindow->OnMessage(m.nMsg, m.wParam, m.lParam);
        bDid = true;
    }
    return bDid;
}

bool CHeadlessHost::DeliverCommands() {
    bool bDid = false;
    while (!m_commands.empty()) {
        const unsigned nId = m_commands.front();
        m_commands.pop_front();
        // A copy, so that a handler may replace itself.
        if (auto fn = m_commandHandler) fn(nId);
        // Counts as work even without a handler; the command is then dropped.
        bDid = true;
    }
    return bDid;
}

bool CHeadlessHost::Paint() {
    if (!m_invalid) return false;
    const CRect rc = *m_invalid;
    // Cleared before drawing, so an Invalidate made inside OnDraw survives and leads to another
    // paint.
    m_invalid.reset();
    if (!m_pWindow) return true;
    // The window draws without being told the invalid area; rc limits what is presented. The DC is
    // released at the end of this statement, before Present.
    m_pWindow->OnDraw(*GetWindowDC());
    Present(rc);
    ++m_nPaints;
    if (auto fn = m_paintListener) fn(rc);
    return true;
}

std::optional<CHeadlessHost::Event> CHeadlessHost::EarliestEvent(int64_t nUpTo) const {
    std::optional<Event> best;
    // Strictly earlier wins, so the map's id order breaks ties among timers and the
    // opening order among popups, and ticks come before closes.
    for (const auto& [nId, t] : m_timers)
        if (t.nDue <= nUpTo && (!best || t.nDue < best->nAt)) best = Event{t.nDue, true, nId, 0};
    // The index i holds just until m_popups changes, so callers deliver the event at once.
    for (size_t i = 0; i < m_popups.size(); ++i) {
        const int64_t nAt = m_popups[i].nCloseAt;
        if (nAt <= nUpTo && (!best || nAt < best->nAt)) best = Event{nAt, false, 0, i};
    }
    return best;
}

void CHeadlessHost::Deliver(const Event& e) {
    if (!e.bTick) {
        m_popups.erase(m_popups.begin() + static_cast<std::ptrdiff_t>(e.nPopup));
        return;
    }
    // This reference must not be used after the handler has run, as the handler may kill the
    // timer.
    Timer& t = m_timers.at(e.nTimer);
    const int64_t nNow = Now();
    if (m_clock == Clock::Real) {
        // On the real clock the next period counts from now, so delays add up instead of causing a
        // burst.
        t.nDue = nNow + t.nElapse;
    } else {
        // Missed periods are skipped, not queued; the timer keeps its phase.
        t.nDue += t.nElapse;
        // Jumps to the first due time after now: with a period of 100, due at 100 and now 350,
        // nDue becomes 200 and then 200 + (150 / 100 + 1) * 100 = 400.
        if (t.nDue <= nNow) t.nDue += ((nNow - t.nDue) / t.nElapse + 1) * t.nElapse;
    }
    // Rescheduled first, so that the handler may kill or restart its own timer.
    if (m_pWindow) m_pWindow->OnMessage(WM_TIMER, e.nTimer, 0);
}

std::string EscapeRecordText(std::u16string_view strText) {
    std::string strOut;
    // Working byte by byte is sound, since bytes of a multi-byte UTF-8 character are 0x80 or above
    // and cannot equal these three. Doubling the backslash keeps a typed backslash and n distinct
    // from a line break.
    for (char c : Utf16ToUtf8(strText)) {
        if (c == '\\')
            strOut += "\\\\";
        else if (c == '\n')
            strOut += "\\n";
        else if (c == '\r')
            strOut += "\\r";
        else
            strOut += c;
    }
    return strOut;
}

const char* MessageBoxIconName(unsigned nType) {
    // The icon is in bits 4 to 7, so the button bits Buttons reads do not disturb the choice.
    switch (nType & 0xF0) {
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONINFORMATION:
            return "information";
        case MB_ICONWARNING:
            return "warning";
        default:
            return "none";
    }
}
