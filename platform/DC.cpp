// platform/DC.cpp
#include "platform/DC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Font.h"

// Draws text, lines, fills and block copies into the bitmap selected into a context. Text goes
// from UTF-16 to code points, then to glyphs laid out as one line, and is then drawn glyph by
// glyph inside a clip rectangle. A newly constructed context has nothing selected;
// CreateCompatibleDC gives it a stock bitmap and default objects, which live in the context's own
// state. The selections can then be replaced by the caller's objects.
CFont::CFont() = default;
CFont::~CFont() = default;

bool CFont::CreatePointFont(int nPointSize, std::u16string_view face) {
    // The old face is replaced even on failure, so a font that could not be made is empty and does
    // not keep its former face.
    m_pFace = FindFontFace(face, EmPixelsForPointSize(nPointSize));
    return m_pFace != nullptr;
}

bool CFont::CreateFontForChar(char32_t ch, int nPointSize) {
    m_pFace = FindFontFaceForChar(ch, EmPixelsForPointSize(nPointSize));
    return m_pFace != nullptr;
}

bool CFont::HasGlyph(char32_t ch) const {
    return m_pFace && m_pFace->HasGlyph(ch);
}

bool CPen::CreatePen(int nStyle, int /*nWidth*/, COLORREF cr) {
    // Tested before the colour is stored, so a refused style leaves the pen as it was.
    if (nStyle != PS_SOLID) return false;
    m_cr = cr;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF cr) {
    m_cr = cr;
    return true;
}

bool CreateCompatibleBitmap(CBitmap* pBitmap, const CDC* /*pDC*/, int nWidth, int nHeight) {
    return pBitmap->Create(nWidth, nHeight);
}

std::vector<std::u16string> EnumFontFamilies() {
    return ListFontFamilies();
}

std::optional<CFontFileInfo> MatchPointFont(int nPointSize, std::u16string_view face) {
    const int nEm = EmPixelsForPointSize(nPointSize);
    auto file = FontFileForName(face);
    if (nEm <= 0 || !file) return std::nullopt;
    return CFontFileInfo{std::move(file->first), file->second, nEm};
}

namespace {

// UTF-16 to code points; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool bHigh = c >= 0xD800 && c < 0xDC00;
        // The length test comes first, so a high surrogate at the end of the text counts as lone.
        if (bHigh && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else {
            out.push_back(c >= 0xD800 && c < 0xE000 ? U'\uFFFD' : char32_t(c));
        }
    }
    return out;
}

// A line of text in one face: its glyphs and its box (advances by line height).
struct TextLine {
    std::vector<std::shared_ptr<const CGlyphImage>> glyphs;
    CSize size;
};

TextLine LayOut(CFontFace& face, std::u16string_view text) {
    TextLine line;
    for (char32_t ch : CodePoints(text)) {
        // The line shares ownership of each glyph image, so the images stay valid until it is
        // drawn, whatever the cache drops meanwhile.
        line.glyphs.push_back(face.Glyph(ch));
        line.size.cx += line.glyphs.back()->nAdvance;
    }
    // Taken from the face, not from the glyphs, so empty text has width 0 but still a full line
    // height.
    line.size.cy = face.LineHeight();
    return line;
}

void DrawGlyph(CBitmap& bitmap, const CGlyphImage& glyph, int x0, int y0, const CRect& rcClip,
               COLORREF cr) {
    // rcClip lies inside the bitmap, so the ink is written without a check per pixel.
    const CRect r = CRect{x0, y0, x0 + glyph.nWidth, y0 + glyph.nHeight}.Intersect(rcClip);
    const uint8_t b = static_cast<uint8_t>(GetBValue(cr)), g = static_cast<uint8_t>(GetGValue(cr)),
                  red = static_cast<uint8_t>(GetRValue(cr));
    for (int y = r.top; y < r.bottom; ++y) {
        // Ink is one byte per pixel with no padding between rows. Offsets count from the unclipped
        // corner: with y0 = -2 and r.top = 0, the first two ink rows are skipped.
        const uint8_t* pInk = glyph.ink.data() + static_cast<size_t>(y - y0) * glyph.nWidth;
        // A glyph clipped away sideways can still have rows to loop over, and PixelAddress must
        // not be asked for a pixel outside the bitmap.
        uint8_t* p = r.IsEmpty() ? nullptr : bitmap.PixelAddress(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += 3) {
            if (!pInk[x - x0]) continue;
            p[0] = b;
            p[1] = g;
            p[2] = red;
        }
    }
}

}  // namespace

