// render/Presentation.cpp: pages onto the screen — the paint, the page turn with its
// dimming, wipe or "Paging" notice, the first display and the renderer's start.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/ErrorReport.h"
#include "platform/Profile.h"
#include "render/PageView.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

// The framework's command that reopens the most recent file.
constexpr unsigned kReopenRecentCommand = 57616;
constexpr unsigned kStatusTimer = 1000;
constexpr unsigned kStatusPeriod = 2000;

std::u16string Ascii(const char* sz) {
    std::u16string s;
    for (; *sz; ++sz)
        s += static_cast<char16_t>(*sz);
    return s;
}

struct Line {
    CPoint from, to;
};

// The forward wipe's edge at step n: the anti-diagonal at distance n from the
// bottom-right corner, clipped to the client area.
Line ForwardEdge(int n, int R, int B) {
    return {{R - std::max(0, n - B), std::max(0, B - n)},
            {std::max(0, R - n), B - std::max(0, n - R)}};
}

// The backward wipe's edge at step n: the diagonal at distance n from the top-right
// corner.
Line BackwardEdge(int n, int R, int B) {
    return {{R - std::max(0, n - B), std::min(n, B)}, {std::max(0, R - n), std::max(0, n - R)}};
}

void DrawLine(CDC& dc, const Line& l) {
    dc.MoveTo(l.from.x, l.from.y);
    dc.LineTo(l.to.x, l.to.y);
}

}  // namespace

void CScreenDC::Prepare(IViewHost& host) {
    if (m_pBitmap) return;
    CreateCompatibleDC(nullptr);
    const CRect rcWork = host.GetWorkArea();
    auto pBitmap = std::make_unique<CBitmap>();
    if (!CreateCompatibleBitmap(pBitmap.get(), nullptr, rcWork.Width(), rcWork.Height())) {
        ReportError(u"DIB生成", Utf8ToUtf16(CBitmap::LastError()));
        return;
    }
    m_pBitmap = std::move(pBitmap);
    m_pOldBitmap = SelectObject(m_pBitmap.get());
}

void CScreenDC::ReleaseBitmap() {
    if (!m_pBitmap) return;
    SelectObject(m_pOldBitmap);
    m_pOldBitmap = nullptr;
    m_pBitmap.reset();
}

void CPageView::OnDraw(CDC& dc) {
    if (!m_bWorkAreaFilled) {
        m_bWorkAreaFilled = true;
        CRect rcWork = m_host.GetWorkArea();
        rcWork.top = 0;
        CBrush brush;
        brush.CreateSolidBrush(BackgroundColour());
        dc.FillRect(rcWork, &brush);
    }
    if (!m_renderer.IsShowingRequest()) return;
    const CDC* pImage = m_renderer.m_pageImage.GetDC();
    if (!pImage) return;
    m_screenDC.Prepare(m_host);
    const int W = m_rcClient.Width(), H = m_rcClient.Height();
    m_screenDC.BitBlt(0, 0, W, H, pImage, 0, 0, SRCCOPY);
    dc.BitBlt(0, 0, W, H, &m_screenDC, 0, 0, SRCCOPY);
}

void CPageView::ShowPageForward() {
    ShowPage(true);
}

void CPageView::ShowPageBackward() {
    ShowPage(false);
}

void CPageView::ShowPage(bool bForward) {
    // A renderer whose thread never ran would never answer: show nothing instead of
    // waiting for it (its failure has been reported).
    if (!m_bRendererRunning) return;
    auto pDC = m_host.GetWindowDC();
    DimPageOnScreen(*pDC);
    if (m_bNoAction) DrawPagingNotice(*pDC);
    m_renderer.Request(m_nCurPage.load(), m_doc.GetTitle(), bForward ? 100ms : 50ms);
    if (!m_bNoAction) RunWipe(*pDC, bForward);
    m_renderer.WaitRendered(bForward ? 50ms : 100ms);
    m_host.Invalidate();
}

void CPageView::DimPageOnScreen(CDC& dc) {
    if (!m_renderer.IsShowingRequest()) return;
    m_dimmed.CopyFrom(m_renderer.m_pageImage);
    m_dimmed.CreateDC();
    m_dimmed.BlendToward(BackgroundColour(), 30);
    m_screenDC.Prepare(m_host);
    const int W = m_rcClient.Width(), H = m_rcClient.Height();
    m_screenDC.BitBlt(0, 0, W, H, m_dimmed.GetDC(), 0, 0, SRCCOPY);
    dc.BitBlt(0, 0, W, H, &m_screenDC, 0, 0, SRCCOPY);
    m_host.Present(m_rcClient);
}

