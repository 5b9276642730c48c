// typeset/PageCheck.h
#pragma once
#include <cstdint>
#include <vector>

#include "document/PageStartTable.h"
#include "typeset/CellRules.h"

class CTatebonDoc;

// Where page layout, walking a page through the document's cursor from its recorded
// start (and state), finds the next page beginning: the end of the page, or with
// keep-last-line the start of its last column, with the state the walk hands on there.
// Records nothing and writes no log. Offset -1: the walk reported no page end.
PageStart LayoutNextPageStart(CTatebonDoc& doc, int nPage, const WalkGrid& grid);

struct PageMismatch {
    int nPage;
    int32_t nExpected;  // the start of page nPage + 1 in the table
    int32_t nGot;       // where the layout walk reached
    // The states there; compared only with rich typesetting, where a page start has one.
    uint64_t nExpectedState = 0;
    uint64_t nGotState = 0;
    bool OffsetDiffers() const { return nExpected != nGot; }
    friend bool operator==(const PageMismatch&, const PageMismatch&) = default;
};

struct PageCheckResult {
    int nPagesWalked = 0;
    std::vector<PageMismatch> mismatches;
};

// Walks every page from 0 to min(last page, table size - 2) whose next start is
// recorded, and compares the layout walk's next start with the table's: the offset,
// and with rich typesetting the state as well.
PageCheckResult CheckPageStarts(CTatebonDoc& doc, const WalkGrid& grid);
