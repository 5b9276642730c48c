// typeset/RichGlyphs.cpp: what rich typesetting draws beyond the body glyphs — 縦中横
// groups, gaiji, 返り点 — and the kept cells of a page, in the body or the heading face.
#include <algorithm>

#include "platform/Font.h"
#include "typeset/Typesetter.h"

namespace {

constexpr char16_t kHeadingFace[] = u"IPAexGothic";

char16_t HalfWidth(char16_t ch) {
    return (ch >= u'！' && ch <= u'～') ? static_cast<char16_t>(ch - 0xFEE0) : ch;
}

}  // namespace

CFont* CTypesetter::GroupFont(int nPixels, bool bHeadingFace) {
    if (nPixels < 1) return nullptr;
    auto& fonts = bHeadingFace ? m_headingGroupFonts : m_groupFonts;
    if (static_cast<int>(fonts.size()) <= nPixels) fonts.resize(nPixels + 1);
    auto& pFont = fonts[nPixels];
    if (!pFont) {
        pFont = std::make_unique<CFont>();
        // Tenths of a point that round to exactly nPixels per em.
        if (!pFont->CreatePointFont(nPixels * 15 / 2, bHeadingFace
                                                          ? std::u16string_view(kHeadingFace)
                                                          : std::u16string_view(m_strBodyFace)))
            pFont.reset();
    }
    return pFont.get();
}

CFont* CTypesetter::HeadingFont() {
    if (!m_bHeadingFontTried) {
        m_bHeadingFontTried = true;
        m_pHeadingFont = std::make_unique<CFont>();
        if (!m_pHeadingFont->CreatePointFont(m_nBodySize, kHeadingFace)) m_pHeadingFont.reset();
    }
    return m_pHeadingFont.get();
}

void CTypesetter::DrawGroup(CDC& dc, int c, int k, std::u16string_view chars, bool bHeadingFace) {
    const int n = std::min<int>(static_cast<int>(chars.size()), 3);
    if (n == 0) return;
    char16_t half[3];
    for (int i = 0; i < n; ++i)
        half[i] = HalfWidth(chars[i]);
    const int w = m_sizeBody.cx, h = m_sizeBody.cy;
    // The largest size whose advances fit the width; the smallest made when none does.
    CFont* pFont = nullptr;
    CSize sizes[3];
    int nTotal = 0;
    for (int nPixels = std::max(1, EmPixelsForPointSize(m_nBodySize)); nPixels >= 1; --nPixels) {
        CFont* pTry = GroupFont(nPixels, bHeadingFace);
        if (!pTry) continue;
        CFont* pOld = dc.SelectObject(pTry);
        int nSum = 0;
        for (int i = 0; i < n; ++i) {
            sizes[i] = m_pPainter->Measure(dc, GlyphRole::Body, half[i]);
            nSum += sizes[i].cx;
        }
        dc.SelectObject(pOld);
        pFont = pTry;
        nTotal = nSum;
        if (nSum <= w) break;
    }
    if (!pFont) return;
    CFont* pOld = dc.SelectObject(pFont);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOld = dc.SetTextColor(RGB(0, 0, 0));
    // Centred in the h x h box at the cell's top-left (glyphs 3 pixels down, as ever).
    const int x0 = ColumnLeft(c) + (w - nTotal) / 2, yBox = k * h + 3;
    int x = x0;
    for (int i = 0; i < n; ++i) {
        const int y = yBox + (h - sizes[i].cy) / 2;
        m_pPainter->Paint(dc, GlyphRole::Body, half[i], {x, y, x + sizes[i].cx, y + sizes[i].cy},
                          0);
        x += sizes[i].cx;
    }
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOld);
}

CFont* CTypesetter::GaijiFont(char32_t ch) {
    for (auto& [cp, pFont] : m_gaijiFonts)
        if (cp == ch) return pFont.get();
    auto pFont = std::make_unique<CFont>();
    if (!pFont->CreateFontForChar(ch, m_nBodySize)) pFont.reset();
    m_gaijiFonts.emplace_back(ch, std::move(pFont));
    return m_gaijiFonts.back().second.get();
}

