// tests/typeset/RichPixelTest.cpp: the pixels rich typesetting draws beyond the body
// rules — the size a 縦中横 group is fitted at, and a gaiji of two code points.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Font.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/typeset/SyntheticGlyphs.h"
#include "typeset/Typesetter.h"

namespace {

// Solid glyphs measured by the selected font's em (e pixels): a full-width character
// e x e, a half-width one (e + 1) / 2 wide and e high. So the fit of a group can be
// worked out by hand at any font size.
class CEmPainter final : public IGlyphPainter {
public:
    CSize Measure(CDC& dc, GlyphRole, char16_t ch) override {
        const CFont* pFont = dc.GetSelectedFont();
        const int e = pFont && pFont->Face() ? pFont->Face()->EmPixels() : 0;
        return {ch < 0x80 ? (e + 1) / 2 : e, e};
    }
    void Paint(CDC& dc, GlyphRole, char16_t, const CRect& rc, unsigned) override {
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                dc.SetPixel(x, y, RGB(0, 0, 0));
    }
};

// CEmPainter's sizes with the heading face told apart: in IPAex Gothic a half-width
// character is a whole em wide, and every glyph is painted in stripes (the rows an even
// number below the rectangle's top) rather than solid. Full-width glyphs leave two
// columns blank on either side, so that ink doubled to the right shows.
class CFacePainter final : public IGlyphPainter {
public:
    CSize Measure(CDC& dc, GlyphRole, char16_t ch) override {
        const int e = Em(dc);
        return {ch < 0x80 && !IsGothic(dc) ? (e + 1) / 2 : e, e};
    }
    void Paint(CDC& dc, GlyphRole, char16_t ch, const CRect& rc, unsigned) override {
        const bool bGothic = IsGothic(dc);
        const int x0 = ch < 0x80 ? rc.left : rc.left + 2, x1 = ch < 0x80 ? rc.right : rc.right - 2;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (!bGothic || (y - rc.top) % 2 == 0) dc.SetPixel(x, y, RGB(0, 0, 0));
    }

private:
    static int Em(CDC& dc) {
        const CFont* pFont = dc.GetSelectedFont();
        return pFont && pFont->Face() ? pFont->Face()->EmPixels() : 0;
    }
    static bool IsGothic(CDC& dc) {
        const CFont* pFont = dc.GetSelectedFont();
        return pFont && pFont->Face() && pFont->Face() == FindFontFace(u"IPAexGothic", Em(dc));
    }
};

// The rows y0, y0 + 2, ... up to y1 of the columns x0 to x1.
PixelSet Stripes(int x0, int y0, int x1, int y1) {
    PixelSet set;
    for (int y = y0; y <= y1; y += 2)
        for (int x = x0; x <= x1; ++x)
            set.insert({x, y});
    return set;
}

// The ink of texts drawn in font one over the other in cell, all from the pen origin that
// centres the first across the cell, on a page w x h as RichPixelTest::Layout makes it.
PixelSet InkInCell(CFont& font, int w, int h, const CRect& cell,
                   std::initializer_list<std::u16string_view> texts) {
    auto pPage = MakePage(w, h + 16, RGB(0x80, 0x80, 0x80));
    CDC& dc = *pPage->GetDC();
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CSize adv;
    EXPECT_TRUE(dc.GetTextExtentExPointW(*texts.begin(), &adv));
    const int x = (cell.Width() - adv.cx) / 2;
    for (std::u16string_view text : texts)
        dc.ExtTextOutW(x, cell.top, 0, &cell, text);
    return Ink(*pPage);
}

class RichPixelTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    // Lays out page 0 of text, rich, on a w x h text area; the page one row taller.
    std::unique_ptr<CDibSurface> Layout(CTypesetter& ts, const std::u16string& text, int w, int h) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        EXPECT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
        TypesetSettings s;
        s.bRich = true;
        ts.ComputeLayoutMetrics(s, {0, 0, w, h});
        m_doc.PageStarts().Set(0, 0);
        auto pPage = MakePage(w, h + 16, RGB(0x80, 0x80, 0x80));
        std::vector<std::u16string> notes;
        ts.LayoutPage(*pPage->GetDC(), m_doc, 0, notes, false, nullptr);
        return pPage;
    }

    // The ink of the first 13 pixel rows of text laid out in the body font szFace, with
    // the test's painter: the first column's first cell and what lies beside it.
    PixelSet FirstCellInk(const char16_t* szFace, const char16_t* szText) {
        WriteProfileString(u"FONT", u"NAME", szFace);
        CTypesetter ts(std::make_unique<CFacePainter>());
        const auto pPage = Layout(ts, szText, 22, 13 * 3);
        PixelSet cells;
        for (const auto& p : Ink(*pPage))
            if (p.first < 13) cells.insert(p);
        return cells;
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
};

