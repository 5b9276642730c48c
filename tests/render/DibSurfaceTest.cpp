// tests/render/DibSurfaceTest.cpp
#include "render/DibSurface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/DC.h"
#include "tests/support/RecordedReports.h"

namespace {

constexpr COLORREF Gray(int v) {
    return RGB(v, v, v);
}

// Reads the bytes directly, so it needs no context. A pixel is stored blue, green, red, hence the
// reversed indices. There is no range check: x and y must lie inside a surface that is not empty.
COLORREF PixelAt(const CDibSurface& s, int x, int y) {
    const uint8_t* p = s.GetBits() + y * s.GetStride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// The counterpart of PixelAt, with the same byte order and the same need for a position inside the
// surface.
void SetPixelAt(CDibSurface& s, int x, int y, COLORREF cr) {
    uint8_t* p = s.GetBits() + y * s.GetStride() + 3 * x;
    p[0] = uint8_t(GetBValue(cr));
    p[1] = uint8_t(GetGValue(cr));
    p[2] = uint8_t(GetRValue(cr));
}

// Every pixel's bytes, row by row, without the stride padding.
std::vector<uint8_t> PixelBytes(const CDibSurface& s) {
    // Leaving the padding out lets two surfaces compare equal even when a test has put marker
    // bytes behind the rows of one of them.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < s.GetHeight(); ++y) {
        const uint8_t* pRow = s.GetBits() + y * s.GetStride();
        bytes.insert(bytes.end(), pRow, pRow + 3 * s.GetWidth());
    }
    return bytes;
}

// A colour that differs per channel and per position, so that swapped channels, rows or
// columns show.
COLORREF PatternColor(int x, int y) {
    // The masks keep each channel within a byte. For example (2, 1) gives red 74 + 11 = 85, green
    // 10 + 71 + 3 = 84 and blue 4 + 13 + 7 = 24.
    return RGB((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71 + 3) & 0xFF, (x * x + y * 13 + 7) & 0xFF);
}

// A fatal googletest assertion can stand only in a function returning void, so the surface comes
// in by reference instead of being returned. A failure ends this helper, not the test that called
// it.
void MakeSurface(CDibSurface& s, int nWidth, int nHeight) {
    ASSERT_TRUE(s.Create(nWidth, nHeight));
}

// The pixels are set one by one through the bytes rather than with BlendToward, so the starting
// picture does not depend on an operation under test.
void MakeFilled(CDibSurface& s, int nWidth, int nHeight, COLORREF cr) {
    MakeSurface(s, nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            SetPixelAt(s, x, y, cr);
}

void MakePattern(CDibSurface& s, int nWidth, int nHeight) {
    MakeSurface(s, nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            SetPixelAt(s, x, y, PatternColor(x, y));
}

// Pixels given row by row.
void MakeFromPixels(CDibSurface& s, int nWidth, int nHeight, const std::vector<COLORREF>& px) {
    // px must hold nWidth * nHeight colours; pixel (x, y) is entry y * nWidth + x, the same order
    // in which PixelsOf gives them back.
    MakeSurface(s, nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            SetPixelAt(s, x, y, px[size_t(y * nWidth + x)]);
}

std::vector<COLORREF> PixelsOf(const CDibSurface& s) {
    std::vector<COLORREF> px;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            px.push_back(PixelAt(s, x, y));
    return px;
}

// The padding runs from byte 3 * width up to the stride. At width 3 that is bytes 9 to 11 of a 12
// byte row; at width 4 the row has none and nothing is written.
void FillPadding(CDibSurface& s, uint8_t nValue) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int i = 3 * s.GetWidth(); i < s.GetStride(); ++i)
            s.GetBits()[y * s.GetStride() + i] = nValue;
}

// Used after FillPadding to show that an operation wrote no byte beyond the pixels of a row. A
// surface without padding gives true, so the tests that rely on it include widths that leave some.
bool PaddingIs(const CDibSurface& s, uint8_t nValue) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int i = 3 * s.GetWidth(); i < s.GetStride(); ++i)
            if (s.GetBits()[y * s.GetStride() + i] != nValue) return false;
    return true;
}

// Test names from the cases' szName.
struct {
    // Being a template, one object serves the different case structs, as long as they have an
    // szName. Googletest wants these names unique within a suite and made of letters and digits.
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& i) const {
        return i.param.szName;
    }
} CaseName;

// ---- Create and the empty state ----------------------------------------------------

struct StrideCase {
    // nStride is 3 * nWidth rounded up to a multiple of four: width 5 needs 15 bytes and gets 16,
    // width 101 needs 303 and gets 304, width 4 needs exactly 12.
    int nWidth, nHeight, nStride;
};
class CreateTest : public ::testing::TestWithParam<StrideCase> {};

TEST_P(CreateTest, GivesBlackPixelsInRowsPaddedToFourBytes) {
    const StrideCase& c = GetParam();
    CRecordedReports reports;
    CDibSurface s;
    MakeSurface(s, c.nWidth, c.nHeight);
    EXPECT_EQ(s.GetStride(), c.nStride);
    EXPECT_EQ(s.GetByteSize(), size_t(c.nStride) * c.nHeight);
    EXPECT_EQ(s.GetRect(), (CRect{0, 0, c.nWidth, c.nHeight}));
    ASSERT_NE(s.GetBitmap(), nullptr);
    // The surface hands out the bitmap's own memory, not a copy, so writing through either one
    // changes the same pixels.
    EXPECT_EQ(s.GetBits(), s.GetBitmap()->Bits());
    // Create makes no context; a caller that wants to draw has to ask for one with CreateDC.
    EXPECT_EQ(s.GetDC(), nullptr);
    EXPECT_EQ(PixelBytes(s), std::vector<uint8_t>(size_t(3 * c.nWidth * c.nHeight), 0));
    EXPECT_TRUE(reports.Reports().empty());
}
INSTANTIATE_TEST_SUITE_P(Sizes, CreateTest,
                         ::testing::Values(StrideCase{1, 1, 4}, StrideCase{2, 3, 8},
                                           StrideCase{3, 2, 12}, StrideCase{4, 1, 12},
                                           StrideCase{5, 2, 16}, StrideCase{101, 3, 304}));

