// render/DibSurface.cpp
#include "render/DibSurface.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/ErrorReport.h"

namespace {

constexpr char16_t kCreateErrorTitle[] = u"DIB生成";

// Widths beyond this have no stride that fits an int.
constexpr int kMaxWidth = (INT_MAX - 3) / 3;

std::array<uint8_t, 3> PixelOf(COLORREF cr) {
    return {static_cast<uint8_t>(GetBValue(cr)), static_cast<uint8_t>(GetGValue(cr)),
            static_cast<uint8_t>(GetRValue(cr))};
}

// c + (t - c) * nPercent / 100; integer division truncates toward zero.
inline uint8_t BlendChannel(int c, int t, int nPercent) {
    return static_cast<uint8_t>(c + (t - c) * nPercent / 100);
}

constexpr size_t kChunk = 48;  // bytes: 16 whole pixels, 3 whole 16-byte vectors

// p[k] becomes p[k] + (t[k] - p[k]) * nPercent / 100 for k < kChunk. Worked on local
// copies in 16-bit lanes (|t - c| * percent fits), which the compiler turns into vector
// code; a plain byte loop over the surface would not vectorise for fear of aliasing.
inline void BlendChunk(uint8_t* p, const uint8_t* t, int16_t nPercent) {
    uint8_t chunk[kChunk], target[kChunk];
    std::memcpy(chunk, p, kChunk);
    std::memcpy(target, t, kChunk);
    for (size_t k = 0; k < kChunk; ++k) {
        const int16_t c = chunk[k];
        const int16_t nProduct = static_cast<int16_t>((target[k] - c) * nPercent);
        chunk[k] = static_cast<uint8_t>(c + nProduct / 100);
    }
    std::memcpy(p, chunk, kChunk);
}

// Blends nBytes bytes from p toward the targets from t. t moves on with p when
// nTargetStep is kChunk; with 0 it is a pattern of kChunk bytes used for every chunk.
void BlendBytes(uint8_t* p, const uint8_t* t, size_t nBytes, size_t nTargetStep, int nPercent) {
    size_t i = 0;
    for (; i + kChunk <= nBytes; i += kChunk, t += nTargetStep)
        BlendChunk(p + i, t, static_cast<int16_t>(nPercent));
    for (size_t k = 0; i + k < nBytes; ++k)
        p[i + k] = BlendChannel(p[i + k], t[k], nPercent);
}

// Rectangles longer than this on a side are ignored by CopyScaled, so that positions in
// eighths of a pixel and their products stay well inside 64 bits.
constexpr int64_t kMaxScaledSpan = int64_t(1) << 26;

// The source eighth, counted from the start of the source span, that sub-sample k of a
// destination span reads. It is where stepping with an error term puts it: the term
// starts at -(8d - 1), gains 2(8s - 1) per sub-sample and loses 2(8d - 1) per eighth
// moved, so sub-sample k lands on k(8s - 1)/(8d - 1) rounded half up; the first reads
// the first eighth and the last the last one. nDestSpan and nSrcSpan must be positive.
int64_t SubSampleEighth(int64_t k, int64_t nDestSpan, int64_t nSrcSpan) {
    const int64_t nD = 8 * nDestSpan - 1, nS = 8 * nSrcSpan - 1;
    return (2 * k * nS + nD) / (2 * nD);
}

// The source pixels under the 8 sub-samples of one destination pixel along one axis,
// each with how many of the 8 fall on it. Sub-samples outside 0..nLimit - 1 read black,
// which adds nothing to a sum, so they are left out.
struct CTaps {
    int nCount = 0;
    int nPos[8];
    int nWeight[8];
};

CTaps TapsFor(int64_t nIndex, int64_t nDestSpan, int64_t nSrcStart, int64_t nSrcSpan, int nLimit) {
    CTaps taps;
    for (int j = 0; j < 8; ++j) {
        const int64_t nPixel = nSrcStart + SubSampleEighth(8 * nIndex + j, nDestSpan, nSrcSpan) / 8;
        if (nPixel < 0 || nPixel >= nLimit) continue;
        if (taps.nCount > 0 && taps.nPos[taps.nCount - 1] == nPixel) {
            ++taps.nWeight[taps.nCount - 1];
        } else {
            taps.nPos[taps.nCount] = static_cast<int>(nPixel);
            taps.nWeight[taps.nCount++] = 1;
        }
    }
    return taps;
}

// The horizontal taps of every destination pixel of a row, flattened: pixel i has
// nCount[i] taps, each a byte offset into a source row and a weight.
struct CColumnTaps {
    std::vector<uint8_t> nCount;
    std::vector<uint32_t> nOffset, nWeight;
};

CColumnTaps ColumnTaps(const CRect& d, int x0, int x1, const CRect& s, int nSrcWidth) {
    CColumnTaps columns;
    for (int x = x0; x < x1; ++x) {
        const CTaps taps = TapsFor(x - int64_t(d.left), int64_t(d.right) - d.left, s.left,
                                   int64_t(s.right) - s.left, nSrcWidth);
        columns.nCount.push_back(static_cast<uint8_t>(taps.nCount));
        for (int t = 0; t < taps.nCount; ++t) {
            columns.nOffset.push_back(3 * uint32_t(taps.nPos[t]));
            columns.nWeight.push_back(uint32_t(taps.nWeight[t]));
        }
    }
    return columns;
}

// Adds one source row's samples, each counted nRowWeight times, to the per-channel sums
// of the destination pixels.
void AccumulateRow(const uint8_t* pRow, uint32_t nRowWeight, const CColumnTaps& columns,
                   uint32_t* pSums) {
    const uint32_t* pOffset = columns.nOffset.data();
    const uint32_t* pWeight = columns.nWeight.data();
    for (const uint8_t nCount : columns.nCount) {
        uint32_t b = 0, g = 0, r = 0;
        for (uint8_t t = 0; t < nCount; ++t, ++pOffset, ++pWeight) {
            const uint8_t* p = pRow + *pOffset;
            b += *pWeight * p[0];
            g += *pWeight * p[1];
            r += *pWeight * p[2];
        }
        pSums[0] += nRowWeight * b;
        pSums[1] += nRowWeight * g;
        pSums[2] += nRowWeight * r;
        pSums += 3;
    }
}

// The pixels of the surface CopyScaled reads.
struct CSource {
    const uint8_t* pBits;
    int nWidth, nHeight, nStride;
};

// The means of row y of rcDest's columns x0..x1 - 1 at equal sizes, where each
// destination pixel's 64 samples all fall on the one source pixel at the same place in
// rcSrc, or outside the source (black).
void MeansOneToOne(const CSource& src, const CRect& d, const CRect& s, int y, int x0,
                   uint8_t* pMeans, size_t nBytes) {
    std::memset(pMeans, 0, nBytes);
    const int64_t nSy = int64_t(s.top) + (y - int64_t(d.top));
    if (nSy < 0 || nSy >= src.nHeight) return;
    const int64_t nShift = int64_t(s.left) - d.left;  // source x minus destination x
    const int64_t nFirst = std::max<int64_t>(x0, -nShift);
    const int64_t nEnd = std::min<int64_t>(x0 + int64_t(nBytes / 3), src.nWidth - nShift);
    if (nFirst >= nEnd) return;
    std::memcpy(pMeans + 3 * (nFirst - x0), src.pBits + nSy * src.nStride + 3 * (nFirst + nShift),
                size_t(3 * (nEnd - nFirst)));
}

// The means of row y's destination pixels from their 8 x 8 samples.
void MeansSampled(const CSource& src, const CRect& d, const CRect& s, int y,
                  const CColumnTaps& columns, std::vector<uint32_t>& sums, uint8_t* pMeans) {
    std::fill(sums.begin(), sums.end(), 0u);
    const CTaps rows = TapsFor(y - int64_t(d.top), int64_t(d.bottom) - d.top, s.top,
                               int64_t(s.bottom) - s.top, src.nHeight);
    for (int t = 0; t < rows.nCount; ++t)
        AccumulateRow(src.pBits + size_t(rows.nPos[t]) * src.nStride, uint32_t(rows.nWeight[t]),
                      columns, sums.data());
    for (const uint32_t nSum : sums)
        *pMeans++ = static_cast<uint8_t>(nSum / 64);
}

// Puts the means in place from p on, or blends them in; returns the address after the
// last pixel written.
uint8_t* WriteMeans(uint8_t* p, const std::vector<uint8_t>& means, int nPercent) {
    if (nPercent == 100)
        std::memcpy(p, means.data(), means.size());
    else
        BlendBytes(p, means.data(), means.size(), kChunk, nPercent);
    return p + means.size();
}

}  // namespace

