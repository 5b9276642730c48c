// tests/workers/PageRendererTest.cpp
#include "workers/PageRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "workers/PageComposer.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

// The red channel keeps these three apart from the page colours, whose red runs from 20 to 219:
// white has 255, the status colour 238 and the corner mark 1. A pixel that ends up in the wrong
// place therefore cannot pass for page background.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kStatusColour = RGB(0xEE, 0x11, 0x22);
constexpr COLORREF kCornerColour = RGB(1, 2, 3);

// A colour of its own for every page 0..4999; nShade stands for another font.
COLORREF PageColour(int nPage, int nShade = 0) {
    // 200 reds times 25 greens give 5000 distinct pairs, and blue is left for the shade. Page 403
    // gets red 20 + 3 = 23, green 20 + 2 * 8 = 36 and blue 100, or blue 107 with shade 7.
    return RGB(20 + nPage % 200, 20 + (nPage / 200) % 25 * 8, 100 + nShade);
}

// Lets a test hold the renderer inside the layout of one page.
class CGate {
public:
    // Must come before the request for that page, or the renderer may already have passed the
    // gate. One page can be held at a time; a second call replaces the first.
    void Close(int nPage) {
        std::lock_guard lock(m_mutex);
        m_nHeldPage = nPage;
    }
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_nHeldPage = -1;
        }
        m_cv.notify_all();
    }
    // Runs on the renderer's thread, at the start of LayoutPage. Pages other than the held one go
    // straight through, while the held one blocks until Open or another Close changes m_nHeldPage.
    void PassOrWait(int nPage) {
        std::unique_lock lock(m_mutex);
        if (nPage != m_nHeldPage) return;
        // Set under the mutex and before the wait, so a test that sees it true knows the layout
        // has been entered and cannot finish until the gate opens.
        m_bInside = true;
        waiting::NotifyPublished();
        m_cv.wait(lock, [&] { return m_nHeldPage != nPage; });
    }
    // Returns once the held page has reached the gate. The predicate takes the mutex itself, so
    // the caller must not hold it.
    void WaitInside() {
        waiting::WaitUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return m_bInside;
            },
            5ms);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // -1 matches no page number from 0 up, so a gate that was not closed lets each of them pass.
    int m_nHeldPage = -1;
    // Not cleared by Open, so WaitInside can tell only the first hold of a gate; a test that holds
    // a second page needs a fresh gate or a reset here.
    bool m_bInside = false;
};

// Composes without fonts: a page is its colour over the whole canvas but the bottom row,
// with a corner mark at (0, 0) that shows how it was turned; the status line is the
// bottom row. Every call is recorded: "L3" lays page 3 out, "P4" pre-renders page 4,
// "S4:title" draws page 4's status line.
class CFakeComposer : public IPageComposer {
public:
    CSize ClientSize() const override { return m_client; }
    CSize TextSize() const override { return m_text; }
    bool IsRotated() const override { return m_bRotate; }

    void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                    bool bPrefetch) override {
        // Comes before the recording, so a page held at the gate has left no "L" or "P" entry yet.
        m_gate.PassOrWait(nPage);
        Record((bPrefetch ? "P" : "L") + std::to_string(nPage));
        CBrush brush;
        brush.CreateSolidBrush(PageColour(nPage, m_nShade));
        // The right and bottom edges of the rectangle are exclusive: with a text size of 8 x 6
        // this fills rows 0 to 4 and leaves row 5 to DrawPageStatus.
        dc.FillRect({0, 0, m_text.cx, m_text.cy - 1}, &brush);
        dc.SetPixel(0, 0, kCornerColour);
        // Appends without clearing, so a test that expects exactly one note also checks that the
        // renderer handed over an empty list.
        notes.push_back(u"n" + U16(std::to_string(nPage)));
    }
    void DrawPageStatus(CDC& dc, int nPage, std::u16string_view strTitle) override {
        Record("S" + std::to_string(nPage) + ":" + Utf16ToUtf8(strTitle));
        CBrush brush;
        brush.CreateSolidBrush(kStatusColour);
        dc.FillRect({0, m_text.cy - 1, m_text.cx, m_text.cy}, &brush);
    }
    std::vector<std::u16string>& PageNotes() override { return m_notes; }
    std::atomic<int>& RenderProgress() override { return m_nProgress; }

    // The calls since the last TakeCalls; only while the renderer is idle.
    std::vector<std::string> TakeCalls() {
        // The exchange empties the record, so each Show in a test sees just the calls of its own
        // step.
        std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }

    // The default sizes are each other's transpose, as turning needs: a canvas 8 wide and 6 high
    // becomes an image 6 wide and 8 high. Tests that want other sizes set them before the first
    // request, because the surfaces are created in the first step.
    CSize m_client{6, 8};
    CSize m_text{8, 6};
    bool m_bRotate = true;
    int m_nShade = 0;  // written only while the renderer is idle
    std::vector<std::u16string> m_notes;
    std::atomic<int> m_nProgress{-1};
    CGate m_gate;

