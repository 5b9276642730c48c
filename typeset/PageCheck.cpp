// typeset/PageCheck.cpp
#include "typeset/PageCheck.h"

#include <algorithm>

#include "document/TatebonDoc.h"

// Replays page layout from a page's recorded start to see where the next page would begin, then
// compares that with the table; each replay moves the document's cursor and does not put it back.
PageStart LayoutNextPageStart(CTatebonDoc& doc, int nPage, const WalkGrid& grid) {
    const uint64_t nState = doc.SeekToPage(nPage);
    CCursorSource src(doc);
    CLayoutOrderSink sink;
    WalkPage(src, sink, grid, nState);
    return {sink.nNextStart, sink.nNextState};
}

PageCheckResult CheckPageStarts(CTatebonDoc& doc, const WalkGrid& grid) {
    PageCheckResult result;
    // Entry p + 1 is read below, so p stops at kSize - 2 to keep that index within the table.
    const int nLast = std::min(doc.GetLastPage(), PageStartTable::kSize - 2);
    for (int p = 0; p <= nLast; ++p) {
        const PageStart expected = doc.PageStarts().GetStart(p + 1);
        if (expected.nOffset == -1) continue;
        ++result.nPagesWalked;
        const PageStart got = LayoutNextPageStart(doc, p, grid);
        const bool bStateDiffers = grid.bRich && got.nState != expected.nState;
        if (got.nOffset != expected.nOffset || bStateDiffers)
            result.mismatches.push_back(
                {p, static_cast<int32_t>(expected.nOffset), static_cast<int32_t>(got.nOffset),
                 grid.bRich ? expected.nState : 0, grid.bRich ? got.nState : 0});
    }
    return result;
}
