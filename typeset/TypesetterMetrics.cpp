// typeset/TypesetterMetrics.cpp: construction, fonts and the page grid.
#include <algorithm>

#include "platform/Profile.h"
#include "typeset/Typesetter.h"

namespace {

constexpr char16_t kSampleChar = u'亀';
constexpr int kCacheWidth = 160, kCacheHeight = 400;  // enough for rx <= 32, ry <= 20

// Makes a surface of that size with a context; a failure is reported by the surface and
// leaves it empty, which every later operation tolerates.
void CreateWithDC(CDibSurface& surface, int nWidth, int nHeight) {
    if (surface.Create(nWidth, nHeight)) surface.CreateDC();
}

}  // namespace

CTypesetter::CTypesetter(std::unique_ptr<IGlyphPainter> pPainter)
    : m_pPainter(pPainter ? std::move(pPainter) : MakeDrawTextPainter()) {
    CreateWithDC(m_bodyWork, kWorkSize, kWorkSize);
    CreateWithDC(m_rubyWork, kWorkSize, kWorkSize);
    CreateWithDC(m_rubyCache, kCacheWidth, kCacheHeight);
}

// Our fonts stay selected until the contexts go (a context cannot select "none" back):
// the surfaces, declared after the fonts, are destroyed first.
CTypesetter::~CTypesetter() = default;

void CTypesetter::ComputeLayoutMetrics(const TypesetSettings& s, const CRect& rcText) {
    m_settings = s;
    SetBlackRuby(s.bBlackRuby);
    m_nBodySize = GetProfileInt(u"FONT", u"BODY", 100);
    const int nOldRubySize = m_nRubySize;
    m_nRubySize = GetProfileInt(u"FONT", u"RUBY", 60) + (s.bLargeRuby ? 10 : 0);
    m_bRubySeen = false;

    const std::u16string strFace = GetProfileString(u"FONT", u"NAME", u"Tahoma");
    MakeFont(m_pBodyFont, m_pOldBodyFont, m_bodyWork, m_nBodySize, strFace);
    m_strBodyFace = strFace;
    m_groupFonts.clear();
    m_headingGroupFonts.clear();
    m_gaijiFonts.clear();
    m_pHeadingFont.reset();
    m_bHeadingFontTried = false;
    m_sizeBody = m_pPainter->Measure(*m_bodyWork.GetDC(), GlyphRole::Body, kSampleChar);
    const CSize oldRuby = m_sizeRuby;
    MakeFont(m_pRubyFont, m_pOldRubyFont, m_rubyWork, 2 * m_nRubySize, u"TAHOMA");
    m_sizeRuby = m_pPainter->Measure(*m_rubyWork.GetDC(), GlyphRole::Ruby, kSampleChar);
    if (!s.bShowRuby) m_sizeRuby.cx = 8;

    const int w = m_sizeBody.cx, h = m_sizeBody.cy;
    m_nColumnGap = m_sizeRuby.cx / 2 + (s.bWideLineSpacing ? 3 : 1);
    m_nColumnsPerPage = w + m_nColumnGap > 0 ? rcText.Width() / (w + m_nColumnGap) : 0;
    m_nCharsPerColumn = h > 0 ? rcText.Height() / h - 1 : 0;
    m_rcText = rcText;
    m_columnStartRows.assign(m_nColumnsPerPage > 0 ? m_nColumnsPerPage : 0, 0);

    m_bBodyImageValid = false;  // another font: the kept image is stale
    m_bRubyWorkWhite = false;
    if (m_sizeRuby != oldRuby || m_nRubySize != nOldRubySize) ResizeRubyCache();
}

COLORREF CTypesetter::BackgroundColour() {
    return static_cast<COLORREF>(GetProfileInt(u"ZOOM", u"COLOR", 0xFFFFFF));
}

WalkGrid CTypesetter::Grid() const {
    return {m_nColumnsPerPage, m_nCharsPerColumn, m_settings.bKeepLastLine,
            m_settings.bHideAnnotations, m_settings.bRich};
}

// The new font is selected before the old one is deleted, so the context never points
// at a deleted font.
void CTypesetter::MakeFont(std::unique_ptr<CFont>& pFont, CFont*& pOld, CDibSurface& work,
                           int nSize, std::u16string_view face) {
    auto pNew = std::make_unique<CFont>();
    pNew->CreatePointFont(nSize, face);  // an empty font draws nothing and measures 0
    if (CDC* pDC = work.GetDC()) {
        CFont* pReplaced = pDC->SelectObject(pNew.get());
        if (!pFont) pOld = pReplaced;
    }
    pFont = std::move(pNew);
}

// Room for all 400 slots of the current ruby size, never less than 160 x 400: the last
// slot of a row ends at 9 * rx / 2 + rx / 2, the last row at 39 * ry / 2 + ry / 2.
void CTypesetter::ResizeRubyCache() {
    const int rx = std::max(m_sizeRuby.cx, 0), ry = std::max(m_sizeRuby.cy, 0);
    const int nWidth = std::max(kCacheWidth, 9 * rx / 2 + rx / 2);
    const int nHeight = std::max(kCacheHeight, 39 * ry / 2 + ry / 2);
    if (nWidth != m_rubyCache.GetWidth() || nHeight != m_rubyCache.GetHeight())
        CreateWithDC(m_rubyCache, nWidth, nHeight);
    ClearRubyCache();
}
