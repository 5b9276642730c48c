// tests/typeset/CellRulesTest.cpp
#include "typeset/CellRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "tests/support/TestEnv.h"

namespace {

// Keeps each outcome on one line by spelling out CR, LF and NUL. The backslash is doubled so that
// a literal backslash followed by n in the text cannot be mistaken for a line feed.
std::string Escape(std::u16string_view s) {
    std::string out;
    for (char16_t ch : s) {
        if (ch == u'\r')
            out += "\\r";
        else if (ch == u'\n')
            out += "\\n";
        else if (ch == u'\0')
            out += "\\0";
        else if (ch == u'\\')
            out += "\\\\";
        else
            out += Utf16ToUtf8(std::u16string(1, ch));
    }
    return out;
}

// Records every outcome as a line in the fixtures' notation. The walk order is the
// layout's: every column walked, the kept column too.
struct RecordingSink {
    // Part of what a sink type supplies beside its callbacks. Because the kept column is walked
    // here, its cells appear in the recorded lines, and fixtures with "keep" must list them.
    static constexpr bool kTracksBase = true;
    static constexpr bool kStopsAtTextEnd = false;
    static constexpr bool kWalksKeptColumn = true;
    static constexpr bool kPageEndOnly = false;

    std::vector<std::string> lines;
    std::u16string ruby, annotation;