// The body is 100 tenths of a point: e = 13, cells 13 x 13; the ruby 120 tenths (e = 16):
// gap 16 / 2 + 1 = 9, so one column of 22 pixels whose left is x = 0; cell (0, 0)'s box from y = 3.
// A group of n half-width characters is fitted at the largest p <= 13 with n (p + 1) / 2 <= 13, its
// advances centred across the cell and each glyph centred down the 13-pixel box.
TEST_F(RichPixelTest, AGroupTakesTheLargestSizeThatFitsTheCellCentred) {
    struct Case {
        const char16_t* szText;
        PixelSet expected;
    };
    for (const Case& c : {
             // p = 8: 3 x 4 = 12 (p = 9 would give 15); x from (13 - 12) / 2 = 0, y from
             // 3 + (13 - 8) / 2 = 5.
             Case{u"123［＃「123」は縦中横］", Block(0, 5, 11, 12)},
             // p = 12: 2 x 6 = 12 (p = 13 would give 14); y from 3 + (13 - 12) / 2 = 3.
             Case{u"１２［＃「１２」は縦中横］", Block(0, 3, 11, 14)},
             // p = 13: 7; x from (13 - 7) / 2 = 3.
             Case{u"7［＃「7」は縦中横］", Block(3, 3, 9, 15)},
         }) {
        CTypesetter ts(std::make_unique<CEmPainter>());
        const auto pPage = Layout(ts, c.szText, 22, 13 * 3);
        EXPECT_EQ(Ink(*pPage), c.expected) << Utf16ToUtf8(c.szText);
    }
}

// 1-4-87 is か with the combining semi-voiced mark (U+304B U+309A): both are drawn in
// the ※'s cell from the same pen origin, as the two drawn one over the other by hand.
TEST_F(RichPixelTest, AGaijisSecondCodePointIsDrawnAtThePenOriginOfTheFirst) {
    CTypesetter ts(std::make_unique<CSyntheticPainter>());
    // Synthetic cells 10 x 8, gap 6: one column of 16 pixels, its left at x = 0.
    const auto pPage = Layout(ts, u"※［＃「か゜」、1-4-87］", 16, 8 * 3);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, u"Tahoma"));  // the body font
    const CRect cell{0, 3, 10, 11};
    const PixelSet expected = InkInCell(font, 16, 8 * 3, cell, {u"か", u"\u309A"});
    EXPECT_EQ(Ink(*pPage), expected);
    // The mark has ink of its own there: the check sees it.
    EXPECT_NE(InkInCell(font, 16, 8 * 3, cell, {u"か"}), expected);
}

}  // namespace