TEST(DibSurfaceTest, CreateDCSelectsTheSurfaceBitmapAndDestroyEmpties) {
    CDibSurface s;
    MakeSurface(s, 3, 2);
    s.CreateDC();
    ASSERT_NE(s.GetDC(), nullptr);
    // The bitmap must be selected into the new context, or drawing would land on some other bitmap
    // and the bytes read below would stay black.
    EXPECT_EQ(s.GetDC()->GetSelectedBitmap(), s.GetBitmap());
    s.GetDC()->SetPixel(2, 1, RGB(1, 2, 3));  // drawing reaches the bytes
    EXPECT_EQ(PixelAt(s, 2, 1), RGB(1, 2, 3));
    // Destroy takes the context away together with the bitmap, so pointers obtained from GetDC or
    // GetBitmap must not be used afterwards.
    s.Destroy();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetDC(), nullptr);
    EXPECT_EQ(s.GetBitmap(), nullptr);
    EXPECT_EQ(s.GetStride(), 0);
    EXPECT_EQ(s.GetByteSize(), 0u);
}

// These sizes must make Create return false with one report; szName becomes the name of the test.
struct BadSizeCase {
    const char* szName;
    int nWidth, nHeight;
};
class FailedCreateTest : public ::testing::TestWithParam<BadSizeCase> {};

TEST_P(FailedCreateTest, ReportsAndLeavesAnEmptySurface) {
    const BadSizeCase& c = GetParam();
    CRecordedReports reports;
    CDibSurface s;
    MakeSurface(s, 3, 3);  // a failed Create also drops what was there
    // Gives the surface a context as well, so that the checks below show the failed call dropping
    // it along with the old pixels.
    s.CreateDC();
    EXPECT_FALSE(s.Create(c.nWidth, c.nHeight));
    // Exactly one report per failure: the first string names the operation, the second carries the
    // reason and must not be empty.
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].first, u"DIB生成");
    EXPECT_FALSE(reports.Reports()[0].second.empty());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetHeight(), 0);
    EXPECT_EQ(s.GetStride(), 0);
    EXPECT_EQ(s.GetByteSize(), 0u);
    EXPECT_EQ(s.GetBitmap(), nullptr);
    EXPECT_EQ(s.GetDC(), nullptr);
}
// INT_MAX is positive, so a check for sizes below one lets it through, but three bytes a pixel no
// longer fit in an int. It tests the stride calculation rather than the sign.
INSTANTIATE_TEST_SUITE_P(Sizes, FailedCreateTest,
                         ::testing::Values(BadSizeCase{"ZeroWidth", 0, 5},
                                           BadSizeCase{"ZeroHeight", 5, 0},
                                           BadSizeCase{"Negative", -1, 3},
                                           BadSizeCase{"WiderThanAnyStride", INT_MAX, 1}),
                         CaseName);

TEST(DibSurfaceTest, FailedCreateReportsThePlatformReason) {
    CRecordedReports reports;
    CDibSurface s;
    EXPECT_FALSE(s.Create(-4, 2));
    ASSERT_EQ(reports.Reports().size(), 1u);
    // The platform keeps its reason as UTF-8 while reports hold UTF-16, so the text is converted
    // before comparing.
    EXPECT_EQ(reports.Reports()[0].second, Utf8ToUtf16(CBitmap::LastError()));
}

TEST(DibSurfaceTest, EveryOperationOnAnEmptySurfaceIsHarmless) {
    CRecordedReports reports;
    CDibSurface empty;
    CDibSurface other;
    MakePattern(other, 3, 3);
    const std::vector<uint8_t> before = PixelBytes(other);

    // Both percentages are tried because 100 is a plain fill and 30 a real blend, and neither may
    // touch pixels that do not exist.
    empty.BlendToward(Gray(9), 100);
    empty.BlendToward(Gray(9), 30);
    empty.CopyScaled(other);
    empty.CopyScaled(other, CRect{0, 0, 2, 2}, CRect{0, 0, 3, 3}, 50);
    empty.CopyRotated(other);
    // Starting from 7 shows that the call stores zeros even when there is nothing to search,
    // rather than leaving the caller's values alone.
    int nExtent[2] = {7, 7};
    empty.FindColorExtent(Gray(0), nExtent);
    // Now the empty surface is the source. The target has to keep its pixels, as the comparison
    // with the earlier bytes shows, instead of being painted black.
    other.CopyScaled(empty);
    other.CopyScaled(empty, std::nullopt, CRect{0, 0, 2, 2});
    other.CopyRotated(empty);
    empty.CreateDC();  // a context on its own stock bitmap: drawing goes nowhere
    ASSERT_NE(empty.GetDC(), nullptr);
    empty.GetDC()->SetPixel(0, 0, Gray(1));

    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(nExtent[0], 0);
    EXPECT_EQ(nExtent[1], 0);
    // An empty source counts as nothing to do, not as samples outside the source, which would have
    // come out black.
    EXPECT_EQ(PixelBytes(other), before);
    EXPECT_TRUE(reports.Reports().empty());
}

