// tests/reader/NavigationTest.cpp: taps, keys and the page commands of the view, the
// input block after a turn, the page-control menu and the go-to-page dialog.
#include <gtest/gtest.h>

#include <deque>

#include "reader/GotoPageDlg.h"
#include "reader/Resources.h"
#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"

namespace {

// Records what the view asks of the popup menu and the go-to dialog, and answers both
// from queues of its own.
class CNavHost : public CCountingHost {
public:
    using CCountingHost::CCountingHost;

    // What one opening of the menu looked like, copied at that moment so that it can be checked
    // after the page has changed.
    struct MenuCall {
        unsigned nMenuId;
        CPoint pt;
        std::vector<CCmdUI> states;  // the update run for each id of m_probeIds
    };
    // The numbers as the dialog gets them, counted from 1, while the view counts its pages from 0.
    struct GotoCall {
        std::u16string strLabel;
        int nFirst, nLast, nValue;
    };

    // Stands in for a menu that would wait for the user: it runs the update for the probed ids, as
    // a menu does when it opens, stores the result and returns at once with the next queued
    // choice.
    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override {
        MenuCall call{menu.nResourceId, pt, {}};
        for (unsigned nId : m_probeIds) {
            CCmdUI ui;
            ui.nId = nId;
            update(ui);
            call.states.push_back(ui);
        }
        m_menuCalls.push_back(std::move(call));
        // 0 means that nothing was chosen, so a test that queues no choice can open the menu as
        // often as it likes without starting a command.
        if (m_menuChoices.empty()) return 0;
        const unsigned nId = m_menuChoices.front();
        m_menuChoices.pop_front();
        return nId;
    }
    std::optional<std::u16string> RunGotoDialog(std::u16string_view strLabel, int nFirst, int nLast,
                                                int nValue) override {
        m_gotoCalls.push_back({std::u16string(strLabel), nFirst, nLast, nValue});
        // No text queued is a dialog left without an answer. A queued nullopt gives the same, for
        // tests that want to say so.
        if (m_gotoTexts.empty()) return std::nullopt;
        std::optional<std::u16string> text = m_gotoTexts.front();
        m_gotoTexts.pop_front();
        return text;
    }

