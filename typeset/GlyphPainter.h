// typeset/GlyphPainter.h
#pragma once
#include <memory>

#include "platform/Types.h"  // CRect, CSize

class CDC;

// Which work surface a glyph is painted into: the body glyphs' (body font selected) or
// the ruby glyphs' (double-size ruby font selected).
enum class GlyphRole { Body, Ruby };

// The one place where the typesetter asks for ink: measuring the sample character of
// a font and painting a single character upright into a work surface. Everything the
// typesetter does with the ink afterwards (turning, shifting, reducing, caching,
// placing) is its own integer pixel work, so tests substitute a painter of synthetic
// glyphs and check those rules pixel for pixel, whatever fonts the machine has.
// Called on the thread that uses the typesetter (see Typesetter.h).
class IGlyphPainter {
public:
    virtual ~IGlyphPainter() = default;

    // The extent of ch in the font selected into dc, in pixels (0 x 0 without a font).
    virtual CSize Measure(CDC& dc, GlyphRole role, char16_t ch) = 0;
    // Paints ch in black into rc of dc (clipped to rc), placed by nFormat (DT_* flags);
    // the background mode is already TRANSPARENT, so only ink pixels change.
    virtual void Paint(CDC& dc, GlyphRole role, char16_t ch, const CRect& rc, unsigned nFormat) = 0;
};

// Measures with GetTextExtentExPointW and paints with DrawText in the selected font.
std::unique_ptr<IGlyphPainter> MakeDrawTextPainter();
