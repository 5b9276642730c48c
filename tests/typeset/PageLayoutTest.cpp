// tests/typeset/PageLayoutTest.cpp: whole pages through the document's cursor, and the
// page ends they reach against the paginator's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/typeset/SyntheticGlyphs.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

namespace {

constexpr COLORREF kGray = RGB(0x80, 0x80, 0x80);

// Cells 10 x 8 and ruby 10 x 8 (g = 6): a text area of 16 C x 8 (N + 1) holds C columns
// of N cells. Column c starts at x = 16 (C - 1 - c); glyphs are solid blocks.
class PageLayoutTest : public ::testing::Test {
protected:
    // The application profile outlives a single test, so it is reset on both sides: no test sees
    // the settings of an earlier one or leaves its own behind.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    void Open(const std::u16string& text) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
        // No paginator runs in these tests, so page 0 gets its start by hand. Laying out page 0
        // then records where page 1 begins, which is what the tests read back.
        m_doc.PageStarts().Set(0, 0);
    }
    // Builds a new typesetter and page for C columns of N cells. For 6 x 5 the text area is 96 x
    // 48 and the bitmap 96 x 56. The extra 8 rows catch ink that hangs below the area. The
    // document is left alone, so page starts recorded earlier survive a change of grid.
    void MakeGrid(int C, int N, bool bKeep = false, bool bHide = false) {
        auto pPainter = std::make_unique<CSyntheticPainter>();
        // The typesetter takes over the painter, and this plain pointer remains so that tests can
        // change its glyphs. It is valid until the next MakeGrid, which destroys the old
        // typesetter and its painter.
        m_pPainter = pPainter.get();
        m_pTs = std::make_unique<CTypesetter>(std::move(pPainter));
        TypesetSettings s;
        s.bKeepLastLine = bKeep;
        s.bHideAnnotations = bHide;
        m_pTs->ComputeLayoutMetrics(s, {0, 0, 16 * C, 8 * (N + 1)});
        // The width is kept at 1 or more so that a grid without columns still gets a bitmap to
        // inspect.
        m_pPage = MakePage(std::max(16 * C, 1), 8 * (N + 2), kGray);
    }
    void Layout(int nPage, bool bPrefetch = false) {
        m_pTs->LayoutPage(*m_pPage->GetDC(), m_doc, nPage, m_notes, bPrefetch, &m_nProgress);
    }
    // The ink in columns x0..x1.
    PixelSet InkIn(int x0, int x1) const {
        PixelSet set;
        for (const auto& p : Ink(*m_pPage))
            if (p.first >= x0 && p.first <= x1) set.insert(p);
        return set;
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    CSyntheticPainter* m_pPainter = nullptr;
    std::unique_ptr<CTypesetter> m_pTs;
    std::unique_ptr<CDibSurface> m_pPage;
    std::vector<std::u16string> m_notes;
    // Starts at a value that cannot be a percentage, so a test can tell that nothing was
    // published.
    std::atomic<int> m_nProgress{-7};
};

struct RubyBaseCase {
    const char* szName;
    const char16_t* szText;
    int nRow;  // the base start's row in column 0, -1 for none
};
class RubyBaseTest : public PageLayoutTest, public ::testing::WithParamInterface<RubyBaseCase> {};

// Grid C = 6, N = 5: column 0 at 80, its ruby strip at 90..94.
TEST_P(RubyBaseTest, DrawsTheRubyBesideItsBase) {
    const RubyBaseCase& c = GetParam();
    Open(c.szText);
    MakeGrid(6, 5);
    Layout(0);
    // Only the strip beside column 0 is examined. The base glyphs end at x = 89 and would
    // otherwise hide a missing ruby.
    const PixelSet strip = InkIn(90, 94);
    if (c.nRow < 0) {
        EXPECT_TRUE(strip.empty());
    } else {
        ASSERT_FALSE(strip.empty());
        // Pixels are ordered by x, then y, so the first one is the top of the leftmost ruby
        // column. For a base in row 2 that is y = 8 * 2 + 3 = 19.
        EXPECT_EQ(strip.begin()->second, 8 * c.nRow + 3);  // its topmost row, at x = 90
        EXPECT_EQ(strip.begin()->first, 90);
    }
    // Holds for the case without a base too: the markup was met, although nothing was drawn for
    // it.
    EXPECT_TRUE(m_pTs->m_bRubySeen);
}

// Kanji and 々 are found as a base by looking back from the 《, and in かな漢字 the search stops at 漢 in
// row 2. Kana alone give no base, so that ruby is not drawn. A ｜ names the base outright and takes
// no cell itself, which leaves カ in row 0.
INSTANTIATE_TEST_SUITE_P(Layout, RubyBaseTest,
                         ::testing::Values(RubyBaseCase{"Kanji", u"漢字《かんじ》", 0},
                                           RubyBaseCase{"Hiragana", u"ひらがな《るび》", -1},
                                           RubyBaseCase{"KanjiAfterKana", u"かな漢字《かんじ》", 2},
                                           RubyBaseCase{"Marked", u"｜カタカナ《かたかな》", 0},
                                           RubyBaseCase{"IterationMark", u"人々《ひとびと》", 0}),
                         [](const auto& p) { return std::string(p.param.szName); });

TEST_F(PageLayoutTest, RubyOfTheLastCellStaysOnThePage) {
    Open(std::u16string(29, u'あ') + u"漢《かん》い");
    MakeGrid(6, 5);
    Layout(0);
    // 漢 in cell (5, 4): strip at 0 + 10, from y = 32 + 3.
    EXPECT_EQ(InkIn(10, 14), Block(10, 35, 14, 42));
    // 漢 is character 29 and 《かん》 takes 30 to 33, so page 1 starts at い, 34. The ruby after the
    // last cell is still read with this page. Otherwise it would open the next page, away from its
    // base.
    EXPECT_EQ(m_doc.PageStarts().Get(1), 34);
}

// 。 (ink at (3..4, 6..7): a = 5, b = 6, d = 6, moved to (84, 43) from row 4, so at
// (87..88, 45..46)) and 」 (ink at (5, 5) of its box: turned to (85, 48)) share the
// hanging cell of column 0; 」's turned square (80..87, 43..50) keeps the 。. お takes
// the top of column 1 alone.
TEST_F(PageLayoutTest, PunctuationAfterTheLastCellHangsBelowIt) {
    Open(u"あいうえた。」お");
    MakeGrid(6, 5);
    // Set after MakeGrid, which installs a fresh painter and would drop these shapes.
    m_pPainter->glyphs[u'。'] = {{3, 6}, {4, 6}, {3, 7}, {4, 7}};
    m_pPainter->glyphs[u'」'] = {{5, 5}};
    Layout(0);
    // The five kana of column 0 cover y = 3 to 42. Taking that block away leaves just the ink of
    // the hanging cell.
    EXPECT_EQ(InkIn(80, 89) - Block(80, 3, 89, 42), Block(87, 45, 88, 46) + PixelSet({{85, 48}}));
    EXPECT_EQ(InkIn(64, 79), Block(64, 3, 73, 10));
}

TEST_F(PageLayoutTest, HiddenAnnotationAfterTheLastCellIsDrawnOnThisPage) {
    const std::u16string text = std::u16string(30, u'あ') + u"［＃「あ」に傍点］い";
    Open(text);
    MakeGrid(6, 5, false, true);
    Layout(0);
    // At (5, 5): a sesame mark at x = 0 + 11, y = 5 * 8 - 4.
    EXPECT_EQ(InkIn(10, 14), (PixelSet{{11, 36}, {12, 37}, {12, 38}}));
    // The hidden annotation is nine characters long and takes no cell, so it is read with the full
    // page: 30 + 9 = 39, the い.
    EXPECT_EQ(m_doc.PageStarts().Get(1), 39);

    // The same document is laid out again, and the new start overwrites the 39 recorded above.
    MakeGrid(6, 5, false, false);  // shown: the ［ begins the next page
    Layout(0);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 30);
}