    // Filled by the test before the menu opens; left empty, the calls are still recorded, with no
    // states.
    std::vector<unsigned> m_probeIds;
    std::deque<unsigned> m_menuChoices;
    std::deque<std::optional<std::u16string>> m_gotoTexts;
    std::vector<MenuCall> m_menuCalls;
    std::vector<GotoCall> m_gotoCalls;
};

class NavigationTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The wipe's pauses would move the manual clock past the input block.
        WriteProfileInt(u"PAGE", u"ACTION", 0);
    }

    // Does the work of the fixture's MakeView with a CNavHost as the window, so that menu and
    // dialog calls reach the queues above.
    CTatebonView& MakeNavView(int nWidth = 480, int nHeight = 640) {
        // The view holds a reference to its host, so it must be gone before the host is replaced
        // below.
        m_pView.reset();
        auto pHost = std::make_unique<CNavHost>(nWidth, nHeight);
        // Taken before the move, after which pHost is empty. m_pHost owns the object; this pointer
        // just gives access to the members CNavHost adds.
        m_pNav = pHost.get();
        m_pHost = std::move(pHost);
        m_pHost->SetLocalTime({2000, 1, 1, 10, 0, 0});
        m_pView = std::make_unique<CTatebonView>(*m_pHost, m_doc);
        m_pView->SetPowerSource(std::make_unique<CFixedPowerSource>());
        return *m_pView;
    }
    // A paginated book of many pages on a view at page nPage, input not blocked.
    CTatebonView& StartLongBook(int nWidth = 480, int nHeight = 640) {
        OpenBook(LongBook(400));
        CTatebonView& view = MakeNavView(nWidth, nHeight);
        Start();
        // EXPECT and not ASSERT here and below, because a failing ASSERT returns without a value
        // and this function has to return the view.
        EXPECT_TRUE(WaitForPagination(view.m_paginator));
        EXPECT_GT(m_doc.GetLastPage(), 12);
        return view;
    }
    // The tap is posted and the queue pumped, so the turn or menu it leads to has been handled
    // when this returns. Time does not move, so an input block it starts is still on.
    void Tap(int x, int y) {
        m_pHost->PostMessage(WM_LBUTTONDOWN, 0, MakePointParam(x, y));
        m_pHost->PumpMessages();
    }
    void Key(unsigned nVirtKey) {
        m_pHost->PostMessage(WM_KEYDOWN, nVirtKey, 0);
        m_pHost->PumpMessages();
    }
    // Runs the handler without asking whether the command is enabled: ID_PREV_PAGE at page 0 is
    // disabled but still runs from here. A CCommandRoute makes that check.
    void Run(unsigned nId) {
        ASSERT_TRUE(m_pView->Commands().Run(nId)) << nId;
        m_pHost->PumpMessages();
    }
    bool Enabled(unsigned nId) const {
        CCmdUI ui;
        ui.nId = nId;
        EXPECT_TRUE(m_pView->Commands().Update(ui)) << nId;
        return ui.bEnabled;
    }
    // The block over, the renderer idle, and (bNoZone) the menu zone as it is before the
    // status line first computes it, so that every point of the screen turns pages.
    void Settle(bool bNoZone = false) {
        m_pHost->AdvanceClock(200);
        m_pView->m_renderer.WaitIdle();
        if (bNoZone) m_pView->m_rcMenuZone.Set({});
        // Cleared last, because ending the block records a KillTimer that would otherwise be
        // counted with the test's own calls.
        m_pHost->ClearRecord();
    }

    // Owned through m_pHost; valid until the next MakeNavView replaces that host.
    CNavHost* m_pNav = nullptr;
};

TEST_F(NavigationTest, WithAtMostOnePageEveryTapOpensTheMenu) {
    // The two ways to have at most one page: a short book whose last page is 0, and an empty text,
    // whose last page is negative.
    for (const char* szBook : {"一頁の本\n作者\n\n本文。\n", ""}) {
        OpenBook(szBook);
        CTatebonView& view = MakeNavView();
        Start();
        ASSERT_LE(m_doc.GetLastPage(), 0) << szBook;
        view.BlockInput();  // the menu opens blocked or not
        m_pHost->ClearRecord();
        // The corners and the middle, so points that would turn back, turn on or hit the menu zone
        // in a longer book all open the menu.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 630}, std::pair{470, 10},
                            std::pair{240, 320}, std::pair{479, 639}})
            Tap(x, y);
        EXPECT_EQ(Count("PostMessage 5122 0 0"), 5) << szBook;
        EXPECT_EQ(m_pNav->m_menuCalls.size(), 5u) << szBook;
        EXPECT_EQ(view.m_nCurPage, 0) << szBook;
        // A page turn would have started the block timer, so none of the taps was taken for one.
        EXPECT_EQ(CountPrefix("SetTimer 198"), 0) << szBook;
    }
}