// ---- CopyFrom ----------------------------------------------------------------------

TEST(CopyFromTest, EqualSizesKeepThisBitmapAndContext) {
    CDibSurface src, dst;
    MakePattern(src, 5, 3);
    MakeFilled(dst, 5, 3, Gray(77));
    dst.CreateDC();
    // Both pointers are remembered because a copy between equal sizes must reuse the bitmap and
    // the context; code that holds them may go on using them after CopyFrom.
    CBitmap* pBitmap = dst.GetBitmap();
    CDC* pDC = dst.GetDC();
    dst.CopyFrom(src);
    EXPECT_EQ(dst.GetBitmap(), pBitmap);
    EXPECT_EQ(dst.GetDC(), pDC);
    EXPECT_EQ(PixelBytes(dst), PixelBytes(src));
}

// At equal size the target has a context afterwards if either side had one. At a new size the
// source alone decides, so NewSizeWithoutContext loses the context it had. A width of 0 leaves the
// target empty before the copy.
struct CopyFromCase {
    const char* szName;
    int nDstWidth, nDstHeight;
    bool bDstHasDC, bSrcHasDC, bExpectDC;
};
class CopyFromContextTest : public ::testing::TestWithParam<CopyFromCase> {};

TEST_P(CopyFromContextTest, TakesSizePixelsAndContextFromTheOther) {
    const CopyFromCase& c = GetParam();
    CDibSurface src, dst;
    MakePattern(src, 5, 3);
    if (c.bSrcHasDC) src.CreateDC();
    if (c.nDstWidth > 0) MakeFilled(dst, c.nDstWidth, c.nDstHeight, Gray(9));
    if (c.bDstHasDC) dst.CreateDC();
    // CopyFrom returns its own surface, as an assignment does.
    EXPECT_EQ(&dst.CopyFrom(src), &dst);
    EXPECT_EQ(dst.GetRect(), src.GetRect());
    EXPECT_EQ(dst.GetStride(), src.GetStride());
    EXPECT_EQ(PixelBytes(dst), PixelBytes(src));
    // Equal bytes at different addresses: the pixels are copied, so later drawing on one surface
    // does not show on the other.
    EXPECT_NE(dst.GetBits(), src.GetBits());
    EXPECT_EQ(dst.GetDC() != nullptr, c.bExpectDC);
    if (dst.GetDC()) {
        // When the copy brought a new bitmap, the context has to hold that one and not the bitmap
        // it replaced.
        EXPECT_EQ(dst.GetDC()->GetSelectedBitmap(), dst.GetBitmap());
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFromContextTest,
    ::testing::Values(CopyFromCase{"SameSizeGainsContext", 5, 3, false, true, true},
                      CopyFromCase{"SameSizeKeepsOwnContext", 5, 3, true, false, true},
                      CopyFromCase{"NewSizeWithoutContext", 4, 3, true, false, false},
                      CopyFromCase{"NewSizeWithContext", 5, 4, false, true, true},
                      CopyFromCase{"EmptyTakesSizeAndContext", 0, 0, false, true, true}),
    CaseName);

// Emptying by copy is an ordinary result, unlike Create with a size of zero, so nothing is
// reported. The context goes as well, since the source has none.
TEST(CopyFromTest, CopyingAnEmptySurfaceEmptiesThisOneWithoutReport) {
    CRecordedReports reports;
    CDibSurface empty, dst;
    MakePattern(dst, 3, 3);
    dst.CreateDC();
    dst.CopyFrom(empty);
    EXPECT_TRUE(dst.IsEmpty());
    EXPECT_EQ(dst.GetDC(), nullptr);
    EXPECT_TRUE(reports.Reports().empty());
}

// ---- Swap ------------------------------------------------------------------------

TEST(SwapTest, ExchangesPixelsWhileEachContextDrawsOnWhatItReceived) {
    CDibSurface a, b;
    // The two differ in width, height and stride (16 and 8 bytes a row), so a member left behind
    // by the swap would show.
    MakePattern(a, 5, 3);
    MakeFilled(b, 2, 4, RGB(9, 8, 7));
    a.CreateDC();  // b has no context
    CDC* pDC = a.GetDC();
    // Snapshots of the colours, because after the swap neither surface can serve as the reference
    // for what it held before.
    const std::vector<COLORREF> aPixels = PixelsOf(a), bPixels = PixelsOf(b);
    a.Swap(b);
    EXPECT_EQ(a.GetWidth(), 2);
    EXPECT_EQ(a.GetHeight(), 4);
    EXPECT_EQ(a.GetStride(), 8);
    EXPECT_EQ(b.GetWidth(), 5);
    EXPECT_EQ(b.GetStride(), 16);
    EXPECT_EQ(PixelsOf(a), bPixels);
    EXPECT_EQ(PixelsOf(b), aPixels);
    EXPECT_EQ(a.GetBits(), a.GetBitmap()->Bits());
    EXPECT_EQ(b.GetBits(), b.GetBitmap()->Bits());
    // Contexts stay with their surfaces: a keeps the same one, b still has none, and only the
    // bitmap selected in a's context changes. Drawing through a pointer to that context therefore
    // reaches the newly received pixels.
    ASSERT_EQ(a.GetDC(), pDC);
    EXPECT_EQ(b.GetDC(), nullptr);
    EXPECT_EQ(pDC->GetSelectedBitmap(), a.GetBitmap());
    pDC->SetPixel(1, 3, RGB(1, 2, 3));  // reaches the pixels a holds now
    EXPECT_EQ(PixelAt(a, 1, 3), RGB(1, 2, 3));
    // The pixel just drawn must not appear in the bitmap that the context had selected before the
    // swap.
    EXPECT_EQ(PixelsOf(b), aPixels);

    a.Swap(b);  // and back: the context follows again
    EXPECT_EQ(pDC->GetSelectedBitmap(), a.GetBitmap());
    EXPECT_EQ(PixelsOf(a), aPixels);
    a.Destroy();  // selects its first bitmap back before the bitmap goes
    EXPECT_EQ(a.GetDC(), nullptr);
}

TEST(SwapTest, WithAnEmptySurfaceTheContextFallsBackToItsStockBitmap) {
    CDibSurface full, empty;
    MakePattern(full, 3, 2);
    full.CreateDC();
    empty.CreateDC();
    // The context of an empty surface has a stock bitmap of its own selected. It is remembered to
    // show below that the context leaves it once real pixels arrive.
    CBitmap* pStock = empty.GetDC()->GetSelectedBitmap();
    full.Swap(empty);
    EXPECT_TRUE(full.IsEmpty());
    EXPECT_EQ(full.GetStride(), 0);
    EXPECT_EQ(full.GetByteSize(), 0u);
    // The surface that gave its pixels away keeps its context, which must let go of the departed
    // bitmap; otherwise it would draw into pixels now owned by the other surface.
    ASSERT_NE(full.GetDC(), nullptr);
    EXPECT_NE(full.GetDC()->GetSelectedBitmap(), nullptr);
    full.GetDC()->SetPixel(0, 0, RGB(4, 5, 6));  // harmless on the stock bitmap
    EXPECT_EQ(empty.GetDC()->GetSelectedBitmap(), empty.GetBitmap());
    EXPECT_NE(empty.GetBitmap(), pStock);
    // The pattern survives the swap unchanged, so the last pixel of the 3 x 2 picture is still
    // found at its place.
    EXPECT_EQ(PixelAt(empty, 2, 1), PatternColor(2, 1));
    empty.Swap(empty);  // with itself: nothing
    EXPECT_EQ(PixelAt(empty, 2, 1), PatternColor(2, 1));
    EXPECT_EQ(empty.GetDC()->GetSelectedBitmap(), empty.GetBitmap());
}

// ---- BlendToward -------------------------------------------------------------------

struct BlendCase {
    // The expected value is c + (t - c) * percent / 100 with the quotient cut toward zero. From 10
    // to 255 at 30: 245 * 30 / 100 = 73, giving 83. From 10 to 0 at 33: -330 / 100 = -3, giving 7,
    // where rounding down would give 6. A percentage outside 0 to 100 changes nothing.
    const char* szName;
    COLORREF crPixel, crTarget;
    int nPercent;
    COLORREF crExpected;
};
class BlendTowardTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTowardTest, MovesEveryChannelTowardTarget) {
    const BlendCase& c = GetParam();
    for (const int nWidth : {3, 37}) {  // odd widths: rows have padding; long rows, short rows
        CDibSurface s;
        MakeFilled(s, nWidth, 2, c.crPixel);
        // Marker bytes in the padding show whether a loop over whole rows runs past the last
        // pixel: width 3 has three such bytes a row, width 37 one.
        FillPadding(s, 0xA5);
        s.BlendToward(c.crTarget, c.nPercent);
        EXPECT_EQ(PixelsOf(s), std::vector<COLORREF>(size_t(2 * nWidth), c.crExpected)) << nWidth;
        EXPECT_TRUE(PaddingIs(s, 0xA5)) << nWidth;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Blend, BlendTowardTest,
    ::testing::Values(
        BlendCase{"Down30", Gray(200), Gray(0), 30, Gray(140)},
        BlendCase{"Up30Truncates", Gray(10), Gray(255), 30, Gray(83)},
        BlendCase{"DownTruncatesTowardZero", Gray(10), Gray(0), 33, Gray(7)},
        BlendCase{"ChannelsApart", RGB(200, 10, 100), RGB(0, 255, 50), 30, RGB(140, 83, 85)},
        BlendCase{"HundredFills", RGB(1, 2, 3), RGB(250, 128, 7), 100, RGB(250, 128, 7)},
        BlendCase{"ZeroKeeps", RGB(1, 2, 3), RGB(250, 128, 7), 0, RGB(1, 2, 3)},
        BlendCase{"Above100IsNoOp", Gray(10), Gray(255), 101, Gray(10)},
        BlendCase{"NegativeIsNoOp", Gray(10), Gray(255), -1, Gray(10)}),
    CaseName);

TEST(BlendTowardTest, BlendsEachPixelOnItsOwn) {
    CDibSurface s;
    // Neighbours with different values show that no result leaks from one pixel or channel to the
    // next. For 255 toward 50 at 50 percent, -205 * 50 / 100 is cut to -102, giving 153.
    MakeFromPixels(s, 3, 1, {RGB(0, 100, 255), RGB(255, 0, 100), RGB(100, 255, 0)});
    s.BlendToward(RGB(50, 50, 50), 50);
    EXPECT_EQ(PixelsOf(s),
              (std::vector<COLORREF>{RGB(25, 75, 153), RGB(153, 25, 75), RGB(75, 153, 25)}));
}

TEST(BlendTowardTest, HundredFillsLargeSurfaceExactly) {
    CDibSurface s;
    // 333 pixels take 999 bytes of a 1000 byte row, so a fill that works in larger blocks has to
    // stop one byte before the end of the row.
    MakePattern(s, 333, 7);
    FillPadding(s, 0x5A);
    s.BlendToward(RGB(9, 8, 7), 100);
    EXPECT_EQ(PixelsOf(s), std::vector<COLORREF>(333 * 7, RGB(9, 8, 7)));
    EXPECT_TRUE(PaddingIs(s, 0x5A));
}

// ---- CopyScaled --------------------------------------------------------------------

TEST(CopyScaledTest, EqualSizesReproduceTheSource) {
    CDibSurface src, dst;
    MakePattern(src, 7, 5);
    MakeFilled(dst, 7, 5, Gray(1));
    // The markers are in the target only: even when the sizes match, the copy must write the
    // pixels and not whole rows with their padding.
    FillPadding(dst, 0xC3);
    dst.CopyScaled(src);
    EXPECT_EQ(PixelBytes(dst), PixelBytes(src));
    EXPECT_TRUE(PaddingIs(dst, 0xC3));
}

// Source and expected colours are listed row by row; their counts must match the products of the
// sizes beside them.
struct ScaleCase {
    const char* szName;
    int nSrcWidth, nSrcHeight;
    std::vector<COLORREF> src;
    int nDstWidth, nDstHeight;
    std::vector<COLORREF> expected;
};
class CopyScaledTest : public ::testing::TestWithParam<ScaleCase> {};

// Expectations are worked by hand from where the 8 sub-samples of each destination
// pixel land (the sub-sample k of d pixels reads eighth round(k (8s-1) / (8d-1)) of s).
TEST_P(CopyScaledTest, AveragesTheSubSamples) {
    const ScaleCase& c = GetParam();
    CDibSurface src, dst;
    MakeFromPixels(src, c.nSrcWidth, c.nSrcHeight, c.src);
    // Grey 99 is not an expected result in any of the cases, so a destination pixel left unwritten
    // is noticed.
    MakeFilled(dst, c.nDstWidth, c.nDstHeight, Gray(99));
    dst.CopyScaled(src);
    EXPECT_EQ(PixelsOf(dst), c.expected);
}
// In three into two, sub-samples 0 to 7 read eighths 0, 2, 3, 5, 6, 8, 9 and 11. Five lie in the
// first source pixel and three in the second, so the first result is (5 * 0 + 3 * 80) / 8 = 30.
// The second is (3 * 80 + 5 * 160) / 8 = 130.
INSTANTIATE_TEST_SUITE_P(
    Scales, CopyScaledTest,
    ::testing::Values(
        // 16 samples of each pixel: (10+20+30+41)/4, (0+0+0+3)/4, (255*3+254)/4.
        ScaleCase{"TwoByTwoIntoOneGivesTruncatedMean",
                  2,
                  2,
                  {RGB(10, 0, 255), RGB(20, 0, 255), RGB(30, 0, 255), RGB(41, 3, 254)},
                  1,
                  1,
                  {RGB(25, 0, 254)}},
        // Halving: each destination pixel is the mean of its 2 x 2 block.
        ScaleCase{
            "HalfSizeAveragesBlocks",
            4,
            2,
            {Gray(0), Gray(4), Gray(100), Gray(100), RGB(8, 1, 0), Gray(9), Gray(255), Gray(254)},
            2,
            1,
            {RGB(5, 3, 3), Gray(177)}},
        // Three into two: the sub-samples fall 5 + 3 and 3 + 5.
        ScaleCase{"ThreeIntoTwoWeighsFiveToThree",
                  3,
                  1,
                  {Gray(0), Gray(80), Gray(160)},
                  2,
                  1,
                  {Gray(30), Gray(130)}},
        // Two into three: the middle pixel has 4 samples of each source pixel.
        ScaleCase{"TwoIntoThreeSplitsTheMiddle",
                  2,
                  1,
                  {RGB(0, 10, 200), RGB(255, 20, 100)},
                  3,
                  1,
                  {RGB(0, 10, 200), RGB(127, 15, 150), RGB(255, 20, 100)}},
        ScaleCase{"OneIntoManyRepeats",
                  1,
                  1,
                  {RGB(3, 4, 5)},
                  3,
                  2,
                  std::vector<COLORREF>(6, RGB(3, 4, 5))},
        // Vertically three into two over a column.
        ScaleCase{"VerticalThreeIntoTwo",
                  1,
                  3,
                  {Gray(160), Gray(80), Gray(0)},
                  1,
                  2,
                  {Gray(130), Gray(30)}}),
    CaseName);

TEST(CopyScaledTest, HalvingALargerPatternAveragesEveryBlock) {
    CDibSurface src, dst;
    MakePattern(src, 10, 6);
    MakeSurface(dst, 5, 3);
    dst.CopyScaled(src);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const COLORREF a = PatternColor(2 * x, 2 * y), b = PatternColor(2 * x + 1, 2 * y);
            const COLORREF c = PatternColor(2 * x, 2 * y + 1),
                           d = PatternColor(2 * x + 1, 2 * y + 1);
            // Each source pixel of a block supplies 16 of the 64 samples, so the sum of the four
            // divided by 4 equals the mean of the samples, with the fraction dropped once at the
            // end.
            const COLORREF mean =
                RGB((GetRValue(a) + GetRValue(b) + GetRValue(c) + GetRValue(d)) / 4,
                    (GetGValue(a) + GetGValue(b) + GetGValue(c) + GetGValue(d)) / 4,
                    (GetBValue(a) + GetBValue(b) + GetBValue(c) + GetBValue(d)) / 4);
            EXPECT_EQ(PixelAt(dst, x, y), mean) << x << "," << y;
        }
    }
}