// The selection pointers may point at the default objects in this same struct. They stay valid
// when ownership passes on, because the unique_ptr moves and the struct itself does not.
struct CDC::State {
    CBitmap stockBitmap;
    CFont defaultFont;
    CPen defaultPen;
    CBrush defaultBrush;
    CFont* pFont = nullptr;
    CPen* pPen = nullptr;
    CBrush* pBrush = nullptr;
    int nBkMode = OPAQUE;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    CPoint ptCurrent;
};

CDC::CDC() : m_pState(std::make_unique<State>()) {}
CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC* /*pDC*/) {
    // Built aside, so a failure leaves the context as it was. On success the former state is
    // destroyed, and pointers to its stock objects die with it.
    auto pState = std::make_unique<State>();
    if (!pState->stockBitmap.Create(1, 1)) return false;
    // The result is not needed: without a face the context still works, and text calls return 0 or
    // false.
    pState->defaultFont.CreatePointFont(90, u"System");
    pState->pFont = &pState->defaultFont;
    pState->pPen = &pState->defaultPen;
    pState->pBrush = &pState->defaultBrush;
    m_pState = std::move(pState);
    // Must follow the move, since it takes the address through m_pState.
    m_pBitmap = &m_pState->stockBitmap;
    return true;
}

namespace {
// A null result can mean that nothing changed or that nothing was selected before; in the second
// case the new object is in place.
template <typename T>
T* Replace(T*& pSelected, T* pNew) {
    if (!pNew) return nullptr;
    T* pOld = pSelected;
    pSelected = pNew;
    return pOld;
}
}  // namespace

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return Replace(m_pBitmap, pBitmap);
}

CFont* CDC::SelectObject(CFont* pFont) {
    return Replace(m_pState->pFont, pFont);
}

CFont* CDC::GetSelectedFont() const {
    return m_pState->pFont;
}

