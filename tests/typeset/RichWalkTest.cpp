// tests/typeset/RichWalkTest.cpp: rich typesetting — which annotations it knows, and
// that pagination and layout agree on every page start and state it gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/typeset/RichFormsReference.h"
#include "tests/typeset/SyntheticGlyphs.h"
#include "typeset/PageCheck.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/RichForms.h"
#include "typeset/Typesetter.h"

namespace {

using richforms::Form;

// Classifies s as if the walk stood on its first character, so every offset in the result counts
// from there. Past the end peek gives -1, which no code unit can equal, so a text that stops early
// reads as ended and not as some character.
richforms::Annotation ClassifyText(const std::u16string& s, bool bAfterKome = false) {
    const auto peek = [&](int i) { return i < static_cast<int>(s.size()) ? s[i] : -1; };
    return richforms::Classify(peek, bAfterKome);
}

std::string Hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
    return buf;
}

// Every field of an answer, so that two classifiers are compared whole and a mismatch
// shows both.
std::string Describe(const richforms::Annotation& a) {
    return "form " + std::to_string(static_cast<int>(a.form)) + " length " +
           std::to_string(a.nLength) + " n " + std::to_string(a.n) + " m " + std::to_string(a.m) +
           " level " + std::to_string(a.nLevel) + (a.bFromHere ? " from here" : "") + " quote " +
           std::to_string(a.nQuoteStart) + "+" + std::to_string(a.nQuoteLength) + " code " +
           std::to_string(a.nPlane) + "-" + std::to_string(a.nRow) + "-" + std::to_string(a.nCell) +
           " U+" + Hex(a.nCodePoint);
}

TEST(RichFormsTest, KnowsTheFormsAndTheirAmounts) {
    struct Case {
        const char16_t* szText;
        Form form;
        int n = 0, m = 0, nLevel = 0;
    };
    const Case cases[] = {
        {u"［＃３字下げ］", Form::LineIndent, 3},
        {u"［＃12字下げ］", Form::LineIndent, 12},
        {u"［＃天から２字下げ］", Form::LineIndent, 2},
        {u"［＃300字下げ］", Form::LineIndent, 255},
        {u"［＃ここから２字下げ］", Form::BlockIndent, 2, 2},
        {u"［＃ここから２字下げ、折り返して３字下げ］", Form::BlockIndent, 2, 3},
        {u"［＃ここから２字下げ、地付き］", Form::BlockIndent, 2, 2},
        {u"［＃ここから改行天付き、折り返して１字下げ］", Form::BlockIndent, 0, 1},
        {u"［＃ここで字下げ終わり］", Form::BlockIndentEnd},
        {u"［＃地付き］", Form::LineAlign, 0, 0},
        {u"［＃地から１字上げ］", Form::LineAlign, 0, 1},
        {u"［＃ここから地付き］", Form::BlockAlign, 0, 0},
        {u"［＃ここから地から２字上げ］", Form::BlockAlign, 0, 2},
        {u"［＃ここで地付き終わり］", Form::BlockAlignEnd},
        {u"［＃ここで字上げ終わり］", Form::BlockAlignEnd},
        {u"［＃改ページ］", Form::Break},
        {u"［＃改丁］", Form::Break},
        {u"［＃改段］", Form::Break},
        {u"［＃改見開き］", Form::Break},
        {u"［＃「20」は縦中横］", Form::Tatechuyoko},
        {u"［＃「序」は大見出し］", Form::Heading, 0, 0, 1},
        {u"［＃「一「二」三」は同行中見出し］", Form::Heading, 0, 0, 2},
        {u"［＃「序」は窓小見出し］", Form::Heading, 0, 0, 3},
        {u"［＃中見出し］", Form::HeadingBlock, 0, 0, 2},
        {u"［＃ここから大見出し］", Form::HeadingBlock, 0, 0, 1},
        {u"［＃ここで中見出し終わり］", Form::HeadingBlockEnd, 0, 0, 2},
        {u"［＃小見出し終わり］", Form::HeadingBlockEnd, 0, 0, 3},
        {u"［＃レ］", Form::Kaeriten},
        {u"［＃一レ］", Form::Kaeriten},
        {u"［＃上中下］", Form::Kaeriten},
        {u"［＃「字」に傍点］", Form::Emphasis},
        // The commonest form is told at once while X is short, the same as ever.
        {u"［＃「一二三四五六七八」に傍点］", Form::Emphasis},
        {u"［＃「一二三四五六七八九」に傍点］", Form::Emphasis},
        {u"［＃「「字」」に傍点］", Form::Emphasis},
        {u"［＃「字」に白丸傍点］", Form::Emphasis},
        {u"［＃「漢字」の読みは「かんじ」］", Form::ReadingNote},
        // Malformed or unknown: as ever.
        {u"［＃字下げ］", Form::Unknown},
        {u"［＃ここから字下げ］", Form::Unknown},
        {u"［＃ここから改行天付き］", Form::Unknown},
        {u"［＃２字下げて］", Form::Unknown},
        {u"［＃地から字上げ］", Form::Unknown},
        {u"［＃「X」は縦中横です］", Form::Unknown},
        {u"［＃「序」は特大見出し］", Form::Unknown},
        {u"［＃ここで見出し終わり］", Form::Unknown},
        {u"［＃レレレレ］", Form::Unknown},
        {u"［＃割り注］", Form::Unknown},
        {u"［＃］", Form::Unknown},
        {u"［３字下げ］", Form::Unknown},
        {u"［＃３字下げ", Form::Unknown},
        {u"［＃３字下げ\r\n］", Form::Unknown},
        {u"［＃３字\n下げ］", Form::Unknown},
        {u"［＃「字」に傍点", Form::Unknown},
        {u"［＃「字］」に傍点］", Form::Unknown},
        {u"［＃「字\n」に傍点］", Form::Unknown},
    };
    for (const Case& c : cases) {
        const richforms::Annotation a = ClassifyText(c.szText);
        const std::string name = Utf16ToUtf8(c.szText);
        // Read in place from a buffer, the same answer.
        const std::u16string t(c.szText);
        const richforms::Annotation b =
            richforms::ClassifyBuffer(t.data(), static_cast<int64_t>(t.size()), false);
        EXPECT_EQ(Describe(b), Describe(a)) << name;
        EXPECT_EQ(a.form, c.form) << name;
        if (a.form == Form::Unknown) {
            EXPECT_EQ(a.nLength, 0) << name;
            continue;
        }
        EXPECT_EQ(a.nLength, static_cast<int>(std::u16string(c.szText).find(u'］')) + 1) << name;
        EXPECT_EQ(a.n, c.n) << name;
        EXPECT_EQ(a.m, c.m) << name;
        EXPECT_EQ(a.nLevel, c.nLevel) << name;
    }
}

