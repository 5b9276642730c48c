// typeset/WorkArea.cpp
#include "typeset/WorkArea.h"

#include <algorithm>

#include "render/DibSurface.h"

// Works on a rectangle of a surface with three bytes per pixel in blue, green, red order, either
// painting it one colour or finding how far a colour reaches in it. Filling writes the top row
// pixel by pixel and copies that row downwards, while the search reads row by row from the right.
void FillBox(CDibSurface& surface, const CRect& rc, COLORREF cr) {
    const CRect box = rc.Intersect(surface.GetRect());
    if (box.IsEmpty() || surface.IsEmpty()) return;
    const uint8_t pixel[3] = {uint8_t(GetBValue(cr)), uint8_t(GetGValue(cr)),
                              uint8_t(GetRValue(cr))};
    uint8_t* pFirst = surface.GetBits() + box.top * size_t(surface.GetStride()) + 3 * box.left;
    for (int x = 0; x < box.Width(); ++x)
        std::copy(pixel, pixel + 3, pFirst + 3 * x);
    for (int y = 1; y < box.Height(); ++y)
        std::copy(pFirst, pFirst + 3 * box.Width(), pFirst + y * size_t(surface.GetStride()));
}

void FindColorExtentInBox(const CDibSurface& surface, int nWidth, int nHeight, COLORREF cr,
                          int (&nResult)[2]) {
    nResult[0] = nResult[1] = 0;
    if (surface.IsEmpty()) return;
    const int nColumns = std::min(nWidth, surface.GetWidth() - 1);
    const int nRows = std::min(nHeight, surface.GetHeight());
    const uint8_t b = uint8_t(GetBValue(cr)), g = uint8_t(GetGValue(cr)),
                  r = uint8_t(GetRValue(cr));
    bool bTopFound = false;
    for (int y = 0; y < nRows; ++y) {
        const uint8_t* pRow = surface.GetBits() + y * size_t(surface.GetStride());
        // The left limit is the best result so far, so later rows test only columns that could
        // extend it: after a hit at column 40, nResult[0] is 41 and columns 0 to 40 are skipped.
        for (int x = nColumns - 1; x >= nResult[0]; --x) {
            const uint8_t* p = pRow + 3 * x;
            if (p[0] != b || p[1] != g || p[2] != r) continue;
            if (!bTopFound) nResult[1] = y;
            bTopFound = true;
            nResult[0] = x + 1;  // the first found in a row is its rightmost
            break;
        }
    }
}
