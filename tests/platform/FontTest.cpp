// tests/platform/FontTest.cpp
// Fonts and text drawing, with the project's fontconfig file: IPAex Mincho and Gothic,
// and DejaVu Sans as a face without kanji. Unknown names map to IPAex Mincho there.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "platform/DC.h"
#include "tests/platform/GoldenImage.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks fonts and text drawing on in-memory bitmaps, first by arithmetic and then by eye. A
// Canvas joins a bitmap, a DC and a font; tests draw on it and read the pixels back through
// Changed, Count or GetPixel. Sizes and positions are compared with values worked out by hand,
// while the shapes of glyphs are compared with stored golden images. The last test draws from two
// threads and expects the same pixels as a single-threaded run.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(200, 200, 200);
// Bi-level glyphs are exact for one FreeType release; a newer auto-hinter may move a
// few edge pixels. A glyph or box one pixel off changes far more than this.
constexpr int kGlyphTolerance = 12;

// A bitmap with a DC that draws on it. The background colour is chosen so that drawn pixels can be
// told from untouched ones: grey for tests that look for the white text box, white where only ink
// matters.
struct Canvas {
    CBitmap bitmap;
    CDC dc;
    CFont font;
    // The order matters: the bitmap is made to match the DC, then selected, and only then does
    // FillRect reach it.
    Canvas(int nWidth, int nHeight, COLORREF cr) {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(CreateCompatibleBitmap(&bitmap, &dc, nWidth, nHeight));
        dc.SelectObject(&bitmap);
        CBrush brush;
        brush.CreateSolidBrush(cr);
        dc.FillRect({0, 0, nWidth, nHeight}, &brush);
    }
    // A failed ASSERT_TRUE returns from this function only. The calling test is marked failed but
    // goes on, with no new font selected. The font is a member, so it is still there for the
    // drawing calls that follow.
    void UseFont(std::u16string_view face, int nTenths) {
        ASSERT_TRUE(font.CreatePointFont(nTenths, face));
        dc.SelectObject(&font);
    }
    // The smallest rectangle holding every pixel that is not crBackground.
    CRect Changed(COLORREF crBackground) const {
        // Starts inside out, so the first differing pixel sets all four edges. On a 60 x 50 bitmap
        // it begins as {60, 50, 0, 0}, and a pixel at (10, 10) makes it {10, 10, 11, 11}; the + 1
        // keeps right and bottom exclusive.
        CRect rc{bitmap.Width(), bitmap.Height(), 0, 0};
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (bitmap.GetPixel(x, y) != crBackground)
                    rc = {std::min(rc.left, x), std::min(rc.top, y), std::max(rc.right, x + 1),
                          std::max(rc.bottom, y + 1)};
        // With no differing pixel the rectangle is still inside out, so a plain zero one is
        // returned instead.
        return rc.IsEmpty() ? CRect{} : rc;
    }
    int Count(COLORREF cr) const {
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                n += bitmap.GetPixel(x, y) == cr;
        return n;
    }
};

CSize Extent(std::u16string_view face, int nTenths, std::u16string_view text) {
    // Measuring needs only a DC with a font selected, so one pixel of bitmap is enough.
    Canvas c(1, 1, kWhite);
    c.UseFont(face, nTenths);
    CSize size;
    EXPECT_TRUE(c.dc.GetTextExtentExPointW(text, &size));
    return size;
}

// The cell of the page grid is measured from 亀: em = tenths x 96 / 720 to the
// nearest pixel (85 gives 11.33, 110 gives 14.67), and IPAex's ascender + descender
// is exactly one em.
TEST(FontExtentTest, KameInIpaexMinchoAtTheReadersSizes) {
    struct Case {
        int nTenths;
        CSize size;
    };
    // 90 tenths is exactly 12 px, while 140 gives 18.67 and rounds up to 19. Both rounding
    // directions are covered: 100 gives 13.33 and goes down to 13.
    for (const Case& t : {Case{85, {11, 11}}, Case{90, {12, 12}}, Case{100, {13, 13}},
                          Case{110, {15, 15}}, Case{120, {16, 16}}, Case{140, {19, 19}}})
        EXPECT_EQ(Extent(u"IPAexMincho", t.nTenths, u"亀"), t.size) << t.nTenths;
}