private:
    void Record(std::string strCall) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(strCall));
    }

    // Guards m_calls alone: the renderer's thread appends to it and the test's thread takes it.
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The canvas the fake composes for nPage, or a blank one (background and status line)
// for nPage < 0, row by row.
std::vector<COLORREF> CanvasOf(int nPage, CSize text, COLORREF crBack, int nShade = 0) {
    // The order of the conditions matters. The status row wins over everything, so a blank page
    // still has it, and the blank test comes before the corner mark, which a blank page lacks.
    std::vector<COLORREF> px;
    for (int y = 0; y < text.cy; ++y)
        for (int x = 0; x < text.cx; ++x)
            px.push_back(y == text.cy - 1   ? kStatusColour
                         : nPage < 0        ? crBack
                         : x == 0 && y == 0 ? kCornerColour
                                            : PageColour(nPage, nShade));
    return px;
}

// Turned counter-clockwise: canvas pixel (x, y) lands on (y, text.cx - 1 - x).
std::vector<COLORREF> Turned(const std::vector<COLORREF>& canvas, CSize text) {
    // The image is text.cy wide, hence the row index times text.cy. For 8 x 6 the corner mark at
    // (0, 0) lands on (0, 7), index 7 * 6 + 0 = 42, at the bottom left, and the status row y = 5
    // becomes the right-hand column.
    std::vector<COLORREF> px(canvas.size());
    for (int y = 0; y < text.cy; ++y)
        for (int x = 0; x < text.cx; ++x)
            px[size_t((text.cx - 1 - x) * text.cy + y)] = canvas[size_t(y * text.cx + x)];
    return px;
}

// The image of nPage as the default fake shows it (turned, white background).
std::vector<COLORREF> ImageOf(int nPage, COLORREF crBack = kWhite, int nShade = 0) {
    // Must match the default m_text of the fake; tests that change the sizes build their
    // expectation from CanvasOf and Turned themselves.
    const CSize text{8, 6};
    return Turned(CanvasOf(nPage, text, crBack, nShade), text);
}

// Reads the bits directly, so it also works for images without a device context. The result is
// packed row by row without padding and can be compared with CanvasOf and Turned.
std::vector<COLORREF> PixelsOf(const CDibSurface& s) {
    std::vector<COLORREF> px;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) {
            // Rows are stepped by the stride, as they may be longer than three bytes per pixel,
            // and the bytes lie in the order blue, green, red.
            const uint8_t* p = s.GetBits() + y * s.GetStride() + 3 * x;
            px.push_back(RGB(p[2], p[1], p[0]));
        }
    return px;
}

using Notes = std::vector<std::u16string>;
using Calls = std::vector<std::string>;

class PageRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Grey level and background colour come from the profile at each step, so values written
        // by one test must not reach the next.
        ResetAppProfile();
        for (int p = 0; p < 100; ++p)
            m_doc.PageStarts().Set(p, 10 * p);
    }
    void TearDown() override {
        m_renderer.Stop();  // its thread reads the profile
        ResetAppProfile();
    }

    // StartRendering keeps working with the view and document after it returns, so both have to
    // outlive the renderer's thread.
    void Start() { ASSERT_TRUE(m_renderer.StartRendering(m_view, m_doc)); }
    // A request as the view makes it, then the step run to its end.
    Calls Show(int nPage, std::u16string strTitle = u"book") {
        m_renderer.Request(nPage, std::move(strTitle));
        m_renderer.WaitRendered();
        // WaitRendered covers the requested page; the pre-render of the next one may still be
        // running. Without this wait its "P" and "S" entries could be missing from the calls and
        // the surfaces could change while a test reads them.
        m_renderer.WaitIdle();
        return m_view.TakeCalls();
    }
    // Reads the renderer's own fields, so the renderer should be idle. A negative number means
    // that the slot holds no page.
    void ExpectPages(int nRendered, int nNext, int nPrev) {
        EXPECT_EQ(m_renderer.m_nRenderedPage, nRendered);
        EXPECT_EQ(m_renderer.m_nNextPage, nNext);
        EXPECT_EQ(m_renderer.m_nPrevPage, nPrev);
    }

    // Members are destroyed in reverse order, so the renderer goes before the view and the
    // document it works on. Keep m_renderer last.
    CTempHome m_home;
    CTatebonDoc m_doc;
    CFakeComposer m_view;
    CPageRenderer m_renderer;  // stopped first
};

// ---- The cache states ----------------------------------------------------------------

TEST_F(PageRendererTest, FirstRequestCreatesTheSurfacesRendersAndPreRendersTheNextPage) {
    // The values before the start differ from each other; starting sets only the rendered page to
    // -1. None of them can match a page that is requested.
    ExpectPages(-2, -3, -1);
    Start();
    ExpectPages(-1, -3, -1);
    EXPECT_EQ(m_renderer.m_nRequestedPage, -1);
    EXPECT_FALSE(m_renderer.m_bSurfacesCreated);

    // The requested page is complete, status line included, before the pre-render of its successor
    // begins.
    EXPECT_EQ(Show(3), (Calls{"L3", "S3:book", "P4", "S4:book"}));
    ExpectPages(3, 4, -1);
    EXPECT_TRUE(m_renderer.IsShowingRequest());
    EXPECT_EQ(m_view.m_nProgress, 100);
    EXPECT_TRUE(m_renderer.m_bSurfacesCreated);
    // Canvases have the unturned text size and images the client size.
    for (const CDibSurface* s : {&m_renderer.m_pageCanvas, &m_renderer.m_nextPageCanvas}) {
        EXPECT_EQ(s->GetWidth(), 8);
        EXPECT_EQ(s->GetHeight(), 6);
        EXPECT_NE(s->GetDC(), nullptr);
    }
    for (const CDibSurface* s :
         {&m_renderer.m_pageImage, &m_renderer.m_nextPageImage, &m_renderer.m_prevPageImage}) {
        EXPECT_EQ(s->GetWidth(), 6);
        EXPECT_EQ(s->GetHeight(), 8);
    }
    // One context serves the image on show; the cached images have none, and the later tests check
    // that this stays so after a turn.
    EXPECT_NE(m_renderer.m_pageImage.GetDC(), nullptr);
    EXPECT_EQ(m_renderer.m_nextPageImage.GetDC(), nullptr);
    EXPECT_EQ(m_renderer.m_prevPageImage.GetDC(), nullptr);
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(3));
    EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), ImageOf(4));
    // The notes of the pre-rendered page wait in m_nextNotes, so the view does not see them before
    // that page is shown.
    EXPECT_EQ(m_view.m_notes, Notes{u"n3"});
    EXPECT_EQ(m_renderer.m_nextNotes, Notes{u"n4"});
}

