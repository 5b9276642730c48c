// tests/typeset/PaginatorTest.cpp
#include "typeset/Paginator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/TestEnv.h"
#include "typeset/PageCheck.h"
#include "typeset/Pagination.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

// At one cell a page, nPages pages of kSlowPage code units each: one kanji, then a long
// ruby that the page must take in. Long enough to catch a pass while it runs.
constexpr int32_t kSlowPage = 2003;
std::u16string SlowPages(int nPages) {
    // Three code units of the page are fixed, 漢, 《 and 》, so the ruby gets 2003 - 3 = 2000 か and
    // the page is kSlowPage units long. Tests rely on this sum when they expect page p to start at
    // p * kSlowPage.
    const std::u16string page = u"漢《" + std::u16string(kSlowPage - 3, u'か') + u"》";
    std::u16string text;
    for (int i = 0; i < nPages; ++i)
        text += page;
    return text;
}

// Open and Paginate are the two steps of most tests: write and open a book, then run one whole
// pass over it. The helpers return void because ASSERT_TRUE needs that.
class PaginatorTest : public ::testing::Test {
protected:
    // The text goes to disk as CP932, so it may hold only characters that encoding has. Page
    // starts still count UTF-16 code units, not bytes: あいう ends at 3, not at 6.
    void Open(const std::u16string& text) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
    }
    // Waits for the pass to end, so that a test can read the results without racing the worker.
    // Tests that need a pass still running call StartPagination themselves.
    void Paginate(const WalkGrid& grid) {
        ASSERT_TRUE(StartPagination(m_paginator, m_doc, grid));
        ASSERT_TRUE(WaitForPagination(m_paginator));
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    // Declared last and so destroyed first: the paginator goes while the document and the
    // temporary home still exist.
    CPaginator m_paginator;
};

TEST_F(PaginatorTest, OnePageBookRecordsItsEndAndFinishes) {
    Open(u"あいう");
    Paginate({2, 3, false, false});
    EXPECT_TRUE(m_paginator.m_bFinished);
    EXPECT_EQ(m_paginator.m_nStatus, 0);
    // With one page, number 0, the status, the pages done and the last page are all 0: they hold a
    // page's index, not a count. Entry 1 then holds the end of the text, 3, and entry 2 stays
    // unset at -1.
    EXPECT_EQ(m_paginator.m_nPagesDone, 0);
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    EXPECT_EQ(m_doc.PageStarts().Get(0), 0);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 3);
    EXPECT_EQ(m_doc.PageStarts().Get(2), -1);
}

// The first start is written even when there is no page to follow it. The last page is then -1,
// which tells an empty text from a book of one page, where it is 0.
TEST_F(PaginatorTest, EmptyTextFinishesWithNoPage) {
    Open(u"");
    Paginate({2, 3, false, false});
    EXPECT_TRUE(m_paginator.m_bFinished);
    EXPECT_EQ(m_paginator.m_nStatus, -1);
    EXPECT_EQ(m_paginator.m_nPagesDone, -2);
    EXPECT_EQ(m_doc.GetLastPage(), -1);
    EXPECT_EQ(m_doc.PageStarts().Get(0), 0);
    EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
}

// With no document opened the last page is 0, not the -1 that an opened but empty text gives.
TEST_F(PaginatorTest, NoBookFinishesAtOnce) {
    Paginate({2, 3, false, false});
    EXPECT_TRUE(m_paginator.m_bFinished);
    EXPECT_EQ(m_paginator.m_nStatus, 0);
    EXPECT_EQ(m_doc.GetLastPage(), 0);
}

TEST_F(PaginatorTest, RefusedGridsFinishAtOnceWithOnlyTheFirstStart) {
    Open(u"あいうえおかきくけこ");
    // No columns, no rows, both negative, and one column with the last line kept. The last would
    // advance by 1 - 1 = 0 columns a page and so never move on.
    for (WalkGrid grid : {WalkGrid{0, 3, false, false}, WalkGrid{2, 0, false, false},
                          WalkGrid{-1, -1, false, true}, WalkGrid{1, 3, true, false}}) {
        Paginate(grid);
        EXPECT_TRUE(m_paginator.m_bFinished);
        EXPECT_EQ(m_doc.GetLastPage(), 0);
        EXPECT_EQ(m_doc.PageStarts().Get(0), 0);
        EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
    }
}

TEST_F(PaginatorTest, ABookLongerThanTheTableStopsAtItsLastEntry) {
    // One character a page would make 6000 pages. The text has to stay longer than the table, or
    // the pass would end at the end of the text and the limit would go untested.
    Open(std::u16string(6000, u'あ'));
    Paginate({1, 1, false, false});
    EXPECT_TRUE(m_paginator.m_bFinished);
    // The table's last entry, kSize - 1, is taken by the start that follows the last page, so the
    // last page itself can be no higher than kSize - 2.
    EXPECT_EQ(m_doc.GetLastPage(), PageStartTable::kSize - 2);
    EXPECT_EQ(m_paginator.m_nStatus, PageStartTable::kSize - 2);
    for (int p = 0; p < PageStartTable::kSize; ++p)
        ASSERT_EQ(m_doc.PageStarts().Get(p), p);
}

