// tests/typeset/SyntheticGlyphs.h
#pragma once
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/DC.h"
#include "render/DibSurface.h"
#include "typeset/Typesetter.h"

// Glyphs made of listed ink pixels, so that the typesetter's pixel rules can be checked
// by hand, whatever fonts the machine has. A character's points are relative to the
// top-left of the rectangle it is painted into and clipped to it; a character without
// points is painted solid over the whole rectangle. bInkless paints nothing at all.
class CSyntheticPainter final : public IGlyphPainter {
public:
    struct Call {
        GlyphRole role;
        char16_t ch;
        CRect rc;
        unsigned nFormat;
    };

    CSize body{10, 8}, ruby{10, 8};
    std::map<char16_t, std::vector<CPoint>> glyphs;
    bool bInkless = false;
    std::vector<Call> calls;

    CSize Measure(CDC&, GlyphRole role, char16_t) override {
        return role == GlyphRole::Body ? body : ruby;
    }
    void Paint(CDC& dc, GlyphRole role, char16_t ch, const CRect& rc, unsigned nFormat) override {
        calls.push_back({role, ch, rc, nFormat});
        if (bInkless) return;
        const auto it = glyphs.find(ch);
        if (it == glyphs.end()) {
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    dc.SetPixel(x, y, RGB(0, 0, 0));
            return;
        }
        for (const CPoint& p : it->second)
            if (rc.Contains(rc.left + p.x, rc.top + p.y))
                dc.SetPixel(rc.left + p.x, rc.top + p.y, RGB(0, 0, 0));
    }
    int CallsFor(GlyphRole role) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.role == role;
        return n;
    }
};

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

inline COLORREF PixelAt(const CDibSurface& s, int x, int y) {
    const uint8_t* p = s.GetBits() + y * s.GetStride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// The pixels of one colour.
inline PixelSet PixelsOf(const CDibSurface& s, COLORREF cr) {
    PixelSet set;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            if (PixelAt(s, x, y) == cr) set.insert({x, y});
    return set;
}

inline PixelSet Ink(const CDibSurface& s) {
    return PixelsOf(s, RGB(0, 0, 0));
}

// The pixels of the rectangle from (x0, y0) to (x1, y1), both inclusive.
inline PixelSet Block(int x0, int y0, int x1, int y1) {
    PixelSet set;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            set.insert({x, y});
    return set;
}

inline PixelSet operator+(PixelSet a, const PixelSet& b) {
    a.insert(b.begin(), b.end());
    return a;
}

inline PixelSet operator-(PixelSet a, const PixelSet& b) {
    for (const auto& p : b)
        a.erase(p);
    return a;
}

// A page surface with a context, filled with one colour.
inline std::unique_ptr<CDibSurface> MakePage(int nWidth, int nHeight, COLORREF cr) {
    auto pPage = std::make_unique<CDibSurface>();
    if (pPage->Create(nWidth, nHeight)) pPage->CreateDC();
    pPage->BlendToward(cr, 100);
    return pPage;
}
