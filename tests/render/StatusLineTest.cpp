// tests/render/StatusLineTest.cpp
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonView.h"
#include "render/DibSurface.h"
#include "tests/platform/GoldenImage.h"
#include "tests/support/TestEnv.h"

namespace {

// Used only for the golden images, where a real font meets a stored picture. Box text lands on
// exact pixels, and the indicator's expected image is drawn with the same font in the same run.
constexpr int kGlyphTolerance = 12;  // pixels that rasterisation may change

// Both the host's record and the expectations build their text here, so rectangles can be compared
// as plain strings in the order left, top, right, bottom.
std::string RectText(const CRect& rc) {
    return std::to_string(rc.left) + " " + std::to_string(rc.top) + " " + std::to_string(rc.right) +
           " " + std::to_string(rc.bottom);
}

// A window in memory that records what the view asks of it, so the indicator's ticks
// can be checked whatever the real headless host does.
class CFakeHost : public IViewHost {
public:
    // Marks pixels nobody has drawn on. It must stay different from every colour the indicator
    // uses, or a stray drawing would go unnoticed.
    static constexpr COLORREF kUntouched = RGB(0x12, 0x34, 0x56);

    CFakeHost() {
        // EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(surface.Create(480, 640));
        surface.Fill(surface.Rect(), kUntouched);
    }
    void Attach(IViewWindow*) override {}
    CRect GetClientRect() const override { return surface.Rect(); }
    CRect GetWindowRect() const override { return surface.Rect(); }
    CRect GetWorkArea() const override { return surface.Rect(); }
    // The surface itself is selected into the context, so whatever the view draws can be read from
    // it at once, with no copy on Present. The caller owns the context, which must not outlive
    // this host.
    std::unique_ptr<CDC> GetWindowDC() override {
        auto pDC = std::make_unique<CDC>();
        pDC->CreateCompatibleDC(nullptr);
        pDC->SelectObject(&surface);
        return pDC;
    }
    // Only Present, Invalidate and KillTimer are recorded; the other requests are swallowed. That
    // lets tests compare the whole record with an exact list.
    void Present(const CRect& rc) override { record.push_back("Present " + RectText(rc)); }
    void Invalidate(std::optional<CRect> rc) override {
        record.push_back("Invalidate " + (rc ? RectText(*rc) : std::string("all")));
    }
    void PostMessage(unsigned, uintptr_t, intptr_t) override {}
    void PostCommand(unsigned) override {}
    void SetTimer(unsigned, unsigned) override {}
    void KillTimer(unsigned nId) override { record.push_back("KillTimer " + std::to_string(nId)); }
    void Sleep(int) override {}
    // Time stands still unless a test sets it, so the clock text is predictable.
    CLocalTime GetLocalTime() const override { return time; }
    void ShowTitlePopup(std::u16string_view, const CRect&) override {}
    void RunTimedMessage(std::u16string_view) override {}
    int MessageBox(std::u16string_view, unsigned) override { return IDNO; }
    unsigned TrackPopupMenu(const CMenu&, CPoint, const MenuUpdate&) override { return 0; }
    std::optional<std::string> RunOpenDialog(const std::string&) override { return {}; }
    std::optional<std::u16string> RunGotoDialog(std::u16string_view, int, int, int) override {
        return {};
    }
    void Raise() override {}
    void CloseMainWindow() override {}
    void SetCommandHandler(std::function<void(unsigned)>) override {}

    CBitmap surface;
    CLocalTime time;
    std::vector<std::string> record;
};

// Synthetic status text: every character but a space is a solid black box, nTenths / 15
// pixels wide (6 at 90 tenths, 5 at 85) and 10 high, so positions are known by hand.
class CBoxTextPainter : public IStatusTextPainter {
public:
    struct Call {
        int nTenths, x, y;
        std::u16string text;
        bool bOpaque;
    };
    static constexpr int kHeight = 10;