// ---- Lifetime ----------------------------------------------------------------------

CDibSurface::CDibSurface() = default;

CDibSurface::~CDibSurface() {
    Destroy();
}

bool CDibSurface::Create(int nWidth, int nHeight) {
    Destroy();
    if (nWidth > kMaxWidth) {
        ReportError(kCreateErrorTitle, Utf8ToUtf16("bitmap too large: " + std::to_string(nWidth) +
                                                   " x " + std::to_string(nHeight)));
        return false;
    }
    auto pBitmap = std::make_unique<CBitmap>();
    if (!pBitmap->Create(nWidth, nHeight)) {
        ReportError(kCreateErrorTitle, Utf8ToUtf16(CBitmap::LastError()));
        return false;
    }
    m_hBitmap = std::move(pBitmap);
    m_pBits = m_hBitmap->Bits();
    m_nStride = m_hBitmap->Stride();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

void CDibSurface::CreateDC() {
    ReleaseDC();
    m_pDC = std::make_unique<CDC>();
    m_pDC->CreateCompatibleDC(nullptr);
    if (m_hBitmap) m_hOldBitmap = m_pDC->SelectObject(m_hBitmap.get());
}

void CDibSurface::ReleaseDC() {
    if (!m_pDC) return;
    if (m_hOldBitmap) m_pDC->SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_pDC.reset();
}

void CDibSurface::Destroy() {
    ReleaseDC();
    m_hBitmap.reset();
    m_pBits = m_pCursor = nullptr;
    m_nWidth = m_nHeight = m_nStride = 0;
}

CDibSurface& CDibSurface::CopyFrom(const CDibSurface& other) {
    if (&other == this) return *this;
    if (other.IsEmpty()) {
        Destroy();
        return *this;
    }
    const bool bSameSize = m_nWidth == other.m_nWidth && m_nHeight == other.m_nHeight;
    if (!bSameSize && !Create(other.m_nWidth, other.m_nHeight)) return *this;
    std::memcpy(m_pBits, other.m_pBits, GetByteSize());
    if (other.m_pDC && !m_pDC) CreateDC();
    return *this;
}

void CDibSurface::Swap(CDibSurface& other) {
    if (&other == this) return;
    std::swap(m_hBitmap, other.m_hBitmap);
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_pCursor, other.m_pCursor);
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
    std::swap(m_nStride, other.m_nStride);
    SelectOwnBitmap();
    other.SelectOwnBitmap();
}