CPen* CDC::SelectObject(CPen* pPen) {
    return Replace(m_pState->pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return Replace(m_pState->pBrush, pBrush);
}

int CDC::SetBkMode(int nMode) {
    return std::exchange(m_pState->nBkMode, nMode);
}

COLORREF CDC::SetTextColor(COLORREF cr) {
    return std::exchange(m_pState->crText, cr);
}

COLORREF CDC::SetBkColor(COLORREF cr) {
    return std::exchange(m_pState->crBk, cr);
}

namespace {

// Gives null both for no font and for an empty one, so callers need a single test.
CFontFace* FaceOf(const CFont* pFont) {
    return pFont ? pFont->Face().get() : nullptr;
}

struct TextStyle {
    int nAscender;
    COLORREF crText;
    bool bOpaque;
    COLORREF crBk;
};

// Draws a laid-out line with the top-left of its box at (x, y), clipped to rcClip.
void DrawLine(CBitmap& bitmap, const TextLine& line, int x, int y, const CRect& rcClip,
              const TextStyle& style) {
    // Gives DrawGlyph the clip inside the bitmap that it relies on, as a caller's rectangle may
    // reach beyond the edges.
    const CRect rc = rcClip.Intersect(bitmap.Rect());
    // The whole box is filled before any glyph, so the background cannot cover ink that overhangs
    // a neighbouring glyph.
    if (style.bOpaque)
        bitmap.Fill(CRect{x, y, x + line.size.cx, y + line.size.cy}.Intersect(rc), style.crBk);
    const int yBaseline = y + style.nAscender;
    for (const auto& pGlyph : line.glyphs) {
        // nTop counts upwards from the baseline: with y = 10, ascender 12 and nTop 9, the glyph
        // starts at row 22 - 9 = 13.
        DrawGlyph(bitmap, *pGlyph, x + pGlyph->nLeft, yBaseline - pGlyph->nTop, rc, style.crText);
        x += pGlyph->nAdvance;
    }
}

int AlignedLeft(const CRect& rc, int cx, unsigned nFormat) {
    // Tested first, so DT_RIGHT wins when DT_CENTER is given too.
    if (nFormat & DT_RIGHT) return rc.right - cx;
    // A width of 11 and a text of 4 leave 7 / 2 = 3 pixels on the left and 4 on the right. Text
    // wider than the rectangle starts left of it and is clipped on both sides.
    if (nFormat & DT_CENTER) return rc.left + (rc.Width() - cx) / 2;
    return rc.left;
}

int AlignedTop(const CRect& rc, int cy, unsigned nFormat) {
    const bool bCentred = (nFormat & DT_VCENTER) && (nFormat & DT_SINGLELINE);
    return bCentred ? rc.top + (rc.Height() - cy) / 2 : rc.top;
}

}  // namespace

int CDC::DrawText(std::u16string_view text, const CRect& rc, unsigned nFormat) {
    CFontFace* pFace = FaceOf(m_pState->pFont);
    if (!pFace || !m_pBitmap) return 0;
    const TextLine line = LayOut(*pFace, text);
    const int x = AlignedLeft(rc, line.size.cx, nFormat);
    const int y = AlignedTop(rc, line.size.cy, nFormat);
    const State& s = *m_pState;
    DrawLine(*m_pBitmap, line, x, y, rc,
             {pFace->Ascender(), s.crText, s.nBkMode == OPAQUE, s.crBk});
    return line.size.cy;
}

bool CDC::ExtTextOutW(int x, int y, unsigned /*nOptions*/, const CRect* pClip,
                      std::u16string_view text) {
    CFontFace* pFace = FaceOf(m_pState->pFont);
    if (!pFace || !m_pBitmap) return false;
    const TextLine line = LayOut(*pFace, text);
    const State& s = *m_pState;
    DrawLine(*m_pBitmap, line, x, y, pClip ? *pClip : m_pBitmap->Rect(),
             {pFace->Ascender(), s.crText, s.nBkMode == OPAQUE, s.crBk});
    return true;
}

bool CDC::GetTextExtentExPointW(std::u16string_view text, CSize* pSize) const {
    CFontFace* pFace = FaceOf(m_pState->pFont);
    // Without a font the size is set to 0 x 0, not left as it was.
    if (pSize) *pSize = pFace ? LayOut(*pFace, text).size : CSize{};
    return pFace != nullptr;
}

COLORREF CDC::GetPixel(int x, int y) const {
    return m_pBitmap ? m_pBitmap->GetPixel(x, y) : CLR_INVALID;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF cr) {
    // CBitmap::SetPixel ignores points outside without a word; the test here lets the caller know.
    if (!m_pBitmap || !m_pBitmap->Rect().Contains(x, y)) return CLR_INVALID;
    m_pBitmap->SetPixel(x, y, cr);
    return cr;
}

namespace {

// Moves the start of a copy past negative coordinates of either side.
void ClipStart(int& nDst, int& nSrc, int& nLength) {
    // One shift serves both sides to keep them aligned: nDst = -3, nSrc = -1 and length 10 become
    // 0, 2 and 7. The length can drop below zero, which BitBlt tests for afterwards.
    const int nShift = std::max({0, -nDst, -nSrc});
    nDst += nShift;
    nSrc += nShift;
    nLength -= nShift;
}

}  // namespace

bool CDC::BitBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, uint32_t rop) {
    if (rop != SRCCOPY || w < 0 || h < 0 || !m_pBitmap || !pSrc || !pSrc->m_pBitmap) return false;
    CBitmap& dst = *m_pBitmap;
    CBitmap& src = *pSrc->m_pBitmap;
    ClipStart(x, xs, w);
    ClipStart(y, ys, h);
    // Relies on ClipStart having made both starts non-negative; what remains to each right edge
    // then bounds the width.
    w = std::min({w, dst.Width() - x, src.Width() - xs});
    h = std::min({h, dst.Height() - y, src.Height() - ys});
    // A block clipped away entirely counts as success.
    if (w <= 0 || h <= 0) return true;
    // Within one bitmap a copy downwards must take the rows from the bottom up;
    // memmove takes care of overlap within a row.
    const bool bUp = &dst == &src && y > ys;
    for (int i = 0; i < h; ++i) {
        const int j = bUp ? h - 1 - i : i;
        std::memmove(dst.PixelAddress(x, y + j), src.PixelAddress(xs, ys + j),
                     3 * static_cast<size_t>(w));
    }
    return true;
}