    // The division truncates: 90 / 15 = 6 and 85 / 15 = 5 pixels per character. "1/345." at 90
    // tenths therefore measures 36 x 10.
    CSize Measure(CDC&, int nTenths, std::u16string_view text) override {
        return {static_cast<int>(text.size()) * (nTenths / 15), kHeight};
    }
    // The opaque flag is only noted; no background is painted for it. A space leaves its cell
    // untouched but still takes up its width, so the characters after it keep their places.
    void Draw(CDC& dc, int nTenths, int x, int y, std::u16string_view text, bool bOpaque) override {
        // The text is copied, because the view passed in need not outlive the call.
        calls.push_back({nTenths, x, y, std::u16string(text), bOpaque});
        const int w = nTenths / 15;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != u' ')
                for (int yy = y; yy < y + kHeight; ++yy)
                    for (int xx = x + static_cast<int>(i) * w; xx < x + static_cast<int>(i + 1) * w;
                         ++xx)
                        dc.SetPixel(xx, yy, RGB(0, 0, 0));
    }

    std::vector<Call> calls;
};

// Pixels are three bytes each in the order blue, green, red, and rows are GetStride() bytes apart,
// which may be more than three times the width.
COLORREF PixelOf(const CDibSurface& s, int x, int y) {
    const uint8_t* p = s.GetBits() + y * s.GetStride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// A gray strictly between black and white. Black box text and the white page are both excluded, so
// on these canvases only the page corner can match.
bool IsCornerShade(COLORREF cr) {
    return GetRValue(cr) == GetGValue(cr) && GetGValue(cr) == GetBValue(cr) && cr != RGB(0, 0, 0) &&
           cr != RGB(255, 255, 255);
}

// The bounding box of the pixels that pass the test; empty when there are none.
template <class Pred>
CRect BoxOf(const CDibSurface& s, Pred pred) {
    // Begins inside out, with left and top at the far edges and right and bottom at 0, so the
    // first matching pixel sets all four sides. The + 1 keeps right and bottom exclusive.
    CRect box{s.GetWidth(), s.GetHeight(), 0, 0};
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            if (pred(PixelOf(s, x, y)))
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    // Without a match the box is still inside out, so it is replaced by a plain zero rectangle
    // that compares equal to CRect{}.
    return box.IsEmpty() ? CRect{} : box;
}

class StatusLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppProfile();
        MakeView();
    }
    void TearDown() override {
        // The view goes first, so nothing it may do while closing can leave entries in the profile
        // after the reset.
        m_pView.reset();
        ResetAppProfile();
    }

    // A fresh view over the synthetic text and a fixed power source.
    void MakeView() {
        // Assigning alone would build the new view while the old one still used the same host and
        // document, so the old one is dropped beforehand.
        m_pView.reset();
        m_pView = std::make_unique<CTatebonView>(m_host, m_doc);
        auto pPainter = std::make_unique<CBoxTextPainter>();
        // The view takes ownership of the painter and the power source. The raw pointers only let
        // tests inspect and steer them, and each MakeView replaces them.
        m_pPainter = pPainter.get();
        m_pView->SetStatusTextPainter(std::move(pPainter));
        auto pPower = std::make_unique<CFixedPowerSource>();
        m_pPower = pPower.get();
        m_pView->SetPowerSource(std::move(pPower));
        SetGeometry(true);
        // The position checks rely on this body size: the note starts at 2 * 20 = 40, and the
        // corner box is 22 high.
        m_pView->Typesetter().m_sizeBody = {20, 22};
    }

    // The device is 480 x 640; turned pages are laid out landscape.
    void SetGeometry(bool bRotate, std::optional<CRect> rcText = std::nullopt) {
        // The window stays 480 x 640 in either case. Turning only swaps the text area's sides, to
        // 640 x 480, unless the caller gives an area of its own.
        CTatebonView& v = *m_pView;
        v.m_bRotate = bRotate;
        v.m_rcClient = {0, 0, 480, 640};
        v.m_rcText = rcText ? *rcText : bRotate ? CRect{0, 0, 640, 480} : CRect{0, 0, 480, 640};
    }
    // Every call overwrites the same file. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    void Open(const std::string& strUtf8) {
        WriteBytes(m_home.File("book.txt"), Sjis(strUtf8));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
    }
    // A white page canvas of the text area.
    void NewCanvas() {
        // The canvas reaches to the right and bottom edges and is not reduced by the offset: the
        // area {10, 20, 490, 620} gets 490 x 620 pixels.
        const CRect& T = m_pView->m_rcText;
        ASSERT_TRUE(m_canvas.Create(T.right, T.bottom));
        m_canvas.CreateDC();
        // A blend of 100 % gives pure white whatever the bitmap held before.
        m_canvas.BlendToward(RGB(255, 255, 255), 100);
    }
    // A new canvas with page nPage's status line.
    void Draw(int nPage, std::u16string_view strTitle = u"") {
        // Starting from a new canvas keeps ink from an earlier page out of the pixel checks.
        NewCanvas();
        m_pView->DrawPageStatus(*m_canvas.GetDC(), nPage, strTitle);
    }
    CRect CornerBox() const {
        return BoxOf(m_canvas, [](COLORREF cr) { return IsCornerShade(cr); });
    }

    // The view refers to the host and the document, so it is declared after both and destroyed
    // before them.
    CTempHome m_home;
    CTatebonDoc m_doc;
    CFakeHost m_host;
    std::unique_ptr<CTatebonView> m_pView;
    CBoxTextPainter* m_pPainter = nullptr;
    CFixedPowerSource* m_pPower = nullptr;
    CDibSurface m_canvas;
};