// After the bitmap changed under an existing context: the context's own first bitmap
// goes back in, then the surface's bitmap, if any, is selected in its place.
void CDibSurface::SelectOwnBitmap() {
    if (!m_pDC) return;
    if (m_hOldBitmap) m_pDC->SelectObject(m_hOldBitmap);
    m_hOldBitmap = m_hBitmap ? m_pDC->SelectObject(m_hBitmap.get()) : nullptr;
}

// ---- Blend -------------------------------------------------------------------------

void CDibSurface::BlendToward(COLORREF crTarget, int nPercent) {
    if (IsEmpty() || nPercent <= 0 || nPercent > 100) return;
    if (nPercent == 100) {
        m_hBitmap->Fill(GetRect(), crTarget);
        return;
    }
    uint8_t pattern[kChunk];
    const std::array<uint8_t, 3> pixel = PixelOf(crTarget);
    for (size_t k = 0; k < kChunk; ++k)
        pattern[k] = pixel[k % 3];
    for (int y = 0; y < m_nHeight; ++y)
        BlendBytes(m_pBits + y * size_t(m_nStride), pattern, 3 * size_t(m_nWidth), 0, nPercent);
}

// ---- Resampling --------------------------------------------------------------------

void CDibSurface::CopyScaled(const CDibSurface& src, std::optional<CRect> rcDest,
                             std::optional<CRect> rcSrc, int nPercent) {
    if (IsEmpty() || src.IsEmpty() || nPercent <= 0 || nPercent > 100) return;
    const CRect d = rcDest.value_or(GetRect()), s = rcSrc.value_or(src.GetRect());
    const int64_t nDw = int64_t(d.right) - d.left, nDh = int64_t(d.bottom) - d.top;
    const int64_t nSw = int64_t(s.right) - s.left, nSh = int64_t(s.bottom) - s.top;
    for (int64_t nSpan : {nDw, nDh, nSw, nSh})
        if (nSpan <= 0 || nSpan > kMaxScaledSpan) return;
    const int x0 = std::max(d.left, 0), x1 = std::min(d.right, m_nWidth);
    const int y0 = std::max(d.top, 0), y1 = std::min(d.bottom, m_nHeight);
    if (x0 >= x1 || y0 >= y1) return;

    const CSource source{src.m_pBits, src.m_nWidth, src.m_nHeight, src.m_nStride};
    const bool bOneToOne = nDw == nSw && nDh == nSh;
    const CColumnTaps columns = bOneToOne ? CColumnTaps{} : ColumnTaps(d, x0, x1, s, src.m_nWidth);
    std::vector<uint32_t> sums(bOneToOne ? 0 : 3 * size_t(x1 - x0));
    std::vector<uint8_t> means(3 * size_t(x1 - x0));
    for (int y = y0; y < y1; ++y) {
        if (bOneToOne)
            MeansOneToOne(source, d, s, y, x0, means.data(), means.size());
        else
            MeansSampled(source, d, s, y, columns, sums, means.data());
        // All samples of the row are taken before it is written, so src may be this
        // surface; rows written earlier are then read as written.
        m_pCursor = WriteMeans(m_pBits + size_t(y) * m_nStride + 3 * size_t(x0), means, nPercent);
    }
}

