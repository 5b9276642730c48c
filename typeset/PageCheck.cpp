// typeset/PageCheck.cpp
#include "typeset/PageCheck.h"

#include <algorithm>

#include "document/TatebonDoc.h"

int32_t LayoutNextPageStart(CTatebonDoc& doc, int nPage, const WalkGrid& grid) {
    doc.SeekToPage(nPage);
    CCursorSource src(doc);
    CLayoutOrderSink sink;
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
