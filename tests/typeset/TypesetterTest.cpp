// tests/typeset/TypesetterTest.cpp: the grid and the pixel rules of body glyphs, ruby
// and annotations, on synthetic glyphs.
#include "typeset/Typesetter.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/typeset/SyntheticGlyphs.h"

namespace {

constexpr COLORREF kGray = RGB(0x80, 0x80, 0x80);  // the page before drawing: "untouched"
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The grid most cases use: cells 10 x 8, ruby 10 x 8 at double size (5 x 4 reduced), so
// g = 6; a 96 x 48 text area gives C = 6, N = 5. Column c starts at x = 96 - 16 (c + 1)
// (80, 64, 48, ...), its ruby strip at that + 10 and its marks at that + 11.
class TypesetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppProfile();
        Make();
    }
    void TearDown() override { ResetAppProfile(); }

    void Make(CSize body = {10, 8}, CSize ruby = {10, 8}, TypesetSettings s = {},
              CRect rcText = {0, 0, 96, 48}) {
        auto pPainter = std::make_unique<CSyntheticPainter>();
        m_pPainter = pPainter.get();
        m_pPainter->body = body;
        m_pPainter->ruby = ruby;
        m_pTs = std::make_unique<CTypesetter>(std::move(pPainter));
        m_pTs->ComputeLayoutMetrics(s, rcText);
        m_pPage = MakePage(96, 56, kGray);
    }
    CDC& Dc() { return *m_pPage->GetDC(); }
    CTypesetter& Ts() { return *m_pTs; }
    PixelSet Gray() const { return PixelsOf(*m_pPage, kGray); }
    // Every pixel of the page but these is still untouched.
    bool OnlyTouched(const PixelSet& touched) const {
        PixelSet expected = Block(0, 0, 95, 55);
        for (const auto& p : touched)
            expected.erase(p);
        return Gray() == expected;
    }

    CTempHome m_home;
    CSyntheticPainter* m_pPainter = nullptr;
    std::unique_ptr<CTypesetter> m_pTs;
    std::unique_ptr<CDibSurface> m_pPage;
};

// ---- Grid --------------------------------------------------------------------------

struct GridCase {
    const char* szName;
    CSize body, ruby;
    TypesetSettings settings;
    CRect rcText;
    int nGap, nColumns, nChars, nRubyWidth;
};

class GridTest : public TypesetterTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, DerivesGapColumnsAndRowsFromTheMeasuredCells) {
    const GridCase& c = GetParam();
    Make(c.body, c.ruby, c.settings, c.rcText);
    EXPECT_EQ(Ts().m_sizeBody, c.body);
    EXPECT_EQ(Ts().m_sizeRuby.cx, c.nRubyWidth);
    EXPECT_EQ(Ts().m_nColumnGap, c.nGap);
    EXPECT_EQ(Ts().m_nColumnsPerPage, c.nColumns);
    EXPECT_EQ(Ts().m_nCharsPerColumn, c.nChars);
    const WalkGrid g = Ts().Grid();
    EXPECT_EQ(g.nColumns, c.nColumns);
    EXPECT_EQ(g.nChars, c.nChars);
    EXPECT_EQ(g.bKeepLastLine, c.settings.bKeepLastLine);
    EXPECT_EQ(g.bHideAnnotations, c.settings.bHideAnnotations);
}

TypesetSettings Hidden(bool bWide) {
    TypesetSettings s;
    s.bShowRuby = false;
    s.bWideLineSpacing = bWide;
    return s;
}
TypesetSettings Walk(bool bKeep, bool bHide) {
    TypesetSettings s;
    s.bKeepLastLine = bKeep;
    s.bHideAnnotations = bHide;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Metrics, GridTest,
    ::testing::Values(
        GridCase{"Default", {10, 8}, {10, 8}, {}, {0, 0, 96, 48}, 6, 6, 5, 10},
        GridCase{"RubyHiddenGapIs5", {10, 8}, {30, 20}, Hidden(false), {0, 0, 96, 48}, 5, 6, 5, 8},
        GridCase{
            "RubyHiddenWideGapIs7", {10, 8}, {30, 20}, Hidden(true), {0, 0, 96, 48}, 7, 5, 5, 8},
        GridCase{"OddRubyWidthHalves", {12, 13}, {15, 8}, {}, {0, 0, 200, 300}, 8, 10, 22, 15},
        GridCase{"ThreeCellsHighGivesTwoRows", {10, 8}, {10, 8}, {}, {0, 0, 96, 24}, 6, 6, 2, 10},
        GridCase{"KeepAndHidePassedToTheWalk",
                 {10, 8},
                 {10, 8},
                 Walk(true, true),
                 {0, 0, 96, 48},
                 6,
                 6,
                 5,
                 10},
        GridCase{"NoFontHoldsNoRows", {0, 0}, {0, 0}, {}, {0, 0, 96, 48}, 1, 96, 0, 0},
        GridCase{"TooNarrowHoldsNoColumns", {10, 8}, {10, 8}, {}, {0, 0, 15, 48}, 6, 0, 5, 10}),
    [](const auto& p) { return std::string(p.param.szName); });