TEST_F(PaginatorTest, StopRequestEndsARunningPassAtAPageStart) {
    Open(SlowPages(4000));
    // A pass takes some tens of milliseconds; should this thread be held up so long that
    // the pass ends before it sees the request, try again rather than fail.
    for (int nAttempt = 0; nAttempt < 5; ++nAttempt) {
        ASSERT_TRUE(StartPagination(m_paginator, m_doc, {1, 1, false, false}));
        // Lets a few pages be recorded first, so that the request arrives in the middle of the
        // pass and there are starts to check afterwards.
        waiting::WaitUntil([&] { return m_paginator.m_nPagesDone >= 5; }, 1ms);
        // The request travels in m_nStatus, the same field that gives the last page's index after
        // a finished pass.
        m_paginator.m_nStatus = CPaginator::kStopRequest;
        // Waits for the worker to be idle, not for m_bFinished, because a stopped pass leaves that
        // flag false. Idle and not finished together mean that the request was obeyed.
        waiting::WaitUntil([&] { return m_paginator.IsIdle(); }, 1ms);
        if (!m_paginator.m_bFinished) break;
    }
    ASSERT_FALSE(m_paginator.m_bFinished);
    const int nDone = m_paginator.m_nPagesDone;
    EXPECT_LT(nDone, 3999);
    // nDone is the index of the last page completed, so the entry after it holds that page's end:
    // with nDone = 7, entry 8 is 8 * 2003 = 16024. The entry beyond must be unset, which shows
    // that the pass stopped between two pages.
    EXPECT_EQ(m_doc.PageStarts().Get(nDone + 1), (nDone + 1) * kSlowPage);
    EXPECT_EQ(m_doc.PageStarts().Get(nDone + 2), -1);
}

TEST_F(PaginatorTest, RestartReplacesTheResultsOfTheRunningPass) {
    Open(SlowPages(3000));
    ASSERT_TRUE(StartPagination(m_paginator, m_doc, {1, 1, false, false}));
    Paginate({2, 1, false, false});  // two cells a page: page p starts at p * 2 pages' text
    // 3000 kanji at two a page make 1500 pages, 0 to 1499, and entry 1500 is the end of the text.
    // Were a start of the first pass left over, entry 1 would be 2003 and not 4006.
    EXPECT_EQ(m_doc.GetLastPage(), 1499);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 2 * kSlowPage);
    EXPECT_EQ(m_doc.PageStarts().Get(1500), 3000 * kSlowPage);
}

TEST_F(PaginatorTest, OpeningAnotherBookDuringAPassIsSafe) {
    Open(SlowPages(3000));
    ASSERT_TRUE(StartPagination(m_paginator, m_doc, {1, 1, false, false}));
    Open(u"あいうえお");  // the old text must stay alive for the running pass
    Paginate({2, 2, false, false});
    // Five characters at four a page: page 0 starts at 0, page 1 at 4, and the text ends at 5.
    // Starts of the long book would be multiples of 2003.
    EXPECT_EQ(m_doc.GetLastPage(), 1);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 4);
    EXPECT_EQ(m_doc.PageStarts().Get(2), 5);
}

// Neither a thread that cannot be created nor one that was stopped is waited for: the
// failure is reported, the old page starts go, and nothing claims to be finished.
TEST_F(PaginatorTest, AThreadThatIsNotRunningIsReportedAndNeverWaitedFor) {
    Open(u"あいう");
    CRecordedReports reports;
    // Plants a start from an earlier pass. Its value, 2, is not the 3 that this grid would give,
    // and the failed start must clear it to -1.
    m_doc.PageStarts().Set(1, 2);
    CWorkerThread::FailNextStartForTests();
    EXPECT_FALSE(StartPagination(m_paginator, m_doc, {2, 3, false, false}));
    EXPECT_FALSE(WaitForPagination(m_paginator));
    EXPECT_FALSE(m_paginator.m_bFinished);
    EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
    // One report for both calls above: the wait that returned false has added none of its own.
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].first, u"ページ計算");
    EXPECT_NE(reports.Reports()[0].second.find(u"no thread can be created"), std::u16string::npos);

    Paginate({2, 3, false, false});  // the next start gets its thread
    EXPECT_EQ(m_doc.PageStarts().Get(1), 3);

    // After Stop a start fails just as it does without a thread, and the wait returns at once. The
    // count of 2 below shows one more report for this failure and none for the good pass before
    // it.
    m_paginator.Stop();
    EXPECT_FALSE(StartPagination(m_paginator, m_doc, {2, 3, false, false}));
    EXPECT_FALSE(WaitForPagination(m_paginator));
    EXPECT_EQ(reports.Reports().size(), 2u);
}

