// tests/platform/HeadlessHostTest.cpp
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/DC.h"
#include "platform/ViewHost.h"

namespace {

using Lines = std::vector<std::string>;

// Writes what reaches it as lines: "msg M W L", "tick ID @NOW popups=N", "draw".
class CLogWindow : public IViewWindow {
public:
    // Attaches itself, so from construction on the host sends it messages and paints. The host has
    // to be declared first, as the window keeps a reference to it.
    explicit CLogWindow(CHeadlessHost& host) : m_host(host) { host.Attach(this); }

    // The line is added before the hook runs, so whatever the hook sets off is listed after its
    // cause. Ticks also note the clock and the number of open popups, which lets one list show the
    // order of timers, messages and popup closings.
    intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override {
        if (nMsg == WM_TIMER)
            m_events.push_back("tick " + std::to_string(wParam) + " @" +
                               std::to_string(m_host.Now()) +
                               " popups=" + std::to_string(m_host.OpenPopups().size()));
        else
            m_events.push_back("msg " + std::to_string(nMsg) + " " + std::to_string(wParam) + " " +
                               std::to_string(lParam));
        if (m_onMessage) m_onMessage(nMsg, wParam);
        return 0;
    }
    void OnDraw(CDC& dc) override {
        m_events.push_back("draw");
        // The hook gets the DC of the paint, so a test can draw or invalidate from inside OnDraw.
        if (m_onDraw) m_onDraw(dc);
    }

