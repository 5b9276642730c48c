// platform/Bitmap.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"

// A 24-bit bitmap that owns its pixels: rows top to bottom, each m_nWidth pixels of
// blue, green, red, then padding up to the stride (3 x width rounded up to a multiple
// of 4). An empty bitmap (0 x 0, no pixels) is valid and ignores drawing.
// Not thread-safe; belongs to one thread at a time.
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() = default;

    static int StrideFor(int nWidth) { return (3 * nWidth + 3) & ~3; }

    // A bitmap of that size with every byte 0 (black). False, and empty, when the size
    // is not positive or the memory cannot be had; the reason is then in LastError().
    [[nodiscard]] bool Create(int nWidth, int nHeight);
    void Destroy();

    bool IsEmpty() const { return !m_pBits; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Stride() const { return m_nStride; }
    uint8_t* Bits() { return m_pBits.get(); }
    const uint8_t* Bits() const { return m_pBits.get(); }
    CRect Rect() const { return {0, 0, m_nWidth, m_nHeight}; }
    // The address of pixel (x, y), which must lie in the bitmap.
    uint8_t* PixelAddress(int x, int y) {
        return m_pBits.get() + static_cast<size_t>(y) * m_nStride + 3 * static_cast<size_t>(x);
    }

    // Sets every pixel of rc (clipped to the bitmap) to cr.
    void Fill(const CRect& rc, COLORREF cr);

    // Pixel access without bounds checks beyond the documented ones: outside the bitmap
    // GetPixel gives CLR_INVALID and SetPixel does nothing.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF cr);

    // Why the last Create of any bitmap on this thread failed, ready to show.
    static const std::string& LastError();

private:
    int m_nWidth = 0, m_nHeight = 0, m_nStride = 0;
    std::unique_ptr<uint8_t[]> m_pBits;
};