TEST_F(TypesetterTest, WideLineSpacingAddsTwoToTheGap) {
    TypesetSettings s;
    s.bWideLineSpacing = true;
    Make({10, 8}, {10, 8}, s);
    EXPECT_EQ(Ts().m_nColumnGap, 8);
    EXPECT_EQ(Ts().m_nColumnsPerPage, 96 / 18);
}

TEST_F(TypesetterTest, ReadsFontSizesFromTheProfileAndAddsTenForLargeRuby) {
    EXPECT_EQ(Ts().m_nBodySize, 100);
    EXPECT_EQ(Ts().m_nRubySize, 60);
    WriteProfileInt(u"FONT", u"BODY", 120);
    WriteProfileInt(u"FONT", u"RUBY", 50);
    TypesetSettings s;
    s.bLargeRuby = true;
    Ts().m_bRubySeen = true;
    Ts().ComputeLayoutMetrics(s, {0, 0, 96, 48});
    EXPECT_EQ(Ts().m_nBodySize, 120);
    EXPECT_EQ(Ts().m_nRubySize, 60);
    EXPECT_FALSE(Ts().m_bRubySeen);
}

// The real fonts: the ruby font is made at twice the ruby size, 2 x (60 + 10) = 140.
TEST(TypesetterFontTest, LargeRubyFontIsMadeAtTwiceTheEnlargedSize) {
    CTempHome home;
    ResetAppProfile();
    CTypesetter ts;
    TypesetSettings s;
    s.bLargeRuby = true;
    ts.ComputeLayoutMetrics(s, {0, 0, 480, 640});
    CDibSurface probe;
    ASSERT_TRUE(probe.Create(10, 10));
    probe.CreateDC();
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(140, u"TAHOMA"));
    probe.GetDC()->SelectObject(&font);
    CSize expected;
    probe.GetDC()->GetTextExtentExPointW(u"亀", &expected);
    EXPECT_EQ(ts.m_sizeRuby, expected);
    EXPECT_GT(ts.m_nColumnsPerPage, 0);
    EXPECT_GT(ts.m_nCharsPerColumn, 0);
    ResetAppProfile();
}

// ---- Body glyphs ---------------------------------------------------------------------

TEST_F(TypesetterTest, UprightGlyphCopiesTheWholeCellThreePixelsDown) {
    m_pPainter->glyphs[u'あ'] = {{1, 1}, {8, 6}};
    Ts().DrawBodyGlyph(Dc(), 1, 2, u'あ');  // cell at (64, 16)
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{65, 20}, {72, 25}}));
    EXPECT_TRUE(OnlyTouched(Block(64, 19, 73, 26)));
    ASSERT_EQ(m_pPainter->calls.size(), 1u);
    EXPECT_EQ(m_pPainter->calls[0].rc, (CRect{0, 0, 10, 8}));
    EXPECT_EQ(m_pPainter->calls[0].nFormat, unsigned(DT_CENTER));
}

TEST_F(TypesetterTest, HangingCellLiesBelowTheLastRow) {
    m_pPainter->glyphs[u'あ'] = {{1, 1}};
    Ts().DrawBodyGlyph(Dc(), 0, 5, u'あ');
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{81, 5 * 8 + 3 + 1}}));
}

TEST_F(TypesetterTest, CellIsFilledWithTheBackgroundColour) {
    WriteProfileInt(u"ZOOM", u"COLOR", 0x203040);
    m_pPainter->glyphs[u'あ'] = {{1, 1}};
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'あ');
    PixelSet cell = Block(80, 3, 89, 10);
    cell.erase({81, 4});
    EXPECT_EQ(PixelsOf(*m_pPage, 0x203040), cell);
}

// Page pixel (x + i, y + 3 + j) takes work pixel (j, n - i), n = min(w, h).
TEST_F(TypesetterTest, TurnedGlyphRotatesClockwise) {
    m_pPainter->glyphs[u'A'] = {{2, 5}, {6, 1}};
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'A');
    // (2, 5) -> i = 8 - 5 = 3, j = 2; (6, 1) -> i = 7, j = 6.
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{83, 5}, {87, 9}}));
    EXPECT_TRUE(OnlyTouched(PixelSet{{83, 5}, {87, 9}}));  // the background is not copied
}

