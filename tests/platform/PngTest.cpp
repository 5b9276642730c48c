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