// cx sums the advances of whichever font draws each character; cy is the line height
// of the requested face. DejaVu Sans at 13 px: A advances 1401/2048 em = 8.9 -> 9,
// ascender 1901/2048 em = 12.07 -> 12, descender 483/2048 em = 3.07 -> 3.
TEST(FontExtentTest, SumsAdvancesAcrossTheFallback) {
    struct Case {
        std::u16string face, text;
        CSize size;
    };
    // For A亀 the width is 9 + 13 = 22, the second advance coming from the fallback font, but the
    // height stays at the 12 + 3 = 15 of DejaVu Sans. Empty text has no width and still the full
    // line height.
    for (const Case& t :
         {Case{u"IPAexMincho", u"亀亀", {26, 13}}, Case{u"IPAexMincho", u"", {0, 13}},
          Case{u"DejaVu Sans", u"A", {9, 15}}, Case{u"DejaVu Sans", u"A亀", {22, 15}}})
        EXPECT_EQ(Extent(t.face, 100, t.text), t.size);
}

TEST(FontTest, NamesAreMappedByFontconfigAndShareOneFace) {
    CFont a, b, c, d;
    ASSERT_TRUE(a.CreatePointFont(100, u"Tahoma"));
    ASSERT_TRUE(b.CreatePointFont(100, u"TAHOMA"));
    ASSERT_TRUE(c.CreatePointFont(100, u"IPAexMincho"));
    ASSERT_TRUE(d.CreatePointFont(100, u"IPAexGothic"));
    // Names differing only in case must lead to the same face object, not merely to faces that
    // look alike.
    EXPECT_EQ(a.Face(), b.Face());
    EXPECT_EQ(a.Face(), c.Face()) << "no Tahoma here: the best Japanese font stands in";
    EXPECT_NE(c.Face(), d.Face());
    CFont again;
    ASSERT_TRUE(again.CreatePointFont(100, u"Tahoma"));
    EXPECT_EQ(again.Face(), a.Face()) << "a font made anew is a cache lookup";
}

TEST(FontTest, SizesThatAreNotPositiveMakeNoFontAndDrawNothing) {
    for (int nTenths : {0, -100}) {
        CFont font;
        EXPECT_FALSE(font.CreatePointFont(nTenths, u"IPAexMincho")) << nTenths;
        EXPECT_TRUE(font.IsEmpty());
    }
    Canvas c(20, 20, kGrey);
    CFont empty;
    c.dc.SelectObject(&empty);
    // Starts as non-zero so that the check below proves the failing call clears it.
    CSize size{5, 5};
    EXPECT_FALSE(c.dc.GetTextExtentExPointW(u"亀", &size));
    EXPECT_EQ(size, CSize{});
    EXPECT_EQ(c.dc.DrawText(u"亀", {0, 0, 20, 20}, 0), 0);
    EXPECT_FALSE(c.dc.ExtTextOutW(0, 0, 0, nullptr, u"亀"));
    // All 20 x 20 pixels are still grey, so neither drawing call left a box or any ink.
    EXPECT_EQ(c.Count(kGrey), 400);
}

TEST(FontTest, EnumeratesEachFamilyOnceByItsFirstName) {
    // Vectors compare in order, so this fixes the sequence of the names as well as the set.
    const std::vector<std::u16string> want{u"DejaVu Sans", u"IPAexGothic", u"IPAexMincho"};
    EXPECT_EQ(EnumFontFamilies(), want);
}

// 亀 in IPAex Mincho at 100 tenths is a 13 x 13 box. With OPAQUE the white box shows
// exactly where the text went; drawing is clipped to the rectangle.
struct PlaceCase {
    const char* szName;
    CRect rc;
    unsigned nFormat;
    // The part of the text box that should be visible, after clipping to rc and to the bitmap.
    CRect box;  // worked out by hand
};
void PrintTo(const PlaceCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

class DrawTextPlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DrawTextPlacementTest, PutsTheTextBoxWhereTheFormatSays) {
    const PlaceCase& t = GetParam();
    Canvas c(60, 50, kGrey);
    c.UseFont(u"IPAexMincho", 100);
    // The result is the height of the line, not of what is visible: it is 13 even for the case
    // clipped to 7 rows.
    EXPECT_EQ(c.dc.DrawText(u"亀", t.rc, t.nFormat), 13);
    // No colours are set here, so this relies on a new DC drawing black text on an opaque white
    // box. Every pixel of the box then differs from the grey.
    EXPECT_EQ(c.Changed(kGrey), t.box);
    // An empty white box would pass the check above, so ink is asked for separately.
    EXPECT_GT(c.Count(kBlack), 10) << "the glyph is inked";
}

