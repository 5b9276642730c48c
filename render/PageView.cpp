// render/PageView.cpp: construction, destruction and the layout the view forwards to
// the typesetter.
#include "render/PageView.h"

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "typeset/Pagination.h"

// Installs the default power source and status painter; SetPowerSource and SetStatusTextPainter
// can replace them afterwards.
CPageView::CPageView(IViewHost& host, CTatebonDoc& doc)
    : m_host(host),
      m_doc(doc),
      m_pPower(std::make_unique<CSysfsPowerSource>()),
      m_pStatusText(MakeTahomaStatusPainter()) {}

CPageView::~CPageView() {
    // Workers first, the renderer before the paginator: nothing may walk the text or
    // draw while the rest goes.
    m_renderer.Stop();
    m_paginator.Stop();
}

// White is the fallback, the same one the settings dialog uses when no colour is stored.
COLORREF CPageView::BackgroundColour() {
    return static_cast<COLORREF>(GetProfileInt(u"ZOOM", u"COLOR", 0xFFFFFF));
}

// Returns a snapshot by value: a flag changed later reaches the typesetter only through another
// ComputeLayoutMetrics.
TypesetSettings CPageView::Settings() const {
    TypesetSettings s;
    s.bShowRuby = m_bShowRuby != 0;
    s.bLargeRuby = m_bLargeRuby != 0;
    s.bBlackRuby = m_bBlackRuby != 0;
    s.bWideLineSpacing = m_bWideLineSpacing != 0;
    s.bKeepLastLine = m_bKeepLastLine != 0;
    s.bHideAnnotations = m_bHideAnnotations != 0;
    s.bRich = m_bRich != 0;
    return s;
}

// Run this before StartPagination, which paginates with the grid computed here.
void CPageView::ComputeLayoutMetrics() {
    m_rcClient = m_host.GetClientRect();
    m_typesetter.ComputeLayoutMetrics(Settings(), m_rcText);
}

bool CPageView::StartPagination() {
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    return ::StartPagination(m_paginator, m_doc, m_typesetter.Grid());
}

void CPageView::LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes, bool bPrefetch) {
    m_typesetter.LayoutPage(dc, m_doc, nPage, notes, bPrefetch, &m_nRenderProgress);
}

void CPageView::SetPowerSource(std::unique_ptr<IPowerSource> pSource) {
    m_pPower = std::move(pSource);
}

// The previous painter is destroyed here. Pages get their status text on the renderer's thread and
// nothing locks this pointer, so replace it only while the renderer is idle.
void CPageView::SetStatusTextPainter(std::unique_ptr<IStatusTextPainter> pPainter) {
    m_pStatusText = std::move(pPainter);
}