namespace {

// A group or a gaiji that a heading covers takes the heading face, as the heading's
// other characters do: a group is fitted by that face's advances. The body is IPAex
// Mincho, so the heading face is a font of its own and no ink is doubled. Cells 13 x 13
// (e = 13) as above; cell (0, 0)'s box from y = 3, the marker cross of a heading that
// names nothing placed right of x = 13, outside what is compared.
//   12 in the body face: p = 12 (2 x 6 = 12), solid from (0, 3) to (11, 14).
//   12 in the heading face: p = 6 (2 x 6 = 12), x from 0, y from 3 + (13 - 6) / 2 = 6,
//   stripes to (11, 11).
//   攢 (1-85-6) by the body rules, both fonts have it: columns 2 to 10, rows 3 to 15.
TEST_F(RichPixelTest, GroupsAndGaijiInAHeadingTakeTheHeadingFace) {
    struct Case {
        const char16_t* szText;
        PixelSet expected;
    };
    const PixelSet groupBody = Block(0, 3, 11, 14), groupHeading = Stripes(0, 6, 11, 11);
    const PixelSet gaijiBody = Block(2, 3, 10, 15), gaijiHeading = Stripes(2, 3, 10, 15);
    for (const Case& c : {
             Case{u"12［＃「12」は縦中横］", groupBody},
             Case{u"［＃中見出し］12［＃「12」は縦中横］［＃中見出し終わり］", groupHeading},
             Case{u"［＃小見出し］12［＃「12」は縦中横］", groupHeading},
             Case{u"12［＃「12」は縦中横］［＃「12」は中見出し］", groupHeading},
             // A quote naming part of a group names no cell.
             Case{u"12［＃「12」は縦中横］［＃「2」は中見出し］", groupBody},
             Case{u"※［＃「丸」、1-85-6］", gaijiBody},
             Case{u"［＃ここから大見出し］※［＃「丸」、1-85-6］［＃ここで大見出し終わり］",
                  gaijiHeading},
             // The quote writes the gaiji as the text does.
             Case{u"※［＃「丸」、1-85-6］［＃「※［＃「丸」、1-85-6］」は中見出し］", gaijiHeading},
             Case{u"※［＃「丸」、1-85-6］［＃「※」は中見出し］", gaijiBody},
         }) {
        EXPECT_EQ(FirstCellInk(u"IPAexMincho", c.szText), c.expected) << Utf16ToUtf8(c.szText);
    }
}

// Where the heading face is the body font's own file, a heading's group or gaiji is the
// body face's ink doubled one pixel to the right, within the cell: the group's stripes
// reach x = 12, the gaiji's x = 11; outside the heading they do not.
TEST_F(RichPixelTest, AHeadingInTheBodyFontDoublesTheInkOfGroupsAndGaiji) {
    struct Case {
        const char16_t* szText;
        PixelSet expected;
    };
    for (const Case& c : {
             Case{u"12［＃「12」は縦中横］", Stripes(0, 6, 11, 11)},
             Case{u"［＃中見出し］12［＃「12」は縦中横］［＃中見出し終わり］",
                  Stripes(0, 6, 12, 11)},
             Case{u"※［＃「丸」、1-85-6］", Stripes(2, 3, 10, 15)},
             Case{u"※［＃「丸」、1-85-6］［＃「※［＃「丸」、1-85-6］」は小見出し］",
                  Stripes(2, 3, 11, 15)},
         }) {
        EXPECT_EQ(FirstCellInk(u"IPAexGothic", c.szText), c.expected) << Utf16ToUtf8(c.szText);
    }
}

// A heading's gaiji of two code points is drawn upright from the heading font, the
// second at the first's pen origin: IPAex Gothic's か and ゜, not the body's Mincho.
TEST_F(RichPixelTest, AHeadingsGaijiOfTwoCodePointsIsDrawnFromTheHeadingFont) {
    WriteProfileString(u"FONT", u"NAME", u"IPAexMincho");
    CTypesetter ts(std::make_unique<CFacePainter>());
    const auto pPage =
        Layout(ts, u"［＃中見出し］※［＃「か゜」、1-4-87］［＃中見出し終わり］", 22, 13 * 3);
    const auto drawn = [](std::u16string_view face) {
        CFont font;
        EXPECT_TRUE(font.CreatePointFont(100, face));
        return InkInCell(font, 22, 13 * 3, CRect{0, 3, 13, 16}, {u"か", u"\u309A"});
    };
    const PixelSet gothic = drawn(u"IPAexGothic");
    EXPECT_EQ(Ink(*pPage), gothic);
    EXPECT_NE(drawn(u"IPAexMincho"), gothic);  // the faces' ink differs: the check sees it
}

// Neither IPAex font has ☉ (U+2609): in a heading too it comes upright from the font
// fontconfig offers for it (DejaVu Sans here), centred by its advance.
TEST_F(RichPixelTest, AHeadingsGaijiTheHeadingFontLacksComesFromFontconfigsFont) {
    WriteProfileString(u"FONT", u"NAME", u"IPAexMincho");
    CTypesetter ts(std::make_unique<CFacePainter>());
    const auto pPage =
        Layout(ts, u"［＃中見出し］※［＃「太陽」、U+2609］［＃中見出し終わり］", 22, 13 * 3);
    CFont font;
    ASSERT_TRUE(font.CreateFontForChar(0x2609, 100));
    auto pExpected = MakePage(22, 13 * 3 + 16, RGB(0x80, 0x80, 0x80));
    CDC& dc = *pExpected->GetDC();
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CSize adv;
    ASSERT_TRUE(dc.GetTextExtentExPointW(u"\u2609", &adv));
    const CRect cell{0, 3, 13, 16};
    dc.ExtTextOutW((cell.Width() - adv.cx) / 2, cell.top, 0, &cell, u"\u2609");
    const PixelSet expected = Ink(*pExpected);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Ink(*pPage), expected);
}

}  // namespace