TEST_F(NavigationTest, TheMenuZoneAnswersWhileBlockedAndOtherTapsWaitForTheBlockToEnd) {
    CTatebonView& view = StartLongBook();
    Settle();
    // Turned on a 480 x 640 screen the zone is (390, 266) .. (480, 373).
    ASSERT_EQ(view.m_rcMenuZone.Get(), (CRect{390, 266, 480, 373}));

    // In the lower half, so it turns on from page 0 to 1 and starts the 200 ms block the rest of
    // the test runs against.
    Tap(100, 600);
    EXPECT_EQ(view.m_nCurPage, 1);
    EXPECT_TRUE(view.m_bInputBlocked);
    EXPECT_EQ(Count("SetTimer 198 200"), 1);

    Tap(400, 300);  // the zone
    EXPECT_EQ(Count("PostMessage 5122 0 0"), 1);
    ASSERT_EQ(m_pNav->m_menuCalls.size(), 1u);
    EXPECT_EQ(m_pNav->m_menuCalls[0].pt, (CPoint{390, 266}));
    // One pixel left of the zone's edge at 390. Here it is an ordinary tap, and the block swallows
    // it.
    Tap(389, 300);  // just outside it
    Tap(100, 600);
    EXPECT_EQ(view.m_nCurPage, 1);

    // At 199 ms the block must still hold; the one millisecond after the next tap completes the
    // 200 and fires the timer.
    m_pHost->AdvanceClock(199);
    Tap(100, 600);
    EXPECT_EQ(view.m_nCurPage, 1);
    m_pHost->AdvanceClock(1);
    EXPECT_FALSE(view.m_bInputBlocked);
    EXPECT_EQ(Count("KillTimer 198"), 1);
    Tap(100, 600);
    EXPECT_EQ(view.m_nCurPage, 2);
    // Still the one menu from the tap in the zone: blocked taps are dropped, not kept for later.
    EXPECT_EQ(m_pNav->m_menuCalls.size(), 1u);
}

TEST_F(NavigationTest, UnturnedScreenIsCutInThirdsAndItsMiddleByTheDiagonal) {
    // Stored before the view exists, as the view takes its rotation from the profile when it
    // starts.
    WriteProfileInt(u"VIEW", u"ROTATION", 0);
    CTatebonView& view = StartLongBook(240, 294);
    ASSERT_FALSE(view.m_bRotate);
    // The left third turns on, the right third back, and between them a point below the boundary
    // turns on. At x = 80 the boundary is 80 * 294 / 160 = 147, so y = 148 turns on; at x = 100 a
    // y equal to the boundary, 183, still turns back.
    struct Case {
        int x, y;
        bool bForward;
    };
    // W = 240, H = 294: the outer thirds end at 80 and 160; in between the boundary is
    // x * 294 / 160 truncated, so at x = 100 it is 183 (183.75).
    for (Case c :
         {Case{170, 10, false}, Case{70, 290, true}, Case{120, 150, false}, Case{120, 250, true},
          Case{161, 293, false}, Case{79, 0, true}, Case{80, 148, true}, Case{100, 183, false},
          Case{100, 184, true}, Case{0, 0, true}}) {
        // Page 4 has neighbours on both sides, so each tap shows its direction: 5 for on, 3 for
        // back.
        view.m_nCurPage = 4;
        // The zone is emptied in each round, since a tap inside it would open the menu instead of
        // turning.
        Settle(true);
        Tap(c.x, c.y);
        EXPECT_EQ(view.m_nCurPage, c.bForward ? 5 : 3) << c.x << "," << c.y;
    }
}

TEST_F(NavigationTest, TurnedScreenTurnsBackInTheUpperHalfAndOnInTheLower) {
    CTatebonView& view = StartLongBook();
    struct Case {
        int x, y;
        bool bForward;
    };
    // The screen is 640 high and the halves meet at 320: y = 319 still turns back and y = 320
    // turns on, whatever x is. (450, 100) would be back even at the right edge.
    for (Case c : {Case{100, 0, false}, Case{100, 319, false}, Case{100, 320, true},
                   Case{479, 639, true}, Case{450, 100, false}, Case{0, 600, true}}) {
        view.m_nCurPage = 4;
        Settle(true);
        Tap(c.x, c.y);
        EXPECT_EQ(view.m_nCurPage, c.bForward ? 5 : 3) << c.x << "," << c.y;
    }
}