// It is 40 wide and 30 high, which leaves odd remainders around a 13 px box and so pins down the
// rounding.
constexpr CRect kRect{10, 10, 50, 40};
// Centring rounds the free space down: (40 - 13) / 2 = 13 gives left 23, and (30 - 13) / 2 = 8
// gives top 18. In the clipped case right alignment starts the text at 16 - 13 = 3, and the
// rectangle then cuts it to 10..16. In the last case the box is {53, -5, 66, 8} before the 60 x 50
// bitmap cuts it.
INSTANTIATE_TEST_SUITE_P(
    Formats, DrawTextPlacementTest,
    ::testing::Values(
        PlaceCase{"LeftTop", kRect, 0, {10, 10, 23, 23}},
        PlaceCase{"Center", kRect, DT_CENTER, {23, 10, 36, 23}},
        PlaceCase{"Right", kRect, DT_RIGHT, {37, 10, 50, 23}},
        PlaceCase{"VCenter", kRect, DT_VCENTER | DT_SINGLELINE, {10, 18, 23, 31}},
        PlaceCase{"VCenterNeedsSingleLine", kRect, DT_VCENTER, {10, 10, 23, 23}},
        PlaceCase{"RightVCenter", kRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, {37, 18, 50, 31}},
        PlaceCase{"ClippedToTheRectangle", {10, 10, 16, 17}, DT_RIGHT, {10, 10, 16, 17}},
        PlaceCase{"OutsideTheBitmap", {50, -5, 70, 20}, DT_CENTER, {53, 0, 60, 8}}),
    [](const auto& test) { return std::string(test.param.szName); });

TEST(ExtTextOutTest, PutsTheLineBoxTopLeftAtThePointWithinTheClip) {
    Canvas c(40, 30, kGrey);
    c.UseFont(u"IPAexMincho", 100);
    EXPECT_TRUE(c.dc.ExtTextOutW(5, 7, 0, nullptr, u"亀亀"));
    // Two characters of 13 px from x = 5 end at 31, and one line from y = 7 ends at 20.
    EXPECT_EQ(c.Changed(kGrey), (CRect{5, 7, 31, 20}));

    Canvas clipped(40, 30, kGrey);
    clipped.UseFont(u"IPAexMincho", 100);
    const CRect rcClip{8, 0, 12, 30};
    EXPECT_TRUE(clipped.dc.ExtTextOutW(5, 7, 0, &rcClip, u"亀亀"));
    // The clip narrows x to 8..12; it is taller than the line, so the vertical extent stays at
    // 7..20.
    EXPECT_EQ(clipped.Changed(kGrey), (CRect{8, 7, 12, 20}));
}

TEST(TextModeTest, TransparentDrawsTheSameInkWithoutTheBox) {
    Canvas opaque(30, 20, kGrey), transparent(30, 20, kGrey);
    for (Canvas* p : {&opaque, &transparent}) {
        p->UseFont(u"IPAexGothic", 100);
        // Ink, box and canvas each get a colour of their own, so the pixels of each kind can be
        // counted apart.
        p->dc.SetTextColor(RGB(0, 0, 255));
        p->dc.SetBkColor(RGB(255, 255, 0));
    }
    transparent.dc.SetBkMode(TRANSPARENT);
    for (Canvas* p : {&opaque, &transparent})
        p->dc.ExtTextOutW(2, 3, 0, nullptr, u"春あ");
    // Where the opaque canvas shows yellow box, the transparent one must still show grey. Adding
    // the yellow pixels to the opaque grey ones therefore gives the transparent grey count.
    EXPECT_EQ(opaque.Count(kGrey) + opaque.Count(RGB(255, 255, 0)), transparent.Count(kGrey));
    EXPECT_EQ(opaque.Count(RGB(0, 0, 255)), transparent.Count(RGB(0, 0, 255)));
    EXPECT_EQ(opaque.Changed(kGrey), (CRect{2, 3, 28, 16}));
    // Equal counts could still hide ink that has moved, so each inked pixel is also compared by
    // position.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (transparent.bitmap.GetPixel(x, y) == RGB(0, 0, 255)) {
                EXPECT_EQ(opaque.bitmap.GetPixel(x, y), RGB(0, 0, 255)) << x << "," << y;
            }
}

// The look of real fonts, against reviewed images.
struct GoldenCase {
    // Serves both as the test's name and as the name of the golden file, so renaming a case means
    // renaming its image.
    const char* szName;
    std::u16string face;
    int nTenths;
    std::u16string text;
    CSize bitmap;
    CRect rc;
    unsigned nFormat;
    int nBkMode;
};
void PrintTo(const GoldenCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

class TextGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TextGoldenTest, LooksAsReviewed) {
    const GoldenCase& t = GetParam();
    Canvas c(t.bitmap.cx, t.bitmap.cy, kGrey);
    c.UseFont(t.face, t.nTenths);
    c.dc.SetBkMode(t.nBkMode);
    c.dc.DrawText(t.text, t.rc, t.nFormat);
    // The name leads to tests/golden/<szName>.png; the tolerance lets up to 12 pixels differ.
    ExpectMatchesGolden(c.bitmap, t.szName, kGlyphTolerance);
}

