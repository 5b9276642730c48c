// tests/platform/PngTest.cpp
#include "platform/Png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "platform/Bitmap.h"
#include "tests/support/TestEnv.h"

namespace {

using Fill = std::function<void(CBitmap&)>;

void Noise(CBitmap& bitmap) {
    std::mt19937 rng(7);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride();
        for (int i = 0; i < 3 * bitmap.Width(); ++i)
            p[i] = static_cast<uint8_t>(rng());
    }
}

// Runs of every length from 1 to 130 pixels in turn, so that runs of bytes end on each
// side of the longest match (258 bytes), in white, black, grey and a colour.
void Staircase(CBitmap& bitmap) {
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(64, 64, 64),
                                RGB(200, 30, 90)};
    for (int y = 0; y < bitmap.Height(); ++y) {
        int nRun = y % 130, nColour = y % 4, nLeft = 0;
        for (int x = 0; x < bitmap.Width(); ++x, --nLeft) {
            if (nLeft == 0) {
                nLeft = nRun = nRun % 130 + 1;
                nColour = (nColour + 1) % 4;
            }
            bitmap.SetPixel(x, y, colours[nColour]);
        }
    }
}

// Black strokes of text on white in columns, grey ruby beside them, a coloured figure.
void TextPage(CBitmap& bitmap) {
    bitmap.Fill(bitmap.Rect(), RGB(255, 255, 255));
    for (int x0 = 20; x0 + 24 < bitmap.Width(); x0 += 36)
        for (int y0 = 30; y0 + 24 < bitmap.Height(); y0 += 26) {
            const int nGlyph = (x0 * 7 + y0 * 3) % 5;
            bitmap.Fill({x0 + 2, y0 + 10, x0 + 22, y0 + 12}, RGB(0, 0, 0));
            bitmap.Fill({x0 + 11, y0 + 1, x0 + 13, y0 + 23 - 3 * nGlyph}, RGB(0, 0, 0));
            if (nGlyph == 0) bitmap.Fill({x0 + 26, y0 + 4, x0 + 32, y0 + 9}, RGB(96, 96, 96));
        }
    bitmap.Fill({100, 50, 140, 90}, RGB(200, 30, 90));
}

// Grey or coloured rows of one pixel each, long enough for the checksum to take them in
// more than one piece.
void LongRuns(CBitmap& bitmap) {
    bitmap.Fill(bitmap.Rect(), RGB(77, 77, 77));
    bitmap.Fill({0, 1, bitmap.Width(), 2}, RGB(10, 200, 30));
    bitmap.SetPixel(bitmap.Width() / 2, 0, RGB(0, 0, 0));
}

std::string CaseName(const CBitmap& bitmap, const char* szContent) {
    return std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()) + " " +
           szContent;
}

void ExpectSamePixels(const CBitmap& read, const CBitmap& bitmap, const std::string& strCase) {
    ASSERT_EQ(read.Width(), bitmap.Width()) << strCase;
    ASSERT_EQ(read.Height(), bitmap.Height()) << strCase;
    for (int y = 0; y < bitmap.Height(); ++y)
        ASSERT_TRUE(std::equal(bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride(),
                               bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride() +
                                   3 * static_cast<size_t>(bitmap.Width()),
                               read.Bits() + static_cast<size_t>(y) * read.Stride()))
            << strCase << ", row " << y;
}

uint32_t BigEndian(const std::string& bytes, size_t i) {
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k)
        n = n << 8 | static_cast<uint8_t>(bytes[i + k]);
    return n;
}

// The file taken apart without libpng: the chunks in order with their CRCs checked, the
// header, and the image data inflated by zlib (which checks the Adler-32). Fails the
// test where the file is not what a reader expects of an 8-bit RGB image.
struct PngParts {
    std::vector<std::string> chunks;
    uint32_t nWidth = 0, nHeight = 0;
    std::vector<uint8_t> rows;  // each: filter type, then red, green, blue
};