// ---- The page number ------------------------------------------------------------

TEST_F(StatusLineTest, PageNumberShowsPaginationState) {
    // Pages count from 0 inside and from 1 on screen, so last page 344 reads 345. The final
    // character is a dot when ruby was seen and a space otherwise. While pagination runs the total
    // is masked, even though a last page is already set.
    struct Case {
        const char* szName;
        bool bFinished;
        int nLastPage;
        bool bRubySeen;
        int nPage;
        const char16_t* szExpected;
    };
    for (const Case& c : {
             Case{"FinishedWithRuby", true, 344, true, 0, u"1/345."},
             Case{"FinishedWithoutRuby", true, 344, false, 0, u"1/345 "},
             Case{"Running", false, 344, true, 11, u"12/***"},
         }) {
        m_pView->m_paginator.m_bFinished = c.bFinished;
        m_doc.SetLastPage(c.nLastPage);
        m_pView->Typesetter().m_bRubySeen = c.bRubySeen;
        // The painter collects calls over its whole life, so the ones from the previous case are
        // dropped.
        m_pPainter->calls.clear();
        Draw(c.nPage);
        ASSERT_EQ(m_pPainter->calls.size(), 1u) << c.szName;
        EXPECT_EQ(m_pPainter->calls[0].text, c.szExpected) << c.szName;
        EXPECT_EQ(m_pPainter->calls[0].nTenths, 90) << c.szName;
        EXPECT_FALSE(m_pPainter->calls[0].bOpaque) << c.szName;
    }
}

TEST_F(StatusLineTest, PageNumberSitsAtTheFootCentreAndSetsTheMenuZone) {
    // "1/345." is 6 boxes of 6 x 10: x = (T.right - 36 - T.left) / 2, y = T.bottom - 12 - T.top.
    struct Case {
        const char* szName;
        bool bRotate;
        std::optional<CRect> rcText;
        CRect inkExpected, zoneExpected;
    };
    // Turned: (640 - 36) / 2 = 302 and 480 - 12 = 468. Offset: (490 - 36 - 10) / 2 = 222 and 620 -
    // 12 - 20 = 588. The menu zone is in window coordinates: it touches the right edge when the
    // page is turned and the bottom edge when upright, and the offset text area does not move it.
    for (const Case& c : {
             Case{"Turned", true, std::nullopt, {302, 468, 338, 478}, {390, 266, 480, 373}},
             Case{"Upright", false, std::nullopt, {222, 628, 258, 638}, {200, 520, 280, 640}},
             Case{"OffsetTextArea",
                  false,
                  CRect{10, 20, 490, 620},
                  {222, 588, 258, 598},
                  {200, 520, 280, 640}},
         }) {
        SetGeometry(c.bRotate, c.rcText);
        m_pView->m_paginator.m_bFinished = true;
        m_doc.SetLastPage(344);
        m_pView->Typesetter().m_bRubySeen = true;
        Draw(0);
        EXPECT_EQ(BoxOf(m_canvas, [](COLORREF cr) { return cr == RGB(0, 0, 0); }), c.inkExpected)
            << c.szName;
        EXPECT_EQ(m_pView->m_rcMenuZone.Get(), c.zoneExpected) << c.szName;
    }
}

