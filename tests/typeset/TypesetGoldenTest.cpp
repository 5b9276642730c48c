// tests/typeset/TypesetGoldenTest.cpp: pages laid out with the real fonts (IPAex, pinned by
// the project's fontconfig file) against reviewed images in tests/golden/typeset.
// TATEBON_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Profile.h"
#include "tests/platform/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "typeset/Typesetter.h"

namespace {

// Bi-level glyphs from pinned fonts come out the same but for small differences between
// FreeType versions.
constexpr int kTolerance = 8;

// Fonts twice the default size, so the images can be read: body 200, ruby 100 tenths.
class TypesetGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppProfile();
        WriteProfileString(u"FONT", u"NAME", u"IPAexMincho");
        WriteProfileInt(u"FONT", u"BODY", 200);
        WriteProfileInt(u"FONT", u"RUBY", 100);
        std::filesystem::create_directories(SourceDir() + "/tests/golden/typeset");
        std::filesystem::create_directories(BinaryDir() + "/golden-out/typeset");
    }
    void TearDown() override { ResetAppProfile(); }

    // A text area of nColumns columns and nRows ordinary cells.
    void MakeGrid(int nColumns, int nRows, TypesetSettings s = {}) {
        m_ts.ComputeLayoutMetrics(s, {0, 0, 1000, 1000});
        const int w = m_ts.m_sizeBody.cx + m_ts.m_nColumnGap, h = m_ts.m_sizeBody.cy;
        m_rcText = {0, 0, nColumns * w, (nRows + 1) * h + 4};
        m_ts.ComputeLayoutMetrics(s, m_rcText);
        ASSERT_EQ(m_ts.m_nColumnsPerPage, nColumns);
        ASSERT_EQ(m_ts.m_nCharsPerColumn, nRows);
    }
    void Open(const std::u16string& text) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
        m_doc.PageStarts().Set(0, 0);
    }
    // Lays out the pages from 0 side by side, the first on the right as a reader turns
    // them, with a gray line between.
    void ExpectPages(const std::string& strName, int nPages = 1) {
        const int W = m_rcText.Width(), H = m_rcText.Height();
        CDibSurface sheet;
        ASSERT_TRUE(sheet.Create(nPages * (W + 2) - 2, H));
        sheet.CreateDC();
        sheet.BlendToward(RGB(0x80, 0x80, 0x80), 100);
        for (int p = 0; p < nPages; ++p) {
            CDibSurface page;
            ASSERT_TRUE(page.Create(W, H));
            page.CreateDC();
            page.BlendToward(RGB(0xFF, 0xFF, 0xFF), 100);
            m_ts.LayoutPage(*page.GetDC(), m_doc, p, m_notes, false, nullptr);
            sheet.GetDC()->BitBlt((nPages - 1 - p) * (W + 2), 0, W, H, page.GetDC(), 0, 0, SRCCOPY);
        }
        ExpectMatchesGolden(*sheet.GetBitmap(), "typeset/" + strName, kTolerance);
    }
    TypesetSettings Hide() {
        TypesetSettings s;
        s.bHideAnnotations = true;
        return s;
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    CTypesetter m_ts;
    CRect m_rcText;
    std::vector<std::u16string> m_notes;
};

TEST_F(TypesetGoldenTest, RubyBesideItsBase) {
    MakeGrid(4, 7);
    Open(u"漢字《かんじ》です\r\n｜カタカナ《かたかな》\r\n人々《ひとびと》\r\nひらがな《るび》");
    ExpectPages("ruby_bases");
}

// The first column ends in た; 。 and 」 share its hanging cell.
TEST_F(TypesetGoldenTest, PunctuationHangsBelowTheLastCell) {
    MakeGrid(3, 5);
    Open(u"あいうえた。」かきく");
    ExpectPages("hanging");
}

TEST_F(TypesetGoldenTest, TurnedAndUprightCharacters) {
    MakeGrid(4, 7);
    Open(u"「かぎ」（丸）\r\n［角］ＡＢ１２\r\n人々、。’”");
    ExpectPages("turned_set");
}

TEST_F(TypesetGoldenTest, SmallKanaAndLongVowel) {
    MakeGrid(3, 6);
    Open(u"まったく\r\nマッタク\r\nーー｜｜-");
    ExpectPages("kana_and_bar");
}

TEST_F(TypesetGoldenTest, EmphasisKinds) {
    MakeGrid(8, 3, Hide());
    std::u16string text;
    for (const char16_t* kind : {u"傍点", u"白ゴマ傍点", u"丸傍点", u"白丸傍点", u"黒三角傍点",
                                 u"白三角傍点", u"二重丸傍点", u"蛇の目傍点"})
        text += std::u16string(u"強調［＃「強調」に") + kind + u"］\r\n";
    Open(text);
    ExpectPages("emphasis_kinds");
}

TEST_F(TypesetGoldenTest, MarkerCrossAndReadingNote) {
    MakeGrid(2, 7, Hide());
    Open(u"字下げ［＃ここから２字下げ］\r\n漢字［＃「漢字」の読みは「かんじ」］です");
    ExpectPages("cross_and_reading");
    EXPECT_EQ(m_ts.m_strPageNote, u"「漢字」の読みは「かんじ」");
}

// Column 2 ends the page; the annotation after its last cell is drawn there, and the
// next page starts after it.
TEST_F(TypesetGoldenTest, AnnotationAfterTheLastCellOfAPage) {
    MakeGrid(3, 4, Hide());
    Open(u"あいうえかきくけさしすせ［＃「せ」に白丸傍点］そたち");
    ExpectPages("annotation_at_page_end", 2);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 23);
}

TEST_F(TypesetGoldenTest, KeepLastLineRepeatsTheLastColumn) {
    TypesetSettings s;
    s.bKeepLastLine = true;
    MakeGrid(3, 4, s);
    Open(u"あいうえかきくけさしすせそたちつ");
    ExpectPages("keep_last_line", 2);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 8);
}

}  // namespace
