// platform/Bitmap.cpp
#include "platform/Bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {
// Allocates pixel buffers and reads, writes and fills them with one address rule: row times stride
// plus three bytes per pixel. The buffer and its dimensions are set together by Create and cleared
// together by Destroy, so a null buffer goes with a size of zero. Failure reasons go to this
// string, one per thread, so threads do not overwrite each other's.
thread_local std::string t_strLastError;
}

const std::string& CBitmap::LastError() {
    return t_strLastError;
}

bool CBitmap::Create(int nWidth, int nHeight) {
    Destroy();
    // The width limit keeps 3 * nWidth + 3 in StrideFor within int, so this test must come before
    // that call.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > (INT_MAX - 3) / 3) {
        t_strLastError =
            "invalid bitmap size " + std::to_string(nWidth) + " x " + std::to_string(nHeight);
        return false;
    }
    const int nStride = StrideFor(nWidth);
    const size_t nBytes = static_cast<size_t>(nStride) * static_cast<size_t>(nHeight);
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[nBytes]);
    if (!p) {
        t_strLastError = "not enough memory for a " + std::to_string(nWidth) + " x " +
                         std::to_string(nHeight) + " bitmap";
        return false;
    }
    std::memset(p.get(), 0, nBytes);
    // Members change only once the memory is there; an earlier return leaves the empty state made
    // by Destroy.
    m_pBits = std::move(p);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nStride = nStride;
    return true;
}

void CBitmap::Destroy() {
    m_pBits.reset();
    m_nWidth = m_nHeight = m_nStride = 0;
}

COLORREF CBitmap::GetPixel(int x, int y) const {
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
    const uint8_t* p = m_pBits.get() + static_cast<size_t>(y) * m_nStride + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

void CBitmap::SetPixel(int x, int y, COLORREF cr) {
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    uint8_t* p = m_pBits.get() + static_cast<size_t>(y) * m_nStride + 3 * x;
    p[0] = static_cast<uint8_t>(GetBValue(cr));
    p[1] = static_cast<uint8_t>(GetGValue(cr));
    p[2] = static_cast<uint8_t>(GetRValue(cr));
}

// One pixel, doubled across the first row of the box, then that row copied down.
void CBitmap::Fill(const CRect& rc, COLORREF cr) {
    // Clipping comes first because PixelAddress does no bounds check.
    const CRect box = rc.Intersect(Rect());
    if (!m_pBits || box.IsEmpty()) return;
    uint8_t* const pFirst = PixelAddress(box.left, box.top);
    const size_t nRowBytes = 3 * static_cast<size_t>(box.Width());
    pFirst[0] = static_cast<uint8_t>(GetBValue(cr));
    pFirst[1] = static_cast<uint8_t>(GetGValue(cr));
    pFirst[2] = static_cast<uint8_t>(GetRValue(cr));
    // The finished part doubles each time: for 5 pixels (15 bytes) the copies are 3, 6 and then
    // the last 3 bytes, and source and target never overlap.
    for (size_t nDone = 3; nDone < nRowBytes; nDone *= 2)
        std::memcpy(pFirst + nDone, pFirst, std::min(nDone, nRowBytes - nDone));
    for (int y = 1; y < box.Height(); ++y)
        std::memcpy(pFirst + static_cast<size_t>(y) * m_nStride, pFirst, nRowBytes);
}