TEST_F(TypesetterTest, WideCellTurnsOnlyTheTopLeftSquare) {
    Make({12, 8}, {10, 8});                // g = 6, column 0 at 96 - 18 = 78
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'B');  // solid 12 x 8
    // Work row 8 (background) would land in the square's first column; rows 0..7 of the
    // glyph fill columns 1..7. Columns 86..89 of the cell stay untouched.
    EXPECT_EQ(Ink(*m_pPage), Block(79, 3, 85, 10));
    EXPECT_TRUE(OnlyTouched(Block(79, 3, 85, 10)));
}

TEST_F(TypesetterTest, TallCellTurnsOnlyTheTopSquare) {
    Make({8, 10}, {10, 8});  // g = 6, column 0 at 96 - 14 = 82
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'B');
    EXPECT_EQ(Ink(*m_pPage), Block(82, 3, 89, 10));
    EXPECT_TRUE(OnlyTouched(Block(82, 3, 89, 10)));  // rows 11, 12 of the cell untouched
}

struct TurnCase {
    const char* szName;
    char16_t ch;
    bool bTurned;
};
class TurnSetTest : public TypesetterTest, public ::testing::WithParamInterface<TurnCase> {};

// One ink pixel at (2, 5) of the painted box: upright it lands at (82, 3 + 5), turned at
// (80 + 3, 3 + 2).
TEST_P(TurnSetTest, TurnsExactlyTheSidewaysCharacters) {
    const TurnCase& c = GetParam();
    m_pPainter->glyphs[c.ch] = {{2, 5}};
    Ts().DrawBodyGlyph(Dc(), 0, 0, c.ch);
    const PixelSet expected = c.bTurned ? PixelSet{{83, 5}} : PixelSet{{82, 8}};
    EXPECT_EQ(Ink(*m_pPage), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Body, TurnSetTest,
    ::testing::Values(
        TurnCase{"Latin", u'A', true}, TurnCase{"Digit", u'7', true},
        TurnCase{"BelowHiragana", u'\u3040', true}, TurnCase{"FullWidthParenOpen", u'（', true},
        TurnCase{"FullWidthParenClose", u'）', true}, TurnCase{"FullWidthBracketOpen", u'［', true},
        TurnCase{"FullWidthBracketClose", u'］', true}, TurnCase{"IterationMark", u'々', false},
        TurnCase{"RightSingleQuote", u'’', false}, TurnCase{"RightDoubleQuote", u'”', false},
        TurnCase{"FirstHiragana", u'あ', false}, TurnCase{"Katakana", u'ア', false},
        TurnCase{"Kanji", u'漢', false}, TurnCase{"VerticalBar", u'｜', false}),
    [](const auto& p) { return std::string(p.param.szName); });

// The corner brackets get boxes of their own before turning.
TEST_F(TypesetterTest, CornerBracketsAreTurnedFromTheirOwnBoxes) {
    m_pPainter->glyphs[u'「'] = {{2, 2}};  // box top 3: work (2, 5)
    m_pPainter->glyphs[u'」'] = {{2, 5}};  // box top -2: work (2, 3)
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'「');
    Ts().DrawBodyGlyph(Dc(), 0, 1, u'」');
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{83, 5}, {85, 8 + 5}}));
    ASSERT_EQ(m_pPainter->calls.size(), 2u);
    EXPECT_EQ(m_pPainter->calls[0].rc, (CRect{0, 3, 7, 8}));
    EXPECT_EQ(m_pPainter->calls[0].nFormat, unsigned(DT_RIGHT));
    EXPECT_EQ(m_pPainter->calls[1].rc, (CRect{0, -2, 10, 10}));
    EXPECT_EQ(m_pPainter->calls[1].nFormat, unsigned(DT_SINGLELINE | DT_VCENTER | DT_RIGHT));
}

TEST_F(TypesetterTest, LongVowelAndHyphenAreDrawnAsAnUprightBar) {
    for (char16_t ch : {u'ー', u'-', u'｜'}) {
        Make();
        m_pPainter->glyphs[u'｜'] = {{4, 0}, {4, 7}};
        Ts().DrawBodyGlyph(Dc(), 0, 0, ch);
        EXPECT_EQ(Ink(*m_pPage), (PixelSet{{84, 3}, {84, 10}})) << int(ch);
        ASSERT_EQ(m_pPainter->calls.size(), 1u);
        EXPECT_EQ(m_pPainter->calls[0].ch, u'｜');
    }
}

TEST_F(TypesetterTest, SpacesLeaveTheirCellUntouched) {
    Ts().DrawBodyGlyph(Dc(), 0, 0, u' ');
    Ts().DrawBodyGlyph(Dc(), 0, 1, u'\u3000');
    EXPECT_TRUE(OnlyTouched({}));
    EXPECT_TRUE(m_pPainter->calls.empty());
}

