// typeset/PageCheck.cpp
#include "typeset/PageCheck.h"

#include <algorithm>

#include "document/TatebonDoc.h"

namespace {

// The layout's order of the walk (every column, the kept one too), keeping only where
// the next page begins.
struct CNextStartSink {
    static constexpr bool kTracksBase = true;
    static constexpr bool kStopsAtTextEnd = false;
    static constexpr bool kWalksKeptColumn = true;
    static constexpr bool kPageEndOnly = false;

    int32_t nNextStart = -1;

    void ColumnStart(int) {}
    void Place(char16_t, int, int) {}
    void Hang(char16_t, int, int) {}
    void RubyMet() {}
    void RubyChar(char16_t) {}
    void RubyComplete(CellPos) {}
    void AnnotationChar(char16_t) {}
    void AnnotationComplete(int, int) {}
    void PageEnd(int32_t nPos) { nNextStart = nPos; }
};

}  // namespace

int32_t LayoutNextPageStart(CTatebonDoc& doc, int nPage, const WalkGrid& grid) {
    doc.SeekToPage(nPage);
    CCursorSource src(doc);
    CNextStartSink sink;
    WalkPage(src, sink, grid);
    return sink.nNextStart;
}

PageCheckResult CheckPageStarts(CTatebonDoc& doc, const WalkGrid& grid) {
    PageCheckResult result;
    const int nLast = std::min(doc.GetLastPage(), PageStartTable::kSize - 2);
    for (int p = 0; p <= nLast; ++p) {
        const int32_t nExpected = doc.PageStarts().Get(p + 1);
        if (nExpected == -1) continue;
        ++result.nPagesWalked;
        const int32_t nGot = LayoutNextPageStart(doc, p, grid);
        if (nGot != nExpected) result.mismatches.push_back({p, nExpected, nGot});
    }
    return result;
}