TEST_F(StatusLineTest, NoteReplacesThePageNumberAndLeavesTheMenuZone) {
    // An arbitrary rectangle that no layout would produce, so any write to the zone while the note
    // is drawn would show.
    m_pView->m_rcMenuZone.Set({1, 2, 3, 4});
    m_pView->Typesetter().m_strPageNote = u"注記の文";
    Draw(0);
    // Exactly one call: the note is drawn in place of the number, not beside it.
    ASSERT_EQ(m_pPainter->calls.size(), 1u);
    const CBoxTextPainter::Call& call = m_pPainter->calls[0];
    EXPECT_EQ(call.text, u"注記の文");
    EXPECT_EQ(call.nTenths, 85);
    EXPECT_TRUE(call.bOpaque);
    // x = 2 x body width; y = 480 - 6 x 10 / 5.
    EXPECT_EQ(call.x, 40);
    EXPECT_EQ(call.y, 468);
    EXPECT_EQ(m_pView->m_rcMenuZone.Get(), (CRect{1, 2, 3, 4}));
}

TEST_F(StatusLineTest, ReadingPositionIsTheCurrentPageNotThePageComposed) {
    Open("本文");
    // Composing page 8 while the reader is on page 7 is what happens when a page is prepared
    // ahead. Storing the composed page would move the reader forward at the next opening.
    m_pView->m_nCurPage = 7;
    Draw(8, u"羅生門.txt");
    EXPECT_EQ(GetProfileInt(u"Cur", u"羅生門.txt", -1), 7);

    // Without a title there is no key to store under, so nothing is written.
    Draw(8, u"");
    EXPECT_EQ(GetProfileInt(u"Cur", u"", -1), -1);

    // Once the book is gone (finished reading), page 0 of no book is no position.
    m_doc.UnloadText();
    // If the unloaded state were stored, this 0 would replace the 7 remembered for the book.
    m_pView->m_nCurPage = 0;
    Draw(0, u"羅生門.txt");
    EXPECT_EQ(GetProfileInt(u"Cur", u"羅生門.txt", -1), 7);
}

// ---- The page corner ---------------------------------------------------------------

TEST_F(StatusLineTest, CornerOnlyWhileAnotherPageFollows) {
    // The book is 10 code units long.
    struct Case {
        const char* szName;
        int nPage;
        int32_t nNextStart;  // of page nPage + 1; -1 not delimited yet
        int nCharsRead;      // by the page's layout, from its start at 0
        bool bCorner;
    };
    // A known start of the next page decides alone: 6 is inside the 10 units and gives a corner,
    // 10 is not. Only without one does the reading position count, and there the eleventh read
    // runs past the end. The last page of the table has no successor, so it gets no corner
    // although text is left.
    for (const Case& c : {
             Case{"NextPageInsideTheText", 0, 6, 6, true},
             Case{"TextEndsExactlyAtThePageEnd", 0, 10, 10, false},
             Case{"NotDelimitedTextLeft", 0, -1, 6, true},
             Case{"NotDelimitedTextRanOut", 0, -1, 11, false},
             // Keep-last-line: the next page begins before the column that ran out.
             Case{"KeptColumnRanOut", 0, 6, 11, true},
             Case{"LastPageOfTheTable", CTatebonDoc::kPageCount - 1, -1, 6, false},
         }) {
        // Opening again in each case also discards the reading state the previous case left,
        // including a run past the end.
        Open("一二三四五六七八九十");
        ASSERT_EQ(m_doc.GetTextLength(), 10);
        // Page starts are cleared so that -1 really means "not delimited"; only the case's own
        // start is then entered.
        m_doc.ClearPageStarts();
        if (c.nNextStart >= 0) m_doc.PageStarts().Set(c.nPage + 1, c.nNextStart);
        // Reading begins at page 0 even for the last page of the table, so nCharsRead is also the
        // position reached.
        m_doc.SeekToPage(0);
        for (int i = 0; i < c.nCharsRead; ++i)
            m_doc.NextChar();
        Draw(c.nPage);
        EXPECT_EQ(!CornerBox().IsEmpty(), c.bCorner) << c.szName;
    }
}

