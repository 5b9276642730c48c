// tests/reader/RelayoutTest.cpp: the page a re-layout chooses, and the title popup.
#include <gtest/gtest.h>

#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"

namespace {

using RelayoutTest = ViewTest;

TEST_F(RelayoutTest, StoredPositionIsRestoredAndClampedOnlyBeyondTheEnd) {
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
        CTatebonView& view = MakeView(240, 294);
        Start();
        EXPECT_EQ(view.m_nCurPage, c.nShown) << c.nStored;
        EXPECT_EQ(view.m_renderer.m_nRenderedPage.load(), c.nShown) << c.nStored;
        EXPECT_EQ(StoredPosition(), c.nShown) << c.nStored;
    }
}

TEST_F(RelayoutTest, AnyOtherHintStartsAtTheFirstPage) {
    OpenBook(LongBook(400));
    WriteProfileInt(u"Cur", u"book.txt", 4);
    CTatebonView& view = MakeView(240, 294);
    Start();
    ASSERT_EQ(view.m_nCurPage, 4);
    m_pHost->PostMessage(WM_REFORMAT, 0, 1);
    m_pHost->PumpMessages();
    EXPECT_EQ(view.m_nCurPage, 0);
    EXPECT_EQ(StoredPosition(), 0);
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
