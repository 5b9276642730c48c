// tests/platform/DCTest.cpp
#include "platform/DC.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the drawing calls of CDC by comparing pixels with results worked out by hand. A test
// draws on a small bitmap selected into a memory context, then mostly looks at every pixel, so a
// stray pixel is noticed as well as a missing one. kMarker stands for "untouched" and must differ
// from each colour drawn and from the source pattern. kKey is the colour that TransparentImage
// leaves out.
constexpr COLORREF kMarker = RGB(1, 2, 3);
constexpr COLORREF kKey = RGB(255, 0, 0);

// A bitmap of its own selected into a memory context.
struct Canvas {
    // Declared before dc, so that the context which has the bitmap selected is destroyed first.
    CBitmap bitmap;
    CDC dc;
    Canvas(int nWidth, int nHeight, COLORREF cr) {
        // EXPECT is used because GoogleTest's ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(CreateCompatibleBitmap(&bitmap, &dc, nWidth, nHeight));
        dc.SelectObject(&bitmap);
        Fill(cr);
    }
    void Fill(COLORREF cr) {
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.SetPixel(x, y, cr);
    }
    // Every pixel distinct: red from x, green from y.
    void Pattern() {
        // Pixel (1, 0) becomes RGB(11, 20, 7), for example. The colours stay distinct while 10 + x
        // and 20 + y fit in a byte, far beyond the sizes used here.
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.SetPixel(x, y, RGB(10 + x, 20 + y, 7));
    }
    COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
};

// Row by row, so pixel (x, y) is found at y * width + x.
std::vector<COLORREF> Snapshot(const Canvas& c) {
    std::vector<COLORREF> v;
    for (int y = 0; y < c.bitmap.Height(); ++y)
        for (int x = 0; x < c.bitmap.Width(); ++x)
            v.push_back(c.At(x, y));
    return v;
}

TEST(CDCTest, NewMemoryContextHasTheDocumentedDefaults) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_NE(dc.GetSelectedBitmap(), nullptr);
    EXPECT_EQ(dc.GetSelectedBitmap()->Width(), 1);
    EXPECT_EQ(dc.GetSelectedBitmap()->Height(), 1);
    // Each setter returns the value it replaces, which is how the defaults are read here.
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetTextColor(RGB(9, 9, 9)), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetBkColor(RGB(9, 9, 9)), RGB(255, 255, 255));

    Canvas c(4, 4, kMarker);
    c.dc.MoveTo(0, 1);
    // The end point is not drawn, so the line has to run to x = 4 for column 3 to be inked.
    c.dc.LineTo(4, 1);
    EXPECT_EQ(c.At(3, 1), RGB(0, 0, 0)) << "default pen is black";
    c.dc.FillRect({0, 2, 4, 4}, nullptr);
    EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255)) << "default brush is white";

    // The default font is "System" at 90 tenths, mapped like any face.
    CFont system;
    ASSERT_TRUE(system.CreatePointFont(90, u"System"));
    // Selecting another font hands back the default one, whose face can then be compared.
    CFont* pDefault = dc.SelectObject(&system);
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->Face(), system.Face());
}

TEST(CDCTest, SelectObjectReturnsWhatItReplaced) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // None of these objects gets a Create call: the test compares addresses, not what the objects
    // draw.
    CBitmap bitmapA, bitmapB;
    CPen penA, penB;
    CBrush brushA, brushB;
    CFont fontA, fontB;
    CBitmap* pStock = dc.SelectObject(&bitmapA);
    CPen* pStockPen = dc.SelectObject(&penA);
    CBrush* pStockBrush = dc.SelectObject(&brushA);
    CFont* pStockFont = dc.SelectObject(&fontA);
    EXPECT_TRUE(pStock && pStockPen && pStockBrush && pStockFont);

    EXPECT_EQ(dc.SelectObject(&bitmapB), &bitmapA);
    EXPECT_EQ(dc.SelectObject(&penB), &penA);
    EXPECT_EQ(dc.SelectObject(&brushB), &brushA);
    EXPECT_EQ(dc.SelectObject(&fontB), &fontA);

    // Null selects nothing: the current objects stay.
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
    // The cast chooses the overload, since a bare nullptr would fit more than one.
    EXPECT_EQ(dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr);
    EXPECT_EQ(dc.GetSelectedBitmap(), &bitmapB);

    // Putting the stock objects back returns the B objects, which shows that the null selections
    // above replaced nothing.
    EXPECT_EQ(dc.SelectObject(pStock), &bitmapB);
    EXPECT_EQ(dc.SelectObject(pStockPen), &penB);
    EXPECT_EQ(dc.SelectObject(pStockBrush), &brushB);
    EXPECT_EQ(dc.SelectObject(pStockFont), &fontB);
    EXPECT_EQ(dc.GetSelectedBitmap(), pStock);
}