TEST_F(StatusLineTest, CornerLiesInTheBottomLeftBoxOverThePage) {
    Open("一二三四五六七八九十");
    m_doc.PageStarts().Set(1, 5);
    Draw(0);
    // s = 22: the box is 33 x 22 at (0, 480 - 22); the flap is its bottom-left half.
    const CRect box = CornerBox();
    // Only bounds are checked, because the shading need not touch every edge of its box. The two
    // pixels below test the halves: one near the bottom left is shaded, one near the top right
    // still shows the page.
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 458);
    EXPECT_LE(box.right, 33);
    EXPECT_LE(box.bottom, 480);
    EXPECT_TRUE(IsCornerShade(PixelOf(m_canvas, 1, 478)));
    EXPECT_EQ(PixelOf(m_canvas, 31, 459), RGB(255, 255, 255));  // the key colour lets it through
    // Pure red must not be left on the page by the way the corner is laid over it.
    EXPECT_TRUE(BoxOf(m_canvas, [](COLORREF cr) { return cr == RGB(255, 0, 0); }).IsEmpty());
}

TEST_F(StatusLineTest, EmptyBookReadsOneOfOneWithoutCorner) {
    Open("");
    m_pView->m_paginator.m_bFinished = true;
    Draw(0);
    // An empty book has last page 0, hence "1/1", and no ruby, hence the space. at(0) throws if
    // nothing was drawn, where [] would be undefined.
    EXPECT_EQ(m_pPainter->calls.at(0).text, u"1/1 ");
    EXPECT_TRUE(CornerBox().IsEmpty());
}

// Real layout: a book that fills its first page to the last cell leaves the end flag
// clear, and still its page is the last one.
TEST_F(StatusLineTest, LaidOutPageThatEndsTheBookHasNoCorner) {
    // The columns and characters per page are read just below, so the metrics have to be computed
    // first.
    m_pView->ComputeLayoutMetrics();
    const CTypesetter& ts = m_pView->Typesetter();
    const int nCells = ts.m_nColumnsPerPage * ts.m_nCharsPerColumn;
    ASSERT_GT(nCells, 0);
    std::string strPage;
    for (int i = 0; i < nCells; ++i)
        strPage += "亀";
    // With n cells on a page, n characters end the book on page 0. One more gives page 0 a corner
    // and leaves page 1 as the last, without one.
    for (const auto& [strText, nPage, bCorner] :
         {std::tuple{strPage, 0, false}, std::tuple{strPage + "亀", 0, true},
          std::tuple{strPage + "亀", 1, false}}) {
        Open(strText);
        std::vector<std::u16string> notes;
        // Pages are laid out in order from 0 and on a canvas each, so that the status line below
        // is judged by the state page nPage leaves behind.
        for (int p = 0; p <= nPage; ++p) {
            NewCanvas();
            m_pView->LayoutPage(*m_canvas.GetDC(), p, notes, false);
        }
        m_pView->DrawPageStatus(*m_canvas.GetDC(), nPage, u"");
        EXPECT_EQ(!CornerBox().IsEmpty(), bCorner) << strText.size() << " page " << nPage;
    }
}

// The real TAHOMA text and the corner as they look on a small page.
TEST_F(StatusLineTest, LooksLikeTheGoldenImages) {
    // The box painter is replaced here, so m_pPainter must not be used in the rest of this test.
    m_pView->SetStatusTextPainter(MakeTahomaStatusPainter());
    SetGeometry(false, CRect{0, 0, 200, 60});
    m_pView->Typesetter().m_sizeBody = {20, 40};
    Open("一二三四五六七八九十");
    // Page 12 starts at 5 of 10 units, so page 11, drawn below as "12/345.", is followed by
    // another page and shows the corner.
    m_doc.PageStarts().Set(12, 5);
    m_doc.SetLastPage(344);
    m_pView->m_paginator.m_bFinished = true;
    m_pView->Typesetter().m_bRubySeen = true;
    Draw(11);
    ExpectMatchesGolden(*m_canvas.GetBitmap(), "status/page_number", kGlyphTolerance);

    m_pView->Typesetter().m_strPageNote = u"地図は省略";
    Draw(11);
    ExpectMatchesGolden(*m_canvas.GetBitmap(), "status/note", kGlyphTolerance);
}

