// platform/PngDeflate.h
#pragma once
#include <cstdint>
#include <vector>

class CBitmap;

// The image data of an 8-bit RGB PNG without interlace, as one zlib stream: each row of
// the bitmap as filter type 0 (none) followed by red, green and blue. The bitmap must not
// be empty. Appends to *pOut; may throw std::bad_alloc.
//
// Built for page images, which are looked at rather than kept: it only finds runs of one
// byte and runs of one pixel within a row (what a page of text on a plain background is
// made of), codes them with Huffman codes of its own, and computes the Adler-32 from the
// runs rather than byte by byte. On such a page the file is about as small as zlib's
// fastest level makes it, in a fraction of the time.
void DeflatePngRows(const CBitmap& bitmap, std::vector<uint8_t>* pOut);
