// render/StatusLine.cpp: the page number or note and the page corner in every page
// image, and the clock and battery indicator on the window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "render/DibSurface.h"
#include "render/PageView.h"

namespace {

constexpr COLORREF kCornerKey = RGB(255, 0, 0);  // the corner image's transparent colour
constexpr int kCornerSize = 100;

class CTahomaPainter : public IStatusTextPainter {
public:
    CSize Measure(CDC& dc, int nTenths, std::u16string_view text) override {
        CFont font;
        if (!font.CreatePointFont(nTenths, u"TAHOMA")) return {};
        CFont* pOld = dc.SelectObject(&font);
        CSize size;
        dc.GetTextExtentExPointW(text, &size);
        dc.SelectObject(pOld);
        return size;
    }
    void Draw(CDC& dc, int nTenths, int x, int y, std::u16string_view text, bool bOpaque) override {
        CFont font;
        if (!font.CreatePointFont(nTenths, u"TAHOMA")) return;
        CFont* pOld = dc.SelectObject(&font);
        const int nOldMode = dc.SetBkMode(bOpaque ? OPAQUE : TRANSPARENT);
        dc.ExtTextOutW(x, y, 0, nullptr, text);
        dc.SetBkMode(nOldMode);
        dc.SelectObject(pOld);
    }
};

std::u16string Widen(const char* sz) {
    std::u16string s;
    for (; *sz; ++sz)
        s += static_cast<char16_t>(static_cast<unsigned char>(*sz));
    return s;
}

std::u16string PageNumberText(int nPage, bool bFinished, int nLastPage, bool bRubySeen) {
    char buf[48];
    if (bFinished)
        std::snprintf(buf, sizeof buf, "%d/%d%c", nPage + 1, std::max(nLastPage, 0) + 1,
                      bRubySeen ? '.' : ' ');
    else
        std::snprintf(buf, sizeof buf, "%d/***", nPage + 1);
    return Widen(buf);
}

// The page-control menu's tap zone: where the page number lands on the screen.
CRect MenuZone(int W, int H, bool bRotate) {
    if (bRotate) return {W * 260 / 320, H * 100 / 240, W, H * 140 / 240};
    return {W * 100 / 240, H * 260 / 320, W * 140 / 240, H};
}

// The turned-up corner: the page's bottom-left half of the square, folded up along the
// diagonal, shaded like a curl (darker toward the tip and at the fold), on the key colour.
void PaintCorner(CBitmap& bm) {
    const int n = kCornerSize;
    bm.Fill(bm.Rect(), kCornerKey);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x <= y; ++x) {
            const int d = y - x;  // distance from the fold, 0..n-1
            int v = 255 - std::abs(d - n / 3) * 96 / n;
            if (d <= 1) v = 128;                // the crease
            if (x == 0 || y == n - 1) v = 160;  // the paper's edge
            bm.SetPixel(x, y, RGB(v, v, v));
        }
    }
}

}  // namespace

std::unique_ptr<IStatusTextPainter> MakeTahomaStatusPainter() {
    return std::make_unique<CTahomaPainter>();
}

void CPageView::DrawPageStatus(CDC& dc, int nPage, std::u16string_view strTitle) {
    const CRect& T = m_rcText;
    const CTypesetter& ts = m_typesetter;
    if (!ts.m_strPageNote.empty()) {
        const CSize size = m_pStatusText->Measure(dc, 85, ts.m_strPageNote);
        m_pStatusText->Draw(dc, 85, 2 * ts.m_sizeBody.cx, T.bottom - 6 * size.cy / 5 - T.top,
                            ts.m_strPageNote, true);
    } else {
        const std::u16string text = PageNumberText(nPage, m_paginator.m_bFinished.load(),
                                                   m_doc.GetLastPage(), ts.m_bRubySeen.load());
        const CSize size = m_pStatusText->Measure(dc, 90, text);
        m_pStatusText->Draw(dc, 90, (T.right - size.cx - T.left) / 2,
                            T.bottom - 6 * size.cy / 5 - T.top, text, false);
        m_rcMenuZone.Set(MenuZone(m_rcClient.Width(), m_rcClient.Height(), m_bRotate));
    }
    // Without a book (after it was finished) page 0 is no reading position.
    if (!strTitle.empty() && m_doc.HasText()) WriteProfileInt(u"Cur", strTitle, m_nCurPage.load());
    if (TextFollowsPage(nPage)) DrawPageCorner(dc);
}