    CHeadlessHost& m_host;
    Lines m_events;
    std::function<void(unsigned, uintptr_t)> m_onMessage;
    std::function<void(CDC&)> m_onDraw;
};

bool AllBlack(const CBitmap& bm) {
    for (int y = 0; y < bm.Height(); ++y)
        for (int x = 0; x < bm.Width(); ++x)
            if (bm.GetPixel(x, y) != RGB(0, 0, 0)) return false;
    return true;
}

TEST(HeadlessHostTest, StartsBlackAndAllInvalidAndResizeStartsOver) {
    CHeadlessHost host(48, 64);
    EXPECT_EQ(host.GetClientRect(), (CRect{0, 0, 48, 64}));
    EXPECT_EQ(host.Surface().Rect(), (CRect{0, 0, 48, 64}));
    EXPECT_TRUE(AllBlack(host.Surface()));
    EXPECT_EQ(host.InvalidRect(), (CRect{0, 0, 48, 64}));
    EXPECT_TRUE(host.Record().empty());

    // Drawing through the window's DC reaches the surface at once, without a paint.
    host.GetWindowDC()->SetPixel(3, 4, RGB(255, 255, 255));
    EXPECT_EQ(host.Surface().GetPixel(3, 4), RGB(255, 255, 255));
    host.PumpMessages();  // no window: the paint is dropped
    EXPECT_EQ(host.InvalidRect(), std::nullopt);
    EXPECT_EQ(host.PaintCount(), 0);

    host.Resize(20, 10);
    EXPECT_EQ(host.GetClientRect(), (CRect{0, 0, 20, 10}));
    EXPECT_EQ(host.Surface().Rect(), (CRect{0, 0, 20, 10}));
    // The white pixel set above is gone: resizing does not carry the old picture over.
    EXPECT_TRUE(AllBlack(host.Surface()));
    EXPECT_EQ(host.InvalidRect(), (CRect{0, 0, 20, 10}));
}

TEST(HeadlessHostTest, RecordsEachRequestAsOneEscapedLine) {
    CHeadlessHost host;
    // The record is in decimal, so 0x1401 appears as 5121.
    host.PostMessage(0x1401, 7, -3);
    host.PostCommand(57616);
    host.SetTimer(1000, 2000);
    host.KillTimer(198);
    host.ShowTitlePopup(u"吾輩は猫である・夏目漱石", {2, 627, 478, 640});
    // Backslashes are doubled and line ends become \r and \n in letters, which keeps each request
    // on one line and still tells a real line end from a typed backslash. The icon comes before
    // the buttons whatever the order of the flags.
    host.MessageBox(u"C:\\本\r\n削除しますか？\n", MB_YESNO | MB_ICONQUESTION);
    host.MessageBox(u"", MB_OK);
    host.RunTimedMessage(u"読了\\済");
    // Read after the timed message, because that one moves the manual clock and the note dialog
    // must not.
    const int64_t nBeforeNote = host.Now();
    host.RunNoteDialog(u"※1　注\\\r\n", {0, 320, 480, 640});
    EXPECT_EQ(host.Now(), nBeforeNote);  // closed at once
    // None of these is a request that the record keeps.
    host.Invalidate();
    host.Present({0, 0, 10, 10});
    host.Sleep(5);
    (void)host.GetWindowDC();
    (void)host.GetLocalTime();
    EXPECT_EQ(
        host.Record(),
        (Lines{"PostMessage 5121 7 -3", "PostCommand 57616", "SetTimer 1000 2000", "KillTimer 198",
               "TitlePopup 2 627 478 640 吾輩は猫である・夏目漱石",
               "MessageBox question yesno C:\\\\本\\r\\n削除しますか？\\n", "MessageBox none ok ",
               "TimedMessage 読了\\\\済", "NoteDialog 0 320 480 640 ※1　注\\\\\\r\\n"}));
}

TEST(HeadlessHostTest, MessagesRunInOrderWithThosePostedMeanwhileInTheSamePump) {
    CHeadlessHost host;
    CLogWindow w(host);
    w.m_onMessage = [&](unsigned nMsg, uintptr_t) {
        // Posted while the first message is being handled, it goes behind the second one, which
        // was already waiting, and still runs in this pump.
        if (nMsg == WM_USER + 1) host.PostMessage(WM_USER + 3, 0, 0);
    };
    host.PostMessage(WM_USER + 1, 1, 10);
    host.PostMessage(WM_USER + 2, 2, 20);
    host.PumpMessages();
    // The paint of the first invalid area comes after every posted message.
    EXPECT_EQ(w.m_events, (Lines{"msg 1025 1 10", "msg 1026 2 20", "msg 1027 0 0", "draw"}));
    EXPECT_FALSE(host.HasPendingMessages());
}

TEST(HeadlessHostTest, OnePaintShowsTheUnionOfTheInvalidations) {
    CHeadlessHost host;
    CLogWindow w(host);
    // Uses up the paint of the whole window that a new host starts with, so the counts below
    // measure only what follows.
    host.PumpMessages();
    const int64_t nPresents = host.PresentCount(), nPixels = host.PresentedPixels();
    EXPECT_EQ(nPresents, 1);
    EXPECT_EQ(nPixels, 480 * 640);

    std::vector<CRect> listened;
    host.SetPaintListener([&](const CRect& rc) { listened.push_back(rc); });
    bool bSawSurface = false;
    w.m_onDraw = [&](CDC& dc) {
        // Compares addresses: the DC draws on the host's own surface, not on a copy.
        bSawSurface = dc.GetSelectedBitmap() == &host.Surface();
        dc.FillRect({0, 0, 2, 2}, nullptr);  // the default brush is white
    };
    host.Invalidate(CRect{10, 10, 20, 20});
    host.Invalidate(CRect{100, 200, 150, 260});
    host.Invalidate(CRect{-5, 630, 5, 700});  // clipped to the client area
    host.Invalidate(CRect{500, 0, 600, 10});  // wholly outside: nothing
    // The first two areas join to {10, 10, 150, 260}. The third is clipped to {0, 630, 5, 640} and
    // stretches that to {0, 10, 150, 640}; the fourth adds nothing.
    EXPECT_EQ(host.InvalidRect(), (CRect{0, 10, 150, 640}));
    host.PumpMessages();

    EXPECT_EQ(w.m_events, (Lines{"draw", "draw"}));
    EXPECT_TRUE(bSawSurface);
    // This pixel lies above the invalid area, which starts at y = 10. Drawing is thus not clipped
    // to that area, which only decides what is presented.
    EXPECT_EQ(host.Surface().GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(listened, (std::vector<CRect>{{0, 10, 150, 640}}));
    EXPECT_EQ(host.PresentCount(), nPresents + 1);
    // One bounding rectangle of 150 x 630 is presented, including the space between the
    // invalidated areas.
    EXPECT_EQ(host.PresentedPixels(), nPixels + 150 * 630);
    EXPECT_EQ(host.PaintCount(), 2);
    EXPECT_EQ(host.InvalidRect(), std::nullopt);
}

TEST(HeadlessHostTest, WhatOnDrawInvalidatesIsPaintedNext) {
    CHeadlessHost host;
    CLogWindow w(host);
    std::vector<CRect> listened;
    host.SetPaintListener([&](const CRect& rc) { listened.push_back(rc); });
    w.m_onDraw = [&](CDC&) {
        // The listener is told after OnDraw, so the list is empty only during the first paint. The
        // condition also keeps each paint from asking for another, which would keep the pump busy
        // for ever.
        if (listened.empty()) host.Invalidate(CRect{1, 2, 3, 4});
    };
    host.PumpMessages();
    EXPECT_EQ(listened, (std::vector<CRect>{{0, 0, 480, 640}, {1, 2, 3, 4}}));
}

TEST(HeadlessHostTest, AdvanceClockDeliversTicksAndClosesInTimeOrder) {
    CHeadlessHost host;
    CLogWindow w(host);
    host.PumpMessages();
    w.m_events.clear();
    w.m_onMessage = [&](unsigned nMsg, uintptr_t wParam) {
        // Acts only on the tick at 2000. The message posted here must arrive before the clock
        // moves on to the next tick at 2600.
        if (nMsg == WM_TIMER && wParam == 1000 && host.Now() == 2000) {
            host.PostMessage(WM_USER, 0, 0);
            host.ShowTitlePopup(u"二枚目", {});
        }
    };
    host.SetTimer(1000, 2000);
    host.SetTimer(1001, 1300);
    host.ShowTitlePopup(u"一枚目", {});  // closes at 3000
    // Timer 1001 is due at 1300, 2600 and 3900, its next turn at 5200 being too late; timer 1000
    // is due at 2000 and 4000. The popup shown at 2000 closes at 5000, so two are open at 2600 and
    // one again at 3900, after the first closed at 3000.
    host.AdvanceClock(5000);
    EXPECT_EQ(w.m_events, (Lines{"tick 1001 @1300 popups=1", "tick 1000 @2000 popups=1",
                                 "msg 1024 0 0", "tick 1001 @2600 popups=2",
                                 "tick 1001 @3900 popups=1", "tick 1000 @4000 popups=1"}));
    EXPECT_EQ(host.Now(), 5000);
    EXPECT_TRUE(host.OpenPopups().empty());  // the second closed at 5000
}

// A dialog's timer with the view's id: each tick reaches its own owner only, and the
// owner's timers end together, leaving the view's.
TEST(HeadlessHostTest, OwnerTimersTickTheirOwnerAndEndWithIt) {
    // Writes into the window's own list, so the order between owner ticks and view ticks can be
    // seen.
    struct COwner : ITimerOwner {
        COwner(CHeadlessHost& h, Lines& l) : host(h), events(l) {}
        void OnTimer(unsigned nId) override {
            events.push_back("owner " + std::to_string(nId) + " @" + std::to_string(host.Now()));
        }
        CHeadlessHost& host;
        Lines& events;
    };
    CHeadlessHost host;
    CLogWindow w(host);
    host.PumpMessages();
    w.m_events.clear();
    COwner owner(host, w.m_events);
    host.SetTimer(198, 300);
    // The same id as the view's timer but another owner: it must neither replace that timer nor
    // change its period of 300.
    host.SetOwnerTimer(owner, 198, 200);
    host.SetOwnerTimer(owner, 9991, 250);
    host.AdvanceClock(400);
    EXPECT_TRUE(host.HasOwnerTimer(owner, 9991));
    host.KillOwnerTimers(owner);
    EXPECT_FALSE(host.HasOwnerTimer(owner, 198));
    EXPECT_TRUE(host.HasTimer(198));
    // Runs on to 600. Timer 9991 would have ticked at 500 and the owner's 198 at 600, so their
    // absence shows that both have ended.
    host.AdvanceClock(200);
    EXPECT_EQ(w.m_events, (Lines{"owner 198 @200", "owner 9991 @250", "tick 198 @300 popups=0",
                                 "owner 198 @400", "tick 198 @600 popups=0"}));
    // Owner timers are recorded like the view's, without naming the owner, and ending them by
    // owner adds no line.
    EXPECT_EQ(host.Record(), (Lines{"SetTimer 198 300", "SetTimer 198 200", "SetTimer 9991 250"}));
}

TEST(HeadlessHostTest, SetTimerRestartsAndZeroElapseTicksEveryMillisecond) {
    CHeadlessHost host;
    CLogWindow w(host);
    host.SetTimer(1000, 2000);
    host.AdvanceClock(1500);
    // Setting the same id again replaces the timer and counts from now: 1500 + 2000 = 3500.
    host.SetTimer(1000, 2000);  // now due at 3500
    // Stops at 3499, one millisecond short. The only event so far is the first paint.
    host.AdvanceClock(1999);
    EXPECT_EQ(w.m_events, (Lines{"draw"}));
    host.AdvanceClock(1);
    EXPECT_EQ(w.m_events.back(), "tick 1000 @3500 popups=0");

    host.KillTimer(1000);
    w.m_events.clear();
    // A period of zero counts as one millisecond, so advancing by 3 gives three ticks and the
    // clock still gets on.
    host.SetTimer(5, 0);
    host.AdvanceClock(3);
    EXPECT_EQ(w.m_events,
              (Lines{"tick 5 @3501 popups=0", "tick 5 @3502 popups=0", "tick 5 @3503 popups=0"}));
}

TEST(HeadlessHostTest, KillTimerInsideItsTickOrAnotherTimersStopsIt) {
    CHeadlessHost host;
    CLogWindow w(host);
    host.PumpMessages();
    w.m_events.clear();
    w.m_onMessage = [&](unsigned nMsg, uintptr_t wParam) {
        if (nMsg != WM_TIMER || wParam != 1) return;
        host.KillTimer(1);
        // Being due is not enough: timer 2 must be looked up again after this handler, or its tick
        // at 1000 would still arrive.
        host.KillTimer(2);  // due at the same time, not yet delivered
    };
    host.SetTimer(1, 1000);
    host.SetTimer(2, 1000);
    // Ten periods, so a timer that survived would show up in the list.
    host.AdvanceClock(10000);
    EXPECT_EQ(w.m_events, (Lines{"tick 1 @1000 popups=0"}));
    EXPECT_FALSE(host.HasTimer(1));
    EXPECT_FALSE(host.HasTimer(2));
    host.KillTimer(3);  // never set: still asked for, so recorded
    EXPECT_EQ(host.Record().back(), "KillTimer 3");
}

TEST(HeadlessHostTest, TimedMessageFromAHandlerTakesThreeSecondsOfTicks) {
    CHeadlessHost host;
    CLogWindow w(host);
    host.PumpMessages();
    w.m_events.clear();
    w.m_onMessage = [&](unsigned nMsg, uintptr_t) {
        // The wait runs inside the handler and delivers ticks itself. That is why the tick at 2000
        // is seen although the test never advances the clock.
        if (nMsg == WM_USER) host.RunTimedMessage(u"削除しました");
    };
    host.SetTimer(1000, 2000);
    host.PostMessage(WM_USER, 0, 0);
    host.PumpMessages();
    EXPECT_EQ(w.m_events, (Lines{"msg 1024 0 0", "tick 1000 @2000 popups=0"}));
    // The three seconds come from the message alone; PumpMessages does not move the manual clock.
    EXPECT_EQ(host.Now(), 3000);
}

TEST(HeadlessHostTest, SleepMovesTheManualClockWithoutDelivering) {
    CHeadlessHost host;
    CLogWindow w(host);
    host.PumpMessages();
    w.m_events.clear();
    host.SetTimer(1000, 2000);
    // Passes the due times 2000 and 4000, but sleeping only moves the clock. Ticks wait until the
    // next pump.
    host.Sleep(4500);
    // A negative pause changes neither the clock nor the total slept.
    host.Sleep(-10);  // no pause
    EXPECT_EQ(host.Now(), 4500);
    EXPECT_TRUE(w.m_events.empty());
    EXPECT_EQ(host.SleptMs(), 4500);
    EXPECT_LT(host.SleptMeasured(), std::chrono::milliseconds(4500));  // not really slept

    // Overdue by two periods: one tick, and the timer keeps its phase.
    host.PumpMessages();
    // The next tick stays on the timer's grid at 6000. Counting from the late tick would have put
    // it at 6500.
    host.AdvanceClock(1500);
    EXPECT_EQ(w.m_events, (Lines{"tick 1000 @4500 popups=0", "tick 1000 @6000 popups=0"}));
}

TEST(HeadlessHostTest, LocalTimeRunsWithTheClockAcrossCalendarBoundaries) {
    struct Case {
        CLocalTime start;
        int64_t nMs;
        CLocalTime expected;
    };
    // In the first case 58 s + 2.5 s passes midnight and the year, and the remaining half second
    // is dropped. February is tried in a leap year and in an ordinary one. 90061999 ms is one day,
    // one hour, one minute and 1.999 s, shown as 1 s.
    for (const Case& c : {
             Case{{2023, 12, 31, 23, 59, 58}, 2500, {2024, 1, 1, 0, 0, 0}},
             Case{{2024, 2, 28, 23, 59, 59}, 1000, {2024, 2, 29, 0, 0, 0}},
             Case{{2023, 2, 28, 23, 59, 59}, 1000, {2023, 3, 1, 0, 0, 0}},
             Case{{2000, 1, 1, 0, 0, 0}, 90061999, {2000, 1, 2, 1, 1, 1}},
             Case{{2024, 4, 30, 12, 0, 0}, 0, {2024, 4, 30, 12, 0, 0}},
         }) {
        CHeadlessHost host;
        host.SetLocalTime(c.start);
        host.AdvanceClock(c.nMs);
        EXPECT_EQ(host.GetLocalTime(), c.expected) << c.nMs;
    }
    // Without SetLocalTime the manual clock starts from a fixed date, so tests do not depend on
    // the day they run.
    EXPECT_EQ(CHeadlessHost().GetLocalTime(), (CLocalTime{2000, 1, 1, 0, 0, 0}));
}

TEST(HeadlessHostTest, BoxesAnswerFromTheScriptThenByTheirButtons) {
    struct Case {
        unsigned nType;
        const char* szLine;
        int nDefault;
    };
    // Without a script a box gives the declining answer, No or Cancel, and OK only where that is
    // the sole button. A test that wants consent has to queue it.
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, "MessageBox question yesno x", IDNO},
        {MB_OK | MB_ICONINFORMATION, "MessageBox information ok x", IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, "MessageBox warning okcancel x", IDCANCEL},
        {MB_OKCANCEL, "MessageBox none okcancel x", IDCANCEL},
    };
    for (const Case& c : cases) {
        // A new host for each case, so no answer or record line is carried over.
        CHeadlessHost host;
        EXPECT_EQ(host.MessageBox(u"x", c.nType), c.nDefault) << c.szLine;
        EXPECT_EQ(host.Record().back(), c.szLine);
    }