TEST_F(NavigationTest, ViewKeysTurnPagesDirectlyAndPOrF1OpenTheMenuBlocked) {
    CTatebonView& view = StartLongBook();
    struct Case {
        unsigned nKey;
        int nFrom, nTo;
        // Whether a page is drawn and the block started, which is not the same as whether the page
        // number changes.
        bool bShown;
    };
    const int nLast = m_doc.GetLastPage();
    // Page 0 is shown again; at the last page, and for keys of no meaning, nothing.
    for (Case c :
         {Case{VK_LEFT, 4, 5, true}, Case{VK_DOWN, 4, 5, true}, Case{VK_RETURN, 4, 5, true},
          Case{VK_ESCAPE, 4, 5, true}, Case{VK_RIGHT, 4, 3, true}, Case{VK_UP, 4, 3, true},
          Case{VK_RIGHT, 0, 0, true}, Case{VK_UP, 0, 0, true}, Case{VK_LEFT, nLast, nLast, false},
          Case{VK_SPACE, 4, 4, false}, Case{'A', 4, 4, false}, Case{VK_F1 + 1, 4, 4, false}}) {
        view.m_nCurPage = c.nFrom;
        Settle();
        // Counted after Settle, so that drawing left over from the case before is not taken for
        // this one's.
        const int nPaints = m_pHost->PaintCount();
        Key(c.nKey);
        EXPECT_EQ(view.m_nCurPage, c.nTo) << c.nKey << " from " << c.nFrom;
        // The keys for going back draw page 0 again and block input although the number stays 0,
        // so comparing pages alone would miss it.
        EXPECT_EQ(m_pHost->PaintCount() > nPaints, c.bShown) << c.nKey << " from " << c.nFrom;
        EXPECT_EQ(Count("SetTimer 198 200"), c.bShown ? 1 : 0) << c.nKey << " from " << c.nFrom;
    }
    for (unsigned nKey : {unsigned('P'), unsigned(VK_F1)}) {
        view.m_nCurPage = 4;
        Settle();
        Key(nKey);
        // The whole record is compared, order included: the key arrives, the block starts, and
        // after that the menu is asked for. A second key pressed meanwhile therefore meets the
        // block.
        EXPECT_EQ(m_pHost->Record(),
                  (std::vector<std::string>{"PostMessage 256 " + std::to_string(nKey) + " 0",
                                            "SetTimer 198 200", "PostMessage 5122 0 0"}))
            << nKey;
        EXPECT_TRUE(view.m_bInputBlocked);
        EXPECT_EQ(view.m_nCurPage, 4);
        Key(VK_LEFT);  // blocked: ignored
        Key('P');
        EXPECT_EQ(view.m_nCurPage, 4);
        // The count is still 1 after the second P, so the key cannot stack one menu on another.
        EXPECT_EQ(Count("PostMessage 5122 0 0"), 1) << nKey;
    }
}

TEST_F(NavigationTest, PageCommandsAreEnabledOnlyWhereTheyMove) {
    CTatebonView& view = StartLongBook();
    const int nLast = m_doc.GetLastPage();
    const unsigned onward[] = {ID_NEXT_PAGE, ID_NEXT_10, ID_LAST_PAGE};
    const unsigned back[] = {ID_PREV_PAGE, ID_PREV_10, ID_FIRST_PAGE};
    struct Case {
        int nPage;
        bool bOnward, bBack;
    };
    // The first page, one in the middle near the start, and the last. At page 1 the ten-page step
    // back is enabled too, though it can move by one page only.
    for (Case c : {Case{0, true, false}, Case{1, true, true}, Case{nLast, false, true}}) {
        view.m_nCurPage = c.nPage;
        for (unsigned nId : onward)
            EXPECT_EQ(Enabled(nId), c.bOnward) << nId << "@" << c.nPage;
        for (unsigned nId : back)
            EXPECT_EQ(Enabled(nId), c.bBack) << nId << "@" << c.nPage;
        // These do not depend on the page and stay enabled at both ends of the book.
        for (unsigned nId : {ID_GOTO_PAGE, ID_F5MENU, ID_CLOSE_MENU})
            EXPECT_TRUE(Enabled(nId)) << nId << "@" << c.nPage;
    }
    // Through the routing a disabled command does nothing (F6 at page 0).
    CCommandRoute route;
    route.Append(&view.Commands());
    view.m_nCurPage = 0;
    Settle();
    // Execute returns false for a command that is disabled, and the empty record shows that its
    // handler was not entered.
    EXPECT_FALSE(route.Execute(ID_PREV_PAGE));
    EXPECT_FALSE(route.Execute(ID_FIRST_PAGE));
    EXPECT_TRUE(m_pHost->Record().empty());
    // Enabled, and the handler exists, but closing the menu leaves no trace on the host.
    Run(ID_CLOSE_MENU);
    EXPECT_TRUE(m_pHost->Record().empty());
}