// Ink box columns 2..5, rows 4..6: right edge a = 6, top b = 4; d = (10 + 6) / 2 = 8, so
// the block from (0, 2) goes to (80 + 2, 3).
TEST_F(TypesetterTest, SmallHiraganaMovesUpAndRightButSmallKatakanaDoesNot) {
    const std::vector<CPoint> box = {{2, 4}, {5, 4}, {2, 6}, {5, 6}};
    m_pPainter->glyphs[u'っ'] = box;
    m_pPainter->glyphs[u'ッ'] = box;
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'っ');
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{84, 5}, {87, 5}, {84, 7}, {87, 7}}));
    EXPECT_TRUE(OnlyTouched(Ink(*m_pPage)));  // the background is not copied
    Make();
    m_pPainter->glyphs[u'ッ'] = box;
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'ッ');
    EXPECT_EQ(Ink(*m_pPage), (PixelSet{{82, 7}, {85, 7}, {82, 9}, {85, 9}}));
}

// 」's box reaches two rows below the cell; its ink there must not count as the small
// kana's.
TEST_F(TypesetterTest, ShiftSeesOnlyTheCurrentGlyphsInk) {
    m_pPainter->glyphs[u'」'] = {{9, 11}};  // work (9, 9)
    m_pPainter->glyphs[u'っ'] = {{2, 4}, {5, 4}, {2, 6}, {5, 6}};
    Ts().DrawBodyGlyph(Dc(), 1, 0, u'」');
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'っ');
    EXPECT_EQ(PixelsOf(*m_pPage, RGB(0, 0, 0)) - Block(64, 0, 79, 55),
              (PixelSet{{84, 5}, {87, 5}, {84, 7}, {87, 7}}));
}

// Ink columns 1..3 in row 7: a = 4, b = 7; d = 4 + 6 / 5 = 5, block from (0, 4 * 7 / 5 =
// 5) to (80 + 5, 3).
TEST_F(TypesetterTest, CommaAndFullStopMoveToTheTopRightCorner) {
    for (char16_t ch : {u'、', u'。'}) {
        Make();
        m_pPainter->glyphs[ch] = {{1, 7}, {3, 7}};
        Ts().DrawBodyGlyph(Dc(), 0, 0, ch);
        EXPECT_EQ(Ink(*m_pPage), (PixelSet{{86, 5}, {88, 5}})) << int(ch);
        EXPECT_TRUE(OnlyTouched(PixelSet{{86, 5}, {88, 5}}));
    }
}

// 」 after the last cell, then 、 or 。 at the top of the next column: both go into the
// hanging cell of column 0 (y = 40). The mark's block (as above: width 5 from work row
// 5) covers page x 85..89 and its rows 43..50, where 」's ink (5, 3) of its box, work
// (5, 1), turns to (80 + 8 - 1, 43 + 5).
TEST_F(TypesetterTest, MarkHungAfterACornerBracketKeepsTheBracketsInk) {
    for (char16_t ch : {u'、', u'。'}) {
        Make();
        m_pPainter->glyphs[u'」'] = {{5, 3}};
        m_pPainter->glyphs[ch] = {{1, 7}, {3, 7}};
        Ts().DrawBodyGlyph(Dc(), 0, 5, u'」');
        Ts().DrawBodyGlyph(Dc(), 0, 5, ch);
        EXPECT_EQ(Ink(*m_pPage), (PixelSet{{87, 48}, {86, 45}, {88, 45}})) << int(ch);
    }
}

TEST_F(TypesetterTest, UprightImageIsReusedUntilFontOrBackgroundChange) {
    Ts().DrawBodyGlyph(Dc(), 0, 0, u'あ');
    Ts().DrawBodyGlyph(Dc(), 0, 1, u'あ');
    EXPECT_EQ(m_pPainter->calls.size(), 1u);
    Ts().ComputeLayoutMetrics({}, {0, 0, 96, 48});
    Ts().DrawBodyGlyph(Dc(), 0, 2, u'あ');
    EXPECT_EQ(m_pPainter->calls.size(), 2u);
    m_pPainter->glyphs[u'あ'] = {{0, 0}};
    WriteProfileInt(u"ZOOM", u"COLOR", 0x00FF00);
    Ts().DrawBodyGlyph(Dc(), 0, 3, u'あ');
    EXPECT_EQ(m_pPainter->calls.size(), 3u);
    EXPECT_EQ(PixelsOf(*m_pPage, 0x00FF00).size(), 80u - 1);
}

// ---- Ruby ----------------------------------------------------------------------------

// Solid ruby glyphs reduce to solid 5 x 4 blocks.
PixelSet RubyBlocks(int x, int y0, int nCount) {
    PixelSet set;
    for (int i = 0; i < nCount; ++i)
        set = set + Block(x, y0 + 4 * i, x + 4, y0 + 4 * i + 3);
    return set;
}

