// tests/reader/RelayoutTest.cpp: the page a re-layout chooses, and the title popup.
#include <gtest/gtest.h>

#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"

namespace {

using RelayoutTest = ViewTest;

// A stored page without an offset (an old profile, or `show --page`) opens by number.
TEST_F(RelayoutTest, StoredPageWithoutOffsetIsRestoredAndClampedOnlyBeyondTheEnd) {
    OpenBook(LongBook(400));
    {
        CTatebonView& view = MakeView(240, 294);
        Start();
        ASSERT_TRUE(WaitForPagination(view.m_paginator));
    }
    const int nLast = m_doc.GetLastPage();
    ASSERT_GT(nLast, 8);
    struct Case {
        int nStored, nShown;
    };
    for (Case c : {Case{5, 5}, Case{-3, 0}, Case{nLast + 40, nLast}, Case{nLast, nLast},
                   Case{nLast - 1, nLast - 1}}) {
        m_pView.reset();  // its renderer would store its own position meanwhile
        WriteProfileInt(u"Cur", u"book.txt", c.nStored);
        WriteProfileInt(u"CurPos", u"book.txt", -1);
        CTatebonView& view = MakeView(240, 294);
        Start();
        EXPECT_EQ(view.m_nCurPage, c.nShown) << c.nStored;
        EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), c.nShown) << c.nStored;
        EXPECT_EQ(StoredPosition(), c.nShown) << c.nStored;
        EXPECT_EQ(GetProfileInt(u"CurPos", u"book.txt", -99), m_doc.PageStarts().Get(c.nShown));
    }
}

// Lines of 30 kanji and a line feed fill one column each at 480 x 640 while a column
// holds 30 cells or more: at the default size (grid 29 x 35) page p holds lines 29p to
// 29p + 28; at 110 (26 x 31) lines 26p to 26p + 25.
std::string KanjiLines(int nLines) {
    std::string s;
    for (int i = 0; i < nLines; ++i)
        s += "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\n";
    return s;
}
constexpr int32_t kLine = 31;  // code units of one line

TEST_F(RelayoutTest, AnotherGridKeepsTheTextTheReaderIsOn) {
    OpenBook(KanjiLines(400));
    WriteProfileInt(u"Cur", u"book.txt", 10);
    CTatebonView& view = MakeView();
    Start();
    ASSERT_EQ(view.m_nCurPage, 10);
    ASSERT_EQ(m_doc.PageStarts().Get(10), 290 * kLine);
    // Line 290 lies on page 11 (lines 286 to 311).
    WriteProfileInt(u"FONT", u"BODY", 110);
    m_pHost->PostMessage(WM_REFORMAT, 0, 1);
    m_pHost->PumpMessages();
    EXPECT_EQ(view.m_nCurPage, 11);
    EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), 11);
    EXPECT_EQ(StoredPosition(), 11);
    EXPECT_EQ(GetProfileInt(u"CurPos", u"book.txt", -99), 286 * kLine);
}

TEST_F(RelayoutTest, StoredOffsetChoosesThePageUnderTheNewGrid) {
    OpenBook(KanjiLines(400));
    struct Case {
        int nStored;
        int32_t nOffset;
        int nShown;
    };
    // At 110: line 290 is on page 11, the last line (399) on the last page (15); an
    // offset outside the text leaves the stored page.
    for (Case c :
         {Case{10, 290 * kLine, 11}, Case{10, 290 * kLine + 30, 11}, Case{3, 286 * kLine - 1, 10},
          Case{0, 399 * kLine + 30, 15}, Case{4, 400 * kLine, 4}, Case{4, -1, 4}, Case{4, -7, 4}}) {
        m_pView.reset();
        WriteProfileInt(u"FONT", u"BODY", 110);
        WriteProfileInt(u"Cur", u"book.txt", c.nStored);
        WriteProfileInt(u"CurPos", u"book.txt", c.nOffset);
        CTatebonView& view = MakeView();
        Start();
        EXPECT_EQ(view.m_nCurPage, c.nShown) << c.nOffset;
        EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), c.nShown) << c.nOffset;
    }
}

TEST_F(RelayoutTest, APageWithoutARecordedStartStaysClampedToTheBook) {
    OpenBook(KanjiLines(400));
    CTatebonView& view = MakeView();
    Start();
    ASSERT_TRUE(WaitForPagination(view.m_paginator));
    const int nLast = m_doc.GetLastPage();
    ASSERT_EQ(nLast, 13);  // 400 lines, 29 a page
    for (auto [nCur, nShown] : {std::pair{40, nLast}, std::pair{nLast + 1, nLast}}) {
        view.m_nCurPage = nCur;  // a page pagination never reached
        m_pHost->PostMessage(WM_REFORMAT, 0, 1);
        m_pHost->PumpMessages();
        EXPECT_EQ(view.m_nCurPage, nShown) << nCur;
    }
}

TEST_F(RelayoutTest, AnEmptyTextKeepsPageZeroAndShowsNoPopup) {
    OpenBook("");
    WriteProfileInt(u"Cur", u"book.txt", 3);
    CTatebonView& view = MakeView();
    Start();
    EXPECT_EQ(view.m_nCurPage, 0);
    EXPECT_EQ(CountPrefix("TitlePopup"), 0);
    EXPECT_TRUE(m_pHost->OpenPopups().empty());
}

TEST_F(RelayoutTest, TitlePopupRunsAlongTheBottomForThreeSeconds) {
    WriteProfileInt(u"PAGE", u"ACTION", 0);  // the wipe's pauses would move the clock
    OpenBook("吾輩は猫である\n夏目漱石\n\n本文。\n");
    MakeView();
    Start();
    // 13 pixels: the cell height of the default body font.
    EXPECT_EQ(Count("TitlePopup 2 627 478 640 吾輩は猫である・夏目漱石"), 1);
    m_pHost->AdvanceClock(1000);
    m_pHost->PostMessage(WM_REFORMAT, 0, 1);
    m_pHost->PumpMessages();
    EXPECT_EQ(m_pHost->OpenPopups().size(), 2u);  // they overlap
    m_pHost->AdvanceClock(2000);
    EXPECT_EQ(m_pHost->OpenPopups().size(), 1u);  // each goes 3 s after its own start
    m_pHost->AdvanceClock(1000);
    EXPECT_TRUE(m_pHost->OpenPopups().empty());
}

TEST_F(RelayoutTest, ABookWithoutAuthorShowsTheTitleAndTheDot) {
    OpenBook("一行だけの本");
    MakeView();
    Start();
    EXPECT_EQ(Count("TitlePopup 2 627 478 640 一行だけの本・"), 1);
}

TEST_F(RelayoutTest, WithoutABookTheWindowIsRepaintedBlank) {
    WriteProfileInt(u"ZOOM", u"COLOR", RGB(0x10, 0x20, 0x30));
    MakeView();
    Start();
    const CBitmap& s = m_pHost->Surface();
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{240, 320}, std::pair{2, 630}, std::pair{479, 639}})
        EXPECT_EQ(s.GetPixel(x, y), RGB(0x10, 0x20, 0x30)) << x << "," << y;
}

}  // namespace