// 傍点 right after ＃ is at index 1 of the text and is emphasis, as drawing has it.
TEST(RichFormsTest, EmphasisIsWhatDrawingTakesForIt) {
    EXPECT_EQ(ClassifyText(u"［＃傍点］").form, Form::Emphasis);
    EXPECT_EQ(ClassifyText(u"［傍点］").form, Form::Unknown);
    // After ※ only a gaiji is recognised, whatever the text holds.
    EXPECT_EQ(ClassifyText(u"［＃「字」に傍点］", true).form, Form::Unknown);
    // The same 傍点 text with a code after the 、 becomes a gaiji, so after ※ the code decides and
    // the word 傍点 does not.
    EXPECT_EQ(ClassifyText(u"［＃傍点、U+5B57］", true).form, Form::Gaiji);
}

TEST(RichFormsTest, QuoteFormsGiveTheQuotedTextFromTheFirstToTheLastBracket) {
    // The quote starts at index 3, after ［＃「, and is 5 long. Ending it at the first 」 would give
    // only 一「二 and lose the rest of the name.
    const std::u16string s = u"［＃「一「二」三」は中見出し］";
    const richforms::Annotation a = ClassifyText(s);
    // Must hold before the quote's offsets are used: they mean something only for a form that
    // quotes text.
    ASSERT_EQ(a.form, Form::Heading);
    EXPECT_EQ(s.substr(a.nQuoteStart, a.nQuoteLength), u"一「二」三");
}

// A heading's quote writes a gaiji as the text does, ※［＃…］: Classify leaves such a
// bracket unknown at its first ］, and read again it is a heading to the ］ that closes
// it. No other form is read past its first ］, and without a closing ］ within reach
// (the 255th code unit after the ［, here after 232 あ), or with a line end first, it
// is no form. A bracket Classify knows is not one (the walk asks only about unknown ones).
TEST(RichFormsTest, AHeadingsQuoteMayHoldGaijiBrackets) {
    struct Case {
        std::u16string text;
        Form form;
        std::u16string quote;
    };
    const std::u16string gaiji = u"※［＃「丸」、1-85-6］";
    const Case cases[] = {
        {u"［＃「" + gaiji + u"章」は中見出し］", Form::Heading, gaiji + u"章"},
        {u"［＃「第" + gaiji + u"※［＃白ゴマ、1-3-29］」は同行小見出し］", Form::Heading,
         u"第" + gaiji + u"※［＃白ゴマ、1-3-29］"},
        {u"［＃「" + gaiji + u"」に傍点］", Form::Unknown, {}},
        {u"［＃「" + gaiji + u"」は縦中横］", Form::Unknown, {}},
        {u"［＃「［＃「丸」、1-85-6］」は中見出し］", Form::Unknown, {}},  // no ※
        {u"［＃「序」は中見出し］", Form::Unknown, {}},                    // nothing nested
        {u"［＃「" + gaiji + u"」は中見出し", Form::Unknown, {}},
        {u"［＃「" + gaiji + u"」は中見出し\n］", Form::Unknown, {}},
        {u"［＃「" + gaiji + std::u16string(233, u'あ') + u"」は中見出し］", Form::Unknown, {}},
        {u"［＃「" + gaiji + std::u16string(232, u'あ') + u"」は中見出し］", Form::Heading,
         gaiji + std::u16string(232, u'あ')},
    };
    for (const Case& c : cases) {
        const std::string name = Utf16ToUtf8(c.text);
        if (c.form == Form::Heading) {
            EXPECT_FALSE(ClassifyText(c.text).IsKnown()) << name;
        }
        const auto at = [&](int i) { return i < static_cast<int>(c.text.size()) ? c.text[i] : -1; };
        const richforms::Annotation a = richforms::ClassifyQuoteWithGaiji(at);
        EXPECT_EQ(a.form, c.form) << name;
        if (a.form != Form::Heading) {
            EXPECT_EQ(a.nLength, 0) << name;
            continue;
        }
        EXPECT_EQ(a.nLevel, c.text.find(u"小") != std::u16string::npos ? 3 : 2) << name;
        EXPECT_EQ(a.nLength, static_cast<int>(c.text.size())) << name;
        EXPECT_EQ(c.text.substr(a.nQuoteStart, a.nQuoteLength), c.quote) << name;
    }
}