TEST(CopyScaledTest, RectanglesPickTheBlockAndWhereItGoes) {
    CDibSurface src, dst;
    MakePattern(src, 5, 4);
    MakeFilled(dst, 5, 3, Gray(99));
    // The first rectangle is the destination, the second the source; right and bottom are
    // exclusive. Both are 2 x 2, so nothing is scaled: destination (2, 1) takes source (1, 2),
    // hence x - 1 and y + 1 below.
    dst.CopyScaled(src, CRect{2, 1, 4, 3}, CRect{1, 2, 3, 4});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool bInside = x >= 2 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(PixelAt(dst, x, y), bInside ? PatternColor(x - 1, y + 1) : Gray(99))
                << x << "," << y;
        }
    }
}

// Samples that miss the source still count in the division by 64. With half of them outside, 255 *
// 32 / 64 gives 127; with three quarters outside, 255 * 16 / 64 gives 63.
TEST(CopyScaledTest, SamplesOutsideTheSourceAreBlack) {
    CDibSurface src, dst;
    MakeFilled(src, 1, 1, Gray(255));
    MakeSurface(dst, 1, 1);
    dst.CopyScaled(src, std::nullopt, CRect{0, 0, 2, 1});  // right half beyond the row
    EXPECT_EQ(PixelAt(dst, 0, 0), Gray(127));
    dst.CopyScaled(src, std::nullopt, CRect{0, -1, 1, 1});  // top half above the buffer
    EXPECT_EQ(PixelAt(dst, 0, 0), Gray(127));
    dst.CopyScaled(src, std::nullopt, CRect{0, 0, 2, 2});  // three quarters outside
    EXPECT_EQ(PixelAt(dst, 0, 0), Gray(63));
}