struct NoteCase {
    const char* szName;
    std::u16string text;
    bool bHide;
    std::vector<std::u16string> notes;
};
class NoteTest : public PageLayoutTest, public ::testing::WithParamInterface<NoteCase> {};

// Makes eleven notes of four characters, one more than the page is expected to keep.
std::u16string ElevenNotes() {
    std::u16string s;
    for (char16_t d : std::u16string(u"１２３４５６７８９０Ａ"))
        s += std::u16string(u"（※") + d + u"）";
    return s;
}

TEST_P(NoteTest, CollectsNoteKeysOfTheBodyText) {
    const NoteCase& c = GetParam();
    Open(c.text);
    // Has 120 cells, more than the longest text needs, so each case fits on one page and the next
    // start is the end of the text.
    MakeGrid(6, 20, false, c.bHide);
    // Leftovers from an earlier page: layout has to replace the list, not add to it.
    m_notes = {u"old"};
    m_pTs->m_strPageNote = u"old";
    Layout(0);
    EXPECT_EQ(m_notes, c.notes);
    // With annotations hidden, the page may set a note of its own, so an empty string is required
    // only when they are shown.
    EXPECT_TRUE(m_pTs->m_strPageNote.empty() || c.bHide);
    EXPECT_EQ(m_doc.PageStarts().Get(1), int(c.text.size()));  // the scan read nothing away
}