TEST_F(TypesetterTest, RubyRunsDownTheStripRightOfItsBase) {
    Ts().DrawRuby(Dc(), 1, 2, u"かんじ");  // strip at 64 + 10, from y = 16 + 3
    EXPECT_EQ(Ink(*m_pPage), RubyBlocks(74, 19, 3));
    EXPECT_TRUE(OnlyTouched(RubyBlocks(74, 19, 3)));
}

// Ten characters from row 3, ry / 2 = h / 2: y = 24, 28, ..., 40 stay (40 is not past
// h * N = 40); the sixth starts column 1 at its top.
TEST_F(TypesetterTest, RubyPastTheColumnEndGoesOnAtTheTopOfTheNextColumn) {
    Ts().DrawRuby(Dc(), 0, 3, u"あいうえおかきくけこ");
    EXPECT_EQ(Ink(*m_pPage), RubyBlocks(90, 27, 5) + RubyBlocks(74, 3, 5));
}

TEST_F(TypesetterTest, RubyCacheFillsSlotsInOrderAndReusesThem) {
    Ts().DrawRuby(Dc(), 0, 0, u"アイア");
    Ts().DrawRuby(Dc(), 1, 0, u"ー｜ア");
    EXPECT_EQ(Ts().m_nRubyCacheCount, 3);
    EXPECT_EQ(std::u16string(Ts().m_rubyCacheCodes.data(), 3), u"アイ｜");
    EXPECT_EQ(m_pPainter->CallsFor(GlyphRole::Ruby), 3);
    EXPECT_EQ(Ink(*m_pPage), RubyBlocks(90, 3, 3) + RubyBlocks(74, 3, 3));
}

// Slot i at ((i mod 10) * rx / 2, (i div 10) * ry / 2), the product halved: with rx = 11
// and ry = 9, slot 3 is at x = 16 (not 3 * 5), slot 23 at y = 9 (not 2 * 4).
TEST_F(TypesetterTest, RubySlotsLieOnTheHalvedProductGrid) {
    Make({10, 8}, {11, 9});
    for (int i = 0; i < 24; ++i)
        m_pPainter->glyphs[char16_t(0x4E00 + i)] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::u16string text;
    for (int i = 0; i < 24; ++i)
        text += char16_t(0x4E00 + i);
    Ts().DrawRuby(Dc(), -1, -1, text);
    for (auto [nSlot, x, y] : {std::tuple{0, 0, 0},
                               {1, 5, 0},
                               {3, 16, 0},
                               {9, 49, 0},
                               {10, 0, 4},
                               {13, 16, 4},
                               {23, 16, 9}}) {
        EXPECT_EQ(PixelAt(Ts().m_rubyCache, x, y), RGB(0, 0, 0)) << nSlot;
        EXPECT_EQ(PixelAt(Ts().m_rubyCache, x + 1, y), kWhite) << nSlot;
        EXPECT_EQ(PixelAt(Ts().m_rubyCache, x, y + 1), kWhite) << nSlot;
    }
}

std::u16string DistinctChars(int nFirst, int nCount) {
    std::u16string s;
    for (int i = 0; i < nCount; ++i)
        s += char16_t(0x4E00 + nFirst + i);
    return s;
}

TEST_F(TypesetterTest, FullRubyCacheStepsBackFiveSlots) {
    Ts().DrawRuby(Dc(), -1, -1, DistinctChars(0, 399));
    EXPECT_EQ(Ts().m_nRubyCacheCount, 399);
    std::vector<int> slots;
    for (int i = 0; i < 6; ++i) {
        const char16_t ch = char16_t(0x6000 + i);
        Ts().DrawRuby(Dc(), -1, -1, std::u16string(1, ch));
        slots.push_back(Ts().m_nRubyCacheCount - 1);
        EXPECT_EQ(Ts().m_rubyCacheCodes[slots.back()], ch);
    }
    EXPECT_EQ(slots, (std::vector<int>{394, 395, 396, 397, 398, 394}));
    EXPECT_EQ(Ts().m_rubyCacheCodes[399], 0);
}