    CHeadlessHost host;
    host.QueueBoxAnswer(IDYES);
    host.QueueBoxAnswer(IDCANCEL);
    EXPECT_EQ(host.MessageBox(u"a", MB_YESNO), IDYES);
    EXPECT_EQ(host.MessageBox(u"b", MB_OK), IDCANCEL);  // the script is not checked
    // Queued answers are used up in order, one for each box; once they run out the default applies
    // again.
    EXPECT_EQ(host.MessageBox(u"c", MB_YESNO), IDNO);
}

TEST(HeadlessHostTest, CommandsReachTheHandlerWhilePumpingOrAreDropped) {
    CHeadlessHost host;
    host.PostCommand(1);
    // The command is dropped here, not kept for later: 1 does not appear in the list once a
    // handler is set.
    host.PumpMessages();  // no handler yet
    std::vector<unsigned> got;
    host.SetCommandHandler([&](unsigned nId) { got.push_back(nId); });
    host.PostCommand(57616);
    host.PostCommand(57617);
    // Posting only queues a command. The handler runs from the pump, not inside PostCommand.
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(host.HasPendingMessages());
    host.PumpMessages();
    EXPECT_EQ(got, (std::vector<unsigned>{57616, 57617}));
    EXPECT_FALSE(host.HasPendingMessages());
}