// A key keeps its ※ but loses the parentheses around it, so （※一） gives ※一. Only an opening
// parenthesis followed directly by ※ starts a note, and one still open at the end of the text is
// dropped. Text inside ruby or a hidden annotation is not searched, whereas a shown annotation is
// ordinary body text.
INSTANTIATE_TEST_SUITE_P(
    Layout, NoteTest,
    ::testing::Values(
        NoteCase{"TenOfEleven",
                 ElevenNotes(),
                 false,
                 {u"※１", u"※２", u"※３", u"※４", u"※５", u"※６", u"※７", u"※８", u"※９", u"※０"}},
        NoteCase{"UnclosedIsNotAdded", u"（※一）あ（※二", false, {u"※一"}},
        NoteCase{"NotInsideRuby", u"漢《（※るび）》（※本）", false, {u"※本"}},
        NoteCase{"NotInsideHiddenAnnotation", u"［＃（※注）］（※本）", true, {u"※本"}},
        NoteCase{"InsideShownAnnotation", u"［＃（※注）］", false, {u"※注"}},
        NoteCase{"OnlyParenWithMarkStartsANote", u"（注）（※）", false, {u"※"}},
        // A character description in parentheses is no note, shown or hidden; one
        // inside a note's key is part of it.
        NoteCase{"GaijiIsNoNote", u"（※［＃「木＋越」、第3水準1-85-60］）（※一）", false, {u"※一"}},
        NoteCase{"HiddenGaijiIsNoNote", u"（※［＃二の字点、1-2-22］）（※一）", true, {u"※一"}},
        NoteCase{"GaijiInsideAKey",
                 u"（※注※［＃二の字点、1-2-22］）",
                 false,
                 {u"※注※［＃二の字点、1-2-22］"}},
        NoteCase{"RubyInAKeyStaysInIt", u"（※注《ちゅう》）", false, {u"※注《ちゅう》"}}),
    [](const auto& p) { return std::string(p.param.szName); });

TEST_F(PageLayoutTest, KeepLastLineRecordsTheLastColumnAndStillDrawsIt) {
    Open(std::u16string(40, u'あ'));
    MakeGrid(6, 5, true);
    Layout(0);
    // Column 5 begins at character 5 * 5 = 25. Recording that instead of 30 makes the kept column
    // the first column of the next page.
    EXPECT_EQ(m_doc.PageStarts().Get(1), 25);
    // Column 5, the last one, lies at x = 0. It is drawn in full although its text appears again
    // on page 1.
    EXPECT_EQ(InkIn(0, 9), Block(0, 3, 9, 42));
    // The last published value is that of column 5 of 6, and integer division makes it 83.
    EXPECT_EQ(m_nProgress, 5 * 100 / 6);
}

TEST_F(PageLayoutTest, PrefetchRecordsNothingAndPublishesNoProgress) {
    Open(std::u16string(40, u'あ'));
    for (bool bKeep : {false, true}) {
        MakeGrid(6, 5, bKeep);
        Layout(0, true);
        // The table is not cleared between the two rounds, so -1 in the second also shows that the
        // first recorded nothing.
        EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
        EXPECT_EQ(m_nProgress, -7);
        // The page itself is drawn as usual. Prefetching only leaves out the side effects.
        EXPECT_FALSE(InkIn(0, 95).empty());
    }
    // The grid of the last round, with the kept column, is still in place, so the start is 25 and
    // not 30.
    Layout(0);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 25);
}

TEST_F(PageLayoutTest, PageAtTheEndOfTheTextIsBlank) {
    Open(u"あいう");
    MakeGrid(6, 5);
    // A start equal to the text's length of 3 is a valid entry: the page has nothing left to read
    // and passes the same position on to page 2.
    m_doc.PageStarts().Set(1, 3);
    Layout(1);
    EXPECT_TRUE(Ink(*m_pPage).empty());
    EXPECT_EQ(m_doc.PageStarts().Get(2), 3);
    EXPECT_EQ(m_doc.GetLastPage(), 0);
}

TEST_F(PageLayoutTest, GridWithoutRowsOrColumnsDrawsNothing) {
    Open(u"あいう");
    // For no rows the area is 96 x 8, for no columns it is 0 x 48. In both cases nothing may be
    // recorded for page 1, yet the old page note must be cleared.
    for (auto [C, N] : {std::pair{6, 0}, std::pair{0, 5}}) {
        MakeGrid(C, N);
        m_pTs->m_strPageNote = u"old";
        Layout(0);
        EXPECT_TRUE(Ink(*m_pPage).empty());
        EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
        EXPECT_TRUE(m_pTs->m_strPageNote.empty());
    }
}

