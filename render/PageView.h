// render/PageView.h
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DC.h"
#include "platform/Power.h"
#include "platform/Types.h"
#include "platform/ViewHost.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"
#include "workers/PageComposer.h"
#include "workers/PageRenderer.h"

class CTatebonDoc;

// The view's timers: the end of the input block after a page turn (200 ms) and the
// clock and battery indicator (every 2000 ms).
enum : unsigned { ID_TIMER_UNBLOCK = 198, ID_TIMER_STATUS = 1000 };

// The memory context through which every image goes to the window: a bitmap of the
// work-area size, made at the first paint or page turn and kept until the view goes.
class CScreenDC : public CDC {
public:
    CScreenDC() = default;
    ~CScreenDC() { ReleaseBitmap(); }
    // Makes the context and its bitmap once; later calls do nothing.
    void Prepare(IViewHost& host);
    void ReleaseBitmap();
    bool IsPrepared() const { return m_pBitmap != nullptr; }

private:
    CBitmap* m_pOldBitmap = nullptr;     // what the owned bitmap replaced
    std::unique_ptr<CBitmap> m_pBitmap;  // null until prepared
};

// How the status line puts text on a page: TAHOMA at a size in tenths of a point.
// Tests substitute synthetic text so the positions are checked pixel for pixel.
class IStatusTextPainter {
public:
    virtual ~IStatusTextPainter() = default;
    virtual CSize Measure(CDC& dc, int nTenths, std::u16string_view text) = 0;
    // Draws text with the top-left of its box at (x, y) in the context's text colour;
    // with bOpaque its box is first filled with the context's background colour.
    virtual void Draw(CDC& dc, int nTenths, int x, int y, std::u16string_view text,
                      bool bOpaque) = 0;
};
std::unique_ptr<IStatusTextPainter> MakeTahomaStatusPainter();

// The part of the reader's view that puts pages on the screen: the page grid and
// fonts (through the typesetter), the two workers, the presentation of pages with the
// page-turn wipe, and the status line with the clock and battery indicator. The
// reader's view (reader/TatebonView.h) derives from it and adds the commands.
//
// Threads: the user-interface thread runs everything here but LayoutPage and
// DrawPageStatus, which the page renderer calls on its thread; fields they share are
// atomics, and the grid changes only while both workers are idle.
class CPageView : public IPageComposer, public IViewWindow {
public:
    CPageView(IViewHost& host, CTatebonDoc& doc);
    // Stops the renderer, then the paginator, before anything they use goes.
    ~CPageView() override;
    CPageView(const CPageView&) = delete;
    CPageView& operator=(const CPageView&) = delete;

    CTatebonDoc* GetDocument() const { return &m_doc; }
    IViewHost& Host() const { return m_host; }

    // ---- Presentation (Presentation.cpp) -----------------------------------------
    // The paint step: the work area in the background colour once per view, then the
    // page image while the requested page is rendered.
    void OnDraw(CDC& dc) override;
    // Presents m_nCurPage after a move forward / back: dims the page shown, asks the
    // renderer, runs the wipe (or shows the "Paging" notice), and invalidates once the
    // page is ready. Returns only then.
    void ShowPageForward();
    void ShowPageBackward();
    // The first display: posts the re-layout, starts the renderer and asks for the most
    // recent book (once), sizes the text area, shows "処理中", starts the status timer.
    virtual void OnInitialUpdate();
    // Posts the re-layout (WM_REFORMAT with lParam = hint).
    virtual void OnUpdate(int nHint) = 0;
    // Starts the renderer once; false when its thread cannot run.
    bool StartRenderer();
    // The renderer's thread runs: only then may anyone wait for it.
    bool IsRendererRunning() const { return m_bRendererRunning; }
    void ClearRubyCache();

    // ---- Status line (StatusLine.cpp) --------------------------------------------
    // The page number (or the page's note), and the page corner while another page
    // follows, into a page being composed; stores m_nCurPage as the reading position
    // under strTitle (nothing when it is empty).
    void DrawPageStatus(CDC& dc, int nPage, std::u16string_view strTitle) override;
    // 198: ends the input block; 1000: the clock and battery indicator.
    void OnTimer(unsigned nId);
    void SetPowerSource(std::unique_ptr<IPowerSource> pSource);
    void SetStatusTextPainter(std::unique_ptr<IStatusTextPainter> pPainter);

