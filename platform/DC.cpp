// platform/DC.cpp
#include "platform/DC.h"

CFont::CFont() = default;
CFont::~CFont() = default;

bool CFont::CreatePointFont(int /*nPointSize*/, std::u16string_view /*face*/) {
    return false;
}

bool CPen::CreatePen(int /*nStyle*/, int /*nWidth*/, COLORREF cr) {
    m_cr = cr;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF cr) {
    m_cr = cr;
    return true;
}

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
    State& s = *m_pState;
    if (!s.stockBitmap.Create(1, 1)) return false;
    s.defaultFont.CreatePointFont(90, u"System");
    s.pFont = &s.defaultFont;
    s.pPen = &s.defaultPen;
    s.pBrush = &s.defaultBrush;
    m_pBitmap = &s.stockBitmap;
    return true;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    CBitmap* pOld = m_pBitmap;
    m_pBitmap = pBitmap;
    return pOld;
}

CFont* CDC::SelectObject(CFont* pFont) {
    CFont* pOld = m_pState->pFont;
    m_pState->pFont = pFont;
    return pOld;
}

CPen* CDC::SelectObject(CPen* pPen) {
    CPen* pOld = m_pState->pPen;
    m_pState->pPen = pPen;
    return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    CBrush* pOld = m_pState->pBrush;
    m_pState->pBrush = pBrush;
    return pOld;
}

int CDC::SetBkMode(int nMode) {
    const int nOld = m_pState->nBkMode;
    m_pState->nBkMode = nMode;
    return nOld;
}

COLORREF CDC::SetTextColor(COLORREF cr) {
    const COLORREF crOld = m_pState->crText;
    m_pState->crText = cr;
    return crOld;
}

COLORREF CDC::SetBkColor(COLORREF cr) {
    const COLORREF crOld = m_pState->crBk;
    m_pState->crBk = cr;
    return crOld;
}

int CDC::DrawText(std::u16string_view, const CRect&, unsigned) {
    return 0;
}

bool CDC::ExtTextOutW(int, int, unsigned, const CRect*, std::u16string_view) {
    return false;
}

bool CDC::GetTextExtentExPointW(std::u16string_view, CSize* pSize) const {
    if (pSize) *pSize = {};
    return false;
}

COLORREF CDC::GetPixel(int x, int y) const {
    return m_pBitmap ? m_pBitmap->GetPixel(x, y) : CLR_INVALID;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF cr) {
    if (!m_pBitmap) return CLR_INVALID;
    m_pBitmap->SetPixel(x, y, cr);
    return m_pBitmap->GetPixel(x, y);
}

bool CDC::BitBlt(int, int, int, int, const CDC*, int, int, uint32_t) {
    return false;
}

bool CDC::TransparentImage(int, int, int, int, const CDC*, int, int, int, int, COLORREF) {
    return false;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint ptOld = m_pState->ptCurrent;
    m_pState->ptCurrent = {x, y};
    return ptOld;
}

bool CDC::LineTo(int x, int y) {
    m_pState->ptCurrent = {x, y};
    return false;
}

void CDC::FillRect(const CRect&, const CBrush*) {}

std::vector<std::u16string> EnumFontFamilies() {
    return {};
}
