// typeset/WorkArea.h
#pragma once
#include "platform/Types.h"

class CDibSurface;

// Pixel work on the glyph work surfaces, limited to the box a glyph can be painted into,
// so that a glyph costs its own cell and not the whole 100 x 100 surface. Outside that
// box a work surface holds only its fill colour, which makes the results the same as
// over the whole surface.

// Fills rc (clipped to the surface) with cr.
void FillBox(CDibSurface& surface, const CRect& rc, COLORREF cr);

// CDibSurface::FindColorExtent over columns 0..nWidth - 1 and rows 0..nHeight - 1 only
// (and, as there, never the surface's last column): nResult[0] is one more than the
// rightmost column holding cr, nResult[1] the topmost row holding it; 0 when none does.
void FindColorExtentInBox(const CDibSurface& surface, int nWidth, int nHeight, COLORREF cr,
                          int (&nResult)[2]);