TEST(RichFormsTest, GaijiNeedsTheKomeAndACodeAfterTheFirstField) {
    struct Case {
        const char16_t* szText;
        bool bKnown;
        int p = 0, r = 0, c = 0;
        char32_t u = 0;
    };
    const Case cases[] = {
        {u"［＃「木＋越」、第3水準1-85-60］", true, 1, 85, 60},
        {u"［＃白ゴマ、1-3-29］", true, 1, 3, 29},
        {u"［＃「土へん＋竒」、第4水準2-5-75］", true, 2, 5, 75},
        {u"［＃「口＋世」、U+546D、1-2］", true, 0, 0, 0, 0x546D},
        {u"［＃「口＋世」、12-1、U+2A6B2］", true, 0, 0, 0, 0x2A6B2},
        {u"［＃二の字点、1-2-22］", true, 1, 2, 22},
        {u"［＃「X」、3-下-27］", false},
        {u"［＃「X」、U+001F］", false},
        {u"［＃「X」、U+D800］", false},
        {u"［＃「X」、U+110000］", false},
        {u"［＃「X」、3-1-1］", false},
        {u"［＃「X」、1-95-1］", false},
        {u"［＃「X」、1-1-0］", false},
        {u"［＃1-85-60］", false},  // the first field is the description
        // Each part one to three digits, half- or full-width, split at the first two '-'.
        {u"［＃「X」、１-８５-６０］", true, 1, 85, 60},
        {u"［＃「X」、第３水準001-085-060］", true, 1, 85, 60},
        {u"［＃「X」、第5水準1-85-60］", false},
        {u"［＃「X」、1-0085-60］", false},
        {u"［＃「X」、1-85-］", false},
        {u"［＃「X」、1-85］", false},
        {u"［＃「X」、-85-60］", false},
        {u"［＃「X」、1--60］", false},
        {u"［＃「X」、1-85-60-1］", false},
        {u"［＃「X」、1－85－60］", false},
        // Long descriptions, and a later field deciding.
        {u"［＃「てへん＋劣のつくりの力に代えて刀」、第3水準1-84-77］", true, 1, 84, 77},
        {u"［＃「abcdefghijklmnop」、description two、1-2-22］", true, 1, 2, 22},
        {u"［＃もんがまえに真の正字］", false},
    };
    for (const Case& c : cases) {
        const richforms::Annotation a = ClassifyText(c.szText, true);
        const std::string name = Utf16ToUtf8(c.szText);
        EXPECT_EQ(a.form == Form::Gaiji, c.bKnown) << name;
        EXPECT_EQ(a.nPlane, c.p) << name;
        EXPECT_EQ(a.nRow, c.r) << name;
        EXPECT_EQ(a.nCell, c.c) << name;
        EXPECT_EQ(a.nCodePoint, c.u) << name;
    }
    // Without the ※ a gaiji's text is no form.
    EXPECT_FALSE(ClassifyText(u"［＃白ゴマ、1-3-29］").IsKnown());
}

// The ］ may be the 255th code unit after the ［, not the 256th.
TEST(RichFormsTest, ReachIs255CodeUnits) {
    // ［＃「 X 」に傍点］: the ］ is 7 + |X| after the ［.
    const std::u16string in = u"［＃「" + std::u16string(248, u'あ') + u"」に傍点］";
    const std::u16string out = u"［＃「" + std::u16string(249, u'あ') + u"」に傍点］";
    // With 248 あ the ］ is at index 7 + 248 = 255, and the length is 256 because it counts the ［ as
    // well. One more あ puts the ］ at 256, out of reach.
    EXPECT_EQ(ClassifyText(in).nLength, 256);
    EXPECT_FALSE(ClassifyText(out).IsKnown());
    EXPECT_EQ(richforms::ClassifyBuffer(in.data(), static_cast<int64_t>(in.size()), false).nLength,
              256);
    EXPECT_FALSE(
        richforms::ClassifyBuffer(out.data(), static_cast<int64_t>(out.size()), false).IsKnown());
    // The text ending before the ］ is out of reach too.
    EXPECT_FALSE(richforms::ClassifyBuffer(in.data(), 255, false).IsKnown());
}