    void Add(const std::string& s) { lines.push_back(s); }
    static std::string Cell(int c, int k) { return std::to_string(c) + " " + std::to_string(k); }
    void ColumnStart(int) {}
    // Cells are written column first, then row: あ in the second cell of the first column gives
    // "place あ 0 1".
    void Place(char16_t ch, int c, int k) { Add("place " + Escape({&ch, 1}) + " " + Cell(c, k)); }
    void Hang(char16_t ch, int c, int k) { Add("hang " + Escape({&ch, 1}) + " " + Cell(c, k)); }
    void Heading(int nLevel, int32_t nOffset, int32_t nLength) {
        Add("heading " + std::to_string(nLevel) + " " + std::to_string(nOffset) + " " +
            std::to_string(nLength));
    }
    void PlaceGroup(const char16_t* p, int n, int c, int k) {
        Add("group " + Escape({p, static_cast<size_t>(n)}) + " " + Cell(c, k));
    }
    // The ruby text is cleared here and not on completion, so characters gathered for a ruby that
    // never completed cannot leak into the next one.
    void RubyMet() {
        ruby.clear();
        Add("ruby-met");
    }
    void RubyChar(char16_t ch) { ruby.push_back(ch); }
    // The base cell comes first and the text follows only if there is any: かんじ over a base at
    // column 0, row 2 gives "ruby 0 2 かんじ", an empty ruby just "ruby 0 2".
    void RubyComplete(CellPos base) {
        std::string s = "ruby " + Cell(base.nColumn, base.nRow);
        if (!ruby.empty()) s += " " + Escape(ruby);
        Add(s);
    }
    void AnnotationChar(char16_t ch) { annotation.push_back(ch); }
    // Annotations have no callback for their start, so the text is cleared here, ready for the
    // next one.
    void AnnotationComplete(int c, int k) {
        Add("annotation " + Cell(c, k) + " " + Escape(annotation));
        annotation.clear();
    }
    int32_t nEnd = -1;
    uint64_t nState = 0;
    // The state is kept but not written to the lines. It is tested indirectly: the next page is
    // walked with it and gives other outcomes if it is wrong.
    void PageEnd(int32_t pos, uint64_t state) {
        nEnd = pos;
        nState = state;
        Add("end " + std::to_string(pos));
    }
};

// What one page must yield. The lines include the closing "end" line, whose number is also held in
// nEnd as the start of the next page.
struct PageExpectation {
    std::vector<std::string> lines;
    int32_t nEnd = -1;
    int32_t nPaginated = -2;  // -2: same as nEnd; -1: none
};

struct WalkCase {
    std::string strName;
    WalkGrid grid;
    std::u16string text;
    std::vector<PageExpectation> pages;
};

// Reads one directive a line and applies it to the newest case or page through back(). A file must
// therefore give "case" before "grid", "text" or "page", and "page" before outcomes or "paginate",
// since back() on an empty vector is undefined. A file that cannot be opened adds no cases, which
// LoadCases detects.
void LoadCasesFrom(const std::string& strFile, std::vector<WalkCase>& cases) {
    std::ifstream in(SourceDir() + "/tests/typeset/data/" + strFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::string word;
        ss >> word;
        if (word == "case") {
            // Cuts off the five characters of "case " and keeps the rest whole, so names may
            // contain spaces.
            cases.push_back({line.substr(5), {}, {}, {}});
        } else if (word == "grid") {
            WalkGrid& g = cases.back().grid;
            ss >> g.nColumns >> g.nChars;
            // Flags may follow the two sizes in any order: "grid 6 5 keep hide" gives 6 columns of
            // 5 cells with two flags set. A word that matches none changes nothing.
            for (std::string flag; ss >> flag;) {
                g.bKeepLastLine |= flag == "keep";
                g.bHideAnnotations |= flag == "hide";
                g.bRich |= flag == "rich";
            }
        } else if (word == "text") {
            // Taken from the raw line and not from the stream, which would stop at the first space
            // in the text.
            cases.back().text = Utf8ToUtf16(UnescapeFixture(line.substr(5)));
        } else if (word == "page") {
            cases.back().pages.emplace_back();
        } else if (word == "paginate") {
            std::string v;
            ss >> v;
            // "none" becomes -1, no next start. Without this directive the field stays at -2, and
            // the pagination test falls back to nEnd.
            cases.back().pages.back().nPaginated = v == "none" ? -1 : std::stoi(v);
        } else {
            PageExpectation& p = cases.back().pages.back();
            // Ruby and annotation texts go through the same escaping as the output.
            p.lines.push_back(line);
            // The stream has already consumed the word "end", so the next value it reads is the
            // position.
            if (word == "end") ss >> p.nEnd;
        }
    }
}

// The plain rules' cases and rich typesetting's.
std::vector<WalkCase> LoadCases() {
    std::vector<WalkCase> cases;
    LoadCasesFrom("walk_cases.txt", cases);
    // Counting between the two loads shows whether each file added something. Otherwise one
    // missing file would quietly drop half of the tests.
    const size_t nPlain = cases.size();
    LoadCasesFrom("rich_walk_cases.txt", cases);
    if (nPlain == 0 || cases.size() == nPlain) return {};  // a file is missing
    return cases;
}

class CellRulesFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cases = LoadCases();
        // A fatal failure in SetUp keeps the test body from running, where a loop over no cases
        // would pass.
        ASSERT_FALSE(m_cases.empty()) << "fixtures not found under " << SourceDir();
    }
    std::vector<WalkCase> m_cases;
};

TEST_F(CellRulesFixtureTest, BufferWalkGivesTheHandWorkedOutcomes) {
    for (const WalkCase& c : m_cases) {
        int32_t nStart = 0;
        uint64_t nState = 0;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            CBufferSource src(c.text.c_str(), static_cast<int32_t>(c.text.size()), nStart);
            RecordingSink sink;
            WalkPage(src, sink, c.grid, nState);
            EXPECT_EQ(sink.lines, c.pages[p].lines) << c.strName << ", page " << p;
            // The next start comes from the fixture, so a wrong page end does not shift the pages
            // after it. The state has no fixture value and is carried over from the walk itself.
            nStart = c.pages[p].nEnd;
            nState = sink.nState;
        }
    }
}

