// typeset/Ruby.cpp: ruby beside its base, through the cache of reduced glyphs.
#include <algorithm>

#include "typeset/Typesetter.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// How many of the 2 x 2 block at (2a, 2b) are not black.
// A pixel outside the surface (CLR_INVALID) counts as not black.
int CountLight(const CBitmap& s, int a, int b) {
    const int x = 2 * a, y = 2 * b;
    return (s.GetPixel(x, y) != kBlack) + (s.GetPixel(x + 1, y) != kBlack) +
           (s.GetPixel(x, y + 1) != kBlack) + (s.GetPixel(x + 1, y + 1) != kBlack);
}

// The reduced pixel for a count of light pixels: gray ruby keeps two gray levels, black
// ruby turns any ink black; a block without ink is background.
COLORREF ReducedLevel(int nLight, bool bBlack, COLORREF crBack) {
    if (nLight == 4) return crBack;
    if (bBlack || nLight <= 1) return kBlack;
    return nLight == 2 ? RGB(0x40, 0x40, 0x40) : RGB(0x60, 0x60, 0x60);
}

}  // namespace

void CTypesetter::DrawRuby(CDC& dc, int c, int k, std::u16string_view text) {
    if (!m_settings.bShowRuby || text.empty()) return;
    if (m_bRubyCacheStale.exchange(false)) ClearRubyCache();
    const int w = m_sizeBody.cx, h = m_sizeBody.cy, N = m_nCharsPerColumn;
    const int rx = m_sizeRuby.cx, ry = m_sizeRuby.cy;
    // Without a base the strip would lie right of and above the page; a very long ruby
    // would flow from there into column 0, so nothing is drawn at all.
    const bool bDraws = c >= 0;
    int xr = ColumnLeft(c) + w, y0 = k * h, s = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char16_t ch = text[i] == u'ー' ? u'｜' : text[i];
        int y = y0 + ((i - s) * ry) / 2;
        if (y > h * N && c != m_nColumnsPerPage) {  // on at the top of the next column
            xr = ColumnLeft(++c) + w;
            y0 = 0;
            s = i;
            y = 0;
        }
        int nSlot = FindRubySlot(ch);
        if (nSlot < 0) nSlot = MakeRubySlot(ch);
        if (!bDraws) continue;
        const CPoint org = RubySlotOrigin(nSlot);
        dc.BitBlt(xr, y + 3, rx / 2, ry / 2, m_rubyCache.GetDC(), org.x, org.y, SRCCOPY);
    }
}

int CTypesetter::FindRubySlot(char16_t ch) const {
    const auto end = m_rubyCacheCodes.begin() + m_nRubyCacheCount;
    const auto it = std::find(m_rubyCacheCodes.begin(), end, ch);
    return it == end ? -1 : static_cast<int>(it - m_rubyCacheCodes.begin());
}

CPoint CTypesetter::RubySlotOrigin(int nSlot) const {
    return {(nSlot % 10) * m_sizeRuby.cx / 2, (nSlot / 10) * m_sizeRuby.cy / 2};
}

// Draws ch at double size and keeps its reduction. Once 399 slots are in use, each new
// glyph steps back five slots, so slots 394 to 398 take turns and 399 stays unused.
int CTypesetter::MakeRubySlot(char16_t ch) {
    // White but for the last glyph's box, unless the metrics changed since.
    CBitmap* pWork = m_rubyWork.GetBitmap();
    if (pWork && m_bRubyWorkWhite)
        pWork->Fill({0, 0, m_sizeRuby.cx, m_sizeRuby.cy}, RGB(0xFF, 0xFF, 0xFF));
    else
        m_rubyWork.BlendToward(RGB(0xFF, 0xFF, 0xFF), 100);
    m_bRubyWorkWhite = true;
    CDC& work = *m_rubyWork.GetDC();
    work.SetBkMode(TRANSPARENT);
    m_pPainter->Paint(work, GlyphRole::Ruby, ch, {0, 0, m_sizeRuby.cx, m_sizeRuby.cy}, DT_CENTER);
    if (m_nRubyCacheCount + 1 >= kRubySlots) m_nRubyCacheCount -= 5;
    const int t = m_nRubyCacheCount;
    m_rubyCacheCodes[t] = ch;
    ReduceIntoSlot(t);
    m_nRubyCacheCount = t + 1;
    return t;
}

// Halves the work image into the slot, rx / 2 by ry / 2: each 2 x 2 block becomes one
// pixel by how many of its pixels are not black.
void CTypesetter::ReduceIntoSlot(int nSlot) {
    const bool bBlack = m_bBlackRuby.load(std::memory_order_relaxed);
    const COLORREF crBack = BackgroundColour();
    const CPoint org = RubySlotOrigin(nSlot);
    CBitmap* pCache = m_rubyCache.GetBitmap();
    const CBitmap* pWork = m_rubyWork.GetBitmap();
    if (!pCache || !pWork) return;
    for (int b = 0; b < m_sizeRuby.cy / 2; ++b)
        for (int a = 0; a < m_sizeRuby.cx / 2; ++a)
            pCache->SetPixel(org.x + a, org.y + b,
                             ReducedLevel(CountLight(*pWork, a, b), bBlack, crBack));
}