TEST_F(PageRendererTest, ForwardTurnServesThePreRenderAndKeepsThePageLeftAsPrevious) {
    Start();
    Show(3);
    // Taken before the turn so that the pointer can be compared afterwards: the view may hold on
    // to it across page turns.
    CDC* pDC = m_renderer.m_pageImage.GetDC();
    EXPECT_EQ(Show(4), (Calls{"P5", "S5:book"}));  // page 4 itself is not laid out again
    ExpectPages(4, 5, 3);
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(4));
    EXPECT_EQ(PixelsOf(m_renderer.m_prevPageImage), ImageOf(3));
    EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), ImageOf(5));
    EXPECT_EQ(m_view.m_notes, Notes{u"n4"});
    EXPECT_EQ(m_renderer.m_prevNotes, Notes{u"n3"});
    EXPECT_EQ(m_renderer.m_nextNotes, Notes{u"n5"});
    // The view keeps drawing through the same context, now on page 4's pixels.
    EXPECT_EQ(m_renderer.m_pageImage.GetDC(), pDC);
    // The same pointer is not enough. If the old bitmap were still selected, the view would go on
    // drawing page 3.
    EXPECT_EQ(pDC->GetSelectedBitmap(), m_renderer.m_pageImage.GetBitmap());
    EXPECT_EQ(m_renderer.m_prevPageImage.GetDC(), nullptr);
    EXPECT_EQ(m_renderer.m_nextPageImage.GetDC(), nullptr);
}

TEST_F(PageRendererTest, BackOneAfterAForwardTurnServesThePreviousAndReRendersThePageLeft) {
    Start();
    Show(3);
    Show(4);
    CDC* pDC = m_renderer.m_pageImage.GetDC();
    // Page 3 comes from the previous image, so no "L3" appears. Page 4 is laid out again as the
    // next page, although it was on show a moment ago.
    EXPECT_EQ(Show(3), (Calls{"P4", "S4:book"}));
    ExpectPages(3, 4, 3);
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(3));
    // Serving from the previous image does not use it up: page 3 is now both the shown and the
    // previous page, with its notes in both places.
    EXPECT_EQ(PixelsOf(m_renderer.m_prevPageImage), ImageOf(3));
    EXPECT_EQ(m_renderer.m_pageImage.GetDC(), pDC);
    EXPECT_EQ(pDC->GetSelectedBitmap(), m_renderer.m_pageImage.GetBitmap());
    EXPECT_EQ(m_renderer.m_prevPageImage.GetDC(), nullptr);
    EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), ImageOf(4));
    EXPECT_EQ(m_view.m_notes, Notes{u"n3"});
    EXPECT_EQ(m_renderer.m_prevNotes, Notes{u"n3"});
    EXPECT_EQ(m_renderer.m_nextNotes, Notes{u"n4"});
    // And forward again: from the pre-render once more.
    EXPECT_EQ(Show(4), (Calls{"P5", "S5:book"}));
    ExpectPages(4, 5, 3);
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(4));
}

TEST_F(PageRendererTest, BackTwoAndJumpsRenderAfreshAndLeaveThePreviousImage) {
    struct Case {
        int nPage;
        Calls calls;
    };
    Start();
    Show(3);
    Show(4);  // previous: page 3
    for (const Case& c : {Case{2, {"L2", "S2:book", "P3", "S3:book"}},
                          Case{50, {"L50", "S50:book", "P51", "S51:book"}},
                          Case{0, {"L0", "S0:book", "P1", "S1:book"}},
                          // The page shown, asked again: laid out again, its next is kept.
                          Case{0, {"L0", "S0:book"}}}) {
        SCOPED_TRACE(c.nPage);
        EXPECT_EQ(Show(c.nPage), c.calls);
        // The previous page stays 3 through all the cases: a page rendered afresh does not make
        // the page left behind the previous one, as a turn onto the pre-render does.
        ExpectPages(c.nPage, c.nPage + 1, 3);
        EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(c.nPage));
        EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), ImageOf(c.nPage + 1));
        EXPECT_EQ(PixelsOf(m_renderer.m_prevPageImage), ImageOf(3));
        EXPECT_EQ(m_renderer.m_prevNotes, Notes{u"n3"});
        EXPECT_EQ(m_view.m_notes, Notes{u"n" + U16(std::to_string(c.nPage))});
    }
}

