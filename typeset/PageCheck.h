// typeset/PageCheck.h
#pragma once
#include <cstdint>
#include <vector>

#include "typeset/CellRules.h"

class CTatebonDoc;

// Where page layout, walking a page through the document's cursor from its recorded
// start, finds the next page beginning: the end of the page, or with keep-last-line
// the start of its last column. Records nothing and writes no log.
int32_t LayoutNextPageStart(CTatebonDoc& doc, int nPage, const WalkGrid& grid);

struct PageMismatch {
    int nPage;
    int32_t nExpected;  // the start of page nPage + 1 in the table
    int32_t nGot;       // where the layout walk reached
    friend bool operator==(const PageMismatch&, const PageMismatch&) = default;
};

struct PageCheckResult {
    int nPagesWalked = 0;
    std::vector<PageMismatch> mismatches;
};

// Walks every page from 0 to min(last page, table size - 2) whose next start is
// recorded, and compares the layout walk's next start with the table's.
PageCheckResult CheckPageStarts(CTatebonDoc& doc, const WalkGrid& grid);