TEST_F(NavigationTest, PageCommandsMoveAsFarAsTheBookIsKnown) {
    CTatebonView& view = StartLongBook();
    const int nLast = m_doc.GetLastPage();
    struct Case {
        unsigned nId;
        int nFrom, nTo;
    };
    // A step of ten is cut off at the ends: from 4 it goes on to 14, from nLast - 3 to nLast, and
    // back from 4 to 0, not -6. From 10 it reaches 0 exactly.
    for (Case c : {Case{ID_NEXT_PAGE, 4, 5}, Case{ID_PREV_PAGE, 4, 3}, Case{ID_NEXT_10, 4, 14},
                   Case{ID_NEXT_10, nLast - 3, nLast}, Case{ID_PREV_10, 14, 4},
                   Case{ID_PREV_10, 4, 0}, Case{ID_PREV_10, 10, 0}, Case{ID_LAST_PAGE, 4, nLast},
                   Case{ID_FIRST_PAGE, 4, 0}, Case{ID_PREV_PAGE, 0, 0}}) {
        view.m_nCurPage = c.nFrom;
        Settle();
        Run(c.nId);
        EXPECT_EQ(view.m_nCurPage, c.nTo) << c.nId << " from " << c.nFrom;
        // Moving the number is not enough; the page must have been drawn by the time the queue is
        // empty.
        EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), c.nTo) << c.nId << " from " << c.nFrom;
        // Holds for ID_PREV_PAGE at page 0 as well: run directly, it shows the page again and
        // blocks input like a real turn.
        EXPECT_EQ(Count("SetTimer 198 200"), 1) << c.nId << " from " << c.nFrom;
    }
}

TEST_F(NavigationTest, ALowerLastPageStopsEveryMoveOnThere) {
    CTatebonView& view = StartLongBook();
    Turn(6, true);
    // As while a pass has only reached page 6. Laying a page out afresh may raise it
    // again, so it is lowered before each move, with the renderer idle.
    const auto lower = [&] {
        // Settle comes first: it waits for the renderer, which could otherwise raise the last page
        // again after it was lowered.
        Settle();
        m_doc.SetLastPage(6);
    };
    lower();
    EXPECT_FALSE(Enabled(ID_NEXT_PAGE));
    EXPECT_FALSE(Enabled(ID_NEXT_10));
    // A key and a tap in the lower half both mean the next page, and both stop at page 6 without
    // starting the block.
    Key(VK_LEFT);
    Tap(100, 600);
    EXPECT_EQ(view.m_nCurPage, 6);
    EXPECT_EQ(CountPrefix("SetTimer 198"), 0);

    for (unsigned nId : {ID_NEXT_10, ID_LAST_PAGE}) {
        // Ten pages on from 0 would be 10, so ending at 6 shows the lowered last page at work.
        view.m_nCurPage = 0;
        lower();
        Run(nId);
        EXPECT_EQ(view.m_nCurPage, 6) << nId;
    }

    lower();
    // Clamped to 7, the highest number offered, which is page 6 counted from 0 and so the page
    // already shown.
    m_pNav->m_gotoTexts.push_back(u"999");
    Run(ID_GOTO_PAGE);
    ASSERT_EQ(m_pNav->m_gotoCalls.size(), 1u);
    EXPECT_EQ(m_pNav->m_gotoCalls[0].strLabel, u"7/7");
    EXPECT_EQ(m_pNav->m_gotoCalls[0].nLast, 7);
    EXPECT_EQ(view.m_nCurPage, 6);  // already there: nothing happens
    EXPECT_EQ(CountPrefix("SetTimer 198"), 0);
}