// ---- The indicator -------------------------------------------------------------------

// What the window should show for a drawing tick: the text measured and drawn in the
// default font on the background, turned counter-clockwise, at the top-right corner.
struct Expected {
    // In window coordinates, while the image starts at (0, 0); ExpectShown shifts between the two.
    CRect rc;
    CBitmap image;  // rc's size
};

std::unique_ptr<Expected> ExpectIndicator(std::u16string_view text, COLORREF crText,
                                          COLORREF crBack) {
    CBitmap line;  // outlives the context it is selected into
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CSize size;
    // EXPECT is used because the fatal form cannot return from a function with a result.
    EXPECT_TRUE(dc.GetTextExtentExPointW(text, &size));
    EXPECT_TRUE(line.Create(size.cx, size.cy));
    line.Fill(line.Rect(), crBack);
    dc.SelectObject(&line);
    dc.SetTextColor(crText);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, line.Rect(), DT_CENTER);
    auto p = std::make_unique<Expected>();
    // Turning swaps the sides: text measuring 60 x 16 would occupy {464, 0, 480, 60}.
    p->rc = {480 - size.cy, 0, 480, size.cx};
    EXPECT_TRUE(p->image.Create(size.cy, size.cx));
    // A quarter turn counter-clockwise sends (x, y) to (y, cx - 1 - x). With 60 x 16 text, the
    // start of the line at (0, 0) lands at (0, 59), so the text reads upward from the bottom.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            p->image.SetPixel(y, size.cx - 1 - x, line.GetPixel(x, y));
    return p;
}

class IndicatorTest : public StatusLineTest {
protected:
    // Differs from the white default, so a match proves that the stored colour was used.
    static constexpr COLORREF kBack = RGB(0xF0, 0xE8, 0xD0);

    void SetUp() override {
        // The base class resets the profile, so the colour can only be written after it.
        StatusLineTest::SetUp();
        WriteProfileInt(u"ZOOM", u"COLOR", static_cast<int>(kBack));
        m_host.time = {2024, 5, 6, 9, 5, 0};
    }
    // Record and surface are wiped first, so the checks that follow concern this one tick. The
    // timer message is handed to the view directly, and no real time passes.
    void Tick() {
        m_host.record.clear();
        m_host.surface.Fill(m_host.surface.Rect(), CFakeHost::kUntouched);
        m_pView->OnMessage(WM_TIMER, ID_TIMER_STATUS, 0);
    }
    bool SurfaceUntouched() const {
        const CBitmap& s = m_host.surface;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.GetPixel(x, y) != CFakeHost::kUntouched) return false;
        return true;
    }
    // The window shows exactly e's image in e's rectangle, and nothing else changed.
    void ExpectShown(const Expected& e, const char* szWhat) {
        // Comparing the whole record also rules out a second Present or an Invalidate beside the
        // expected one.
        EXPECT_EQ(m_host.record, std::vector<std::string>{"Present " + RectText(e.rc)}) << szWhat;
        const CBitmap& s = m_host.surface;
        // Wrong pixels are counted and checked once, so a misplaced text gives one failure instead
        // of thousands.
        int nWrong = 0;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) {
                const COLORREF cr = e.rc.Contains(x, y)
                                        ? e.image.GetPixel(x - e.rc.left, y - e.rc.top)
                                        : CFakeHost::kUntouched;
                nWrong += s.GetPixel(x, y) != cr;
            }
        EXPECT_EQ(nWrong, 0) << szWhat;
    }
};