TEST(CDCTest, PixelsOutsideTheBitmapAreInvalid) {
    Canvas c(3, 2, kMarker);
    EXPECT_EQ(c.dc.SetPixel(2, 1, RGB(4, 5, 6)), RGB(4, 5, 6));
    EXPECT_EQ(c.dc.GetPixel(2, 1), RGB(4, 5, 6));
    // One point just beyond each of the four edges of the 3 x 2 bitmap.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(c.dc.SetPixel(x, y, RGB(4, 5, 6)), CLR_INVALID);
        EXPECT_EQ(c.dc.GetPixel(x, y), CLR_INVALID);
    }
}

// BitBlt from a 6 x 4 patterned source into a 5 x 5 destination. changed is the
// destination block that must receive source pixels, worked out by hand; every other
// destination pixel keeps the marker.
struct BlitCase {
    const char* szName;
    // The destination block comes first, then the source point that belongs to its top left
    // corner, even when that corner is clipped away.
    int x, y, w, h, xs, ys;
    CRect changed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BlitCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

class BitBltClipTest : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BitBltClipTest, CopiesOnlyWhatLiesInsideBothBitmaps) {
    const BlitCase& t = GetParam();
    Canvas src(6, 4, 0), dst(5, 5, kMarker);
    src.Pattern();
    // The call succeeds even when clipping leaves nothing to copy, as in PastSource and Empty.
    EXPECT_TRUE(dst.dc.BitBlt(t.x, t.y, t.w, t.h, &src.dc, t.xs, t.ys, SRCCOPY));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Clipping must not shift the picture. In SourceLeftTop the block starts at (1, 1) and
            // the source at (-1, -2), so destination (2, 3) takes source (0, 0) and the pixels
            // before it keep the marker.
            const COLORREF crWant =
                t.changed.Contains(x, y) ? src.At(x - t.x + t.xs, y - t.y + t.ys) : kMarker;
            EXPECT_EQ(dst.At(x, y), crWant) << x << "," << y;
        }
    }
}

// In EdgesOfBoth, x maps to source x and y to source y + 1. The destination's width ends the copy
// at x = 5, the source's height of 4 at y = 3.
INSTANTIATE_TEST_SUITE_P(
    Blit, BitBltClipTest,
    ::testing::Values(BlitCase{"Inside", 1, 1, 3, 2, 0, 0, {1, 1, 4, 3}},
                      BlitCase{"DestinationLeftTop", -2, -1, 4, 3, 0, 0, {0, 0, 2, 2}},
                      BlitCase{"DestinationRightBottom", 3, 3, 4, 4, 0, 0, {3, 3, 5, 5}},
                      BlitCase{"SourceLeftTop", 1, 1, 3, 3, -1, -2, {2, 3, 4, 4}},
                      BlitCase{"SourceRightBottom", 0, 0, 5, 5, 4, 2, {0, 0, 2, 2}},
                      BlitCase{"EdgesOfBoth", -1, 0, 9, 9, -1, 1, {0, 0, 5, 3}},
                      BlitCase{"PastDestination", 5, 0, 2, 2, 0, 0, {}},
                      BlitCase{"PastSource", 0, 0, 2, 2, 6, 0, {}},
                      BlitCase{"Empty", 1, 1, 0, 0, 0, 0, {}}),
    [](const auto& test) { return std::string(test.param.szName); });

TEST(BitBltTest, CopiesWithinOneBitmapAsIfFromASnapshot) {
    struct Move {
        int x, y, w, h, xs, ys;
    };
    // Source and destination overlap in each move. Going right or down, a copy in ascending order
    // would read pixels it had already overwritten; going up and left, one in descending order
    // would. No single fixed order serves all four.
    for (const Move& m : {Move{1, 0, 5, 3, 0, 0}, Move{0, 1, 6, 3, 0, 0}, Move{0, 0, 5, 3, 1, 1},
                          Move{1, 1, 5, 3, 0, 0}}) {
        Canvas c(7, 5, 0);
        c.Pattern();
        const std::vector<COLORREF> before = Snapshot(c);
        EXPECT_TRUE(c.dc.BitBlt(m.x, m.y, m.w, m.h, &c.dc, m.xs, m.ys, SRCCOPY));
        const CRect block{m.x, m.y, m.x + m.w, m.y + m.h};
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const bool bIn = block.Contains(x, y);
                // Pixels outside the block are compared with their own old value, so damage around
                // the block shows too.
                const int xFrom = bIn ? x - m.x + m.xs : x, yFrom = bIn ? y - m.y + m.ys : y;
                EXPECT_EQ(c.At(x, y), before[static_cast<size_t>(yFrom * 7 + xFrom)])
                    << "move to " << m.x << "," << m.y << " at " << x << "," << y;
            }
        }
    }
}

