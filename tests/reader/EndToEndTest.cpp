// tests/reader/EndToEndTest.cpp: the sample book from the first display to a page turn
// each way, on the headless window, compared with what a reader was shown when the
// images were reviewed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/GoldenImage.h"
#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"

namespace {

using EndToEndTest = ViewTest;

TEST_F(EndToEndTest, TheSampleOpensAtItsFirstPageAndTurnsBothWays) {
    const std::string strBook = m_home.File("sample.txt");
    std::filesystem::copy_file(SourceDir() + "/samples/sample.txt", strBook);
    ASSERT_TRUE(m_doc.OpenDocumentFile(strBook));
    // The wipe's pauses would move the manual clock and bring the indicator's ticks.
    WriteProfileInt(u"PAGE", u"ACTION", 0);
    CTatebonView& view = MakeView();
    Start();

    EXPECT_EQ(view.m_nCurPage, 0);
    EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), 0);
    EXPECT_EQ(StoredPosition(u"sample.txt"), 0);
    EXPECT_EQ(Count("PostCommand 57616"), 1);
    ASSERT_EQ(m_pHost->OpenPopups().size(), 1u);
    EXPECT_EQ(m_pHost->OpenPopups()[0].strText, u"縦書きの春・立野紬");

    // A page composed while pagination still runs reads n/***: the images compared are
    // composed again once it has finished.
    ASSERT_TRUE(WaitForPagination(view.m_paginator));
    view.m_renderer.Invalidate();
    Turn(0, true);
    CBitmap first;
    CopyBitmap(m_pHost->Surface(), first);
    ExpectMatchesGolden(first, "device/sample-page-0", 400);

    Turn(1, true);
    EXPECT_EQ(view.m_renderer.m_nPrevPage.load(), 0);  // served from the pre-render
    EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), 1);
    EXPECT_EQ(StoredPosition(u"sample.txt"), 1);
    ExpectMatchesGolden(m_pHost->Surface(), "device/sample-page-1", 400);

    Turn(0, false);
    EXPECT_TRUE(SamePixels(m_pHost->Surface(), first));  // the previous image as it was
    EXPECT_EQ(StoredPosition(u"sample.txt"), 0);

    m_pHost->AdvanceClock(3000);
    EXPECT_TRUE(m_pHost->OpenPopups().empty());

    const auto id = view.m_renderer.GetThreadId();
    view.OnInitialUpdate();
    m_pHost->PumpMessages();
    EXPECT_EQ(view.m_renderer.GetThreadId(), id);
    EXPECT_EQ(Count("PostCommand 57616"), 1);
}

}  // namespace