TEST(CopyScaledTest, DestinationBeyondTheSurfaceIsClipped) {
    CDibSurface src, dst;
    MakeFromPixels(src, 3, 1, {Gray(10), Gray(20), Gray(30)});
    MakeFilled(dst, 2, 1, Gray(99));
    // Three source pixels go to columns -1, 0 and 1. The first falls off the left edge, and the
    // other two must keep their places instead of shifting into the gap.
    dst.CopyScaled(src, CRect{-1, 0, 2, 1});
    EXPECT_EQ(PixelsOf(dst), (std::vector<COLORREF>{Gray(20), Gray(30)}));
    // Column 1 now takes the first source pixel, 10, while column 0 lies outside the rectangle and
    // keeps the 20 of the previous copy. Both rectangles start two rows above, so row 0 still
    // meets row 0.
    dst.CopyScaled(src, CRect{1, -2, 4, 5}, CRect{0, -2, 3, 5});
    EXPECT_EQ(PixelsOf(dst), (std::vector<COLORREF>{Gray(20), Gray(10)}));
}

// The mean of a one-coloured source is that colour, which leaves the blend alone to be tested: at
// 30 percent red goes from 200 to 140 and green from 10 to 83. As in BlendToward, percentages
// outside 0 to 100 keep the pixel.
struct ScaledPercentCase {
    int nPercent;
    COLORREF crExpected;
};
class CopyScaledPercentTest : public ::testing::TestWithParam<ScaledPercentCase> {};