struct LevelCase {
    const char* szName;
    bool bBlack;
    COLORREF expected[5];  // the reduced row 0, blocks with 0, 1, 2, 3 and 4 light pixels
};
class RubyLevelTest : public TypesetterTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RubyLevelTest, ReducesEachTwoByTwoBlockByItsLightPixels) {
    const LevelCase& c = GetParam();
    WriteProfileInt(u"ZOOM", u"COLOR", 0xABCDEF);
    TypesetSettings s;
    s.bBlackRuby = c.bBlack;
    Make({10, 8}, {10, 8}, s);
    // Block 0 all ink, block 1 three pixels, block 2 two, block 3 one, block 4 none.
    m_pPainter->glyphs[u'ル'] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0},
                                 {3, 0}, {2, 1}, {4, 0}, {5, 0}, {6, 1}};
    Ts().DrawRuby(Dc(), 0, 0, u"ル");
    for (int a = 0; a < 5; ++a) {
        EXPECT_EQ(PixelAt(*m_pPage, 90 + a, 3), c.expected[a]) << a;
        EXPECT_EQ(PixelAt(*m_pPage, 90 + a, 4), COLORREF(0xABCDEF)) << a;  // row 1: no ink
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ruby, RubyLevelTest,
    ::testing::Values(LevelCase{"Gray", false, {0, 0, 0x404040, 0x606060, 0xABCDEF}},
                      LevelCase{"Black", true, {0, 0, 0, 0, 0xABCDEF}}),
    [](const auto& p) { return std::string(p.param.szName); });

TEST_F(TypesetterTest, BlackRubyCommandAffectsOnlyNewGlyphs) {
    m_pPainter->glyphs[u'ア'] = {{0, 0}, {1, 0}};  // two light pixels: gray
    m_pPainter->glyphs[u'イ'] = {{0, 0}, {1, 0}};
    Ts().DrawRuby(Dc(), 0, 0, u"ア");
    Ts().SetBlackRuby(true);
    Ts().DrawRuby(Dc(), 0, 1, u"アイ");
    EXPECT_EQ(PixelAt(*m_pPage, 90, 3), 0x404040u);
    EXPECT_EQ(PixelAt(*m_pPage, 90, 11), 0x404040u);  // cached before the change
    EXPECT_EQ(PixelAt(*m_pPage, 90, 15), 0u);
}

TEST_F(TypesetterTest, RubyOffDrawsNothingAndLeavesTheCache) {
    TypesetSettings s;
    s.bShowRuby = false;
    Make({10, 8}, {10, 8}, s);
    Ts().DrawRuby(Dc(), 0, 0, u"かんじ");
    EXPECT_TRUE(OnlyTouched({}));
    EXPECT_EQ(Ts().m_nRubyCacheCount, 0);
    EXPECT_EQ(m_pPainter->CallsFor(GlyphRole::Ruby), 0);
}

TEST_F(TypesetterTest, RubyWithoutBaseFillsTheCacheButNotThePage) {
    Ts().DrawRuby(Dc(), -1, -1, DistinctChars(0, 40));  // long enough to flow twice
    EXPECT_TRUE(OnlyTouched({}));
    EXPECT_EQ(Ts().m_nRubyCacheCount, 40);
}

TEST_F(TypesetterTest, StaleCacheIsEmptiedByTheNextRuby) {
    Ts().DrawRuby(Dc(), 0, 0, u"アイ");
    Ts().m_bRubyCacheStale = true;
    Ts().DrawRuby(Dc(), 0, 0, u"イ");
    EXPECT_FALSE(Ts().m_bRubyCacheStale);
    EXPECT_EQ(Ts().m_nRubyCacheCount, 1);
    EXPECT_EQ(m_pPainter->CallsFor(GlyphRole::Ruby), 3);
    Ts().ClearRubyCache();
    EXPECT_EQ(Ts().m_nRubyCacheCount, 0);
}

TEST_F(TypesetterTest, ReLayoutEmptiesTheCacheOnlyWhenTheRubySizeChanges) {
    Ts().DrawRuby(Dc(), 0, 0, u"アイ");
    Ts().ComputeLayoutMetrics({}, {0, 0, 96, 48});
    EXPECT_EQ(Ts().m_nRubyCacheCount, 2);
    m_pPainter->ruby = {40, 24};
    Ts().ComputeLayoutMetrics({}, {0, 0, 96, 48});
    EXPECT_EQ(Ts().m_nRubyCacheCount, 0);
    EXPECT_EQ(Ts().m_rubyCache.GetWidth(), 200);   // 9 * 40 / 2 + 20
    EXPECT_EQ(Ts().m_rubyCache.GetHeight(), 480);  // 39 * 24 / 2 + 12
}

// Ruby of 40 x 24: slots of 20 x 12 reach x = 200 and y = 480, past a 160 x 400 surface.
TEST_F(TypesetterTest, LargeRubyGlyphsComeBackFromEverySlot) {
    Make({10, 8}, {40, 24});  // g = 21, column 0 at 65, its strip at 75
    Ts().DrawRuby(Dc(), -1, -1, DistinctChars(0, 399));
    for (int nSlot : {9, 39, 340, 398}) {
        m_pPage->BlendToward(kGray, 100);
        Ts().DrawRuby(Dc(), 0, 0, DistinctChars(nSlot, 1));
        EXPECT_EQ(Ink(*m_pPage), Block(75, 3, 94, 14)) << nSlot;
    }
    EXPECT_EQ(Ts().m_nRubyCacheCount, 399);
}