// ---- Rotation ----------------------------------------------------------------------

void CDibSurface::CopyRotated(const CDibSurface& src) {
    if (IsEmpty() || m_nWidth != src.m_nHeight || m_nHeight != src.m_nWidth) return;
    if (&src == this) {
        RotateInPlace();
        return;
    }
    // Tiles keep both the source rows read and the destination rows written in cache.
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < src.m_nHeight; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, src.m_nHeight);
        for (int x0 = 0; x0 < src.m_nWidth; x0 += kTile) {
            const int x1 = std::min(x0 + kTile, src.m_nWidth);
            for (int x = x0; x < x1; ++x) {
                uint8_t* d = m_pBits + size_t(m_nHeight - 1 - x) * m_nStride + 3 * size_t(y0);
                const uint8_t* s = src.m_pBits + size_t(y0) * src.m_nStride + 3 * size_t(x);
                // Four bytes at a time: the fourth is the next pixel written, and a row
                // below the one read exists. The last pixel goes alone.
                for (int y = y0; y < y1 - 1; ++y, d += 3, s += src.m_nStride)
                    std::memcpy(d, s, 4);
                std::memcpy(d, s, 3);
            }
        }
    }
}

// A square turned onto itself: each pixel moves along a cycle of four positions.
void CDibSurface::RotateInPlace() {
    const int n = m_nWidth;
    auto at = [this](int x, int y) { return m_pBits + size_t(y) * m_nStride + 3 * size_t(x); };
    for (int x = 0; x < n / 2; ++x) {
        for (int y = 0; y < (n + 1) / 2; ++y) {
            // (x, y) -> (y, n-1-x) -> (n-1-x, n-1-y) -> (n-1-y, x) -> (x, y)
            uint8_t* p[4] = {at(x, y), at(y, n - 1 - x), at(n - 1 - x, n - 1 - y),
                             at(n - 1 - y, x)};
            uint8_t carried[3];
            std::memcpy(carried, p[3], 3);
            std::memcpy(p[3], p[2], 3);
            std::memcpy(p[2], p[1], 3);
            std::memcpy(p[1], p[0], 3);
            std::memcpy(p[0], carried, 3);
        }
    }
}

// ---- Colour search -----------------------------------------------------------------

void CDibSurface::FindColorExtent(COLORREF crColor, int (&nResult)[2], int nWidth,
                                  int nHeight) const {
    nResult[0] = nResult[1] = 0;
    bool bTopFound = false;
    const int nColumns = std::min(nWidth, m_nWidth - 1), nRows = std::min(nHeight, m_nHeight);
    for (int y = 0; y < nRows; ++y) {
        const uint8_t* pRow = m_pBits + size_t(y) * m_nStride;
        // Until the top is found any column settles it; after that only columns right of
        // the edge so far can move the edge.
        for (int x = nColumns - 1; x >= nResult[0]; --x) {
            const uint8_t* p = pRow + 3 * size_t(x);
            if (RGB(p[2], p[1], p[0]) != crColor) continue;
            if (!bTopFound) nResult[1] = y;
            bTopFound = true;
            nResult[0] = std::max(nResult[0], x + 1);
            break;
        }
    }
}