// The classifier tells a bracket's form from its first character; the one that tried
// each form in turn must give the same answer, field for field, on any text. Brackets
// are the forms with a few words of the forms put in, taken out or put in place of
// others, and words of the forms strung together.
TEST(RichFormsTest, AgreesWithTheClassifierThatTriedEveryForm) {
    static const char16_t* const kForms[] = {u"３字下げ",
                                             u"天から12字下げ",
                                             u"ここから２字下げ",
                                             u"ここから2字下げ、折り返して3字下げ",
                                             u"ここから改行天付き、折り返して１字下げ",
                                             u"ここで字下げ終わり",
                                             u"地付き",
                                             u"地から２字上げ",
                                             u"ここから地付き",
                                             u"ここから地から1字上げ",
                                             u"ここで地付き終わり",
                                             u"ここで字上げ終わり",
                                             u"改ページ",
                                             u"改丁",
                                             u"改段",
                                             u"改見開き",
                                             u"「二〇」は縦中横",
                                             u"「序」は大見出し",
                                             u"「一「二」三」は同行中見出し",
                                             u"「X」は窓小見出し",
                                             u"ここから中見出し",
                                             u"同行大見出し",
                                             u"ここから窓小見出し",
                                             u"ここで中見出し終わり",
                                             u"小見出し終わり",
                                             u"レ",
                                             u"一レ",
                                             u"上中下",
                                             u"「字」に傍点",
                                             u"傍点",
                                             u"「字」の読みは「じ」",
                                             u"「字」はママ",
                                             u"「木＋越」、第3水準1-85-60",
                                             u"白ゴマ、1-3-29",
                                             u"「口＋世」、U+546D、1-2",
                                             u"「X」、第４水準2-94-86",
                                             u"割り注"};
    static const char16_t* const kWords[] = {
        u"＃",         u"「",       u"」",     u"、",     u"は",     u"縦中横",    u"大",
        u"中",         u"小",       u"同行",   u"窓",     u"見出し", u"終わり",    u"ここから",
        u"ここで",     u"字下げ",   u"字上げ", u"天から", u"地から", u"地付き",    u"改行天付き",
        u"折り返して", u"改ページ", u"ページ", u"傍",     u"点",     u"読み",      u"よみは「",
        u"よ",         u"み",       u"※",      u"」で「", u"で",     u"3",         u"１２",
        u"0",          u"999",      u"レ",     u"一",     u"天",     u"地",        u"人",
        u"第3水準",    u"1-85-60",  u"1-",     u"-3",     u"U+5B57", u"Ｕ＋2A6B2", u"U+D800",
        u"字",         u"あ",       u"\n",     u"\r",     u"［",     u"］"};
    std::mt19937 rng(20261219);
    const auto word = [&] { return std::u16string(kWords[rng() % std::size(kWords)]); };
    for (int nCase = 0; nCase < 60000; ++nCase) {
        std::u16string body;
        if (rng() % 5) {
            body = kForms[rng() % std::size(kForms)];
            for (int nEdits = static_cast<int>(rng() % 3); nEdits > 0 && !body.empty(); --nEdits) {
                const size_t at = rng() % (body.size() + 1);
                switch (rng() % 3) {
                    case 0:
                        body.insert(at, word());
                        break;
                    case 1:
                        body.erase(std::min(at, body.size() - 1), 1 + rng() % 3);
                        break;
                    default:
                        body.replace(std::min(at, body.size() - 1), 1, word());
                }
            }
        } else {
            for (int i = 1 + static_cast<int>(rng() % 6); i > 0; --i)
                body += word();
        }
        if (rng() % 50 == 0) body.insert(0, 250, u'あ');  // around the reach
        const std::u16string s = (rng() % 10 ? u"［＃" : u"［") + body + (rng() % 8 ? u"］" : u"");
        const bool bAfterKome = rng() % 4 == 0;
        const int64_t nAfter = static_cast<int64_t>(s.size());
        const richforms::Annotation want =
            richforms_reference::ClassifyBuffer(s.data(), nAfter, bAfterKome);
        const std::string name = Utf16ToUtf8(s) + (bAfterKome ? " after ※" : "");
        for (const richforms::Annotation& got :
             {richforms::ClassifyBuffer(s.data(), nAfter, bAfterKome),
              ClassifyText(s, bAfterKome)}) {
            ASSERT_EQ(Describe(got), Describe(want)) << name;
        }
    }
}

// Counts what a walk places and reports.
struct CountingSink : CLayoutOrderSink {
    // Keeps two counts so that a test can tell an annotation taken as markup, which is reported,
    // from one shown as text, which is placed character by character.
    int nPlaced = 0, nAnnotations = 0;
    void Place(char16_t, int, int) { ++nPlaced; }
    void AnnotationComplete(int, int) { ++nAnnotations; }
};

// The rich plain run is scanned by blocks and by ranges of code units; it must stop
// exactly where the rule, one code unit at a time, does: at the first code unit that
// is not plain (cellrules::IsPlainRich) or at the limit, giving back the letters or
// digits (at most three) before a ［ within three code units.
TEST(RichWalkTest, PlainRunStopsWhereTheRuleDoes) {
    for (int ch = 0; ch <= 0xFFFF; ++ch)
        ASSERT_EQ(cellrules::IsRichStop(static_cast<char16_t>(ch)),
                  !cellrules::IsPlainRich(static_cast<char16_t>(ch)))
            << ch;
    // Each side of the ranges the blocks are told by, the markup, letters and digits.
    static const char16_t kUnits[] = {
        u'あ',  u'漢',  u'、',  u'。', u'　', u'「',  u'」', 0x2FFF, 0x3000, 0x3009, u'《', u'》',
        0x300C, 0xFEFF, 0xFF00, u'０', u'Ｚ', 0xFF3A, u'［', 0xFF3C, u'］',  u'ａ',  u'｜', 0xFFFF,
        u'A',   u'z',   u'5',   u' ',  u'\n', u'\r',  u'″',  u'※',   u'／',  u'＼'};
    std::mt19937 rng(7);
    for (int nCase = 0; nCase < 3000; ++nCase) {
        std::u16string text;
        const int nLength = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < nLength; ++i)
            text += rng() % 3 ? kUnits[rng() % 4] : kUnits[rng() % std::size(kUnits)];
        const int32_t nStart = static_cast<int32_t>(rng() % text.size());
        const int32_t nMax = 1 + static_cast<int32_t>(rng() % 40);
        CBufferSource src(text.data(), static_cast<int32_t>(text.size()), nStart);
        const int32_t nGot = src.SkipPlainRich(nMax);
        int32_t nEnd = nStart;
        while (nEnd < static_cast<int32_t>(text.size()) && nEnd - nStart < nMax &&
               cellrules::IsPlainRich(text[nEnd]))
            ++nEnd;
        bool bBracket = false;
        for (int32_t i = nEnd; i <= nEnd + 3 && i < static_cast<int32_t>(text.size()); ++i)
            bBracket |= text[i] == u'［';
        if (nEnd > nStart && bBracket) {
            const int32_t nFloor = std::max(nStart, nEnd - 3);
            while (nEnd > nFloor && cellrules::IsLetterOrDigit(text[nEnd - 1]))
                --nEnd;
        }
        ASSERT_EQ(nGot, nEnd - nStart)
            << Utf16ToUtf8(text) << " from " << nStart << " max " << nMax;
        ASSERT_EQ(src.Position(), nEnd);
    }
}