void CPageView::DrawPagingNotice(CDC& dc) {
    const CLocalTime t = m_host.GetLocalTime();
    char sz[32];
    std::snprintf(sz, sizeof sz, "Paging %02d:%02d", t.nHour, t.nMinute);
    const std::u16string text = Ascii(sz);
    CSize size;
    dc.GetTextExtentExPointW(text, &size);
    const int x = (m_rcClient.Width() - size.cx) / 2, y = (m_rcClient.Height() - size.cy) / 2;
    const COLORREF crOld = dc.SetTextColor(RGB(0, 0x80, 0));
    dc.ExtTextOutW(x, y, 0, nullptr, text);
    dc.SetTextColor(crOld);
    m_host.Present({x, y, x + size.cx, y + size.cy});
}

void CPageView::RunWipe(CDC& dc, bool bForward) {
    const int R = m_rcClient.right, B = m_rcClient.bottom;
    const int nTotal = m_rcClient.Width() + m_rcClient.Height();
    const int nLast = bForward ? R + B + 2 : R + B - 1;
    const int nTrail = bForward ? 3 : 1;  // how many steps the erase line follows behind
    CPen erasePen;
    erasePen.CreatePen(PS_SOLID, 1, BackgroundColour());
    for (int n = 0; n <= nLast; ++n) {
        const Line edge = bForward ? ForwardEdge(n, R, B) : BackwardEdge(n, R, B);
        Line erase;
        if (n >= nTrail)
            erase = bForward ? ForwardEdge(n - nTrail, R, B) : BackwardEdge(n - nTrail, R, B);
        else
            erase = bForward ? Line{{R, B}, {R, B}} : Line{{R, 0}, {R, 0}};
        CPen* pDefault = dc.SelectObject(&erasePen);
        DrawLine(dc, erase);
        dc.SelectObject(pDefault);
        DrawLine(dc, edge);
        m_host.PresentLine(erase.from, erase.to);
        m_host.PresentLine(edge.from, edge.to);
        if (n == nLast) break;
        PaceWipe(bForward, n, nTotal);
    }
}

void CPageView::PaceWipe(bool bForward, int n, int nTotal) {
    const int nDue = 100 * (n + 1) / nTotal;
    if (bForward) {
        // Never more than 10 points ahead of the rendering.
        if (!m_renderer.IsShowingRequest())
            waiting::WaitUntil(
                [&] {
                    return m_renderer.IsShowingRequest() || m_nRenderProgress.load() + 10 >= nDue;
                },
                30ms);
        if (m_bPageAction && (n + 1) % 3 == 0) m_host.Sleep(3);
    } else {
        waiting::WaitUntil(
            [&] { return m_renderer.IsShowingRequest() || m_nRenderProgress.load() >= nDue; },
            30ms);
    }
}

void CPageView::OnInitialUpdate() {
    OnUpdate(0);
    if (!m_renderer.IsStarted()) {
        StartRenderer();
        m_host.PostCommand(kReopenRecentCommand);
    }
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
    DrawStartupNotice();
    m_host.SetTimer(kStatusTimer, kStatusPeriod);
}

void CPageView::DrawStartupNotice() {
    auto pDC = m_host.GetWindowDC();
    const std::u16string_view text = u"処理中";
    const int y = m_rcClient.bottom - 15;
    pDC->ExtTextOutW(0, y, 0, nullptr, text);
    CSize size;
    pDC->GetTextExtentExPointW(text, &size);
    m_host.Present({0, y, size.cx, y + size.cy});
}

bool CPageView::StartRenderer() {
    if (m_renderer.IsStarted()) return m_bRendererRunning;
    ClearRubyCache();
    m_bRendererRunning = m_renderer.StartRendering(*this, m_doc);
    return m_bRendererRunning;
}

void CPageView::ClearRubyCache() {
    // The top of the cache in the background colour, as the cache has always been
    // cleared; the slots are drawn afresh as they are taken.
    CBitmap* pCache = m_typesetter.m_rubyCache.GetBitmap();
    if (pCache) pCache->Fill({0, 0, 300, 200}, BackgroundColour());
    m_typesetter.ClearRubyCache();
}