TEST_F(NavigationTest, PageMenuShowsAtItsZoneOrTheCornerAndPostsTheChoice) {
    CTatebonView& view = StartLongBook();
    Settle();
    CCommandRoute route;
    route.Append(&view.Commands());
    // The menu takes the state of its items from this route. It is a local of the test while the
    // view belongs to the fixture, so the view must let go of it before the test ends.
    view.SetCommandRoute(&route);
    m_pNav->m_probeIds = {ID_NEXT_PAGE, ID_PREV_PAGE, ID_GOTO_PAGE, 32798};
    // Answers for the first two openings; the third finds the queue empty and gets 0 as well.
    m_pNav->m_menuChoices = {ID_NEXT_PAGE, 0};

    Run(ID_F5MENU);  // a page command chosen from the menu at the corner
    // The 257 passed with the message is what sends the menu to the corner at (30, 30); with 0, as
    // a tap sends it, it opens at the zone's top left, (390, 266).
    EXPECT_EQ(Count("PostMessage 5122 257 0"), 1);
    ASSERT_EQ(m_pNav->m_menuCalls.size(), 1u);
    const CNavHost::MenuCall& first = m_pNav->m_menuCalls[0];
    EXPECT_EQ(first.nMenuId, PageControlMenu().nResourceId);
    EXPECT_EQ(first.pt, (CPoint{30, 30}));
    ASSERT_EQ(first.states.size(), 4u);
    EXPECT_EQ(first.states[0].nId, ID_NEXT_PAGE);
    EXPECT_TRUE(first.states[0].bEnabled);
    EXPECT_FALSE(first.states[1].bEnabled);  // at page 0
    EXPECT_TRUE(first.states[2].bEnabled);
    EXPECT_EQ(first.states[3].nId, 32798u);
    EXPECT_FALSE(first.states[3].bEnabled);  // no notes on the page
    // The choice is posted as a command and not run inside the menu call, so it goes the same way
    // as one from elsewhere.
    EXPECT_EQ(Count("PostCommand 32771"), 1);

    m_pHost->ClearRecord();
    EXPECT_EQ(view.OnMessage(WM_PAGE_MENU, 0, 0), 0);  // nothing chosen
    ASSERT_EQ(m_pNav->m_menuCalls.size(), 2u);
    EXPECT_EQ(m_pNav->m_menuCalls[1].pt, (CPoint{390, 266}));
    EXPECT_EQ(CountPrefix("PostCommand"), 0);

    view.SetCommandRoute(nullptr);  // no route: every item disabled
    view.OnPageMenu(0);
    for (const CCmdUI& ui : m_pNav->m_menuCalls[2].states)
        EXPECT_FALSE(ui.bEnabled) << ui.nId;
}

TEST_F(NavigationTest, GotoTextIsAWholeNumberClampedToTheRange) {
    struct Case {
        const char16_t* szText;
        std::optional<int> nPage;
    };
    // Spaces and tabs around the number are dropped, and one minus is allowed but no plus. A
    // number outside 1 to 20 goes to the nearer end, so 21 gives 20 and -5 gives 1, even with more
    // digits than an int holds. Digits other than ASCII ones, the ideographic space and an empty
    // text give no number.
    for (Case c : {Case{u"3", 3},
                   Case{u"  3 ", 3},
                   Case{u"\t12\t", 12},
                   Case{u"007", 7},
                   Case{u"-5", 1},
                   Case{u"-0", 1},
                   Case{u"0", 1},
                   Case{u"21", 20},
                   Case{u"999999999999999999", 20},
                   Case{u"-999999999999999999", 1},
                   Case{u"3x", std::nullopt},
                   Case{u"", std::nullopt},
                   Case{u"  ", std::nullopt},
                   Case{u"-", std::nullopt},
                   Case{u"+3", std::nullopt},
                   Case{u"3 4", std::nullopt},
                   Case{u"--3", std::nullopt},
                   Case{u"٣", std::nullopt},
                   Case{u"３", std::nullopt},
                   Case{u"\u30003", std::nullopt}})
        EXPECT_EQ(ParseGotoText(c.szText, 1, 20), c.nPage)
            << std::string(c.szText, c.szText + std::char_traits<char16_t>::length(c.szText));
}

