// reader/TatebonView.cpp: construction, the settings and the message table.
#include "reader/TatebonView.h"

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"

// Sets the view up from the profile, ties it to its host and turns the host's messages into calls
// on the handlers. The constructor attaches the view last, once the settings and command tables
// are in place, and the destructor detaches it first. A change in the document goes through the
// host: OnUpdate posts WM_REFORMAT, which OnMessage hands on to OnReformat.
CTatebonView::CTatebonView(IViewHost& host, CTatebonDoc& doc) : CPageView(host, doc) {
    m_bShowRuby = GetProfileInt(u"RUBI", u"DISP", 1);
    m_bKeepLastLine = GetProfileInt(u"LAST", u"LINE", 0);
    m_bInputBlocked = false;
    m_bLargeRuby = GetProfileInt(u"RUBI", u"LARGE", 0);
    m_bWideLineSpacing = GetProfileInt(u"L_SPACE", u"LARGE", 0);
    m_bBlackRuby = GetProfileInt(u"RUBI", u"BLACK", 0);
    m_bHideAnnotations = GetProfileInt(u"AOZORA", u"EXPL", 0);
    m_bRich = GetProfileInt(u"AOZORA", u"RICH", 0);
    m_bPageAction = GetProfileInt(u"PAGE", u"ACTION", 1);
    m_bShowClock = GetProfileInt(u"CLOCK", u"SHOW", 1) != 0;
    // Only the value 1 turns rotation on, whereas any nonzero value shows the clock.
    m_bRotate = GetProfileInt(u"VIEW", u"ROTATION", 1) == 1;
    // Every run starts with the text area at the client size.
    WriteProfileInt(u"ZOOM", u"PARAM", 30);
    m_bNoAction = GetProfileInt(u"PAGE", u"NO_ACTION", 0);
    m_typesetter.m_bRubyCacheStale = false;
    AddNavigationCommands();
    AddDialogCommands();
    AddBookmarkCommands();
    AddSettingCommands();
    AddNoteCommands();
    AddFinishedReadingCommands();
    AddAssociationCommands();
    AddRichCommands();
    m_host.Attach(this);
}

CTatebonView::~CTatebonView() {
    m_host.Attach(nullptr);
    // The workers stop inside this body, before the base class and its members are destroyed.
    m_renderer.Stop();
    m_paginator.Stop();
}

intptr_t CTatebonView::OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) {
    switch (nMsg) {
        case WM_REFORMAT:
            return OnReformat(wParam, lParam);
        case WM_PAGE_MENU:
            return OnPageMenu(wParam);
        // MakePointParam(-5, 10) packs 0x000AFFFB; the casts give back -5 and 10, where an
        // unsigned low half would read 65531.
        case WM_LBUTTONDOWN:
            // The coordinates are signed 16-bit halves, as a window packs them.
            OnLButtonDown(static_cast<int16_t>(lParam & 0xFFFF),
                          static_cast<int16_t>((lParam >> 16) & 0xFFFF));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(static_cast<unsigned>(wParam));
            return 0;
        case WM_TIMER:
            OnTimer(static_cast<unsigned>(wParam));
            return 0;
        default:
            return 0;
    }
}

void CTatebonView::OnUpdate(int nHint) {
    m_host.PostMessage(WM_REFORMAT, 0, nHint);
}