// An inkless glyph reduces to a slot of background; nothing around the slot changes,
// neither right of it (ruby 6 x 10, slots 3 x 5) nor below it (ruby 10 x 6, slots 5 x 3),
// as a square of max(rx, ry) / 2 would.
TEST_F(TypesetterTest, ReductionWritesOnlyItsOwnSlot) {
    for (CSize ruby : {CSize{6, 10}, CSize{10, 6}}) {
        Make({10, 8}, ruby);
        m_pPainter->glyphs[u'ア'] = {};
        const PixelSet before = PixelsOf(Ts().m_rubyCache, kWhite);
        Ts().DrawRuby(Dc(), -1, -1, u"ア");
        EXPECT_EQ(PixelsOf(Ts().m_rubyCache, kWhite),
                  before + Block(0, 0, ruby.cx / 2 - 1, ruby.cy / 2 - 1))
            << ruby.cx << " x " << ruby.cy;
    }
}

// ---- Annotations ---------------------------------------------------------------------

PixelSet Mark(int x, int y, const char* const* rows) {
    PixelSet set;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (rows[j][i] == '#') set.insert({x + i, y + j});
    return set;
}

struct EmphasisCase {
    const char* szName;
    const char16_t* szText;
    const char* rows[3];
};
class EmphasisKindTest : public TypesetterTest,
                         public ::testing::WithParamInterface<EmphasisCase> {};

// One quoted character before (0, 2): the mark at x = 80 + 11, y = 2 * 8 - 4.
TEST_P(EmphasisKindTest, DrawsTheKindsPattern) {
    const EmphasisCase& c = GetParam();
    Ts().m_strPageNote = u"before";
    Ts().DrawAnnotation(Dc(), 0, 2, c.szText);
    EXPECT_EQ(Ink(*m_pPage), Mark(91, 12, c.rows));
    EXPECT_EQ(Ts().m_strPageNote, u"before");
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, EmphasisKindTest,
    ::testing::Values(
        EmphasisCase{"Sesame", u"＃「Ｘ」に傍点", {"#..", ".#.", ".#."}},
        EmphasisCase{"WhiteSesame", u"＃「Ｘ」に白ゴマ傍点", {"##.", "#.#", ".##"}},
        EmphasisCase{"WhiteCircleBeatsCircle", u"＃「Ｘ」に白丸傍点", {".#.", "#.#", ".#."}},
        EmphasisCase{"BlackTriangle", u"＃「Ｘ」に黒三角傍点", {".#.", "###", "..."}},
        EmphasisCase{"WhiteTriangle", u"＃「Ｘ」に白三角傍点", {".#.", "#.#", "###"}},
        EmphasisCase{"DoubleCircleIsWhite", u"＃「Ｘ」に二重丸傍点", {".#.", "#.#", ".#."}},
        EmphasisCase{"SnakeEyeIsWhite", u"＃「Ｘ」に蛇の目傍点", {".#.", "#.#", ".#."}},
        EmphasisCase{"BlackCircle", u"＃「Ｘ」に丸傍点", {".#.", "###", ".#."}}),
    [](const auto& p) { return std::string(p.param.szName); });

const char* kSesame[3] = {"#..", ".#.", ".#."};

struct MarkRunCase {
    const char* szName;
    int c, k;
    const char16_t* szText;
    std::vector<CPoint> marks;  // top-left of each mark
};
class EmphasisRunTest : public TypesetterTest, public ::testing::WithParamInterface<MarkRunCase> {};