TEST_P(CopyScaledPercentTest, BlendsTheMeanIn) {
    CDibSurface src, dst;
    MakeFilled(src, 2, 2, RGB(0, 255, 40));
    MakeFilled(dst, 1, 1, RGB(200, 10, 40));
    dst.CopyScaled(src, std::nullopt, std::nullopt, GetParam().nPercent);
    EXPECT_EQ(PixelAt(dst, 0, 0), GetParam().crExpected);
}
INSTANTIATE_TEST_SUITE_P(Percents, CopyScaledPercentTest,
                         ::testing::Values(ScaledPercentCase{30, RGB(140, 83, 40)},
                                           ScaledPercentCase{100, RGB(0, 255, 40)},
                                           ScaledPercentCase{0, RGB(200, 10, 40)},
                                           ScaledPercentCase{101, RGB(200, 10, 40)},
                                           ScaledPercentCase{-1, RGB(200, 10, 40)}));

// A plain reading of the resampling: step tables walked with error terms, an 8 x 8
// sample grid per destination pixel, black outside the source. It checks the faster
// grouping of samples over many sizes and rectangles.
std::vector<COLORREF> ReferenceScaled(const CDibSurface& src, const CDibSurface& dst, CRect d,
                                      CRect s, int nPercent) {
    // Entry k tells how many eighths of a source pixel to advance after sub-sample k. The error
    // starts at -nD, which rounds the positions to the nearest eighth. For two pixels into one, nD
    // is 7 and nS is 15, and the positions are 0, 2, 4, 6, 9, 11, 13 and 15: four samples in each
    // source pixel.
    auto steps = [](int nDest, int nSrc) {
        const int nD = 8 * nDest - 1, nS = 8 * nSrc - 1;
        std::vector<int> table;
        int e = -nD;
        for (int k = 0; k < 8 * nDest; ++k) {
            int n = 0;
            for (e += 2 * nS; e >= 0; e -= 2 * nD)
                ++n;
            table.push_back(n);
        }
        return table;
    };
    const std::vector<int> hSteps = steps(d.Width(), s.Width());
    const std::vector<int> vSteps = steps(d.Height(), s.Height());
    // Coordinates are tested against the whole source surface, not the source rectangle, because
    // the rectangle itself may reach beyond the surface.
    auto sample = [&](int x, int y) {
        bool bInside = x >= 0 && y >= 0 && x < src.GetWidth() && y < src.GetHeight();
        return bInside ? PixelAt(src, x, y) : COLORREF(0);
    };
    // Starts from the present pixels, since those outside the rectangle must stay and those inside
    // are what the mean is blended into.
    std::vector<COLORREF> out = PixelsOf(dst);
    // Counted in eighths of a source pixel from the top of the source rectangle and carried on
    // through all destination rows, unlike nH, which starts again with every line of samples.
    int nV = 0;
    for (int y = d.top; y < d.bottom; ++y) {
        // Three running sums, red, green and blue, for each destination pixel. Each sum takes 64
        // samples, so it stays at or below 64 * 255 = 16320.
        std::vector<int> sums(size_t(3 * d.Width()), 0);
        for (int sub = 0; sub < 8; ++sub) {
            int nH = 0;
            for (int k = 0; k < 8 * d.Width(); ++k) {
                const COLORREF cr = sample(s.left + nH / 8, s.top + nV / 8);
                sums[size_t(3 * (k / 8))] += GetRValue(cr);
                sums[size_t(3 * (k / 8) + 1)] += GetGValue(cr);
                sums[size_t(3 * (k / 8) + 2)] += GetBValue(cr);
                // The advance comes after the sample is taken, so the first sample lies exactly on
                // the left edge of the rectangle.
                nH += hSteps[size_t(k)];
            }
            nV += vSteps[size_t(8 * (y - d.top) + sub)];
        }
        for (int x = d.left; x < d.right; ++x) {
            // Clipping happens only when writing. The samples of rows and columns outside the
            // surface are still walked, so that the visible ones read from the right source
            // positions.
            if (!dst.GetRect().Contains(x, y)) continue;
            COLORREF& cr = out[size_t(y * dst.GetWidth() + x)];
            const int* m = &sums[size_t(3 * (x - d.left))];
            // Two truncations in this order: the mean is cut to a whole number first, then the
            // blend step is cut toward zero. Joining them into one division could change results
            // by one. The percentage is taken as given and must lie within 0 to 100.
            auto mix = [&](int c, int t) { return c + (t / 64 - c) * nPercent / 100; };
            cr = RGB(mix(GetRValue(cr), m[0]), mix(GetGValue(cr), m[1]), mix(GetBValue(cr), m[2]));
        }
    }
    return out;
}

