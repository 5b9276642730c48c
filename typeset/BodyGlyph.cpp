// typeset/BodyGlyph.cpp: one body character into one cell.
#include <algorithm>

#include "platform/Profile.h"
#include "typeset/Typesetter.h"

namespace {

constexpr char16_t kVerticalBar = u'｜';

char16_t BodyReplacement(char16_t ch) {
    return (ch == u'ー' || ch == u'-') ? kVerticalBar : ch;
}

bool IsSpace(char16_t ch) {
    return ch == u' ' || ch == u'\u3000';
}

// Latin letters, digits, brackets and the like are set sideways in vertical text.
bool IsTurned(char16_t ch) {
    switch (ch) {
        case u'、':
        case u'。':
        case u'’':
        case u'”':
        case u'々':
            return false;
        case u'（':
        case u'）':
        case u'［':
        case u'］':
            return true;
        default:
            return ch < 0x3041;
    }
}

// Rich typesetting keeps the くの字点 halves and 〻 upright, as vertical text sets them.
bool IsUprightWhenRich(char16_t ch) {
    return ch == u'〳' || ch == u'〴' || ch == u'〵' || ch == u'〻';
}

// Small hiragana sit low and left in their em box; small katakana are left alone.
bool IsSmallKana(char16_t ch) {
    switch (ch) {
        case u'ぁ':
        case u'ぃ':
        case u'ぅ':
        case u'ぇ':
        case u'ぉ':
        case u'っ':
        case u'ゃ':
        case u'ゅ':
        case u'ょ':
        case u'ゎ':
            return true;
        default:
            return false;
    }
}

bool IsMark(char16_t ch) {
    return ch == u'、' || ch == u'。';
}

}  // namespace

int CTypesetter::ColumnLeft(int c) const {
    return m_rcText.right - (c + 1) * (m_sizeBody.cx + m_nColumnGap);
}

void CTypesetter::DrawBodyGlyph(CDC& dc, int c, int k, char16_t ch) {
    ch = BodyReplacement(ch);
    if (IsSpace(ch)) return;
    const COLORREF crBack = BackgroundColour();
    if (!m_bBodyImageValid || ch != m_chLastBody || crBack != m_crLastBody) DrawUpright(ch, crBack);
    const int x = ColumnLeft(c), y = k * m_sizeBody.cy;
    if (m_bLastTurned) {
        TurnIntoCell(dc, x, y);
    } else if (IsSmallKana(ch) || IsMark(ch)) {
        ShiftIntoCell(dc, x, y, ch);
    } else {
        dc.BitBlt(x, y + 3, m_sizeBody.cx, m_sizeBody.cy, m_bodyWork.GetDC(), 0, 0, SRCCOPY);
    }
}

// The character upright at the work surface's top-left, on the background colour.
// 「 and 」 get their own boxes so that, once turned, they sit where vertical brackets do.
void CTypesetter::DrawUpright(char16_t ch, COLORREF crBack) {
    CDC& work = *m_bodyWork.GetDC();
    work.SetBkMode(TRANSPARENT);
    const int w = m_sizeBody.cx, h = m_sizeBody.cy;
    // After a glyph on the same background only its box needs the background again.
    CBitmap* pWork = m_bodyWork.GetBitmap();
    if (pWork && m_bBodyImageValid && crBack == m_crLastBody)
        pWork->Fill(GlyphBox(), crBack);
    else
        m_bodyWork.BlendToward(crBack, 100);
    if (ch == u'「')
        m_pPainter->Paint(work, GlyphRole::Body, ch, {0, 3, w - 3, h}, DT_RIGHT);
    else if (ch == u'」')
        m_pPainter->Paint(work, GlyphRole::Body, ch, {0, -2, w, h + 2},
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    else
        m_pPainter->Paint(work, GlyphRole::Body, ch, {0, 0, w, h}, DT_CENTER);
    m_bBodyImageValid = true;
    m_chLastBody = ch;
    m_crLastBody = crBack;
    m_bLastTurned = IsTurned(ch) && !(m_settings.bRich && IsUprightWhenRich(ch));
}

// Where a body glyph can have ink: its cell, and two rows more for 」's box.
CRect CTypesetter::GlyphBox() const {
    return {0, 0, m_sizeBody.cx, m_sizeBody.cy + 2};
}

// 90 degrees clockwise over the top-left n x n square, n = min(w, h): page pixel
// (x + i, y + 3 + j) takes work pixel (j, n - i). The upright top lands on the right.
// Only ink is transferred: the page already holds the background, and the hanging cell
// may hold a 。 or 、 that a following 」 shares it with.
void CTypesetter::TurnIntoCell(CDC& dc, int x, int y) {
    const CDC& work = *m_bodyWork.GetDC();
    const int n = std::min(m_sizeBody.cx, m_sizeBody.cy);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const COLORREF cr = work.GetPixel(j, n - i);
            if (cr != m_crLastBody) dc.SetPixel(x + i, y + 3 + j, cr);
        }
    }
}

// Moves the ink toward the cell's top-right corner: a small kana by half the blank
// space right of and above it, a mark keeping a fifth of the space on its right and
// moving up by four fifths of the space above it. Only ink is transferred, as when
// turning: a 、 or 。 hung after a 」 shares the hanging cell with it.
void CTypesetter::ShiftIntoCell(CDC& dc, int x, int y, char16_t ch) {
    int extent[2];
    if (m_crLastBody == RGB(0, 0, 0))  // a black background: black is everywhere
        m_bodyWork.FindColorExtent(RGB(0, 0, 0), extent);
    else  // outside the glyph's box the work surface holds only the background
        m_bodyWork.FindColorExtent(RGB(0, 0, 0), extent, GlyphBox().right, GlyphBox().bottom);
    const int a = extent[0], b = extent[1], w = m_sizeBody.cx;
    const bool bKana = IsSmallKana(ch);
    const int d = bKana ? (w + a) / 2 : a + (w - a) / 5;
    const int ys = bKana ? b / 2 : 4 * b / 5;
    dc.TransparentImage(x + w - d, y + 3, d, m_sizeBody.cy, m_bodyWork.GetDC(), 0, ys, d,
                        m_sizeBody.cy, m_crLastBody);
}
