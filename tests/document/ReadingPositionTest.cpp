// tests/document/ReadingPositionTest.cpp: which page holds a stored offset, and the
// page and offset entries written together.
#include <gtest/gtest.h>

#include <initializer_list>

#include "document/ReadingPosition.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"

namespace {

using State = PageOfOffset::State;

// Clearing comes first because Set changes one entry at a time: after {0, 30, 60, 100}, a shorter
// list would otherwise keep the old start of page 3.
void Fill(PageStartTable& t, std::initializer_list<int32_t> starts) {
    t.Clear();
    int p = 0;
    for (int32_t n : starts)
        t.Set(p++, n);
}

TEST(ReadingPositionTest, AnOffsetReadsAsTheLastPageStartingAtOrBeforeIt) {
    PageStartTable t;
    // nPage is compared for Found cases alone; the -1 in the other rows is a filler.
    struct Case {
        std::initializer_list<int32_t> starts;
        int32_t nOffset;
        bool bFinished;
        State state;
        int nPage;
    };
    // A text of 100 code units.
    const Case cases[] = {
        // The next page's start, beyond the offset, settles it.
        {{0, 30, 60}, 0, false, State::Found, 0},
        {{0, 30, 60}, 29, false, State::Found, 0},
        {{0, 30, 60}, 30, false, State::Found, 1},
        {{0, 30, 60}, 59, false, State::Found, 1},
        // Page 2 may run on past 60 or end before 99: only the end of pagination says.
        {{0, 30, 60}, 60, false, State::Pending, -1},
        {{0, 30, 60}, 99, false, State::Pending, -1},
        {{0, 30, 60}, 99, true, State::Found, 2},
        {{0, 30, 60, 100}, 99, true, State::Found, 2},
        {{}, 5, false, State::Pending, -1},
        // Outside the text: the stored page stands.
        {{0, 30, 60}, 100, true, State::Outside, -1},
        {{0, 30, 60}, -1, false, State::Outside, -1},
        {{0, 30, 60}, -40, true, State::Outside, -1},
        {{}, 5, true, State::Outside, -1},
    };
    for (const Case& c : cases) {
        Fill(t, c.starts);
        const PageOfOffset r = FindPageOfOffset(t, c.nOffset, 100, c.bFinished);
        EXPECT_EQ(r.state, c.state) << c.nOffset << " " << c.bFinished;
        if (c.state == State::Found) {
            EXPECT_EQ(r.nPage, c.nPage) << c.nOffset;
        }
    }
}

TEST(ReadingPositionTest, ATableFullOfPagesWaitsForTheEnd) {
    PageStartTable t;
    // Page p starts at p * 10. The offsets below fit a table of 5000 entries, whose last page
    // starts at 49,990.
    for (int p = 0; p < PageStartTable::kSize; ++p)
        t.Set(p, p * 10);
    // 49,995 lies after the last start, and a full table has no room for a later one to bound that
    // page, so the answer stays open until pagination is finished. 49,985 lies between two
    // recorded starts and is settled at once.
    EXPECT_EQ(FindPageOfOffset(t, 49'995, 60'000, false).state, State::Pending);
    const PageOfOffset r = FindPageOfOffset(t, 49'995, 60'000, true);
    EXPECT_EQ(r.state, State::Found);
    EXPECT_EQ(r.nPage, PageStartTable::kSize - 1);
    EXPECT_EQ(FindPageOfOffset(t, 49'985, 60'000, false).nPage, PageStartTable::kSize - 2);
}

class ReadingPositionProfileTest : public ::testing::Test {
protected:
    // The profile is reset on both sides of a test so that no entry leaks in or out. m_home is
    // built before SetUp and destroyed after TearDown, so both resets run while the temporary home
    // exists.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }
    CTempHome m_home;
};

TEST_F(ReadingPositionProfileTest, PageAndOffsetAreWrittenTogetherUnderATitle) {
    // One call fills two sections under the same key: the page goes to the section named, the
    // offset to that name with "Pos" added.
    WriteReadingPosition(u"Siori", u"羅生門.txt", 4, 3596);
    WriteReadingPosition(u"Cur", u"羅生門.txt", 7, -1);
    // The default -9 differs from each stored value and from -1, which means "no offset", so a
    // missing entry cannot pass for a real one.
    EXPECT_EQ(GetProfileInt(u"Siori", u"羅生門.txt", -9), 4);
    EXPECT_EQ(GetProfileInt(u"SioriPos", u"羅生門.txt", -9), 3596);
    EXPECT_EQ(ReadPositionOffset(u"Siori", u"羅生門.txt"), 3596);
    EXPECT_EQ(GetProfileInt(u"Cur", u"羅生門.txt", -9), 7);
    EXPECT_EQ(ReadPositionOffset(u"Cur", u"羅生門.txt"), -1);
    // Nothing stored: no offset; an empty title writes nothing.
    EXPECT_EQ(ReadPositionOffset(u"Cur", u"other.txt"), -1);
    WriteReadingPosition(u"Cur", u"", 3, 10);
    // Getting the default back shows that neither section received an entry under the empty key.
    EXPECT_EQ(GetProfileString(u"Cur", u"", u"none"), u"none");
    EXPECT_EQ(GetProfileString(u"CurPos", u"", u"none"), u"none");
}

}  // namespace
