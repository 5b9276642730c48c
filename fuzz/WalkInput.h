// fuzz/WalkInput.h
#pragma once
#include <string>
#include <vector>

#include "document/PageStartTable.h"
#include "fuzz/FuzzSupport.h"
#include "typeset/CellRules.h"

namespace fuzzing {

// The grid and text of a walk or layout input. The first three bytes choose the grid:
// C = 1 + b0 % 40, N = 1 + b1 % 60; b2 bit 0 keep-last-line, bit 1 hide-annotations,
// bit 2 the rest is code page 932 (else UTF-16, little-endian pairs; an odd last byte
// is dropped), bit 3 rich typesetting.
struct WalkInput {
    WalkGrid grid;
    std::u16string text;
};

WalkInput ReadWalkInput(CByteReader& in);

// Where each page begins by the paginator's rules over a buffer that holds exactly the
// text, as the paginator walks it (so a read outside the text is one outside the
// buffer): page 0 at 0 in state 0, then each page's next start and the walk state it
// begins in while text remains, at most nMaxPages starts. Checks that every page
// advances.
void PaginateExactly(const std::u16string& text, const WalkGrid& grid,
                     std::vector<PageStart>& starts, int nMaxPages);

}  // namespace fuzzing
