// fuzz/fuzz_walk.cpp: the cell-rule walk on any text and grid (fuzz/WalkInput.h).
// Pagination over the text's exact buffer and page layout's walk through the
// document's cursor reach the same page ends (with rich typesetting, the same page
// starts: offset and walk state); every page advances; every cell placed lies inside
// the grid; neither walk reads outside the text.
#include <vector>

#include "document/TatebonDoc.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/WalkInput.h"
#include "typeset/CellRules.h"

namespace {

// Page layout's order of the walk, checking each outcome against the grid and the
// cursor against the text.
struct CRecordingSink {
    static constexpr bool kTracksBase = true;
    static constexpr bool kStopsAtTextEnd = false;
    static constexpr bool kWalksKeptColumn = true;
    static constexpr bool kPageEndOnly = false;

    const CTatebonDoc& doc;
    const WalkGrid& grid;
    int32_t nLength;
    int nColumn = -1;
    bool bRuby = false;
    int32_t nNextStart = -1;
    uint64_t nNextState = 0;
    int nPageEnds = 0;

    void InText() const {
        FUZZ_CHECK(doc.GetCursor() >= 0 && doc.GetCursor() <= nLength,
                   "the cursor stays inside the text");
    }
    void InColumn(int c) const {
        FUZZ_CHECK(c == nColumn && c >= 0 && c < grid.nColumns, "a cell of the current column");
    }
    void ColumnStart(int c) {
        FUZZ_CHECK(c == nColumn + 1 && c < grid.nColumns, "columns start in order");
        nColumn = c;
        InText();
    }
    void Place(char16_t, int c, int k) {
        InColumn(c);
        FUZZ_CHECK(k >= 0 && k < grid.nChars, "a placed cell is an ordinary one");
        InText();
    }
    void Hang(char16_t, int c, int nRow) {
        FUZZ_CHECK((c == nColumn || c == nColumn - 1) && c >= 0 && nRow == grid.nChars,
                   "hangs in a hanging cell");
        InText();
    }
    void PlaceGroup(const char16_t* p, int n, int c, int k) {
        FUZZ_CHECK(grid.bRich && n >= 1 && n <= 3, "a 縦中横 group of one to three");
        for (int i = 0; i < n; ++i)
            FUZZ_CHECK(cellrules::IsLetterOrDigit(p[i]), "a 縦中横 group of letters and digits");
        Place(p[0], c, k);
    }
    void PlaceGaiji(char16_t ch, int c, int k, const richforms::Annotation&) {
        FUZZ_CHECK(grid.bRich && ch == u'※', "a gaiji is a ※ of rich typesetting");
        Place(ch, c, k);
    }
    void StartRow(int c, int s) {
        FUZZ_CHECK(grid.bRich, "start rows only with rich typesetting");
        InColumn(c);
        FUZZ_CHECK(s >= 0 && s < grid.nChars, "a column starts at an ordinary cell");
    }
    void Kaeriten(const char16_t*, int n) {
        FUZZ_CHECK(grid.bRich && n >= 0 && n <= 3, "返り点 of at most three marks");
    }
    void Heading(int nLevel, int32_t nOffset, int32_t n) { InTextRun(nLevel, nOffset, n); }
    void HeadingBlock(int nLevel, int32_t nOffset, int32_t n) { InTextRun(nLevel, nOffset, n); }
    void InTextRun(int nLevel, int32_t nOffset, int32_t n) const {
        FUZZ_CHECK(grid.bRich && nLevel >= 1 && nLevel <= 3, "a heading of level 1 to 3");
        FUZZ_CHECK(nOffset >= 0 && n >= 0 && nOffset + n <= nLength,
                   "a heading's text lies inside the text");
    }
    void RubyMet() { bRuby = true; }
    void RubyChar(char16_t) { FUZZ_CHECK(bRuby, "ruby text only inside a ruby"); }
    void RubyComplete(CellPos base) {
        FUZZ_CHECK(base.IsNone() || (base.nColumn >= 0 && base.nColumn < grid.nColumns &&
                                     base.nRow >= 0 && base.nRow <= grid.nChars),
                   "a ruby base lies inside the grid");
        bRuby = false;
    }
    // Rich typesetting hides the annotations it knows whatever the setting says.
    void AnnotationChar(char16_t) {
        FUZZ_CHECK(grid.bHideAnnotations || grid.bRich,
                   "annotation text only while annotations are hidden");
    }
    void AnnotationComplete(int c, int k) {
        FUZZ_CHECK(grid.bHideAnnotations || grid.bRich, "annotations complete only while hidden");
        InColumn(c);
        FUZZ_CHECK(k >= 0 && k <= grid.nChars, "an annotation's cell lies inside the grid");
    }
    void PageEnd(int32_t nPos, uint64_t nState) {
        ++nPageEnds;
        nNextStart = nPos;
        nNextState = nState;
        InText();
    }
};

CTatebonDoc& Doc() {
    static CTatebonDoc* pDoc = new CTatebonDoc;
    return *pDoc;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::CByteReader in(data, size);
    const fuzzing::WalkInput w = fuzzing::ReadWalkInput(in);
    const int32_t nLength = static_cast<int32_t>(w.text.size());

    std::vector<PageStart> starts;
    fuzzing::PaginateExactly(w.text, w.grid, starts, PageStartTable::kSize);

    CTatebonDoc& doc = Doc();
    FUZZ_CHECK(doc.OpenText(w.text), "any short text loads");
    for (size_t p = 0; p < starts.size(); ++p)
        doc.PageStarts().Set(static_cast<int>(p), static_cast<int32_t>(starts[p].nOffset),
                             starts[p].nState);
    // Every page with a start, and the page after the last one (whose layout must not
    // reach past the text either).
    for (size_t p = 0; p < starts.size() && p + 1 < PageStartTable::kSize; ++p) {
        doc.SeekToPage(static_cast<int>(p));
        CCursorSource src(doc);
        CRecordingSink sink{doc, w.grid, nLength};
        WalkPage(src, sink, w.grid, starts[p].nState);
        FUZZ_CHECK(sink.nPageEnds == 1, "a layout walk ends its page once");
        if (p + 1 < starts.size()) {
            FUZZ_CHECK(sink.nNextStart == starts[p + 1].nOffset,
                       "layout and pagination end pages alike");
            FUZZ_CHECK(sink.nNextState == starts[p + 1].nState,
                       "layout and pagination begin the next page in the same state");
        }
    }
    return 0;
}