bool CPageView::TextFollowsPage(int nPage) const {
    if (nPage < 0 || nPage + 1 >= CTatebonDoc::kPageCount) return false;
    // The next page exists when its start lies inside the text. The end flag alone
    // cannot tell: a book that ends exactly where a page ends leaves it clear.
    const int32_t nNext = m_doc.PageStarts().Get(nPage + 1);
    if (nNext >= 0) return nNext < m_doc.GetTextLength();
    // A page pre-rendered before pagination delimited the next one: what its layout
    // read decides.
    return !m_doc.IsEnd() && !m_doc.IsCursorAtEnd();
}

void CPageView::DrawPageCorner(CDC& dc) {
    CBitmap corner;
    if (!corner.Create(kCornerSize, kCornerSize)) return;
    PaintCorner(corner);
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap* pOld = src.SelectObject(&corner);
    const int s = m_typesetter.m_sizeBody.cy;
    dc.TransparentImage(0, m_rcText.bottom - s, 3 * s / 2, s, &src, 0, 0, kCornerSize, kCornerSize,
                        kCornerKey);
    src.SelectObject(pOld);
}

void CPageView::OnTimer(unsigned nId) {
    switch (nId) {
        case ID_TIMER_UNBLOCK:
            m_host.KillTimer(ID_TIMER_UNBLOCK);
            m_bInputBlocked = false;
            break;
        case ID_TIMER_STATUS:
            DrawIndicator();
            break;
        default:
            break;
    }
}

namespace {

std::u16string IndicatorText(bool bClock, const CLocalTime& t, const PowerStatus& power) {
    std::u16string text;
    char buf[32];
    if (bClock) {
        std::snprintf(buf, sizeof buf, "%02d:%02d ", t.nHour, t.nMinute);
        text += Widen(buf);
    }
    if (power.nACLineStatus == 1) {
        text += u"充電中";
    } else if (power.nBatteryPercent < 20) {
        std::snprintf(buf, sizeof buf, "%2d%% ", power.nBatteryPercent);
        text += u"バッテリ残：" + Widen(buf);
    }
    return text;
}

COLORREF IndicatorColour(const PowerStatus& power) {
    if (power.nACLineStatus == 1) return RGB(0, 255, 0);
    if (power.nBatteryPercent < 20) return RGB(255, 0, 0);
    return RGB(0, 0, 0);
}

}  // namespace

void CPageView::DrawIndicator() {
    const std::optional<PowerStatus> power = m_pPower ? m_pPower->Read() : std::nullopt;
    if (!power) return;
    // 255, the charge unknown, is no low battery.
    const bool bMains = power->nACLineStatus == 1;
    const bool bLow = power->nBatteryPercent < 20;
    if (!m_bShowClock && !bMains && !bLow) return;
    m_bBlink = !m_bBlink;

    const std::u16string text = IndicatorText(m_bShowClock, m_host.GetLocalTime(), *power);
    std::unique_ptr<CDC> pWindow = m_host.GetWindowDC();
    CSize size;
    if (!pWindow || !pWindow->GetTextExtentExPointW(text, &size) || size.cx <= 0 || size.cy <= 0)
        return;
    // Read bottom to top along the right edge: cy wide and cx high on the window.
    const CRect rc{m_rcClient.right - size.cy, m_rcClient.top, m_rcClient.right,
                   m_rcClient.top + size.cx};
    if (!m_bBlink && !m_bShowClock) {
        m_host.Invalidate(rc);  // the next paint puts the page back there
        return;
    }

    CDibSurface line;
    if (!line.Create(size.cx, size.cy)) return;
    line.CreateDC();
    line.BlendToward(BackgroundColour(), 100);
    CDC& dc = *line.GetDC();
    dc.SetTextColor(IndicatorColour(*power));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, line.GetRect(), DT_CENTER);

    CDibSurface turned;
    if (!turned.Create(size.cy, size.cx)) return;
    turned.CreateDC();
    turned.CopyRotated(line);
    pWindow->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), turned.GetDC(), 0, 0, SRCCOPY);
    m_host.Present(rc);
}
