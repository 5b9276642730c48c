// reader/TatebonView.h
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

class CDC;
class CTatebonDoc;
class IViewHost;

// The reader's view: its settings (read from the profile once, at construction), the
// current page, the text area, the typesetter (fonts, grid, work surfaces, ruby
// cache) and the paginator. It talks to its window only through IViewHost.
//
// Threads: everything here runs on the user-interface thread, except the layout
// operations (DrawBodyGlyph, DrawRuby, DrawAnnotation, LayoutPage), which run on the
// page renderer's thread while the user-interface thread leaves the grid alone. The
// settings are written only by the user-interface thread; workers read them.
class CTatebonView {
public:
    CTatebonView(IViewHost& host, CTatebonDoc& doc);
    ~CTatebonView();
    CTatebonView(const CTatebonView&) = delete;
    CTatebonView& operator=(const CTatebonView&) = delete;

    CTatebonDoc* GetDocument() const { return &m_doc; }

    // The first display: takes the client rectangle and sizes the text area from it.
    // FIXME: starting the page renderer, reopening the last book, the start-up notice
    // and the status timer join this when the renderer and the status line exist.
    void OnInitialUpdate();

    // Fonts, cell sizes, the client rectangle and the page grid, from the settings.
    void ComputeLayoutMetrics();
    // Stops a running pagination, resets the page starts and paginates the grid anew.
    // False, with the reason reported, when the paginator's thread cannot be started.
    bool StartPagination();

    void DrawBodyGlyph(CDC& dc, int c, int k, char16_t ch) {
        m_typesetter.DrawBodyGlyph(dc, c, k, ch);
    }
    void DrawRuby(CDC& dc, int c, int k, std::u16string_view text) {
        m_typesetter.DrawRuby(dc, c, k, text);
    }
    void DrawAnnotation(CDC& dc, int c, int k, std::u16string_view text) {
        m_typesetter.DrawAnnotation(dc, c, k, text);
    }
    // Lays page nPage out into dc, which shows the text area filled with the background.
    void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes, bool bPrefetch);
    void ClearRubyCache() { m_typesetter.ClearRubyCache(); }

    const CTypesetter& Typesetter() const { return m_typesetter; }
    TypesetSettings Settings() const;

    // Settings, in the order the profile is read.
    bool m_bShowClock = true;
    bool m_bRotate = true;
    int m_bNoAction = 0;
    std::vector<std::u16string> m_notes;  // note keys of the page shown, at most 10
    int m_bPageAction = 1;
    CRect m_rcMenuZone;
    int m_bHideAnnotations = 0;
    int m_bBlackRuby = 0;
    int m_bWideLineSpacing = 0;
    CPaginator m_paginator;
    int m_bLargeRuby = 0;
    // Written by the renderer's thread while it lays a page out, read by the
    // presentation on the user-interface thread.
    std::atomic<int> m_nRenderProgress{0};
    bool m_bInputBlocked = false;
    int m_bKeepLastLine = 0;
    int m_bShowRuby = 1;
    int m_nCurPage = 0;
    CRect m_rcClient;
    CRect m_rcText;

private:
    IViewHost& m_host;
    CTatebonDoc& m_doc;
    CTypesetter m_typesetter;
};
