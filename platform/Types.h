// platform/Types.h
#pragma once
#include <algorithm>
#include <cstdint>

// Colours are 0x00BBGGRR throughout.
using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
    // Each channel keeps only its low 8 bits, so 256 becomes 0 and -1 becomes 255 rather than
    // being clamped; RGB(0x12, 0x34, 0x56) gives 0x00563412.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    // The mask drops the top byte, so CLR_INVALID reads as 255 here, just like white.
    return static_cast<int>((c >> 16) & 0xFF);
}

// Returned by GetPixel outside the bitmap.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct CPoint {
    int x = 0, y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0, cy = 0;
    friend bool operator==(const CSize&, const CSize&) = default;
};

// Right and bottom are exclusive.
struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // Rectangles that don't meet give inverted edges: {0, 0, 10, 10} with {20, 0, 30, 10} gives
    // {20, 0, 10, 10}, whose Width() is -10, so test IsEmpty() before using the size.
    CRect Intersect(const CRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    // Compares edges, so two empty rectangles can differ.
    friend bool operator==(const CRect&, const CRect&) = default;
};