// Either rectangle may reach beyond its surface, but both need a width and height of at least one
// for the step tables to work.
struct ReferenceCase {
    int nSrcWidth, nSrcHeight, nDstWidth, nDstHeight;
    CRect rcDest, rcSrc;
    int nPercent;
};
class CopyScaledReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(CopyScaledReferenceTest, MatchesTheSampleGrid) {
    const ReferenceCase& c = GetParam();
    CDibSurface src, dst;
    MakePattern(src, c.nSrcWidth, c.nSrcHeight);
    MakeFilled(dst, c.nDstWidth, c.nDstHeight, RGB(90, 160, 230));
    // The reference has to be worked out before CopyScaled runs, because it blends into the
    // colours the destination holds at that moment.
    const std::vector<COLORREF> expected = ReferenceScaled(src, dst, c.rcDest, c.rcSrc, c.nPercent);
    dst.CopyScaled(src, c.rcDest, c.rcSrc, c.nPercent);
    EXPECT_EQ(PixelsOf(dst), expected);
}
// The cases cover shrinking, enlarging, both at once in different directions, a source one row
// high, rectangles that stick out, and partial blends. The reference is compared for exact
// equality, so a rounding difference of one fails.
INSTANTIATE_TEST_SUITE_P(
    Grid, CopyScaledReferenceTest,
    ::testing::Values(ReferenceCase{13, 11, 5, 7, {0, 0, 5, 7}, {0, 0, 13, 11}, 100},
                      ReferenceCase{5, 7, 13, 11, {0, 0, 13, 11}, {0, 0, 5, 7}, 100},
                      ReferenceCase{17, 3, 6, 9, {0, 0, 6, 9}, {0, 0, 17, 3}, 45},
                      ReferenceCase{40, 30, 9, 9, {1, 2, 8, 9}, {3, 1, 37, 29}, 100},
                      ReferenceCase{8, 8, 9, 7, {-3, -2, 11, 12}, {-2, 1, 10, 12}, 77},
                      ReferenceCase{64, 1, 3, 3, {0, 0, 3, 3}, {0, 0, 64, 1}, 100},
                      ReferenceCase{50, 4, 40, 3, {0, 0, 40, 3}, {0, 0, 50, 4}, 60},
                      ReferenceCase{30, 2, 33, 2, {2, 0, 33, 2}, {-1, 0, 30, 2}, 25}));

// ---- CopyRotated -------------------------------------------------------------------

class CopyRotatedTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// The destination is as wide as the source is high. Source (x, y) goes to (y, nWidth - 1 - x), so
// the right column becomes the top row: in a 3 x 2 picture (2, 0) lands on (0, 0).
TEST_P(CopyRotatedTest, TurnsCounterClockwise) {
    const auto [nWidth, nHeight] = GetParam();
    CDibSurface src, dst;
    MakePattern(src, nWidth, nHeight);
    MakeSurface(dst, nHeight, nWidth);
    FillPadding(dst, 0x3C);
    dst.CopyRotated(src);
    // ASSERT rather than EXPECT stops at the first wrong pixel; a wrong turn of the 70 x 37
    // picture would otherwise print thousands of failures.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            ASSERT_EQ(PixelAt(dst, y, nWidth - 1 - x), PatternColor(x, y)) << x << "," << y;
    EXPECT_TRUE(PaddingIs(dst, 0x3C));
}
// One column, a square, and sizes that are not multiples of a power of two, so a loop working in
// blocks also has to handle the remainders.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyRotatedTest,
                         ::testing::Values(std::pair{3, 2}, std::pair{1, 5}, std::pair{70, 37},
                                           std::pair{33, 33}));