TEST_F(NavigationTest, GotoMovesOnlyToAnotherPageTypedAsANumber) {
    CTatebonView& view = StartLongBook();
    const int nLast = m_doc.GetLastPage();
    struct Case {
        std::optional<std::u16string> text;
        int nTo;
    };
    // Numbers typed count from 1: "3" goes to page 2, and "5" is page 4, where the reader already
    // is. Text that is no number and a dialog left without an answer also stay at 4.
    for (Case c :
         {Case{u"  3 ", 2}, Case{u"-5", 0}, Case{u"999999999999999999", nLast}, Case{u"3x", 4},
          Case{u"", 4}, Case{u"+3", 4}, Case{u"٣", 4}, Case{u"5", 4}, Case{std::nullopt, 4}}) {
        view.m_nCurPage = 4;
        Settle();
        // Emptied each round, so that the size check below means one dialog per command.
        m_pNav->m_gotoCalls.clear();
        m_pNav->m_gotoTexts.push_back(c.text);
        Run(ID_GOTO_PAGE);
        ASSERT_EQ(m_pNav->m_gotoCalls.size(), 1u);
        const CNavHost::GotoCall& call = m_pNav->m_gotoCalls[0];
        EXPECT_EQ(call.strLabel, U16("5/" + std::to_string(nLast + 1)));
        EXPECT_EQ(call.nFirst, 1);
        EXPECT_EQ(call.nLast, nLast + 1);
        EXPECT_EQ(call.nValue, 5);
        EXPECT_EQ(view.m_nCurPage, c.nTo);
        const bool bMoved = c.nTo != 4;
        // Staying put starts no block, which tells it from showing the same page again.
        EXPECT_EQ(Count("SetTimer 198 200"), bMoved ? 1 : 0);
        if (bMoved) {
            EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), c.nTo);
        }
    }
}

TEST_F(NavigationTest, GotoOnAnEmptyTextOffersTheOnePage) {
    OpenBook("");
    CTatebonView& view = MakeNavView();
    Start();
    // An empty text has a last page below 0, not 0, so a label or move computed from it directly
    // would give page 0 of 0 or a negative page.
    ASSERT_LT(m_doc.GetLastPage(), 0);
    // Out of the range 1 to 1, so it is clamped to 1, the page already shown.
    m_pNav->m_gotoTexts.push_back(u"2");
    Run(ID_GOTO_PAGE);
    ASSERT_EQ(m_pNav->m_gotoCalls.size(), 1u);
    EXPECT_EQ(m_pNav->m_gotoCalls[0].strLabel, u"1/1");
    EXPECT_EQ(m_pNav->m_gotoCalls[0].nFirst, 1);
    EXPECT_EQ(m_pNav->m_gotoCalls[0].nLast, 1);
    EXPECT_EQ(m_pNav->m_gotoCalls[0].nValue, 1);
    EXPECT_EQ(view.m_nCurPage, 0);
    // The moves that use the last page stay at page 0 too.
    Run(ID_LAST_PAGE);
    EXPECT_EQ(view.m_nCurPage, 0);
    Run(ID_NEXT_10);
    EXPECT_EQ(view.m_nCurPage, 0);
}

}  // namespace