namespace {

// The source coordinate under the centre of destination pixel i of n, for m source pixels.
int Sample(int nStart, int i, int m, int n) {
    // For m = 2 and n = 4 the offsets are 0, 0, 1, 1. With i from 0 to n - 1 the offset stays
    // below m, and the 64-bit product keeps large sizes from overflowing.
    return nStart + static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

}  // namespace

bool CDC::TransparentImage(int xd, int yd, int wd, int hd, const CDC* pSrc, int xs, int ys, int ws,
                           int hs, COLORREF crKey) {
    if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0 || !m_pBitmap || !pSrc || !pSrc->m_pBitmap)
        return false;
    // A copy of the source keeps a stretch within one bitmap from reading what it wrote.
    CBitmap copy;
    const CBitmap* pFrom = pSrc->m_pBitmap;
    if (pFrom == m_pBitmap) {
        // An empty bitmap has no valid size, so copying one onto itself returns false here.
        if (!copy.Create(pFrom->Width(), pFrom->Height())) return false;
        // Equal widths mean equal strides, so the buffer can be copied in one piece, padding
        // included.
        std::memcpy(copy.Bits(), pFrom->Bits(), static_cast<size_t>(copy.Stride()) * copy.Height());
        pFrom = &copy;
    }
    // Only the loops are clipped. Sampling still counts from xd and yd with the full sizes, so a
    // partly hidden image keeps its scale.
    const CRect rc = CRect{xd, yd, xd + wd, yd + hd}.Intersect(m_pBitmap->Rect());
    for (int y = rc.top; y < rc.bottom; ++y) {
        const int sy = Sample(ys, y - yd, hs, hd);
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF cr = pFrom->GetPixel(Sample(xs, x - xd, ws, wd), sy);
            // GetPixel gives CLR_INVALID outside the source bitmap, so destination pixels that map
            // there stay unchanged.
            if (cr != CLR_INVALID && cr != crKey) m_pBitmap->SetPixel(x, y, cr);
        }
    }
    return true;
}

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(m_pState->ptCurrent, CPoint{x, y});
}

bool CDC::LineTo(int x, int y) {
    const CPoint ptEnd{x, y};
    // The current point moves even when there is no bitmap and the call returns false.
    CPoint pt = std::exchange(m_pState->ptCurrent, ptEnd);
    if (!m_pBitmap) return false;
    const COLORREF cr = m_pState->pPen ? m_pState->pPen->Color() : RGB(0, 0, 0);
    const int dx = std::abs(x - pt.x), sx = pt.x < x ? 1 : -1;
    const int dy = -std::abs(y - pt.y), sy = pt.y < y ? 1 : -1;
    // dy is negative here, so one error term serves both axes. From (0, 0) to (3, 1) it starts at
    // 3 - 1 = 2, and the pixels set are (0, 0), (1, 0) and (2, 1).
    int nError = dx + dy;
    while (pt != ptEnd) {
        // SetPixel drops points outside the bitmap, so a line may start or end beyond its edges.
        m_pBitmap->SetPixel(pt.x, pt.y, cr);
        const int e2 = 2 * nError;
        if (e2 >= dy) {
            nError += dy;
            pt.x += sx;
        }
        // Uses e2 from before the x step; when both tests hold, the point moves diagonally.
        if (e2 <= dx) {
            nError += dx;
            pt.y += sy;
        }
    }
    return true;
}

void CDC::FillRect(const CRect& rc, const CBrush* pBrush) {
    // The selected brush can be null too, hence the second test below.
    if (!pBrush) pBrush = m_pState->pBrush;
    if (m_pBitmap && pBrush) m_pBitmap->Fill(rc, pBrush->Color());
}