TEST_F(PageRendererTest, AfterInvalidateNoCachedImageIsShownAgain) {
    Start();
    Show(3);
    Show(4);  // previous 3, next 5
    m_renderer.Invalidate();
    // All three slots are emptied, and a rendered page of -1 makes IsShowingRequest false until
    // the next step.
    ExpectPages(-1, -1, -1);
    EXPECT_FALSE(m_renderer.IsShowingRequest());
    // The shade changes blue from 100 to 107, so an image left over from before differs from a new
    // one of the same page.
    m_view.m_nShade = 7;        // as after a change of font
    for (int nPage : {5, 4}) {  // the old next and previous pages
        SCOPED_TRACE(nPage);
        const Calls calls = Show(nPage);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], "L" + std::to_string(nPage));
        EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(nPage, kWhite, 7));
    }
    // Showing page 4 in the loop pre-rendered page 5 in the new shade, so this turn is served from
    // the cache again.
    EXPECT_EQ(Show(5), (Calls{"P6", "S6:book"}));  // cached anew, in the new look
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(5, kWhite, 7));
}

TEST_F(PageRendererTest, InvalidateDuringAStepWaitsForItSoItHolds) {
    Start();
    // Closed before the request, so the step cannot get past the layout of page 3 early.
    m_view.m_gate.Close(3);
    m_renderer.Request(3, u"book");
    m_view.m_gate.WaitInside();
    std::atomic<bool> bDone{false};
    // Invalidate blocks until the step ends, and the step ends only after the gate opens. Called
    // on the test's own thread it would never return, as that thread has to open the gate.
    std::thread owner([&] {
        m_renderer.Invalidate();
        bDone = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(bDone);  // still waiting for the step
    m_view.m_gate.Open();
    owner.join();
    ExpectPages(-1, -1, -1);
    // The step ran through to its pre-render before Invalidate took effect; had it cleared the
    // numbers earlier, the step would have set them again.
    EXPECT_EQ(m_view.TakeCalls(), (Calls{"L3", "S3:book", "P4", "S4:book"}));
    EXPECT_EQ(Show(4), (Calls{"L4", "S4:book", "P5", "S5:book"}));  // the pre-render is forgotten
}

TEST_F(PageRendererTest, ShowsARequestOnlyWhileTheRenderedPageIsThatRequest) {
    Start();
    m_view.m_gate.Close(3);
    m_renderer.Request(3, u"book");
    m_view.m_gate.WaitInside();
    // The page number is not published while the layout runs, so the view cannot take a half-drawn
    // image for the requested page.
    EXPECT_EQ(m_renderer.m_nRenderedPage, -1);
    EXPECT_FALSE(m_renderer.IsShowingRequest());
    m_view.m_gate.Open();
    m_renderer.WaitRendered();
    EXPECT_TRUE(m_renderer.IsShowingRequest());
    // The table below writes the renderer's fields directly, so the pre-render must have finished
    // first.
    m_renderer.WaitIdle();

    struct Case {
        int nRendered, nRequested;
        bool bShowing;
    };
    // Equal numbers are not enough: -1 and -1 means that nothing was rendered or requested. Page 0
    // is a real page and does count.
    for (Case c : {Case{-1, -1, false}, Case{-1, 3, false}, Case{4, 3, false}, Case{3, 4, false},
                   Case{0, 0, true}, Case{3, 3, true}}) {
        m_renderer.m_nRenderedPage = c.nRendered;
        m_renderer.m_nRequestedPage = c.nRequested;
        EXPECT_EQ(m_renderer.IsShowingRequest(), c.bShowing) << c.nRendered << " " << c.nRequested;
    }
}

// ---- Colours and turning ---------------------------------------------------------------

TEST_F(PageRendererTest, GrayLevelDimsBothImagesAndIsReadAtEveryStep) {
    // c + (0x40 - c) * nGray / 100, truncated toward zero, per channel.
    auto dimmed = [](const std::vector<COLORREF>& px, int nGray) {
        std::vector<COLORREF> out;
        for (COLORREF cr : px) {
            // At level 50 a channel of 238 gives 238 + (-8700 / 100) = 151, and 17 gives 17 + 2350
            // / 100 = 40, where the half is cut off. Level 0 changes nothing and level 100 turns
            // every channel into 0x40.
            auto d = [&](int c) { return c + (0x40 - c) * nGray / 100; };
            out.push_back(RGB(d(GetRValue(cr)), d(GetGValue(cr)), d(GetBValue(cr))));
        }
        return out;
    };
    Start();
    for (int nGray : {0, 100, 50, 0}) {
        SCOPED_TRACE(nGray);
        WriteProfileInt(u"ZOOM", u"GRAY", nGray);
        // Gives pages 10, 20, 15 and 10 again. None is the successor of the one before, so each is
        // rendered at its own level instead of coming from an older pre-render.
        const int nPage = 10 + nGray / 10;  // a fresh page each time
        Show(nPage);
        EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), dimmed(ImageOf(nPage), nGray));
        EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), dimmed(ImageOf(nPage + 1), nGray));
    }
    WriteProfileInt(u"ZOOM", u"GRAY", 100);
    // The last round left page 10 on show and page 11 pre-rendered at level 0. Dimming happens
    // when an image is made, so page 11 appears undimmed while page 12, made now, is 0x40 in all 6
    // * 8 = 48 pixels.
    Show(11);  // from the pre-render made at level 0: not dimmed again
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(11));
    EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), std::vector<COLORREF>(48, 0x404040));
}

