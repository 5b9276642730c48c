// tests/document/BookTextTest.cpp
#include "document/BookText.h"

#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"

namespace {

// Table-driven checks of ExtractTitleAndAuthor, plus one check of CBookText in its loaded and its
// empty form. Each row carries a text with the title and author expected from it, and the
// parameterised test runs once per row. The row's szName serves both as the suffix of the test's
// name and as its printout on failure, so names must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
struct TitleCase {
    const char* szName;
    std::u16string text;
    std::u16string title;
    std::u16string author;
    friend std::ostream& operator<<(std::ostream& os, const TitleCase& c) { return os << c.szName; }
};

class ExtractTitleAndAuthorTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ExtractTitleAndAuthorTest, TakesTheFirstTwoNonBlankLines) {
    std::u16string title, author;
    ExtractTitleAndAuthor(GetParam().text, title, author);
    EXPECT_EQ(title, GetParam().title);
    EXPECT_EQ(author, GetParam().author);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ExtractTitleAndAuthorTest,
    ::testing::Values(
        TitleCase{"CrLf", u"羅生門\r\n芥川龍之介\r\n本文\r\n", u"羅生門", u"芥川龍之介"},
        TitleCase{"CrOnly", u"羅生門\r芥川龍之介\r本文\r", u"羅生門", u"芥川龍之介"},
        // Without the line-feed rule an LF-only book would be all title.
        TitleCase{"LfOnly", u"罪と罰\nドストエフスキー\n本文\n", u"罪と罰", u"ドストエフスキー"},
        TitleCase{"BlankLinesSkipped", u"\r\n  \r\n羅生門\r\n\r\n\t\r\n芥川\r\n", u"羅生門",
                  u"芥川"},
        TitleCase{"Trimmed", u" \t羅生門 \r\n　芥川　\r\n", u"羅生門", u"芥川"},
        TitleCase{"RubyRemovedFromTitleOnly", u"｜東京《とうきょう》の春\r\n著《ちょ》者\r\n",
                  u"｜東京の春", u"著《ちょ》者"},
        TitleCase{"AnnotationStaysInTitle", u"題［＃「題」に傍点］\r\n著者\r\n",
                  u"題［＃「題」に傍点］", u"著者"},
        // The in-ruby state is not reset by a line end: a reading that spans a blank
        // line is still skipped.
        TitleCase{"RubySpansABlankLine", u"《よみ\r\n》題\r\n著者\r\n", u"題", u"著者"},
        TitleCase{"AuthorKeepsAStrayClosingBracket", u"題《だい\r\n》続き\r\n", u"題", u"》続き"},
        TitleCase{"NoLineEnd", u"題だけ", u"題だけ", u""}, TitleCase{"Empty", u"", u"", u""}),
    [](const auto& p) { return std::string(p.param.szName); });

TEST(BookTextTest, LoadedTextIsZeroTerminatedAndKeepsInnerZeros) {
    // The length 6 is given because a string built from the pointer alone would end at the inner
    // zero and hold four units: 題, CR, LF and a.
    auto p = CBookText::MakeLoaded(std::u16string(u"題\r\na\0b", 6));
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->Length(), 6);
    EXPECT_EQ(p->Data()[4], u'\0');
    EXPECT_EQ(p->Data()[5], u'b');
    // Index 6 is one past Length(): the terminator can be read but is not counted.
    EXPECT_EQ(p->Data()[6], u'\0');
    EXPECT_EQ(CBookText::MakeEmpty()->Data(), nullptr);
}

}  // namespace