TEST(RichWalkTest, AnAnnotationOutOfReachIsShownAsText) {
    for (int nX : {248, 249}) {
        const std::u16string text = u"［＃「" + std::u16string(nX, u'あ') + u"」に傍点］";
        CBufferSource src(text.c_str(), static_cast<int32_t>(text.size()));
        CountingSink sink;
        // One column of 1000 cells holds either text, 256 or 257 code units, on a single page. So
        // the counts cover the whole text and no page end cuts them short.
        WalkPage(src, sink, {1, 1000, false, false, true});
        // With 248 nothing is placed and one annotation is reported. With 249 all 257 code units
        // are placed, brackets included, and none is reported.
        EXPECT_EQ(sink.nPlaced, nX == 248 ? 0 : static_cast<int>(text.size())) << nX;
        EXPECT_EQ(sink.nAnnotations, nX == 248 ? 1 : 0) << nX;
    }
}

// Random mixtures of what the plain rules react to, and with bRich the annotation
// forms of real books, well-formed and not.
std::u16string GenerateText(std::mt19937& rng, int nPieces, bool bRich) {
    // No piece here holds a ＃, and without it no annotation is recognised. So text made with bRich
    // false cannot form one by chance, and the tests that compare rich typesetting on and off
    // depend on that.
    static const std::u16string plain[] = {u"あ",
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
                                           u"（※1）",
                                           u"　",
                                           u"\r",
                                           u"た。」",
                                           u"※"};
    // Many of these leave a state open, such as a block indent with no end, so that it runs on
    // over page starts. The last piece quotes 250 characters, which puts its ］ just out of reach.
    static const std::u16string rich[] = {
        u"［＃２字下げ］", u"［＃天から３字下げ］", u"［＃ここから３字下げ］",
        u"［＃ここから１字下げ、折り返して２字下げ］",
        u"［＃ここから改行天付き、折り返して１字下げ］", u"［＃ここで字下げ終わり］",
        u"［＃地付き］", u"［＃地から１字上げ］", u"［＃ここから地付き］",
        u"［＃ここで地付き終わり］", u"［＃改ページ］", u"［＃改丁］", u"19［＃「19」は縦中横］",
        u"／＼", u"／″＼", u"※［＃「木＋越」、第3水準1-85-60］", u"※［＃白ゴマ、1-3-29］",
        u"※［＃「口＋世」、U+546D、1-2］", u"［＃「あ」は中見出し］", u"［＃ここから中見出し］",
        u"［＃ここで中見出し終わり］", u"［＃レ］", u"［＃一］", u"［＃「字」に傍点］",
        u"［＃「漢字」の読みは「かんじ」］",
        // malformed
        u"［＃２字下げ", u"［＃字下げ］", u"［＃ここから字下げ］", u"［＃９９９字下げ］",
        u"［＃２字下げ\n］", u"※［＃説明だけ］", u"［＃「」は縦中横］", u"［＃不明］", u"A", u"1",
        u"１２", u"″", u"＼", u"／", u"ab［＃「ab」は縦中横］", u"［＃「1」は縦中横］",
        u"［＃「" + std::u16string(250, u'あ') + u"」に傍点］"};
    std::u16string text;
    std::uniform_int_distribution<size_t> pickPlain(0, std::size(plain) - 1);
    std::uniform_int_distribution<size_t> pickRich(0, std::size(rich) - 1);
    // Draws 0 to 4 and takes a rich piece on 0, so about one piece in five. The rest stay plain to
    // give the annotations text to act on.
    std::uniform_int_distribution<int> kind(0, 4);
    for (int i = 0; i < nPieces; ++i)
        text += bRich && kind(rng) == 0 ? rich[pickRich(rng)] : plain[pickPlain(rng)];
    return text;
}