TEST(BitBltTest, RefusesWhatItCannotDo) {
    Canvas src(2, 2, 0), dst(2, 2, kMarker);
    CDC noBitmap;
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, 0x00660046));  // not a plain copy
    // A negative width is refused, whereas a width of zero succeeds and copies nothing.
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, -1, 2, &src.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    // This context never had CreateCompatibleDC called on it, so it has no bitmap to read from.
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, &noBitmap, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kMarker);
}

// TransparentImage from a 4 x 2 source whose pixel (1, 0) and (2, 1) are the key.
// cols and rows list, for each destination column and row of the block, the source
// column and row under its centre (worked out by hand); -1 marks one outside the source.
struct StretchCase {
    const char* szName;
    // Destination block first, then source block; the two sizes set the scale.
    int xd, yd, wd, hd, xs, ys, ws, hs;
    std::vector<int> cols, rows;
};
void PrintTo(const StretchCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

class TransparentImageTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(TransparentImageTest, SamplesNearestAndSkipsTheKey) {
    const StretchCase& t = GetParam();
    Canvas src(4, 2, 0), dst(8, 5, kMarker);
    src.Pattern();
    src.bitmap.SetPixel(1, 0, kKey);
    src.bitmap.SetPixel(2, 1, kKey);
    EXPECT_TRUE(
        dst.dc.TransparentImage(t.xd, t.yd, t.wd, t.hd, &src.dc, t.xs, t.ys, t.ws, t.hs, kKey));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int i = x - t.xd, j = y - t.yd;
            const bool bIn = i >= 0 && i < t.wd && j >= 0 && j < t.hd;
            const int sx = bIn ? t.cols[static_cast<size_t>(i)] : -1;
            const int sy = bIn ? t.rows[static_cast<size_t>(j)] : -1;
            // A sample outside the source is treated like the key: both leave the destination
            // pixel as it was.
            const COLORREF crSrc = sx < 0 || sy < 0 ? kKey : src.At(sx, sy);
            EXPECT_EQ(dst.At(x, y), crSrc == kKey ? kMarker : crSrc) << x << "," << y;
        }
    }
}

// A destination column i samples source column xs + floor((i + 0.5) * ws / wd). In ThreeHalves, 2
// source columns cover 3, so the centres fall at 0.33, 1 and 1.67 and, with xs = 2, give columns
// 2, 3 and 3. Clipping at the destination does not change this mapping.
INSTANTIATE_TEST_SUITE_P(
    Stretch, TransparentImageTest,
    ::testing::Values(
        StretchCase{"OneToOne", 1, 1, 4, 2, 0, 0, 4, 2, {0, 1, 2, 3}, {0, 1}},
        StretchCase{"Double", 0, 0, 8, 4, 0, 0, 4, 2, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1}},
        StretchCase{"Halve", 2, 2, 2, 1, 0, 0, 4, 2, {1, 3}, {1}},
        StretchCase{"ThreeHalves", 0, 0, 3, 3, 2, 0, 2, 2, {2, 3, 3}, {0, 1, 1}},
        StretchCase{"ClippedAtTheDestination", -1, 3, 4, 4, 0, 0, 4, 2, {0, 1, 2, 3}, {0, 0, 1, 1}},
        StretchCase{"SourceBlockPastItsBitmap", 0, 0, 4, 1, 2, 1, 4, 1, {2, 3, -1, -1}, {1}}),
    [](const auto& test) { return std::string(test.param.szName); });

TEST(TransparentImageTest, StretchesWithinOneBitmapFromTheOriginal) {
    Canvas c(4, 1, 0);
    c.Pattern();
    const std::vector<COLORREF> before = Snapshot(c);
    // Two columns are stretched over four in place. Column 2 needs the old column 1, which has by
    // then been overwritten if pixels are written from left to right, so the source must be kept
    // apart.
    EXPECT_TRUE(c.dc.TransparentImage(0, 0, 4, 1, &c.dc, 0, 0, 2, 1, kKey));
    EXPECT_EQ(Snapshot(c), (std::vector{before[0], before[0], before[1], before[1]}));
}