TEST(CopyRotatedTest, SmallCaseByHand) {
    // a b c        c f
    // d e f   ->   b e
    //              a d
    CDibSurface src, dst;
    // The letters a to f of the drawing are the greys 1 to 6.
    MakeFromPixels(src, 3, 2, {Gray(1), Gray(2), Gray(3), Gray(4), Gray(5), Gray(6)});
    MakeSurface(dst, 2, 3);
    dst.CopyRotated(src);
    EXPECT_EQ(PixelsOf(dst),
              (std::vector<COLORREF>{Gray(3), Gray(6), Gray(2), Gray(5), Gray(1), Gray(4)}));
}

TEST(CopyRotatedTest, WrongSizesChangeNothing) {
    CDibSurface src;
    MakePattern(src, 3, 2);
    // A 3 x 2 source needs a destination of exactly 2 x 3. Tried here are the unturned size, one
    // row too few and one row too many; the picture is neither clipped nor partly copied.
    for (const auto& [nWidth, nHeight] : {std::pair{3, 2}, std::pair{2, 2}, std::pair{2, 4}}) {
        CDibSurface dst;
        MakeFilled(dst, nWidth, nHeight, Gray(42));
        dst.CopyRotated(src);
        EXPECT_EQ(PixelsOf(dst), std::vector<COLORREF>(size_t(nWidth * nHeight), Gray(42)))
            << nWidth << "x" << nHeight;
    }
}

TEST(CopyRotatedTest, ASquareTurnsOntoItself) {
    for (const int n : {1, 2, 3, 4, 7}) {
        CDibSurface s, original, expected;
        MakePattern(s, n, n);
        // A second copy of the same picture, turned into a separate surface, supplies the expected
        // result. When a surface turns onto itself, a pixel must be read before another is written
        // over it, and that is what the comparison checks.
        MakePattern(original, n, n);
        MakeSurface(expected, n, n);
        expected.CopyRotated(original);
        s.CopyRotated(s);
        EXPECT_EQ(PixelBytes(s), PixelBytes(expected)) << n;
    }
}

// ---- FindColorExtent ---------------------------------------------------------------

struct ExtentCase {
    // nRight is one past the rightmost column with the colour, so it works as a width; nTop is the
    // index of the highest row that has it. Both ignore the last column, and both are 0 when
    // nothing is found.
    const char* szName;
    int nWidth, nHeight;
    std::vector<std::pair<int, int>> black;  // pixels of the colour searched
    int nRight, nTop;
};
class FindColorExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(FindColorExtentTest, GivesRightEdgeAndTopRow) {
    const ExtentCase& c = GetParam();
    CDibSurface s;
    MakeFilled(s, c.nWidth, c.nHeight, Gray(255));
    for (const auto& [x, y] : c.black)
        SetPixelAt(s, x, y, Gray(0));
    // Values that no case expects, so a result the call failed to store cannot pass for a zero.
    int nResult[2] = {-7, -7};
    s.FindColorExtent(Gray(0), nResult);
    EXPECT_EQ(nResult[0], c.nRight);
    EXPECT_EQ(nResult[1], c.nTop);
}
// In RightmostUsableColumn the pixel (4, 1) lies in the last of five columns and does not count,
// so (3, 3) alone gives right 4 and top 3. In TopFromOneRowRightFromAnother the two answers come
// from different pixels: the top from (0, 1), the right from (3, 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, FindColorExtentTest,
    ::testing::Values(ExtentCase{"NoneGivesZeros", 5, 4, {}, 0, 0},
                      ExtentCase{"LastColumnIsNeverExamined", 5, 4, {{4, 2}, {4, 0}}, 0, 0},
                      ExtentCase{"SinglePixel", 5, 4, {{2, 3}}, 3, 3},
                      ExtentCase{"TopLeftCorner", 5, 4, {{0, 0}}, 1, 0},
                      ExtentCase{"RightmostUsableColumn", 5, 4, {{3, 3}, {4, 1}}, 4, 3},
                      ExtentCase{"TopFromOneRowRightFromAnother", 5, 4, {{0, 1}, {3, 3}}, 4, 1},
                      ExtentCase{"LowerPixelsLeftOfTheEdge", 7, 5, {{4, 1}, {1, 2}, {2, 4}}, 5, 1},
                      ExtentCase{"OneColumnWideFindsNothing", 1, 3, {{0, 1}}, 0, 0}),
    CaseName);

TEST(FindColorExtentTest, ComparesBlueGreenRedBytesAsAColour) {
    CDibSurface s;
    MakeFilled(s, 3, 1, Gray(255));
    SetPixelAt(s, 1, 0, RGB(1, 2, 3));  // bytes 3, 2, 1
    int nResult[2] = {};
    // The same three values in the opposite order must not match, which a comparison of raw bytes
    // without regard to their order would do.
    s.FindColorExtent(RGB(3, 2, 1), nResult);
    EXPECT_EQ(nResult[0], 0);
    s.FindColorExtent(RGB(1, 2, 3), nResult);
    // The pixel in column 1 gives 1 + 1 = 2. The top row is 0 whether or not something is found,
    // so here the right edge is what tells the two searches apart.
    EXPECT_EQ(nResult[0], 2);
    EXPECT_EQ(nResult[1], 0);
}

}  // namespace