TEST_P(EmphasisRunTest, MarksTheQuotedCharactersBackwards) {
    const MarkRunCase& c = GetParam();
    Ts().DrawAnnotation(Dc(), c.c, c.k, c.szText);
    PixelSet expected;
    for (const CPoint& p : c.marks)
        expected = expected + Mark(p.x, p.y, kSesame);
    EXPECT_EQ(Ink(*m_pPage), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, EmphasisRunTest,
    ::testing::Values(
        // ＸＸＹＹ in rows 0..3, the annotation at row 4: rows 3 and 2.
        MarkRunCase{"TwoBeforeTheAnnotation", 0, 4, u"＃「ＹＹ」に傍点", {{91, 28}, {91, 20}}},
        // At the top of column 1: the last three cells of column 0.
        MarkRunCase{"TopOfColumnMovesToThePrevious",
                    1,
                    0,
                    u"＃「ＡＢＣ」に傍点",
                    {{91, 36}, {91, 28}, {91, 20}}},
        MarkRunCase{"OverAColumnEnd", 1, 2, u"＃「ＡＢＣ」に傍点", {{75, 12}, {75, 4}, {91, 36}}},
        // Only the first lies on this page.
        MarkRunCase{"PreviousPageNotDrawn", 0, 1, u"＃「ＡＢＣ」に傍点", {{91, 4}}},
        MarkRunCase{"NoCloseQuoteDrawsNothing", 0, 2, u"＃「ＡＢに傍点", {}},
        MarkRunCase{"EmphasisWithoutQuotesDrawsNothing", 0, 2, u"＃傍点", {}}),
    [](const auto& p) { return std::string(p.param.szName); });

// A line from (x, y) to (x, y + 4), its end not drawn, and (x - 1, y + 2), (x + 1, y + 2).
PixelSet Cross(int x, int y) {
    return {{x, y}, {x, y + 1}, {x, y + 2}, {x, y + 3}, {x - 1, y + 2}, {x + 1, y + 2}};
}

TEST_F(TypesetterTest, PlainAnnotationDrawsACrossAndBecomesThePageNote) {
    Ts().DrawAnnotation(Dc(), 0, 2, u"＃ここから２字下げ");
    EXPECT_EQ(Ink(*m_pPage), Cross(91, 12));
    EXPECT_EQ(Ts().m_strPageNote, u"ここから２字下げ");
}

TEST_F(TypesetterTest, PlainAnnotationAtAColumnTopMarksTheColumnBefore) {
    Ts().DrawAnnotation(Dc(), 1, 0, u"＃地付き");
    EXPECT_EQ(Ink(*m_pPage), Cross(91, 36));
    Make();
    Ts().DrawAnnotation(Dc(), 0, 0, u"＃地付き");  // on the previous page
    EXPECT_EQ(Ink(*m_pPage), PixelSet{});
    EXPECT_EQ(Ts().m_strPageNote, u"地付き");
}

TEST_F(TypesetterTest, ShortAnnotationKeepsThePageNote) {
    Ts().m_strPageNote = u"before";
    Ts().DrawAnnotation(Dc(), 0, 2, u"＃");
    Ts().DrawAnnotation(Dc(), 0, 3, u"＃二");
    EXPECT_EQ(Ts().m_strPageNote, u"before");
    EXPECT_EQ(Ink(*m_pPage), Cross(91, 12) + Cross(91, 20));
    Ts().DrawAnnotation(Dc(), 0, 4, u"＃レ点");
    EXPECT_EQ(Ts().m_strPageNote, u"レ点");
}

TEST_F(TypesetterTest, TextStartingWithEmphasisIsPlain) {
    Ts().DrawAnnotation(Dc(), 0, 2, u"傍点です");
    EXPECT_EQ(Ink(*m_pPage), Cross(91, 12));
    EXPECT_EQ(Ts().m_strPageNote, u"点です");
}

struct ReadingCase {
    const char* szName;
    const char16_t* szText;
    const char16_t* szNote;  // drawn as ruby beside the previous cell; null: a cross
};
class ReadingNoteTest : public TypesetterTest, public ::testing::WithParamInterface<ReadingCase> {};

// At (0, 2): the note runs from cell (0, 1), y = 8 + 3, one 5 x 4 block per character.
TEST_P(ReadingNoteTest, DrawsTheReadingAsRubyBesideTheCharacterBefore) {
    const ReadingCase& c = GetParam();
    Ts().DrawAnnotation(Dc(), 0, 2, c.szText);
    if (!c.szNote) {
        EXPECT_EQ(Ink(*m_pPage), Cross(91, 12));
        return;
    }
    const std::u16string note = c.szNote;
    EXPECT_EQ(Ink(*m_pPage), RubyBlocks(90, 11, int(note.size())));
    std::u16string made;
    for (const auto& call : m_pPainter->calls)
        made += call.ch;
    std::u16string distinct;
    for (char16_t ch : note)
        if (distinct.find(ch) == std::u16string::npos) distinct += ch;
    EXPECT_EQ(made, distinct);
    EXPECT_EQ(Ts().m_strPageNote, std::u16string(c.szText).substr(1));
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, ReadingNoteTest,
    ::testing::Values(ReadingCase{"ReadingWithKanji", u"＃「漢字」の読みは「かんじ」",
                                  u"かんじ？漢字"},
                      ReadingCase{"NinoJitenPrefix", u"＃「漢字」の読みは「かんじ」、二の字点",
                                  u"？かんじ？漢字"},
                      ReadingCase{"Yomiha", u"＃「漢」のよみは「かん」", u"かん？漢"},
                      ReadingCase{"GaijiWithoutKanji", u"＃「口＋亞」、※」で「あ」", u"あ"},
                      ReadingCase{"UnclosedDrawsNothing", u"＃「漢字」の読みは「かんじ", u""},
                      ReadingCase{"KeywordAtStartIsACross", u"読みは「かんじ」", nullptr}),
    [](const auto& p) { return std::string(p.param.szName); });

}  // namespace