bool CTypesetter::DrawGaiji(CDC& dc, int c, int k, const char32_t* pCodePoints, int nCount,
                            bool bHeadingFace) {
    if (nCount < 1 || !m_pBodyFont) return false;
    const char32_t ch = pCodePoints[0];
    // The cell's own face (the one in the body's work surface, so a character of the
    // BMP it has takes the body glyph rules in it), then the font fontconfig offers for
    // the character; a heading's gaiji that neither has still gets the body font's.
    CFont* pFace = bHeadingFace && HeadingFont() ? HeadingFont() : m_pBodyFont.get();
    const bool bFace = pFace->HasGlyph(ch);
    CFont* pFont = bFace ? pFace : GaijiFont(ch);
    if (!pFont && pFace != m_pBodyFont.get() && m_pBodyFont->HasGlyph(ch))
        pFont = m_pBodyFont.get();
    if (!pFont) return false;
    if (bFace && nCount == 1 && ch < 0x10000) {
        DrawBodyGlyph(dc, c, k, static_cast<char16_t>(ch));
        return true;
    }
    const auto utf16 = [](char32_t cp) {
        std::u16string s;
        if (cp >= 0x10000) {
            s += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            s += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            s += static_cast<char16_t>(cp);
        }
        return s;
    };
    // Upright in the glyph box, centred by the first code point's advance; the second
    // from the same pen origin. A combining mark is drawn over its base so whatever
    // advance the font gives it (drawn as one run, a spacing mark would go to the
    // right of the cell).
    CFont* pOld = dc.SelectObject(pFont);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOld = dc.SetTextColor(RGB(0, 0, 0));
    const std::u16string first = utf16(ch);
    CSize advance;
    dc.GetTextExtentExPointW(first, &advance);
    const int xCell = ColumnLeft(c), y = k * m_sizeBody.cy + 3;
    const CRect rcCell{xCell, y, xCell + m_sizeBody.cx, y + m_sizeBody.cy};
    const int x = xCell + (m_sizeBody.cx - advance.cx) / 2;
    dc.ExtTextOutW(x, y, 0, &rcCell, first);
    if (nCount > 1) dc.ExtTextOutW(x, y, 0, &rcCell, utf16(pCodePoints[1]));
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOld);
    return true;
}

void CTypesetter::DrawKaeriten(CDC& dc, int c, int k, std::u16string_view marks) {
    if (!m_settings.bShowRuby || marks.empty()) return;
    if (m_bRubyCacheStale.exchange(false)) ClearRubyCache();
    const int h = m_sizeBody.cy, rx = m_sizeRuby.cx, ry = m_sizeRuby.cy;
    const int x = ColumnLeft(c) - rx / 2 - 1;
    const int n = static_cast<int>(marks.size());
    for (int i = 0; i < n; ++i) {
        const int j = n - 1 - i;  // from the last
        int nSlot = FindRubySlot(marks[i]);
        if (nSlot < 0) nSlot = MakeRubySlot(marks[i]);
        const CPoint org = RubySlotOrigin(nSlot);
        dc.BitBlt(x, (k + 1) * h + 3 - (j + 1) * ry / 2, rx / 2, ry / 2, m_rubyCache.GetDC(), org.x,
                  org.y, SRCCOPY);
    }
}

bool CTypesetter::CanDrawGaiji(char32_t ch) {
    return m_pBodyFont && (m_pBodyFont->HasGlyph(ch) || GaijiFont(ch));
}

void CTypesetter::DrawPlacedCell(CDC& dc, const PlacedCell& cell) {
    const int c = cell.nColumn, k = cell.nRow;
    CFont* pHeading = cell.bHeading ? HeadingFont() : nullptr;
    // The heading face through the body's own work surface and rules: its image is
    // made again before and after.
    CFont* pOldWork = nullptr;
    if (pHeading) {
        pOldWork = m_bodyWork.GetDC()->SelectObject(pHeading);
        m_bBodyImageValid = false;
    }
    switch (cell.kind) {
        case PlacedCell::kBody:
            DrawBodyGlyph(dc, c, k, cell.chars[0]);
            break;
        case PlacedCell::kGroup:
            DrawGroup(dc, c, k, {cell.chars, static_cast<size_t>(cell.nCount)},
                      pHeading != nullptr);
            break;
        case PlacedCell::kGaiji:
            if (!DrawGaiji(dc, c, k, cell.codePoints, cell.nCodePoints, pHeading != nullptr))
                DrawBodyGlyph(dc, c, k, cell.chars[0]);
            break;
    }
    if (!pHeading) return;
    m_bodyWork.GetDC()->SelectObject(pOldWork);
    m_bBodyImageValid = false;
    if (!m_pBodyFont || pHeading->Face() != m_pBodyFont->Face()) return;
    // The same font: bold by doubling the ink one pixel right, clipped to the cell.
    const COLORREF crBack = BackgroundColour();
    const int x = ColumnLeft(c), y = k * m_sizeBody.cy + 3;
    for (int py = y; py < y + m_sizeBody.cy; ++py)
        for (int px = x + m_sizeBody.cx - 2; px >= x; --px)
            if (const COLORREF cr = dc.GetPixel(px, py); cr != crBack && cr != CLR_INVALID)
                dc.SetPixel(px + 1, py, cr);
}