TEST_F(PaginatorTest, KeepLastLineAdvancesByAllButOneColumn) {
    Open(u"あいうえおかきく");  // one character per column
    // Three columns with one kept advance by two: page 0 shows characters 0 to 2, page 1 shows 2
    // to 4, and page 3 shows the last two, 6 and 7.
    Paginate({3, 1, true, false});
    for (int p = 0; p <= 3; ++p)
        EXPECT_EQ(m_doc.PageStarts().Get(p), 2 * p) << p;
    EXPECT_EQ(m_doc.GetLastPage(), 3);
}

// Random mixtures of everything the rules react to.
std::u16string GenerateText(std::mt19937& rng, int nPieces) {
    // Whole ruby and annotations stand beside loose brackets and lone line ends, so that markup
    // may also come out unclosed, nested or cut by a line break.
    static const std::u16string pieces[] = {u"あ",
                                            u"い",
                                            u"カ",
                                            u"漢",
                                            u"字",
                                            u"々",
                                            u"、",
                                            u"。",
                                            u"」",
                                            u"「",
                                            u"《",
                                            u"》",
                                            u"｜",
                                            u"［",
                                            u"］",
                                            u"\r\n",
                                            u"\n",
                                            u"\r\n\r\n",
                                            u"漢字《かんじ》",
                                            u"｜カタカナ《かたかな》",
                                            u"［＃「字」に傍点］",
                                            u"（※1）",
                                            u"　",
                                            u"A",
                                            u"\r",
                                            u"た。」"};
    std::u16string text;
    // The distribution includes its upper bound, hence the - 1.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int i = 0; i < nPieces; ++i)
        text += pieces[pick(rng)];
    return text;
}

TEST_F(PaginatorTest, CursorWalkReachesEveryStartThePaginatorWrote) {
    // A fixed seed, so that the round and grid named in a failure come up again in the next run.
    std::mt19937 rng(20261218);
    // Small grids give many pages and many column ends; large ones (up to 60 x 80) the
    // reader's real sizes.
    std::uniform_int_distribution<int> smallColumns(2, 12), smallRows(1, 20);
    std::uniform_int_distribution<int> largeColumns(13, 60), largeRows(21, 80), pieces(0, 3000);
    for (int nRound = 0; nRound < 60; ++nRound) {
        const bool bLarge = nRound % 3 == 2;
        // Large grids hold up to 60 * 80 = 4800 cells, so their texts get four times the pieces to
        // fill more than one page. A draw of 0 pieces tests the empty text too.
        Open(GenerateText(rng, bLarge ? 4 * pieces(rng) : pieces(rng)));
        // At least two columns, because a single column with the last line kept is refused.
        const int C = bLarge ? largeColumns(rng) : smallColumns(rng);
        const int N = bLarge ? largeRows(rng) : smallRows(rng);
        for (int nFlags = 0; nFlags < 4; ++nFlags) {
            const WalkGrid grid{C, N, (nFlags & 1) != 0, (nFlags & 2) != 0};
            Paginate(grid);
            const PageCheckResult r = CheckPageStarts(m_doc, grid);
            // The message reads mismatches[0], which is there only when the check fails; gtest
            // evaluates the streamed part in that case alone.
            ASSERT_TRUE(r.mismatches.empty())
                << "round " << nRound << " grid " << C << "x" << N << " flags " << nFlags
                << ": page " << r.mismatches[0].nPage << " expected " << r.mismatches[0].nExpected
                << " got " << r.mismatches[0].nGot;
            // Only a last page that the kept column never reached has no next start.
            EXPECT_GE(r.nPagesWalked, m_doc.GetLastPage() - (grid.bKeepLastLine ? 0 : -1));
        }
    }
}

}  // namespace

namespace {

TEST(PaginatorCorpusTest, EveryCorpusBookPaginatesAsItIsLaidOut) {
    const std::string dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "../shared/corpus is absent";
    const WalkGrid grids[] = {
        {2, 2, false, false}, {5, 9, false, false}, {29, 33, false, false}, {60, 80, false, false}};
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        CTatebonDoc doc;
        CPaginator paginator;
        ASSERT_TRUE(doc.OpenDocumentFile(entry.path().string()));
        // Taken by value, because the loop below sets the flags and the table is const.
        for (WalkGrid grid : grids) {
            for (int nFlags = 0; nFlags < 4; ++nFlags) {
                grid.bKeepLastLine = (nFlags & 1) != 0;
                grid.bHideAnnotations = (nFlags & 2) != 0;
                ASSERT_TRUE(StartPagination(paginator, doc, grid));
                ASSERT_TRUE(WaitForPagination(paginator));
                const PageCheckResult r = CheckPageStarts(doc, grid);
                EXPECT_TRUE(r.mismatches.empty())
                    << entry.path().filename() << " " << grid.nColumns << "x" << grid.nChars
                    << " flags " << nFlags << ": " << r.mismatches.size() << " mismatches";
                // A check that walked no page would find no mismatch either, so at least one page
                // must have been walked.
                EXPECT_GT(r.nPagesWalked, 0);
            }
        }
    }
}

}  // namespace