TEST_F(PageLayoutTest, OneKeptColumnIsDrawnButRecordsNoStart) {
    Open(u"あいう");
    MakeGrid(1, 5, true);
    Layout(0);
    EXPECT_EQ(Ink(*m_pPage), Block(0, 3, 9, 26));
    // The kept column is also the first one and starts where the page does. Recorded as page 1,
    // its start of 0 would show the same page again without end.
    EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
}

// ---- Differential: layout reaches the paginator's page ends --------------------------

// An Aozora-like text that leans on the markup: ruby after kanji and after ｜, notes,
// hidden annotations, hanging punctuation, blank lines, and now and then an unclosed
// bracket or a stray closing one.
std::u16string GenerateBook(unsigned nSeed, size_t nLength) {
    // The C++ standard fixes the sequence of mt19937, and plain remainders are used because the
    // library's distributions may differ between implementations. A seed therefore names the same
    // book everywhere.
    std::mt19937 rng(nSeed);
    auto pick = [&](std::u16string_view set) { return set[rng() % set.size()]; };
    const std::u16string_view kana = u"あいうえおかきくけこさしすせそたちつてとなにぬねのっゃー";
    const std::u16string_view kanji = u"漢字春夏秋冬東西南北山川人々";
    const char16_t* const pieces[] = {u"、",
                                      u"。",
                                      u"」",
                                      u"「",
                                      u"\r\n",
                                      u"\r\n\r\n",
                                      u"\n",
                                      u"《かんじ》",
                                      u"｜カタカナ《かたかな》",
                                      u"（※注）",
                                      u"［＃「あ」に傍点］",
                                      u"［＃ここから２字下げ］",
                                      u"［＃「漢字」の読みは「かんじ」］",
                                      u"《",
                                      u"》",
                                      u"［",
                                      u"］",
                                      u"ＡＢｃ１２",
                                      u"。」",
                                      u"、、、"};
    std::u16string s;
    while (s.size() < nLength) {
        // Four draws in ten add one to eight kana, two add one to four kanji, and the other four
        // add a piece of markup or punctuation. The last piece is not cut, so the text may end up
        // slightly longer than nLength.
        const unsigned r = rng() % 10;
        if (r < 4) {
            for (unsigned i = rng() % 8 + 1; i > 0; --i)
                s += pick(kana);
        } else if (r < 6) {
            for (unsigned i = rng() % 4 + 1; i > 0; --i)
                s += pick(kanji);
        } else {
            s += pieces[rng() % std::size(pieces)];
        }
    }
    return s;
}

struct DiffGrid {
    int C, N;
    bool bKeep, bHide;
};

// Paginates the open book, then lays out every page in order and checks that each one
// reaches the start the paginator recorded for the next.
void ExpectLayoutMatchesPagination(CTatebonDoc& doc, const DiffGrid& g) {
    const WalkGrid grid{g.C, g.N, g.bKeep, g.bHide};
    CPaginator paginator;
    ASSERT_TRUE(StartPagination(paginator, doc, grid));
    // The table has to be complete before it is copied below, and layout later writes to the same
    // table.
    ASSERT_TRUE(WaitForPagination(paginator));
    const int nLast = doc.GetLastPage();
    ASSERT_EQ(nLast, paginator.m_nStatus.load());
    // A copy of the paginator's starts, taken before any layout. LayoutPage overwrites the entries
    // in the table, so comparing with the table afterwards would compare layout with itself.
    std::vector<int32_t> starts;
    for (int p = 0; p <= nLast + 1 && p < PageStartTable::kSize; ++p)
        starts.push_back(doc.PageStarts().Get(p));

    auto pPainter = std::make_unique<CSyntheticPainter>();
    // Only page ends are compared here, so the glyphs need no ink.
    pPainter->bInkless = true;
    CTypesetter ts(std::move(pPainter));
    TypesetSettings s;
    s.bKeepLastLine = g.bKeep;
    s.bHideAnnotations = g.bHide;
    ts.ComputeLayoutMetrics(s, {0, 0, 16 * g.C, 8 * (g.N + 1)});
    // The typesetter derives its grid from the area's size. If it came out different from the
    // paginator's, the page ends would differ for a reason that has nothing to do with the walk.
    ASSERT_EQ(ts.Grid().nColumns, g.C);
    ASSERT_EQ(ts.Grid().nChars, g.N);
    auto pPage = MakePage(16 * g.C, 8 * (g.N + 2), kGray);
    std::vector<std::u16string> notes;
    std::atomic<int> nProgress{0};
    // The order matters: page p is laid out from the start in entry p, which the round before has
    // just written and checked.
    for (int p = 0; p <= nLast; ++p) {
        ts.LayoutPage(*pPage->GetDC(), doc, p, notes, false, &nProgress);
        // A page in the table's last slot has no entry after it, neither in the table nor in the
        // copy, so there is nothing to compare.
        if (p + 1 >= PageStartTable::kSize) continue;
        // With keep-last-line the paginator records nothing after a last page that ends
        // before its last column; layout still records that column's start, the end.
        const bool bKeptEnd = g.bKeep && p == nLast && starts[p + 1] == -1;
        ASSERT_EQ(doc.PageStarts().Get(p + 1), bKeptEnd ? doc.GetTextLength() : starts[p + 1])
            << "page " << p << " of grid " << g.C << " x " << g.N << " keep " << g.bKeep << " hide "
            << g.bHide;
    }
    // Laying out all pages must leave the last page where pagination put it, and no log file may
    // have appeared along the way.
    EXPECT_EQ(doc.GetLastPage(), nLast);
    EXPECT_FALSE(std::filesystem::exists(CTatebonDoc::LogPath()));
}

class LayoutDifferentialTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }
    void OpenFile(const std::string& strPath) { ASSERT_TRUE(m_doc.OpenDocumentFile(strPath)); }
    void OpenText(const std::u16string& text) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        OpenFile(m_home.File("book.txt"));
    }
    void CheckGrids(std::initializer_list<DiffGrid> grids) {
        for (const DiffGrid& g : grids) {
            ExpectLayoutMatchesPagination(m_doc, g);
            // A failed ASSERT returns only from the helper it stands in. Without this check the
            // remaining grids would run on after the first failure.
            if (HasFatalFailure()) return;
        }
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
};

// Sizes from a few cells up to 21 x 48, with the two flags in varied combinations. The
// single-column grid does not keep its last line, since a lone kept column records no next start.
constexpr DiffGrid kSmallGrids[] = {{6, 5, false, false},  {6, 5, true, true},
                                    {3, 2, true, false},   {1, 7, false, true},
                                    {21, 48, false, true}, {12, 20, true, true}};

TEST_F(LayoutDifferentialTest, SampleBook) {
    OpenFile(SourceDir() + "/samples/sample.txt");
    for (const DiffGrid& g : kSmallGrids) {
        ExpectLayoutMatchesPagination(m_doc, g);
        if (HasFatalFailure()) return;
    }
}

TEST_F(LayoutDifferentialTest, GeneratedBooks) {
    for (unsigned nSeed = 1; nSeed <= 6; ++nSeed) {
        // Each seed overwrites the same file and opens it again in the same document, so starts
        // from the previous book must not survive the opening.
        OpenText(GenerateBook(nSeed, 6000));
        for (const DiffGrid& g : kSmallGrids) {
            ExpectLayoutMatchesPagination(m_doc, g);
            if (HasFatalFailure()) return;
        }
    }
}

// Called while the tests are being registered, before any of them runs. Without a corpus it
// returns the single name "none", because an empty list would leave the suite with no test. No
// file of that name is expected, so the test then reports itself as skipped.
std::vector<std::string> CorpusBooks() {
    std::vector<std::string> names;
    const std::string strDir = CorpusDir();
    if (!strDir.empty() && std::filesystem::is_directory(strDir))
        for (const auto& entry : std::filesystem::directory_iterator(strDir))
            if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order, and sorting keeps the order of the tests the
    // same on each machine.
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back("none");
    return names;
}

class CorpusDifferentialTest : public LayoutDifferentialTest,
                               public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusDifferentialTest, EveryPageEndsWherePaginationSays) {
    const std::string strPath = CorpusDir() + "/" + GetParam() + ".txt";
    // Checked again when the test runs, since the name may be the "none" entry.
    if (CorpusDir().empty() || !std::filesystem::exists(strPath))
        GTEST_SKIP() << "no corpus beside the repository";
    OpenFile(strPath);
    CheckGrids({{21, 48, false, true}, {12, 20, true, false}});
}

// The file name without its extension becomes the test's name, so corpus files may use only ASCII
// letters, digits and underscores, as the test framework demands.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDifferentialTest, ::testing::ValuesIn(CorpusBooks()),
                         [](const auto& p) { return p.param; });

}  // namespace
