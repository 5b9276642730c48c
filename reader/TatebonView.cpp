// reader/TatebonView.cpp
#include "reader/TatebonView.h"

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "typeset/Pagination.h"

CTatebonView::CTatebonView(IViewHost& host, CTatebonDoc& doc) : m_host(host), m_doc(doc) {
    m_bShowRuby = GetProfileInt(u"RUBI", u"DISP", 1);
    m_bKeepLastLine = GetProfileInt(u"LAST", u"LINE", 0);
    m_bInputBlocked = false;
    m_bLargeRuby = GetProfileInt(u"RUBI", u"LARGE", 0);
    m_bWideLineSpacing = GetProfileInt(u"L_SPACE", u"LARGE", 0);
    m_bBlackRuby = GetProfileInt(u"RUBI", u"BLACK", 0);
    m_bHideAnnotations = GetProfileInt(u"AOZORA", u"EXPL", 0);
    m_bPageAction = GetProfileInt(u"PAGE", u"ACTION", 1);
    m_bShowClock = GetProfileInt(u"CLOCK", u"SHOW", 1) != 0;
    m_bRotate = GetProfileInt(u"VIEW", u"ROTATION", 1) == 1;
    // Every run starts with the text area at the client size.
    WriteProfileInt(u"ZOOM", u"PARAM", 30);
    m_bNoAction = GetProfileInt(u"PAGE", u"NO_ACTION", 0);
    m_typesetter.m_bRubyCacheStale = false;
}

CTatebonView::~CTatebonView() {
    // Workers first: nothing may walk the text or draw while the rest goes.
    m_paginator.Stop();
}

TypesetSettings CTatebonView::Settings() const {
    TypesetSettings s;
    s.bShowRuby = m_bShowRuby != 0;
    s.bLargeRuby = m_bLargeRuby != 0;
    s.bBlackRuby = m_bBlackRuby != 0;
    s.bWideLineSpacing = m_bWideLineSpacing != 0;
    s.bKeepLastLine = m_bKeepLastLine != 0;
    s.bHideAnnotations = m_bHideAnnotations != 0;
    return s;
}

void CTatebonView::OnInitialUpdate() {
    m_rcClient = m_host.GetClientRect();
    m_rcText = m_rcClient;
    int p = GetProfileInt(u"ZOOM", u"PARAM", 22);
    WriteProfileInt(u"ZOOM", u"PARAM", p);
    if (p <= 0) p = 30;  // cannot size anything; the client size is the sound choice
    const int W = m_rcClient.Width(), H = m_rcClient.Height();
    if (m_bRotate) {
        m_rcText.bottom = m_rcText.top + (W * 30) / p;
        m_rcText.right = m_rcText.left + (H * 30) / p;
    } else {
        m_rcText.bottom = m_rcText.top + (H * 30) / p;
        m_rcText.right = m_rcText.left + (W * 30) / p;
    }
}

void CTatebonView::ComputeLayoutMetrics() {
    m_rcClient = m_host.GetClientRect();
    m_typesetter.ComputeLayoutMetrics(Settings(), m_rcText);
}

bool CTatebonView::StartPagination() {
    return ::StartPagination(m_paginator, m_doc, m_typesetter.Grid());
}

void CTatebonView::LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                              bool bPrefetch) {
    m_typesetter.LayoutPage(dc, m_doc, nPage, notes, bPrefetch, &m_nRenderProgress);
}