TEST_F(PageRendererTest, BackgroundComesFromTheProfileAtEveryStep) {
    Start();
    // Without a start the page has no text to cover the background, which makes the background
    // colour visible to the test.
    m_doc.PageStarts().Set(20, -1);
    Show(20);  // blank: nothing but background and status line
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(-1, kWhite));
    const COLORREF crBack = RGB(0x12, 0x34, 0x56);
    WriteProfileInt(u"ZOOM", u"COLOR", static_cast<int>(crBack));
    // Moves away from page 20 and back. The blank pre-render of page 20 made here is not kept, so
    // the second Show(20) composes it with the new colour, without any Invalidate.
    Show(19);
    Show(20);
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(-1, crBack));
}

struct TurnCase {
    const char* szName;
    CSize text, client;
    bool bRotate;
};
// GoogleTest finds this overload by the argument's type and uses it to show the parameter in its
// output instead of raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.szName;
}
class PageRendererTurnTest : public PageRendererTest,
                             public ::testing::WithParamInterface<TurnCase> {};

TEST_P(PageRendererTurnTest, TurnsOrScalesTheCanvasIntoTheImage) {
    const TurnCase& c = GetParam();
    // Set before the first step, since that one creates the canvases and images in these sizes.
    m_view.m_text = c.text;
    m_view.m_client = c.client;
    m_view.m_bRotate = c.bRotate;
    Start();
    Show(7);
    const std::vector<COLORREF> canvas = CanvasOf(7, c.text, kWhite);
    const std::vector<COLORREF> image = PixelsOf(m_renderer.m_pageImage);
    // The canvas keeps page 7 unturned: the pre-render of page 8 draws on a canvas of its own.
    EXPECT_EQ(PixelsOf(m_renderer.m_pageCanvas), canvas);
    // Turning needs the client size to be the text size with width and height swapped. Text 8 x 6
    // fits client 6 x 8; client 7 x 8 does not, and its image stays all zero. In the doubled case,
    // image pixel (5, 3) comes from canvas pixel (2, 1).
    if (c.bRotate && c.client == (CSize{c.text.cy, c.text.cx}))
        EXPECT_EQ(image, Turned(canvas, c.text));
    else if (c.bRotate)  // sizes that do not correspond: the image stays as created
        EXPECT_EQ(image, std::vector<COLORREF>(image.size(), 0));
    else if (c.client == c.text)
        EXPECT_EQ(image, canvas);
    else  // twice the size: each canvas pixel becomes a 2 x 2 block
        for (int y = 0; y < c.client.cy; ++y)
            for (int x = 0; x < c.client.cx; ++x)
                ASSERT_EQ(image[size_t(y * c.client.cx + x)],
                          canvas[size_t(y / 2 * c.text.cx + x / 2)])
                    << x << "," << y;
}
// The last argument names each instance after szName, so those names must be unique and contain
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, PageRendererTurnTest,
                         ::testing::Values(TurnCase{"Turned", {8, 6}, {6, 8}, true},
                                           TurnCase{"TurnedSquare", {5, 5}, {5, 5}, true},
                                           TurnCase{"TurnedMismatched", {8, 6}, {7, 8}, true},
                                           TurnCase{"Copied", {8, 6}, {8, 6}, false},
                                           TurnCase{"Scaled", {4, 3}, {8, 6}, false}),
                         [](const auto& param) { return std::string(param.param.szName); });