// Runs the paginator and then compares its record with something worked out separately: the layout
// walk, the same grid without bRich, or the pixels drawn. Since a second pass overwrites the
// starts in the document, a test that compares two passes copies the first one's results before it
// starts the next.
class RichDifferentialTest : public ::testing::Test {
protected:
    void Open(const std::u16string& text) {
        WriteBytes(m_home.File("book.txt"), EncodeCp932(text));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
    }
    void Paginate(const WalkGrid& grid) {
        ASSERT_TRUE(StartPagination(m_paginator, m_doc, grid));
        ASSERT_TRUE(WaitForPagination(m_paginator));
    }
    // Copies the starts of all pages and the entry after the last one, which is the end of the
    // text where it was reached. For an empty text the last page is -1 and only entry 0 is
    // returned. The second condition keeps p inside the table when the book fills it.
    std::vector<PageStart> Starts() const {
        std::vector<PageStart> v;
        for (int p = 0; p <= m_doc.GetLastPage() + 1 && p < PageStartTable::kSize; ++p)
            v.push_back(m_doc.PageStarts().GetStart(p));
        return v;
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    CPaginator m_paginator;
};

// Each page's layout walk, from the start and state the paginator recorded, reaches the
// paginator's next start and state: all eight settings, random grids.
TEST_F(RichDifferentialTest, LayoutReachesEveryStartAndStateThePaginatorWrote) {
    // Fixed, so that the round, grid and flags in a failure message are enough to find the same
    // text again.
    std::mt19937 rng(20261219);
    std::uniform_int_distribution<int> smallColumns(2, 12), smallRows(1, 20);
    std::uniform_int_distribution<int> largeColumns(13, 60), largeRows(21, 80), pieces(0, 2000);
    for (int nRound = 0; nRound < 60; ++nRound) {
        const bool bLarge = nRound % 3 == 2;
        Open(GenerateText(rng, bLarge ? 3 * pieces(rng) : pieces(rng), true));
        // Two columns are the least a grid may have here, since every grid is also run with the
        // last line kept.
        const int C = bLarge ? largeColumns(rng) : smallColumns(rng);
        const int N = bLarge ? largeRows(rng) : smallRows(rng);
        for (int nFlags = 0; nFlags < 8; ++nFlags) {
            // Three bits give the eight settings: bit 0 keeps the last line, bit 1 hides
            // annotations, bit 2 turns rich on. Flags 5, for example, is rich with the last line
            // kept.
            const WalkGrid grid{C, N, (nFlags & 1) != 0, (nFlags & 2) != 0, (nFlags & 4) != 0};
            Paginate(grid);
            const PageCheckResult r = CheckPageStarts(m_doc, grid);
            ASSERT_TRUE(r.mismatches.empty())
                << "round " << nRound << " grid " << C << "x" << N << " flags " << nFlags
                << ": page " << r.mismatches[0].nPage << " expected " << r.mismatches[0].nExpected
                << " got " << r.mismatches[0].nGot << " state expected "
                << r.mismatches[0].nExpectedState << " got " << r.mismatches[0].nGotState;
            // Guards against a check that stops early and so finds nothing wrong. If the last page
            // is 7, all 8 pages must be walked; with the last line kept 7 will do, because the
            // last page may have no next start to compare.
            EXPECT_GE(r.nPagesWalked, m_doc.GetLastPage() - (grid.bKeepLastLine ? 0 : -1));
        }
    }
}

// Without the new kinds rich typesetting changes no page start.
TEST_F(RichDifferentialTest, WithoutTheNewKindsRichGivesTheSameStarts) {
    std::mt19937 rng(61);
    std::uniform_int_distribution<int> columns(2, 30), rows(1, 40), pieces(0, 2000);
    for (int nRound = 0; nRound < 30; ++nRound) {
        Open(GenerateText(rng, pieces(rng), false));
        const int C = columns(rng), N = rows(rng);
        for (int nFlags = 0; nFlags < 4; ++nFlags) {
            // Not const: the second pass uses this same grid with only bRich changed, so any
            // difference in the starts comes from that setting.
            WalkGrid grid{C, N, (nFlags & 1) != 0, (nFlags & 2) != 0, false};
            Paginate(grid);
            std::vector<int32_t> off;
            // Only the offsets are compared here, not the states that go with them.
            for (const PageStart& s : Starts())
                off.push_back(static_cast<int32_t>(s.nOffset));
            // Read before the second pass, which replaces the document's last page along with its
            // starts.
            const int nLast = m_doc.GetLastPage();
            grid.bRich = true;
            Paginate(grid);
            std::vector<int32_t> on;
            for (const PageStart& s : Starts())
                on.push_back(static_cast<int32_t>(s.nOffset));
            EXPECT_EQ(on, off) << "round " << nRound << " grid " << C << "x" << N << " flags "
                               << nFlags;
            EXPECT_EQ(m_doc.GetLastPage(), nLast);
        }
    }
}

// The same pages draw the same pixels with rich typesetting on and off when the text
// holds none of its kinds.
TEST_F(RichDifferentialTest, WithoutTheNewKindsRichDrawsTheSamePixels) {
    // The fixture has no SetUp of its own, so the tests that draw reset the profile themselves, at
    // the start and at the end.
    ResetAppProfile();
    std::mt19937 rng(62);
    std::uniform_int_distribution<int> columns(2, 12), rows(2, 20), pieces(50, 600);
    for (int nRound = 0; nRound < 12; ++nRound) {
        Open(GenerateText(rng, pieces(rng), false));
        const int C = columns(rng), N = rows(rng);
        for (int nFlags = 0; nFlags < 4; ++nFlags) {
            // Index 0 is rich off and index 1 rich on. As vectors they differ in the number of
            // pages too, not only in the pixels.
            std::vector<PixelSet> pages[2];
            for (int bRich = 0; bRich < 2; ++bRich) {
                CTypesetter ts(std::make_unique<CSyntheticPainter>());
                TypesetSettings s;
                s.bKeepLastLine = (nFlags & 1) != 0;
                s.bHideAnnotations = (nFlags & 2) != 0;
                s.bRich = bRich != 0;
                // A synthetic column is 10 pixels wide with a gap of 6, and a cell is 8 high. So
                // 16 * C gives C columns, while N rows need the height of N + 1.
                ts.ComputeLayoutMetrics(s, {0, 0, 16 * C, 8 * (N + 1)});
                // Paginates with the grid the typesetter worked out from these settings. With any
                // other grid the page starts would not fit the pages it lays out.
                Paginate(ts.Grid());
                std::vector<std::u16string> notes;
                std::atomic<int> progress{0};
                // The first seven pages at most, to bound the time spent drawing.
                for (int p = 0; p <= std::min(m_doc.GetLastPage(), 6); ++p) {
                    // A new page each time, so that the ink collected belongs to page p alone.
                    auto pPage = MakePage(16 * C, 8 * (N + 2), RGB(0x80, 0x80, 0x80));
                    ts.LayoutPage(*pPage->GetDC(), m_doc, p, notes, false, &progress);
                    pages[bRich].push_back(Ink(*pPage));
                }
            }
            EXPECT_EQ(pages[1], pages[0])
                << "round " << nRound << " grid " << C << "x" << N << " flags " << nFlags;
        }
    }
    ResetAppProfile();
}

// An indented column's top is its start row: emphasis read at the top of column 2
// (which starts at row 2) marks the last cells of column 1. Cells 10 x 8, g = 6: column
// 1 at x = 16, its strip from 26; a sesame mark is (x, y), (x + 1, y + 1), (x + 1, y + 2)
// at x = 27, y = 8 k - 4.
TEST_F(RichDifferentialTest, MarksStepBackOverAnIndentedColumnTop) {
    ResetAppProfile();
    // The area gives 3 columns of 4 rows. Indented by 2, each column has rows 2 and 3 left: あい
    // fill column 0, うえ column 1, and the emphasis is read when the next place is column 2, row 2.
    Open(u"［＃ここから２字下げ］あいうえ［＃「うえ」に傍点］お");
    CTypesetter ts(std::make_unique<CSyntheticPainter>());
    TypesetSettings s;
    s.bRich = true;
    ts.ComputeLayoutMetrics(s, {0, 0, 16 * 3, 8 * 5});
    // No pagination is run here, so the start of page 0 has to be set by hand before layout can
    // use it.
    m_doc.PageStarts().Set(0, 0);
    auto pPage = MakePage(16 * 3, 8 * 6, RGB(0x80, 0x80, 0x80));
    std::vector<std::u16string> notes;
    ts.LayoutPage(*pPage->GetDC(), m_doc, 0, notes, false, nullptr);
    // The gaps right of column 1 and of column 2. The second must stay empty, so a mark put beside
    // the column where the emphasis was read would show up.
    PixelSet strip;
    for (const auto& p : Ink(*pPage))
        if ((p.first >= 26 && p.first <= 31) || (p.first >= 10 && p.first <= 15)) strip.insert(p);
    // Two marks of three pixels: え in row 3 has k = 4 and y = 28, う in row 2 has k = 3 and y = 20.
    EXPECT_EQ(strip, PixelSet({{27, 28}, {28, 29}, {28, 30}, {27, 20}, {28, 21}, {28, 22}}));
    ResetAppProfile();
}

// A mapped gaiji is drawn in the ※'s cell by the body rules and its annotation leaves
// no trace; one whose code has no character leaves the ※ with its cross and page note.
// C = 1, N = 5: the annotation closes at (0, 2), its cross at x = 11, y = 12.
TEST_F(RichDifferentialTest, AGaijiTakesTheKomesCellOrLeavesItWithItsCross) {
    ResetAppProfile();
    const PixelSet cross{{11, 12}, {11, 13}, {11, 14}, {11, 15}, {10, 14}, {12, 14}};
    struct Case {
        const char16_t* szText;
        char16_t chDrawn;
        bool bCross;
    };
    // The first gaiji names 漢 by its code point, which wins over the 1-1 after it. The second has
    // a well-formed code that stands for no character, so it is recognised as a gaiji and still
    // cannot be drawn.
    for (const Case& c : {Case{u"あ※［＃「さんずい＋莫＋欠」、U+6F22、1-1］", u'漢', false},
                          Case{u"あ※［＃「X」、第3水準1-4-92］", u'※', true}}) {
        Open(c.szText);
        auto pPainter = std::make_unique<CSyntheticPainter>();
        // Taken before the move, because pPainter is empty afterwards. The typesetter then owns
        // the painter, so pCalls may be used only while ts lives.
        CSyntheticPainter* pCalls = pPainter.get();
        CTypesetter ts(std::move(pPainter));
        TypesetSettings s;
        s.bRich = true;
        ts.ComputeLayoutMetrics(s, {0, 0, 16, 8 * 6});
        m_doc.PageStarts().Set(0, 0);
        auto pPage = MakePage(16, 8 * 7, RGB(0x80, 0x80, 0x80));
        std::vector<std::u16string> notes;
        ts.LayoutPage(*pPage->GetDC(), m_doc, 0, notes, false, nullptr);
        PixelSet strip;
        // The cell covers x = 0 to 9. What lies further right is the gap, where the cross would
        // stand.
        for (const auto& p : Ink(*pPage))
            if (p.first >= 10) strip.insert(p);
        EXPECT_EQ(strip, c.bCross ? cross : PixelSet()) << Utf16ToUtf8(c.szText);
        EXPECT_EQ(ts.m_strPageNote.empty(), !c.bCross);
        ASSERT_GE(pCalls->calls.size(), 2u);
        // Call 0 is あ and call 1 is the cell of the ※, so this shows which glyph was put there.
        EXPECT_EQ(pCalls->calls[1].ch, c.chDrawn);
    }
    ResetAppProfile();
}

// 返り点 are ruby glyphs left of the last character placed, the last mark at its cell's
// bottom. C = 2, N = 5, ruby 10 x 8 (slots 5 x 4, solid): 学 at (0, 0), column 0's left
// at 16, so the marks at x = 16 - 5 - 1 = 10, 一 from y = 8 + 3 - 8 and レ from 8 + 3 - 4.
TEST_F(RichDifferentialTest, KaeritenStandLeftOfTheLastCharacter) {
    ResetAppProfile();
    struct Case {
        const char16_t* szText;
        bool bShowRuby;
        PixelSet expected;
    };
    // The first case draws two slots of 5 x 4, 一 from y = 3 and レ from y = 7, which together fill
    // x 10 to 14 and y 3 to 10. The marks count as ruby, so with ruby off none is drawn. In the
    // last case nothing has been placed before the mark, so it has no character to stand beside.
    for (const Case& c : {Case{u"学［＃一レ］", true, Block(10, 3, 14, 10)},
                          Case{u"学［＃一レ］", false, {}}, Case{u"［＃レ］学", true, {}}}) {
        Open(c.szText);
        CTypesetter ts(std::make_unique<CSyntheticPainter>());
        TypesetSettings s;
        s.bRich = true;
        s.bShowRuby = c.bShowRuby;
        ts.ComputeLayoutMetrics(s, {0, 0, 32, 8 * 6});
        m_doc.PageStarts().Set(0, 0);
        auto pPage = MakePage(32, 8 * 7, RGB(0x80, 0x80, 0x80));
        std::vector<std::u16string> notes;
        ts.LayoutPage(*pPage->GetDC(), m_doc, 0, notes, false, nullptr);
        PixelSet strip;
        // 学 is in column 0, which begins at x = 16, and no other character is placed. So all ink
        // left of that comes from the marks.
        for (const auto& p : Ink(*pPage))
            if (p.first < 16) strip.insert(p);
        EXPECT_EQ(strip, c.expected) << Utf16ToUtf8(c.szText) << " " << c.bShowRuby;
    }
    ResetAppProfile();
}

// Whether a quoted heading names what the page placed last is decided twice, by the
// walk from the text offsets it placed and by layout from its cells: on every page the
// headings pagination lists are the ones layout gives the heading face.
TEST_F(RichDifferentialTest, LayoutFacesTheHeadingsPaginationLists) {
    ResetAppProfile();
    std::mt19937 rng(63);
    std::uniform_int_distribution<int> columns(2, 12), rows(2, 20), pieces(50, 800);
    static const std::u16string kHeadings[] = {
        u"序［＃「序」は大見出し］", u"第一《だい》［＃「第一」は中見出し］",
        u"一［＃「字」に傍点］［＃「一」は小見出し］", u"あ［＃「い」は中見出し］",
        u"12［＃「12」は縦中横］［＃「12」は中見出し］", u"た。［＃「た。」は中見出し］",
        // くの字点: X holds the text as written
        u"だん／″＼［＃「だん／″＼」は小見出し］", u"／＼［＃「／＼」は小見出し］",
        // a group inside, and gaiji written in X
        // as in the text, mapped or not
        u"第20［＃「20」は縦中横］章［＃「第20章」は中見出し］",
        u"※［＃「木＋越」、第3水準1-85-60］章［＃「※［＃"
        u"「木＋越」、第3水準1-85-60］章」は小見出し］",
        u"※［＃「X」、第3水準1-4-92］［＃「※［＃「X」、"
        u"第3水準1-4-92］」は大見出し］"};
    int nListed = 0;
    for (int nRound = 0; nRound < 16; ++nRound) {
        // Headings anywhere, inside other markup too.
        std::u16string text = GenerateText(rng, pieces(rng), true);
        for (size_t i = 0; i < text.size(); i += 97)
            text.insert(i, kHeadings[(i / 97) % std::size(kHeadings)]);
        Open(text);
        const int C = columns(rng), N = rows(rng);
        for (int nFlags = 0; nFlags < 4; ++nFlags) {
            CTypesetter ts(std::make_unique<CSyntheticPainter>());
            TypesetSettings s;
            s.bKeepLastLine = (nFlags & 1) != 0;
            s.bHideAnnotations = (nFlags & 2) != 0;
            s.bRich = true;
            ts.ComputeLayoutMetrics(s, {0, 0, 16 * C, 8 * (N + 1)});
            Paginate(ts.Grid());
            std::vector<int> listed(m_doc.GetLastPage() + 2, 0);
            for (int i = 0; i < m_doc.Headings().Count(); ++i)
                if (!m_doc.Headings().Get(i).bBlock) ++listed[m_doc.Headings().Get(i).nPage];
            std::vector<std::u16string> notes;
            auto pPage = MakePage(16 * C, 8 * (N + 2), RGB(0x80, 0x80, 0x80));
            for (int p = 0; p <= m_doc.GetLastPage(); ++p) {
                ts.LayoutPage(*pPage->GetDC(), m_doc, p, notes, true, nullptr);
                EXPECT_EQ(ts.m_nHeadingsFaced, listed[p])
                    << "round " << nRound << " grid " << C << "x" << N << " flags " << nFlags
                    << " page " << p;
                nListed += listed[p];
            }
        }
    }
    EXPECT_GT(nListed, 0);
    ResetAppProfile();
}

TEST(RichCorpusTest, EveryCorpusBookPaginatesAsItIsLaidOut) {
    const std::string dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "../shared/corpus is absent";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        CTatebonDoc doc;
        CPaginator paginator;
        ASSERT_TRUE(doc.OpenDocumentFile(entry.path().string()));
        // The settings not named here start at their defaults; bRich is then set for all passes
        // and the two flags for each one. The loop variable is a copy, so it may be changed.
        for (WalkGrid grid : {WalkGrid{5, 9}, WalkGrid{29, 33}}) {
            grid.bRich = true;
            for (int nFlags = 0; nFlags < 4; ++nFlags) {
                grid.bKeepLastLine = (nFlags & 1) != 0;
                grid.bHideAnnotations = (nFlags & 2) != 0;
                ASSERT_TRUE(StartPagination(paginator, doc, grid));
                ASSERT_TRUE(WaitForPagination(paginator));
                const PageCheckResult r = CheckPageStarts(doc, grid);
                // EXPECT and not ASSERT, so that one book with mismatches does not keep the
                // remaining books and grids from being checked.
                EXPECT_TRUE(r.mismatches.empty())
                    << entry.path().filename() << " " << grid.nColumns << "x" << grid.nChars
                    << " flags " << nFlags << ": " << r.mismatches.size() << " mismatches";
            }
        }
    }
}

}  // namespace
