// tests/render/PresentationTest.cpp: pages onto the headless window — the paint, the
// page turn's dimming, wipe and notice, the first display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"
#include "workers/WaitHelper.h"

namespace {

using PresentationTest = ViewTest;

int CountColour(const CBitmap& b, const CRect& rc, COLORREF cr) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += b.GetPixel(x, y) == cr;
    return n;
}

TEST_F(PresentationTest, TheWipeRunsItsStepsAndPausesOnlyForwardWithPageAction) {
    // 240 x 294: forward steps 0 .. 240 + 294 + 2, back 0 .. 240 + 294 - 1.
    struct Case {
        int nPageAction;
        bool bForward;
        int nSteps;
        int64_t nSleptMs;
    };
    OpenBook(LongBook(200));
    for (Case c : {Case{1, true, 537, 178 * 3}, Case{0, true, 537, 0}, Case{1, false, 534, 0}}) {
        WriteProfileInt(u"PAGE", u"ACTION", c.nPageAction);
        MakeView(240, 294);
        Start();
        const int nLinesBefore = m_pHost->m_nLines;
        const int64_t nSleptBefore = m_pHost->SleptMs();
        Turn(c.bForward ? 1 : 0, c.bForward);
        EXPECT_EQ(m_pHost->m_nLines - nLinesBefore, 2 * c.nSteps) << c.nPageAction << c.bForward;
        EXPECT_EQ(m_pHost->SleptMs() - nSleptBefore, c.nSleptMs) << c.nPageAction << c.bForward;
    }
}

TEST_F(PresentationTest, AtTheDeviceSizeTheForwardWipePauses374Times) {
    OpenBook(LongBook(50));
    MakeView();
    Start();
    const int64_t nSlept = m_pHost->SleptMs();
    Turn(1, true);
    EXPECT_EQ(m_pHost->m_nLines, 2 * (1123 + 1123));  // the first page and this one
    EXPECT_EQ(m_pHost->SleptMs() - nSlept, 374 * 3);
}

TEST_F(PresentationTest, WipeStepsShowOnlyWhatTheyDrew) {
    OpenBook(LongBook(50));
    MakeView();
    Start();
    const int64_t nPixels = m_pHost->PresentedPixels();
    Turn(1, true);
    // The dimmed page once, the wipe's two lines a step in short pieces (about 10
    // pixels across each piece of 8), the paint once: far below a bounding box a step.
    const int64_t nWipe = m_pHost->PresentedPixels() - nPixels - 2 * 480 * 640;
    EXPECT_GT(nWipe, 0);
    EXPECT_LT(nWipe, int64_t{1123} * 2 * 800 * 12);
}

TEST_F(PresentationTest, WithoutThePageActionTheDimmedPageShowsTheGreenNotice) {
    WriteProfileInt(u"PAGE", u"NO_ACTION", 1);
    OpenBook(LongBook(50));
    CTatebonView& view = MakeView();
    Start();
    CBitmap before;
    CopyBitmap(m_pHost->Surface(), before);
    view.m_nCurPage = 1;
    view.ShowPageForward();  // not pumped: the window still shows the dimmed page
    EXPECT_EQ(m_pHost->m_nLines, 0);
    const CBitmap& s = m_pHost->Surface();
    // 30 % toward the white background: white stays, black ink becomes 255 * 30 / 100.
    EXPECT_GT(CountColour(s, s.Rect(), RGB(76, 76, 76)), 0);
    EXPECT_EQ(CountColour(s, s.Rect(), RGB(0, 0, 0)), 0);
    EXPECT_GT(CountColour(s, {180, 300, 300, 340}, RGB(0, 0x80, 0)), 20);  // "Paging 10:00"
    EXPECT_FALSE(SamePixels(before, s));
    m_pHost->PumpMessages();
    EXPECT_EQ(CountColour(m_pHost->Surface(), m_pHost->Surface().Rect(), RGB(0, 0x80, 0)), 0);
    EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), 1);
}

TEST_F(PresentationTest, BeforeAPageIsRenderedTheFirstPaintOnlyFillsTheWorkArea) {
    WriteProfileInt(u"ZOOM", u"COLOR", RGB(0xEE, 0xDD, 0xCC));
    CTatebonView& view = MakeView(240, 294);
    view.OnInitialUpdate();
    // "処理中" in black on white stands at the bottom left of the black window until the
    // first paint.
    EXPECT_GT(CountColour(m_pHost->Surface(), {0, 279, 60, 294}, RGB(255, 255, 255)), 0);
    m_pHost->PumpMessages();
    EXPECT_EQ(CountColour(m_pHost->Surface(), m_pHost->Surface().Rect(), RGB(0xEE, 0xDD, 0xCC)),
              240 * 294);
    EXPECT_LT(view.m_renderer.m_nRenderedPage.load(), 0);
}

TEST_F(PresentationTest, ASecondInitialUpdateStartsNothing) {
    OpenBook(LongBook(20));
    CTatebonView& view = MakeView();
    Start();
    const auto id = view.m_renderer.GetThreadId();
    view.OnInitialUpdate();
    m_pHost->PumpMessages();
    EXPECT_EQ(view.m_renderer.GetThreadId(), id);
    EXPECT_EQ(Count("PostCommand 57616"), 1);
    EXPECT_EQ(Count("SetTimer 1000 2000"), 2);          // the status timer restarts
    EXPECT_EQ(CountPrefix("PostMessage 5121 0 0"), 2);  // each update lays the book out
}

// A view whose requested page is held back by the test: its layout only raises the
// progress, slowly, from 0 to 100, so the wipe has to wait for it.
class CHeldView : public CTatebonView {
public:
    using CTatebonView::CTatebonView;
    // The renderer calls LayoutPage through this class: stop it before it goes.
    ~CHeldView() override { m_renderer.Stop(); }
    void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                    bool bPrefetch) override {
        if (bPrefetch || !m_bHold.load())
            return CTatebonView::LayoutPage(dc, nPage, notes, bPrefetch);
        for (int p = 0; p <= 100; p += 5) {
            m_nRenderProgress.store(p);
            waiting::NotifyPublished();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    std::atomic<bool> m_bHold{false};
};

TEST_F(PresentationTest, TheWipeIsNeverAheadOfTheRendering) {
    OpenBook(LongBook(200));
    m_pHost = std::make_unique<CCountingHost>(240, 294);
    auto pView = std::make_unique<CHeldView>(*m_pHost, m_doc);
    CHeldView& view = *pView;
    m_pView = std::move(pView);
    Start();
    view.m_bHold = true;
    const int nTotal = 240 + 294;
    int nAhead = 0, nBase = m_pHost->m_nLines;
    m_pHost->m_onLine = [&](int nLine) {
        const int nSeen = nLine - nBase;
        if (nSeen % 2 != 0) return;  // the edge line of step n is the step's second
        const int n = nSeen / 2 - 1;
        if (n == 0 || view.m_renderer.IsShowingRequest()) return;
        // Step n is drawn once the progress caught up with step n - 1's pace.
        if (view.m_nRenderProgress.load() + 10 < 100 * n / nTotal) ++nAhead;
    };
    Turn(5, true);  // not cached: rendered afresh under the hold
    EXPECT_EQ(nAhead, 0);
    EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), 5);
}

}  // namespace