    // ---- Layout (PageView.cpp) ---------------------------------------------------
    // Fonts, cell sizes, the client rectangle and the page grid, from the settings.
    void ComputeLayoutMetrics();
    // Stops a running pagination, resets the page starts and paginates the grid anew.
    // False when the paginator's thread cannot run.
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
    void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                    bool bPrefetch) override;

    const CTypesetter& Typesetter() const { return m_typesetter; }
    CTypesetter& Typesetter() { return m_typesetter; }
    TypesetSettings Settings() const;

    // IPageComposer.
    CSize ClientSize() const override { return {m_rcClient.Width(), m_rcClient.Height()}; }
    CSize TextSize() const override { return {m_rcText.Width(), m_rcText.Height()}; }
    bool IsRotated() const override { return m_bRotate; }
    std::vector<std::u16string>& PageNotes() override { return m_notes; }
    std::atomic<int>& RenderProgress() override { return m_nRenderProgress; }

    // The background colour, "ZOOM"/"COLOR", read at each use.
    static COLORREF BackgroundColour();

    // ---- State, under the view's names --------------------------------------------
    CScreenDC m_screenDC;
    bool m_bShowClock = true;
    bool m_bRotate = true;
    int m_bNoAction = 0;
    // Note keys of the page in the renderer's m_pageImage, at most 10; written by the
    // renderer's thread during a work step, read by the user-interface thread while it
    // is idle.
    std::vector<std::u16string> m_notes;
    int m_bPageAction = 1;
    // The tap zone of the page-control menu: written by DrawPageStatus on the
    // renderer's thread, read on taps; a reader may see a mix of old and new values.
    struct CAtomicRect {
        std::atomic<int> left{0}, top{0}, right{0}, bottom{0};
        CRect Get() const { return {left.load(), top.load(), right.load(), bottom.load()}; }
        void Set(const CRect& rc) {
            left.store(rc.left);
            top.store(rc.top);
            right.store(rc.right);
            bottom.store(rc.bottom);
        }
    } m_rcMenuZone;
    int m_bHideAnnotations = 0;
    int m_bRich = 0;  // "AOZORA"/"RICH"
    int m_bBlackRuby = 0;
    int m_bWideLineSpacing = 0;
    CPaginator m_paginator;
    int m_bLargeRuby = 0;
    // Written by the renderer's thread while it lays a page out, read by the
    // presentation on the user-interface thread.
    std::atomic<int> m_nRenderProgress{0};
    CPageRenderer m_renderer;
    bool m_bInputBlocked = false;
    int m_bKeepLastLine = 0;
    int m_bShowRuby = 1;
    // Written by the user-interface thread; the status line stores it as the reading
    // position on the renderer's thread.
    std::atomic<int> m_nCurPage{0};
    CRect m_rcClient;
    CRect m_rcText;

protected:
    IViewHost& m_host;
    CTatebonDoc& m_doc;
    CTypesetter m_typesetter;

    // The paint's work-area fill happens once per view (one view per program run).
    bool m_bWorkAreaFilled = false;
    // The indicator's blink flag: starts set, inverted at each drawing tick.
    bool m_bBlink = true;
    std::unique_ptr<IPowerSource> m_pPower;
    std::unique_ptr<IStatusTextPainter> m_pStatusText;

private:
    void ShowPage(bool bForward);
    void DimPageOnScreen(CDC& dc);
    void DrawPagingNotice(CDC& dc);
    void RunWipe(CDC& dc, bool bForward);
    void PaceWipe(bool bForward, int n, int nTotal);
    void DrawStartupNotice();
    void DrawIndicator();

    // The renderer's thread runs; without it nothing waits for a page.
    bool m_bRendererRunning = false;
    // The page on the screen dimmed at the start of a turn; kept between turns.
    CDibSurface m_dimmed;
    // More text follows page nPage: the next page's start lies inside the text.
    bool TextFollowsPage(int nPage) const;
    void DrawPageCorner(CDC& dc);
};