// ---- Pages without a recorded start ---------------------------------------------------

TEST_F(PageRendererTest, RequestedPageWithoutStartComesOutBlankWithItsStatusLine) {
    struct Case {
        const char* szName;
        int nPage;
        Calls calls;
        int nNext;
    };
    m_doc.PageStarts().Set(7, -1);
    // Page 4999 has a start but 5000 and 5001 have none, so the second case draws two status
    // lines, lays nothing out and keeps no next page.
    m_doc.PageStarts().Set(4999, 40000);
    Start();
    for (const Case& c : {Case{"NoStart", 7, {"S7:book", "P8", "S8:book"}, 8},
                          Case{"Beyond", 5000, {"S5000:book", "S5001:book"}, -1}}) {
        SCOPED_TRACE(c.szName);
        // A blank page does not reach LayoutPage, so the renderer has to clear the view's notes
        // itself; otherwise those of an earlier page would remain.
        m_view.m_notes = {u"stale"};
        EXPECT_EQ(Show(c.nPage), c.calls);
        EXPECT_EQ(m_renderer.m_nRenderedPage, c.nPage);
        EXPECT_EQ(m_renderer.m_nNextPage, c.nNext);
        EXPECT_TRUE(m_renderer.IsShowingRequest());  // the view shows the blank page
        EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(-1));
        EXPECT_TRUE(m_view.m_notes.empty());
    }
    // Once its start is known the page is laid out.
    m_doc.PageStarts().Set(7, 70);
    EXPECT_EQ(Show(7), (Calls{"L7", "S7:book", "P8", "S8:book"}));
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(7));
}

TEST_F(PageRendererTest, PreRenderWithoutStartIsNotKeptAsTheNextPage) {
    m_doc.PageStarts().Set(7, -1);
    m_doc.PageStarts().Set(4999, 40000);
    Start();
    for (int nPage : {6, 4999}) {
        SCOPED_TRACE(nPage);
        const std::string strNext = std::to_string(nPage + 1);
        EXPECT_EQ(Show(nPage),
                  (Calls{"L" + std::to_string(nPage), "S" + std::to_string(nPage) + ":book",
                         "S" + strNext + ":book"}));
        // The image does hold the blank page, as checked below, but its slot is marked empty so
        // that a later turn cannot show it.
        EXPECT_EQ(m_renderer.m_nNextPage, -1);
        EXPECT_TRUE(m_renderer.m_nextNotes.empty());
        EXPECT_EQ(PixelsOf(m_renderer.m_nextPageImage), ImageOf(-1));
    }
    // The loop ended on page 4999, so page 6 is shown again to make page 7 the pre-render once
    // more before its start becomes known.
    Show(6);
    m_doc.PageStarts().Set(7, 70);
    EXPECT_EQ(Show(7), (Calls{"L7", "S7:book", "P8", "S8:book"}));  // rendered afresh
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(7));
    EXPECT_EQ(m_view.m_notes, Notes{u"n7"});
}