TEST(HeadlessHostTest, WithoutAWindowEverythingIsDropped) {
    CHeadlessHost host;
    CLogWindow w(host);
    // Detaches the window while it handles its first message, so the host has to look at the
    // window again before each delivery.
    w.m_onMessage = [&](unsigned, uintptr_t) { host.Attach(nullptr); };
    host.PostMessage(WM_USER, 0, 0);
    host.PostMessage(WM_USER + 1, 0, 0);  // arrives after the detach
    host.SetTimer(1000, 2000);
    host.AdvanceClock(5000);
    EXPECT_EQ(w.m_events, (Lines{"msg 1024 0 0"}));
    // The starting invalid area is discarded rather than kept for a window attached later.
    EXPECT_EQ(host.PaintCount(), 0);
    EXPECT_EQ(host.InvalidRect(), std::nullopt);
    EXPECT_FALSE(host.HasPendingMessages());
    // Only the delivery is dropped. The timer itself goes on until it is killed.
    EXPECT_TRUE(host.HasTimer(1000));
}

TEST(HeadlessHostTest, RealClockPumpEndsWithATimerShorterThanItsHandler) {
    CHeadlessHost host(480, 640, CHeadlessHost::Clock::Real);
    CLogWindow w(host);
    host.PumpMessages();
    int nTicks = 0;
    w.m_onMessage = [&](unsigned nMsg, uintptr_t) {
        if (nMsg == WM_TIMER) ++nTicks;
        // Longer than the timer's period of 1 ms, so another tick is already due whenever the
        // handler returns. A pump that went on until nothing was due would never end.
        host.Sleep(2);
    };
    host.SetTimer(7, 1);
    // Makes sure that the timer is overdue when the pump begins.
    host.Sleep(3);
    host.PumpMessages();
    EXPECT_EQ(nTicks, 1);        // the tick due when the pump began, and no more
    host.RunTimedMessage(u"x");  // does not wait
    EXPECT_EQ(host.Record().back(), "TimedMessage x");
    EXPECT_GT(host.GetLocalTime().nYear, 2000);  // the system's, not the manual default
}

TEST(HeadlessHostTest, TheProgramPathIsTheRunningFileUnlessSet) {
    CHeadlessHost host;
    // On Linux this link points to the executable of the running process, here the test program.
    EXPECT_EQ(host.GetProgramPath(), std::filesystem::read_symlink("/proc/self/exe").string());
    // From here on the given path is returned as it stands, in place of the running file's.
    host.SetProgramPath("/opt/tatebon/bin/tatebon");
    EXPECT_EQ(host.GetProgramPath(), "/opt/tatebon/bin/tatebon");
}

}  // namespace