void TakeApart(const std::string& strPath, PngParts* pParts) {
    const std::string bytes = ReadBytes(strPath);
    ASSERT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string data;
    for (size_t i = 8; i < bytes.size();) {
        ASSERT_LE(i + 12, bytes.size());
        const uint32_t nLength = BigEndian(bytes, i);
        ASSERT_LE(i + 12 + nLength, bytes.size());
        const std::string type = bytes.substr(i + 4, 4), body = bytes.substr(i + 8, nLength);
        const std::string typeAndBody = type + body;
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(typeAndBody.data()),
                        static_cast<uInt>(typeAndBody.size())),
                  BigEndian(bytes, i + 8 + nLength))
            << type;
        pParts->chunks.push_back(type);
        if (type == "IHDR") {
            ASSERT_EQ(body.size(), 13u);
            pParts->nWidth = BigEndian(body, 0);
            pParts->nHeight = BigEndian(body, 4);
            EXPECT_EQ(body.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        }
        if (type == "IDAT") data += body;
        i += 12 + nLength;
    }
    ASSERT_GE(pParts->chunks.size(), 3u);
    EXPECT_EQ(pParts->chunks.front(), "IHDR");
    EXPECT_EQ(pParts->chunks.back(), "IEND");
    // One byte more than the rows take, so that a stream that holds too much shows.
    pParts->rows.resize((1 + 3 * size_t{pParts->nWidth}) * pParts->nHeight + 1);
    uLongf nRows = pParts->rows.size();
    ASSERT_EQ(uncompress(pParts->rows.data(), &nRows, reinterpret_cast<const Bytef*>(data.data()),
                         data.size()),
              Z_OK);
    ASSERT_EQ(nRows, pParts->rows.size() - 1);
    pParts->rows.pop_back();
}

void ExpectRowsOf(const PngParts& parts, const CBitmap& bitmap, const std::string& strCase) {
    ASSERT_EQ(parts.nWidth, static_cast<uint32_t>(bitmap.Width())) << strCase;
    ASSERT_EQ(parts.nHeight, static_cast<uint32_t>(bitmap.Height())) << strCase;
    const size_t nRowBytes = 1 + 3 * static_cast<size_t>(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* pRow = parts.rows.data() + static_cast<size_t>(y) * nRowBytes;
        ASSERT_EQ(pRow[0], 0) << strCase << ", row " << y;
        const uint8_t* pBgr = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride();
        for (int x = 0; x < bitmap.Width(); ++x, pRow += 3, pBgr += 3)
            ASSERT_TRUE(pRow[1] == pBgr[2] && pRow[2] == pBgr[1] && pRow[3] == pBgr[0])
                << strCase << ", pixel " << x << "," << y;
    }
}

TEST(PngTest, WritesAndReadsBackEveryPixel) {
    CTempHome home;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3));  // 15 bytes a row: the stride pads to 16
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.SetPixel(x, y, RGB(50 * x, 100 * y, 255 - 40 * x));
    ASSERT_TRUE(WritePng(bitmap, home.File("a.png")));

    CBitmap read;
    ASSERT_TRUE(ReadPng(home.File("a.png"), &read));
    ASSERT_EQ(read.Width(), 5);
    ASSERT_EQ(read.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(read.GetPixel(x, y), bitmap.GetPixel(x, y));
}

// What a page holds, as the encoder meets it: runs of background far longer than one
// match, one-pixel strokes, a coloured block and a row where every pixel differs.
TEST(PngTest, PageOfRunsAndDetailReadsBackExactly) {
    CTempHome home;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(301, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 301; ++x) {
            COLORREF cr = RGB(255, 255, 255);
            if (x % 23 == 5 || (y % 17 == 3 && x > 40 && x < 60)) cr = RGB(0, 0, 0);
            if (x >= 100 && x < 140 && y >= 50 && y < 90) cr = RGB(200, 30, 90);
            if (y == 120) cr = RGB(x % 256, (x * 7) % 256, (x * 13) % 256);
            bitmap.SetPixel(x, y, cr);
        }
    ASSERT_TRUE(WritePng(bitmap, home.File("page.png")));

    CBitmap read;
    ASSERT_TRUE(ReadPng(home.File("page.png"), &read));
    ASSERT_EQ(read.Width(), 301);
    ASSERT_EQ(read.Height(), 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 301; ++x)
            ASSERT_EQ(read.GetPixel(x, y), bitmap.GetPixel(x, y)) << x << "," << y;
    // 8-bit RGB: colour type 2 in the header.
    const std::string bytes = ReadBytes(home.File("page.png"));
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);
}

TEST(PngTest, FailsWithoutThrowingAndLeavesTheBitmapEmpty) {
    CTempHome home;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(40, 30));
    ASSERT_TRUE(WritePng(bitmap, home.File("whole.png")));
    const std::string whole = ReadBytes(home.File("whole.png"));
    WriteBytes(home.File("cut.png"), whole.substr(0, whole.size() / 2));
    WriteBytes(home.File("text.png"), "not a picture");

    for (const char* szName : {"missing.png", "cut.png", "text.png"}) {
        CBitmap read;
        ASSERT_TRUE(read.Create(2, 2));
        EXPECT_FALSE(ReadPng(home.File(szName), &read)) << szName;
        EXPECT_TRUE(read.IsEmpty()) << szName;
    }
    EXPECT_FALSE(WritePng(CBitmap(), home.File("empty.png")));
    EXPECT_FALSE(WritePng(bitmap, home.File("no/such/folder.png")));
    // Opens, then every write fails: the device is full.
    if (std::FILE* pFull = std::fopen("/dev/full", "wb")) {
        std::fclose(pFull);
        EXPECT_FALSE(WritePng(bitmap, "/dev/full"));
    }
}

