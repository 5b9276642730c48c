// render/DibSurface.h
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Types.h"  // COLORREF (0x00BBGGRR), CRect

class CBitmap;
class CDC;

// Off-screen 24-bit image: pages, glyph work areas, the ruby glyph cache. Rows run top
// to bottom, row y starting at GetBits() + y * GetStride(); each holds GetWidth() pixels
// of blue, green, red, then padding up to the stride (3 x width rounded up to a multiple
// of 4). Callers may read and write the pixel bytes directly, and draw through GetDC()
// once CreateDC has made a context; pixel work over the whole image goes through the
// operations below, which never touch the padding.
//
// Failure: a Create that cannot have its bitmap reports "DIB生成" with the platform's
// reason through ReportError (platform/ErrorReport.h) and leaves the surface empty:
// width, height and stride 0, no bitmap. Every operation on an empty surface does
// nothing, and one whose source is empty does nothing too (CopyFrom excepted).
//
// Threads: no locking inside; a surface belongs to one thread at a time. A source may be
// read by other threads while nobody writes it.
class CDibSurface {
public:
    CDibSurface();                             // empty
    CDibSurface(const CDibSurface&) = delete;  // copies are explicit: CopyFrom
    CDibSurface& operator=(const CDibSurface&) = delete;
    virtual ~CDibSurface();  // runs Destroy

    // Destroy, then a black bitmap of that size without a context. False: stays empty,
    // failure reported.
    [[nodiscard]] bool Create(int nWidth, int nHeight);
    // Replaces the context with a new memory context that has this surface's bitmap
    // selected. On an empty surface the context draws on its own 1 x 1 stock bitmap, so
    // drawing through it after a failed Create stays harmless.
    void CreateDC();
    // Releases the context (its first bitmap selected back) and the bitmap.
    void Destroy();

    bool IsEmpty() const { return !m_pBits; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetStride() const { return m_nStride; }  // bytes per row
    uint8_t* GetBits() { return m_pBits; }       // null when empty
    const uint8_t* GetBits() const { return m_pBits; }
    CBitmap* GetBitmap() const { return m_hBitmap.get(); }  // owned here; null when empty
    CDC* GetDC() const { return m_pDC.get(); }              // owned here; null until CreateDC
    size_t GetByteSize() const { return static_cast<size_t>(m_nStride) * m_nHeight; }
    CRect GetRect() const { return {0, 0, m_nWidth, m_nHeight}; }

    // Byte copy of other. At equal sizes this surface keeps its bitmap and context and
    // gains a context if other has one and it has none; at another size it is created
    // anew at other's size, with a context only if other has one. Copying an empty
    // surface empties this one.
    CDibSurface& CopyFrom(const CDibSurface& other);
    // Exchanges the pixels (bitmap, size, stride) of the two surfaces; each keeps its own
    // context, which then draws on the bitmap it received (or on its stock bitmap when it
    // received none). A cheap stand-in for two copies when both images may change places.
    void Swap(CDibSurface& other);

    // Each channel c becomes c + (t - c) * nPercent / 100, truncated toward zero, t
    // being crTarget's matching component: 100 fills, 0 keeps. nPercent outside 0..100
    // changes nothing.
    void BlendToward(COLORREF crTarget, int nPercent);

    // Resamples rcSrc of src (default: all of it) into rcDest of this surface (default:
    // all of it). Each destination pixel is the truncated mean of 8 x 8 point samples
    // spread evenly, in eighths of a pixel, from the first to the last eighth of rcSrc;
    // samples outside src are black. At nPercent 100 the mean replaces the pixel, at
    // 0..99 it is blended in as by BlendToward; outside 0..100 nothing changes. Pixels of
    // rcDest outside this surface are not written. Equal sizes give an exact copy.
    // Allocates working memory for one row of rcDest: under 100 bytes a pixel.
    void CopyScaled(const CDibSurface& src, std::optional<CRect> rcDest = std::nullopt,
                    std::optional<CRect> rcSrc = std::nullopt, int nPercent = 100);

    // src turned 90 degrees counter-clockwise: src pixel (x, y) goes to (y, H - 1 - x),
    // H being this height. Only when this width is src's height and this height src's
    // width; otherwise nothing changes. src may be this surface when it is square.
    void CopyRotated(const CDibSurface& src);

    // Where pixels of crColor lie, looking at columns 0 to width - 2 only (the last
    // column is never examined): nResult[0] is one more than the rightmost such column,
    // nResult[1] the topmost row holding one; each is 0 when there is none. nWidth and
    // nHeight narrow the search to the top-left box where the caller knows the colour
    // can be, for the same result at the cost of that box.
    void FindColorExtent(COLORREF crColor, int (&nResult)[2], int nWidth = INT_MAX,
                         int nHeight = INT_MAX) const;

private:
    void ReleaseDC();
    void SelectOwnBitmap();
    void RotateInPlace();

    std::unique_ptr<CBitmap> m_hBitmap;  // owns the pixels; declared first, outlives m_pDC
    std::unique_ptr<CDC> m_pDC;          // has m_hBitmap selected when both exist
    CBitmap* m_hOldBitmap = nullptr;     // what selecting m_hBitmap into m_pDC replaced
    uint8_t* m_pCursor = nullptr;        // the pixel CopyScaled writes next
    uint8_t* m_pBits = nullptr;          // first byte of m_hBitmap's pixels
    int m_nWidth = 0, m_nHeight = 0, m_nStride = 0;
};