TEST_F(PageRendererTest, BlankPageLeftBehindIsNotKeptAsThePreviousPage) {
    m_doc.PageStarts().Set(7, -1);  // page 8's start is known
    Start();
    Show(7);
    EXPECT_EQ(Show(8), (Calls{"P9", "S9:book"}));  // served from the pre-render
    // A turn onto the pre-render would normally make page 7 the previous page. It was blank, so
    // the slot stays at -1, and going back lays page 7 out with the start it has by then.
    ExpectPages(8, 9, -1);
    m_doc.PageStarts().Set(7, 70);
    EXPECT_EQ(Show(7), (Calls{"L7", "S7:book", "P8", "S8:book"}));
    EXPECT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(7));
}

// ---- Titles, starting and stopping ------------------------------------------------------

TEST_F(PageRendererTest, StatusLinesStoreThePositionUnderTheTitleOfTheRequest) {
    Start();
    EXPECT_EQ(Show(3, u"first"), (Calls{"L3", "S3:first", "P4", "S4:first"}));
    // Page 4 was pre-rendered under "first" and is served as it is, without a second status line.
    // The new title reaches only the status line of page 5.
    EXPECT_EQ(Show(4, u"second"), (Calls{"P5", "S5:second"}));
    EXPECT_EQ(Show(3, u""), (Calls{"P4", "S4:"}));
}

TEST_F(PageRendererTest, ARendererWhoseThreadDoesNotRunNeverMakesItsOwnerWait) {
    CPageRenderer idle;  // never started
    idle.Request(3, u"book");
    // Each of these calls has to return at once, as no thread would ever wake it. The request is
    // still noted in m_nRequestedPage.
    idle.WaitRendered();
    idle.WaitIdle();
    idle.Invalidate();
    EXPECT_EQ(idle.m_nRequestedPage, 3);
    EXPECT_FALSE(idle.IsShowingRequest());

    Start();
    // The refused second start leaves the first one running, which the following Show relies on.
    EXPECT_FALSE(m_renderer.StartRendering(m_view, m_doc));  // once only
    Show(3);
    m_renderer.Stop();
    m_renderer.Request(4, u"book");
    // After Stop nothing will render page 4, so waiting for it must return without it and
    // IsShowingRequest must stay false.
    m_renderer.WaitRendered();
    m_renderer.Invalidate();
    EXPECT_FALSE(m_renderer.IsShowingRequest());
}

// ---- Page turns under load -------------------------------------------------------------

TEST_F(PageRendererTest, EveryServedImageIsTheRequestedPage) {
    for (int p = 50; p < 60; ++p)
        m_doc.PageStarts().Set(p, -1);  // blank pages among them
    Start();
    // The seed is fixed so that a failure comes back with the same sequence of moves.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> move(0, 9), jump(0, 59);
    int nPage = 0;
    for (int i = 0; i < 400; ++i) {
        const int m = move(random);
        // Of ten equally likely values, five go forward one page, three go back one, one goes back
        // two and one jumps. This mixes turns onto the pre-render, turns onto the previous page
        // and fresh renders.
        nPage = m < 5 ? nPage + 1 : m < 8 ? nPage - 1 : m < 9 ? nPage - 2 : jump(random);
        // At either end the clamp turns a step outwards into a second request for the page already
        // on show, such as 0 - 1 giving 0 again.
        nPage = std::clamp(nPage, 0, 59);
        // There is no WaitIdle in the loop, so a request can arrive while the pre-render of the
        // last step is still running, which the other tests avoid through Show.
        m_renderer.Request(nPage, u"book");
        m_renderer.WaitRendered();
        // The pre-render may run on while the image and notes are read.
        ASSERT_TRUE(m_renderer.IsShowingRequest());
        const bool bBlank = nPage >= 50;
        ASSERT_EQ(PixelsOf(m_renderer.m_pageImage), ImageOf(bBlank ? -1 : nPage)) << i;
        ASSERT_EQ(m_view.m_notes, bBlank ? Notes{} : Notes{u"n" + U16(std::to_string(nPage))});
    }
    m_renderer.WaitIdle();
}

}  // namespace