TEST_F(IndicatorTest, TicksFollowClockAndPower) {
    // Clear means the view asks the window to repaint the text's rectangle and draws nothing
    // itself; Text means it draws and presents.
    enum class Shows { Nothing, Clear, Text };
    struct Case {
        const char* szName;
        bool bClock;
        PowerStatus power;
        std::vector<Shows> ticks;
        const char16_t* szText;
        COLORREF crText;
    };
    const COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);
    using enum Shows;
    // With the clock on, the text appears at every tick. Without it, a warning alternates and
    // starts with Clear. Charging wins over a low level: {1, 10} gives the green text, not the red
    // one. A charge of 255 is unknown and never counts as low, and a one-digit level is padded, as
    // in " 5%".
    for (const Case& c : {
             Case{"QuietOnBattery", false, {0, 25}, {Nothing, Nothing}, u"", kBlack},
             Case{"UnknownChargeIsNotLow", false, {0, 255}, {Nothing, Nothing}, u"", kBlack},
             Case{"NoBatteryAtAll", false, {255, 255}, {Nothing}, u"", kBlack},
             Case{"ChargingBlinks", false, {1, 50}, {Clear, Text, Clear, Text}, u"充電中", kGreen},
             Case{"LowBlinks", false, {0, 5}, {Clear, Text}, u"バッテリ残： 5% ", kRed},
             Case{"ClockAndLowEveryTick",
                  true,
                  {0, 15},
                  {Text, Text, Text},
                  u"09:05 バッテリ残：15% ",
                  kRed},
             Case{"ClockAlone", true, {0, 80}, {Text, Text}, u"09:05 ", kBlack},
             Case{"ClockWhileCharging", true, {1, 10}, {Text, Text}, u"09:05 充電中", kGreen},
         }) {
        MakeView();  // its blink starts set
        m_pView->m_bShowClock = c.bClock;
        m_pPower->Set(c.power);
        // Quiet cases have no text to measure. Their empty Expected is never looked at, since all
        // their ticks are Nothing.
        const auto pExpected =
            *c.szText ? ExpectIndicator(c.szText, c.crText, kBack) : std::make_unique<Expected>();
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            Tick();
            const std::string strWhat = std::string(c.szName) + " tick " + std::to_string(i);
            switch (c.ticks[i]) {
                case Nothing:
                    EXPECT_TRUE(m_host.record.empty()) << strWhat;
                    EXPECT_TRUE(SurfaceUntouched()) << strWhat;
                    break;
                case Clear:
                    // The cleared rectangle must be the very one the text occupies, or remains of
                    // it would stay on the window.
                    EXPECT_EQ(m_host.record,
                              std::vector<std::string>{"Invalidate " + RectText(pExpected->rc)})
                        << strWhat;
                    EXPECT_TRUE(SurfaceUntouched()) << strWhat;
                    break;
                case Text:
                    ExpectShown(*pExpected, strWhat.c_str());
                    break;
            }
        }
    }
}

TEST_F(IndicatorTest, FailedReadSkipsTheTickWithoutBlinking) {
    m_pView->m_bShowClock = false;
    // An empty optional stands for a power status that could not be read.
    m_pPower->Set(std::nullopt);
    Tick();
    EXPECT_TRUE(m_host.record.empty());
    EXPECT_TRUE(SurfaceUntouched());
    // The first tick that reads still clears.
    m_pPower->Set(PowerStatus{1, 50});
    // Had the failed tick advanced the blink, this one would draw the text instead of clearing.
    Tick();
    ASSERT_EQ(m_host.record.size(), 1u);
    // rfind with position 0 only tests the beginning, so any rectangle is accepted here.
    EXPECT_EQ(m_host.record[0].rfind("Invalidate ", 0), 0u);
}

TEST_F(StatusLineTest, UnblockTimerEndsTheInputBlock) {
    m_pView->m_bInputBlocked = true;
    // The handler also stops its own timer, so the block is ended once and the message does not
    // keep coming.
    m_pView->OnMessage(WM_TIMER, ID_TIMER_UNBLOCK, 0);
    EXPECT_FALSE(m_pView->m_bInputBlocked);
    EXPECT_EQ(m_host.record, std::vector<std::string>{"KillTimer 198"});
}

}  // namespace