TEST_F(CellRulesFixtureTest, CursorWalkGivesTheHandWorkedOutcomes) {
    CTempHome home;
    for (const WalkCase& c : m_cases) {
        WriteBytes(home.File("case.txt"), EncodeCp932(c.text));
        CTatebonDoc doc;
        ASSERT_TRUE(doc.OpenDocumentFile(home.File("case.txt")));
        // Positions in the fixtures are indices into this text. If the trip through CP932 changed
        // a character, every later comparison would be meaningless, so the test stops here.
        ASSERT_EQ(doc.GetText()->Text(), c.text) << c.strName;
        int32_t nStart = 0;
        uint64_t nState = 0;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            // The start and state have to be in the table before the seek, because SeekToPage
            // looks the page up there and returns the state with which the walk begins.
            doc.PageStarts().Set(static_cast<int>(p), nStart, nState);
            CCursorSource src(doc);
            RecordingSink sink;
            WalkPage(src, sink, c.grid, doc.SeekToPage(static_cast<int>(p)));
            EXPECT_EQ(sink.lines, c.pages[p].lines) << c.strName << ", page " << p;
            nStart = c.pages[p].nEnd;
            nState = sink.nState;
        }
    }
}

TEST_F(CellRulesFixtureTest, PaginationOrderReachesTheSamePageEnds) {
    for (const WalkCase& c : m_cases) {
        int32_t nStart = 0;
        uint64_t nState = 0;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            const PageExpectation& e = c.pages[p];
            CBufferSource src(c.text.c_str(), static_cast<int32_t>(c.text.size()), nStart);
            CPaginationOrderSink sink;
            WalkPage(src, sink, c.grid, nState);
            EXPECT_EQ(sink.nNextStart, e.nPaginated == -2 ? e.nEnd : e.nPaginated)
                << c.strName << ", page " << p;
            // Goes on from nEnd even where pagination expects something else, since nPaginated may
            // be -1 and cannot serve as a start.
            nStart = e.nEnd;
            nState = sink.nNextState;
        }
    }
}

// The buffer source peeks like the cursor: any distance, behind the position too, and
// nothing outside the text (a source may start inside a longer buffer).
TEST(BufferSourceTest, PeekSeesTheTextAroundThePositionOnly) {
    const std::u16string text = u"あいう";
    // Starts at index 1, so an offset of -1 is あ at index 0, and both -2 and 2 fall outside the
    // three characters.
    CBufferSource src(text.c_str(), 3, 1);
    EXPECT_EQ(src.Peek(-1), u'あ');
    EXPECT_EQ(src.Peek(-2), -1);
    EXPECT_EQ(src.Peek(0), u'い');
    EXPECT_EQ(src.Peek(1), u'う');
    EXPECT_EQ(src.Peek(2), -1);
    // Added to position 1 in 32 bits, this offset would overflow and might look like a valid
    // index. The source has to answer -1 for both extremes.
    EXPECT_EQ(src.Peek(INT32_MAX), -1);
    EXPECT_EQ(src.Peek(INT32_MIN), -1);
    char16_t ch;
    // Reads to the end, leaving the position at 3, the text's length. Looking back three
    // characters from there reaches index 0 again.
    while (src.Read(ch)) {
    }
    EXPECT_EQ(src.Peek(0), -1);
    EXPECT_EQ(src.Peek(-3), u'あ');
    EXPECT_EQ(src.Position(), 3);
}

TEST(CharacterClassTest, BaseCharactersAreLatinKanjiAndRepeatMark) {
    struct Case {
        char16_t ch;
        bool bBase;
    };
    // Many cases sit on the edge of a range: @ comes just before A and { just after z, while [
    // lies between the two alphabets and counts. U+4000 and U+FE00 are inside, their outer
    // neighbours U+3FFF and U+FE01 are not. The full-width １ is not a base either.
    const Case cases[] = {{u'A', true},       {u'z', true},      {u'[', true},
                          {u'@', false},      {u'{', false},     {u'々', true},
                          {u'〆', false},     {u'〇', false},    {u'あ', false},
                          {u'ア', false},     {u'漢', true},     {u'\u4000', true},
                          {u'\u3FFF', false}, {u'\uFE00', true}, {u'\uFE01', false},
                          {u'１', false},     {u'、', false}};
    for (const Case& c : cases)
        EXPECT_EQ(cellrules::IsBaseCharacter(c.ch), c.bBase) << Escape({&c.ch, 1});
}

}  // namespace