// Every shape at the edges of the encoder's pieces: one pixel, one row or column, rows
// that do not fill the stride, runs across the longest match, runs longer than the
// checksum takes in one step, noise that fills many blocks and several data chunks.
// Each file is read back by libpng, and taken apart and inflated by zlib alone. A page
// of text must come out small; noise, about as large as the pixels.
TEST(PngTest, EveryShapeAndContentReadsBackExactly) {
    struct Case {
        int nWidth, nHeight;
        const char* szContent;
        Fill fill;
        double fMaxRatio;  // the file over the pixels' bytes at most; 0: any
    };
    const Case cases[] = {
        {1, 1, "noise", Noise, 0},
        {1, 300, "staircase", Staircase, 0},
        {1000, 1, "staircase", Staircase, 0},
        {5, 3, "noise", Noise, 0},
        {7, 260, "staircase", Staircase, 0},
        {333, 260, "staircase", Staircase, 0},
        {480, 640, "text", TextPage, 0.05},
        {640, 480, "text", TextPage, 0.05},
        {480, 640, "noise", Noise, 1.01},
        {30000, 2, "long runs", LongRuns, 0.01},
    };
    CTempHome home;
    for (const Case& c : cases) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(c.nWidth, c.nHeight));
        c.fill(bitmap);
        const std::string strCase = CaseName(bitmap, c.szContent);
        const std::string strPath = home.File("case.png");
        ASSERT_TRUE(WritePng(bitmap, strPath)) << strCase;

        CBitmap read;
        ASSERT_TRUE(ReadPng(strPath, &read)) << strCase;
        ExpectSamePixels(read, bitmap, strCase);
        PngParts parts;
        TakeApart(strPath, &parts);
        ExpectRowsOf(parts, bitmap, strCase);
        if (c.fMaxRatio > 0) {
            EXPECT_LE(ReadBytes(strPath).size(), c.fMaxRatio * 3 * c.nWidth * c.nHeight) << strCase;
        }
    }
}

// Wider than ReadPng takes (32768): checked with zlib alone. A coloured run of 70000
// pixels goes to the checksum in two pieces.
TEST(PngTest, RowWiderThanTheReaderTakesInflatesExactly) {
    CTempHome home;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(70000, 2));
    LongRuns(bitmap);
    ASSERT_TRUE(WritePng(bitmap, home.File("wide.png")));
    PngParts parts;
    TakeApart(home.File("wide.png"), &parts);
    ExpectRowsOf(parts, bitmap, CaseName(bitmap, "long runs"));
}

// Byte counts that grow like Fibonacci numbers give an optimal code longer than the 15
// bits a deflate code may have: the encoder must build a shorter one that still decodes.
TEST(PngTest, SkewedByteCountsStillDecode) {
    std::vector<int> counts;  // each a little more than the two before
    for (int a = 1, b = 1; counts.size() < 21; std::tie(a, b) = std::pair(b, a + b + 1))
        counts.push_back(a);
    // No byte next to one of its own value, so that every byte goes as a literal; the
    // rarest first, so that the cut to whole rows takes off common ones only.
    std::vector<uint8_t> bytes;
    for (int nLast = -1;;) {
        int nMost = -1;
        for (int v = 0; v < static_cast<int>(counts.size()); ++v)
            if (v != nLast && counts[v] && (nMost < 0 || counts[v] > counts[nMost])) nMost = v;
        if (nMost < 0) break;
        bytes.push_back(static_cast<uint8_t>(10 * nMost + 5));
        --counts[nMost];
        nLast = nMost;
    }
    std::reverse(bytes.begin(), bytes.end());
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(30, static_cast<int>(bytes.size() / 90)));
    for (int y = 0; y < bitmap.Height(); ++y)
        std::copy_n(bytes.begin() + 90 * y, 90,
                    bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride());

    CTempHome home;
    ASSERT_TRUE(WritePng(bitmap, home.File("skewed.png")));
    CBitmap read;
    ASSERT_TRUE(ReadPng(home.File("skewed.png"), &read));
    ExpectSamePixels(read, bitmap, "skewed");
}

TEST(PngTest, ReplacesALargerFile) {
    CTempHome home;
    CBitmap large, small;
    ASSERT_TRUE(large.Create(200, 200));
    ASSERT_TRUE(small.Create(3, 2));
    Noise(large);
    small.SetPixel(2, 1, RGB(1, 2, 3));
    ASSERT_TRUE(WritePng(large, home.File("a.png")));
    ASSERT_TRUE(WritePng(small, home.File("a.png")));
    PngParts parts;
    TakeApart(home.File("a.png"), &parts);  // nothing of the old file after the end
    ExpectRowsOf(parts, small, "small");
}

}  // namespace
