// tests/typeset/RichPixelTest.cpp: the pixels rich typesetting draws beyond the body
// rules — the size a 縦中横 group is fitted at, and a gaiji of two code points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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
    auto pExpected = MakePage(16, 8 * 3 + 16, RGB(0x80, 0x80, 0x80));
    CDC& dc = *pExpected->GetDC();
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CSize adv;
    ASSERT_TRUE(dc.GetTextExtentExPointW(u"か", &adv));
    const CRect cell{0, 3, 10, 11};
    const int x = (cell.Width() - adv.cx) / 2;
    dc.ExtTextOutW(x, cell.top, 0, &cell, u"か");
    dc.ExtTextOutW(x, cell.top, 0, &cell, u"\u309A");

    const PixelSet expected = Ink(*pExpected);
    EXPECT_EQ(Ink(*pPage), expected);
    // The mark has ink of its own there: the check sees it.
    auto pBase = MakePage(16, 8 * 3 + 16, RGB(0x80, 0x80, 0x80));
    CDC& base = *pBase->GetDC();
    base.SelectObject(&font);
    base.SetBkMode(TRANSPARENT);
    base.SetTextColor(RGB(0, 0, 0));
    base.ExtTextOutW(x, cell.top, 0, &cell, u"か");
    EXPECT_NE(Ink(*pBase), expected);
}

}  // namespace
