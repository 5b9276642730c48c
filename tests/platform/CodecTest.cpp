// tests/platform/CodecTest.cpp
#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the conversions between bytes and text: CP932 in both directions, UTF-8 in both
// directions, and the lookup of JIS X 0213 plane, row and cell. Decode unwraps the optional result
// of DecodeCp932 and turns a missing converter into visible text, so that a table row fails with a
// readable difference. The converter's name is shared state: a test that replaces it must restore
// it with nullptr, or later decoding fails.
std::u16string Decode(const std::vector<uint8_t>& bytes) {
    return DecodeCp932(bytes).value_or(u"(no converter)");
}

struct DecodeCase {
    const char* szName;
    std::vector<uint8_t> bytes;
    std::u16string expected;
    friend std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
        return os << c.szName;
    }
};

class DecodeCp932Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCp932Test, DecodesByMicrosoftsTableAndSubstitutesTheRest) {
    EXPECT_EQ(Decode(GetParam().bytes), GetParam().expected);
}

// A lead byte with a valid trail is consumed as a pair even when no character is assigned: 85 40
// gives one ・. With an invalid trail, just the lead is replaced and the next byte is read afresh,
// so 81 20 78 gives ・, a space and x. This keeps line breaks after a stray lead.
INSTANTIATE_TEST_SUITE_P(
    Cp932, DecodeCp932Test,
    ::testing::Values(
        // Microsoft's own mappings, which plain Shift-JIS tables lack or differ on.
        DecodeCase{"WaveDash", {0x81, 0x60}, u"\uFF5E"},
        DecodeCase{"HorizontalBar", {0x81, 0x5C}, u"\u2015"},
        DecodeCase{"ParallelTo", {0x81, 0x61}, u"\u2225"},
        DecodeCase{"FullwidthMinus", {0x81, 0x7C}, u"\uFF0D"},
        DecodeCase{"BackslashStaysBackslash", {0x5C}, u"\\"},
        DecodeCase{"CircledOne", {0x87, 0x40}, u"\u2460"},
        DecodeCase{"AsciiAndKanaAndKanji", {'a', 0xB1, 0x88, 0x9F, 0x82, 0xA0}, u"aｱ亜あ"},
        DecodeCase{"ZeroByteIsACharacter", {'a', 0x00, 'b'}, std::u16string(u"a\0b", 3)},
        DecodeCase{"LeadAndTrailWithoutCharacterIsOneDot", {'a', 0x85, 0x40, 'b'}, u"a・b"},
        DecodeCase{"Byte80", {0x80, 'a'}, u"・a"}, DecodeCase{"ByteA0", {0xA0}, u"・"},
        DecodeCase{"BytesFDtoFF", {0xFD, 0xFE, 0xFF}, u"・・・"},
        DecodeCase{"LeadWithoutTrailKeepsTheNextByte", {0x81, 0x20, 'x'}, u"・ x"},
        DecodeCase{"LeadBeforeLineBreak", {0x88, '\r', '\n'}, u"・\r\n"},
        DecodeCase{"LoneFinalLead", {'a', 0x82}, u"a・"}, DecodeCase{"Empty", {}, u""}),
    [](const auto& p) { return std::string(p.param.szName); });

TEST(DecodeCp932Test, NeverYieldsMoreCodeUnitsThanBytes) {
    std::vector<uint8_t> all;
    // Each of the 256 first bytes meets second bytes at and around the borders of the trail ranges
    // 40–7E and 80–FC. A buffer with one code unit per input byte is thus large enough.
    for (int a = 0; a < 256; ++a)
        for (int b : {0x00, 0x3F, 0x40, 0x7F, 0x80, 0xA0, 0xFC, 0xFD}) {
            all.push_back(static_cast<uint8_t>(a));
            all.push_back(static_cast<uint8_t>(b));
        }
    EXPECT_LE(Decode(all).size(), all.size());
}

TEST(DecodeCp932Test, FailsWithoutAConverterRatherThanGuess) {
    SetCp932ConverterNameForTests("TATEBON-NO-SUCH-CONVERTER");
    const std::vector<uint8_t> bytes = {'a', 0x88, 0x9F};
    EXPECT_EQ(DecodeCp932(bytes), std::nullopt);
    // Even empty input fails without a converter, so nullopt reports the missing converter and
    // says nothing about the bytes.
    EXPECT_EQ(DecodeCp932({}), std::nullopt);
    SetCp932ConverterNameForTests(nullptr);
    EXPECT_EQ(DecodeCp932(bytes), std::u16string(u"a亜"));
}

TEST(EncodeCp932Test, RoundTripsWhatDecodingProduces) {
    // Includes the characters on which CP932 tables differ, so encoder and decoder must use the
    // same mappings for the text to come back.
    const std::u16string text = u"羅生門\r\n芥川龍之介 ～―∥－\\①ｱ";
    const std::string bytes = EncodeCp932(text);
    EXPECT_EQ(Decode(std::vector<uint8_t>(bytes.begin(), bytes.end())), text);
}

TEST(EncodeCp932Test, UnmappableBecomesQuestionMark) {
    // Substitution goes by UTF-16 code unit: é is one unit and gives one question mark, while the
    // emoji is a surrogate pair and gives two.
    EXPECT_EQ(EncodeCp932(u"a\u00E9b\U0001F600"), "a?b??");
    EXPECT_EQ(EncodeCp932(u"亜"), "\x88\x9F");
}

TEST(Utf8Test, RoundTripsAndReplacesMalformedInput) {
    EXPECT_EQ(Utf16ToUtf8(u"羅生門 é 😀"), "羅生門 é 😀");
    EXPECT_EQ(Utf8ToUtf16("羅生門 é 😀"), u"羅生門 é 😀");
    // The literal is split because b is a hex digit and would extend the \xFF escape. The cut-off
    // sequence E3 81 yields one U+FFFD for each of its two bytes.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xE3\x81"),
              u"a\uFFFDb\uFFFD\uFFFD");
    // A surrogate without its partner has no UTF-8 form and becomes U+FFFD, written as EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace

namespace {

// Codes of both planes, combining pairs, beyond the BMP, markup look-alikes and a code
// without a character, as glibc's EUC-JISX0213 has them.
TEST(JisX0213Test, MapsPlaneRowCellToCodePoints) {
    struct Case {
        int p, r, c;
        std::u32string expected;
    };
    const Case cases[] = {
        {1, 85, 6, U"\u6522"},
        {2, 1, 79, U"\u50AA"},
        {1, 13, 22, U"\u2161"},
        {1, 4, 87, U"\u304B\u309A"},
        {2, 94, 86, U"\U0002A6B2"},
        {1, 1, 52, U"\u300A"},
        {1, 4, 92, U""},
        {1, 2, 22, U"\u303B"},
        {0, 1, 1, U""},
        {3, 1, 1, U""},
        {1, 95, 1, U""},
        {1, 1, 0, U""},
    };
    for (const Case& c : cases) {
        // Two slots are needed because a code may map to a base character and a combining mark, as
        // 1-4-87 does. The return value says how many are filled; it is 0 for an unassigned code
        // or one out of range.
        char32_t out[2] = {};
        const int n = DecodeJisX0213(c.p, c.r, c.c, out);
        EXPECT_EQ(std::u32string(out, n), c.expected) << c.p << "-" << c.r << "-" << c.c;
    }
}

}  // namespace