constexpr unsigned kRightMiddle = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
INSTANTIATE_TEST_SUITE_P(Text, TextGoldenTest,
                         ::testing::Values(GoldenCase{"text_right_vcenter",
                                                      u"IPAexMincho",
                                                      100,
                                                      u"亀」",
                                                      {60, 30},
                                                      {2, 2, 58, 28},
                                                      kRightMiddle,
                                                      OPAQUE},
                                           GoldenCase{"text_opaque",
                                                      u"IPAexGothic",
                                                      100,
                                                      u"漢字、",
                                                      {48, 20},
                                                      {2, 2, 46, 18},
                                                      DT_CENTER,
                                                      OPAQUE},
                                           GoldenCase{"text_transparent",
                                                      u"IPAexGothic",
                                                      100,
                                                      u"漢字、",
                                                      {48, 20},
                                                      {2, 2, 46, 18},
                                                      DT_CENTER,
                                                      TRANSPARENT},
                                           GoldenCase{"text_tahoma",
                                                      u"Tahoma",
                                                      100,
                                                      u"縦書きの春、漢字「」ー",
                                                      {150, 17},
                                                      {2, 2, 148, 15},
                                                      0,
                                                      TRANSPARENT},
                                           GoldenCase{"text_dejavu_sans",
                                                      u"DejaVu Sans",
                                                      100,
                                                      u"Aozora 青空文庫 Tatebon",
                                                      {180, 19},
                                                      {2, 2, 178, 17},
                                                      0,
                                                      TRANSPARENT}),
                         [](const auto& test) { return std::string(test.param.szName); });

// The renderer thread and the user-interface thread draw text at once, through one
// shared face and glyph cache. Labelled "threads", so it also runs under TSan.
TEST(FontThreadsTest, TwoThreadsDrawingAtOnceGetIdenticalImages) {
    // 300 consecutive characters make many different glyphs, so the threads keep adding to the
    // cache while they draw. At 20 to a row they take 15 rows, and steps of 13 px give the 260 x
    // 195 canvas.
    std::u16string kanji;
    for (char16_t c = u'\u4E00'; c < u'\u4E00' + 300; ++c)
        kanji += c;
    auto draw = [&](Canvas& canvas) {
        canvas.dc.SetBkMode(TRANSPARENT);
        for (size_t i = 0; i < kanji.size(); ++i)
            canvas.dc.DrawText(
                std::u16string_view(kanji).substr(i, 1),
                {static_cast<int>(i % 20) * 13, static_cast<int>(i / 20) * 13, 260, 195},
                DT_CENTER);
    };
    // Drawn on this thread before the others start, so it shows the result without any
    // concurrency.
    Canvas reference(260, 195, kWhite);
    reference.UseFont(u"IPAexMincho", 100);
    draw(reference);

    // The reference run has already filled the cache. Without this the two threads would mostly
    // look up finished glyphs, and making them at the same time would go untested.
    ClearGlyphCache();
    Canvas a(260, 195, kWhite), b(260, 195, kWhite);
    std::barrier start(2);
    auto run = [&](Canvas* p) {
        CFont font;  // made on its own thread, as the status line does
        // Not ASSERT_TRUE: returning here would skip the barrier and leave the other thread
        // waiting for ever.
        EXPECT_TRUE(font.CreatePointFont(100, u"IPAexMincho"));
        CFont* pOld = p->dc.SelectObject(&font);
        // Both fonts exist before either thread draws, so neither gets a head start and the
        // drawing overlaps.
        start.arrive_and_wait();
        draw(*p);
        // The font dies with this function while the canvas lives on, so the DC must let go of it
        // first.
        p->dc.SelectObject(pOld);
    };
    std::thread ta(run, &a), tb(run, &b);
    // Both threads must have ended before the pixels are read, and before the canvases and the
    // barrier they refer to go away.
    ta.join();
    tb.join();
    for (const Canvas* p : {&a, &b})
        for (int y = 0; y < 195; ++y)
            for (int x = 0; x < 260; ++x)
                ASSERT_EQ(p->bitmap.GetPixel(x, y), reference.bitmap.GetPixel(x, y))
                    << x << "," << y;
}

}  // namespace
