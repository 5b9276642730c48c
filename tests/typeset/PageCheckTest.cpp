// tests/typeset/PageCheckTest.cpp
#include "typeset/PageCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "document/TatebonDoc.h"
#include "tests/support/TestEnv.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"

// Found by the test framework beside PageMismatch.
void PrintTo(const PageMismatch& m, std::ostream* os) {
    *os << "{page " << m.nPage << " expected " << m.nExpected << " got " << m.nGot << "}";
}

namespace {

// Ten kana at 2 x 2, four cells a page: pagination records 0, 4, 8 and 10, last page 2.
// Then one entry is changed. Each page is walked from the start the table holds, so a
// changed start shows in the page before it, and in its own page when the walk from
// there no longer reaches the next start.
TEST(PageCheckTest, ReportsWhereATableEntryChangedAfterPaginationDisagrees) {
    struct Case {
        int nPage;
        int32_t nStart;
        int nWalked;
        std::vector<PageMismatch> mismatches;
    };
    const Case cases[] = {
        {2, 8, 3, {}},                      // as paginated
        {2, 7, 3, {{1, 7, 8}}},             // from 7 the walk still ends at 10
        {1, 3, 3, {{0, 3, 4}, {1, 8, 7}}},  // from 3 it ends at 7
        {3, 11, 3, {{2, 11, 10}}},          // past the end of the text
        {3, -1, 2, {}},                     // an unknown next start is not walked
    };
    CTempHome home;
    WriteBytes(home.File("book.txt"), Sjis("あいうえおかきくけこ"));
    CTatebonDoc doc;
    ASSERT_TRUE(doc.OpenDocumentFile(home.File("book.txt")));
    CPaginator paginator;
    const WalkGrid grid{2, 2, false, false};
    for (const Case& c : cases) {
        ASSERT_TRUE(StartPagination(paginator, doc, grid));
        ASSERT_TRUE(WaitForPagination(paginator));
        ASSERT_EQ(doc.GetLastPage(), 2);
        doc.PageStarts().Set(c.nPage, c.nStart);
        const PageCheckResult r = CheckPageStarts(doc, grid);
        EXPECT_EQ(r.nPagesWalked, c.nWalked) << c.nPage << " " << c.nStart;
        EXPECT_EQ(r.mismatches, c.mismatches) << c.nPage << " " << c.nStart;
    }
}

}  // namespace
