// tests/platform/PngTest.cpp
#include "platform/Png.h"

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "tests/support/TestEnv.h"

namespace {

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
}

}  // namespace