// A line from a to b; drawn lists every pixel that must turn red, worked out by hand.
struct LineCase {
    const char* szName;
    CPoint a, b;
    std::set<std::pair<int, int>> drawn;
};
void PrintTo(const LineCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

class LineToTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToTest, DrawsUpToButNotIncludingTheEndPoint) {
    const LineCase& t = GetParam();
    Canvas c(8, 8, kMarker);
    CPen red;
    ASSERT_TRUE(red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    c.dc.SelectObject(&red);
    c.dc.MoveTo(t.a.x, t.a.y);
    EXPECT_TRUE(c.dc.LineTo(t.b.x, t.b.y));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.At(x, y), t.drawn.count({x, y}) ? RGB(255, 0, 0) : kMarker)
                << x << "," << y;
    // MoveTo returns the previous position, which is read here to learn where LineTo left off.
    EXPECT_EQ(c.dc.MoveTo(0, 0), t.b) << "the end point becomes the current point";
}

// Where the ideal line falls midway between two pixels, the one towards the end point is drawn:
// Shallow is at y = 0.5 for x = 1 and inks y = 1, and Steep is at x = 5.5 for y = 5 and inks x =
// 5. FromOutside loses just the pixels left of the bitmap.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineToTest,
    ::testing::Values(LineCase{"Horizontal", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
                      LineCase{"Backwards", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
                      LineCase{"Vertical", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
                      LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
                      LineCase{"Shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
                      LineCase{"Steep", {6, 7}, {5, 3}, {{6, 7}, {6, 6}, {5, 5}, {5, 4}}},
                      LineCase{"NoLength", {2, 2}, {2, 2}, {}},
                      LineCase{"FromOutside", {-3, 1}, {3, 1}, {{0, 1}, {1, 1}, {2, 1}}}),
    [](const auto& test) { return std::string(test.param.szName); });

TEST(LineToTest, LongShallowLineHasOnePixelPerColumnNearTheIdealLine) {
    Canvas c(40, 10, kMarker);
    c.dc.MoveTo(0, 1);
    c.dc.LineTo(37, 9);
    for (int x = 0; x < 40; ++x) {
        int nInk = 0;
        for (int y = 0; y < 10; ++y) {
            if (c.At(x, y) == kMarker) continue;
            ++nInk;
            const double yIdeal = 1 + 8.0 * x / 37;
            // 8x / 37 never ends in exactly one half for a whole x, so one pixel per column is
            // nearest and the limit of 0.5 leaves no choice.
            EXPECT_LE(std::abs(y - yIdeal), 0.5) << x << "," << y;
        }
        // Columns 0 to 36 hold one pixel each; column 37 is the end point and stays empty.
        EXPECT_EQ(nInk, x < 37 ? 1 : 0) << "column " << x;
    }
}

TEST(FillRectTest, FillsRightAndBottomExclusiveClippedToTheBitmap) {
    struct Case {
        CRect rc, filled;
    };
    // The third rectangle is cut at 5, the size of the bitmap. The last has its right and bottom
    // before its left and top and fills nothing, since the corners are not swapped.
    for (const Case& t : {Case{{1, 1, 3, 4}, {1, 1, 3, 4}}, Case{{-2, -2, 2, 1}, {0, 0, 2, 1}},
                          Case{{3, 2, 9, 9}, {3, 2, 5, 5}}, Case{{3, 3, 1, 1}, {}}}) {
        Canvas c(5, 5, kMarker);
        CBrush green;
        ASSERT_TRUE(green.CreateSolidBrush(RGB(0, 255, 0)));
        c.dc.FillRect(t.rc, &green);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(c.At(x, y), t.filled.Contains(x, y) ? RGB(0, 255, 0) : kMarker)
                    << t.rc.left << "," << t.rc.top << " at " << x << "," << y;
    }
}

TEST(FillRectTest, WithoutABrushUsesTheSelectedOne) {
    Canvas c(2, 2, kMarker);
    CBrush blue;
    ASSERT_TRUE(blue.CreateSolidBrush(RGB(0, 0, 255)));
    // Selecting the brush first is what gives the null argument below a colour other than the
    // default white.
    c.dc.SelectObject(&blue);
    c.dc.FillRect({0, 0, 2, 2}, nullptr);
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255));
}

}  // namespace
