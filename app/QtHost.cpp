// app/QtHost.cpp: the window surface and its turned copy, paints, input, posted
// messages and timers. Boxes, dialogs, popups and menus are in QtDialogs.cpp.
#include "app/QtHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/ErrorReport.h"
#include "platform/Profile.h"
#include "render/PageView.h"

namespace {

// A timer tick on its way to the view, behind the input already waiting.
class CTickEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    CTickEvent(unsigned nId, uint64_t nGeneration)
        : QEvent(Kind()), m_nId(nId), m_nGeneration(nGeneration) {}
    const unsigned m_nId;
    const uint64_t m_nGeneration;
};

QColor ToQColor(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

QPalette MakeDialogPalette() {
    QPalette pal = QGuiApplication::palette();
    const QColor bg = ToQColor(CPageView::BackgroundColour());
    pal.setColor(QPalette::Window, bg);
    // Disabled text keeps its grey.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(group, role, Qt::black);
    return pal;
}

}  // namespace

// ---- The widget -------------------------------------------------------------------

CViewWidget::CViewWidget(CQtHost& host, QWidget* pParent) : QWidget(pParent), m_host(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(host.WindowSize());
}

QSize CViewWidget::sizeHint() const {
    return m_host.WindowSize();
}

void CViewWidget::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(this);
    m_host.PaintWidget(painter, pEvent->region());
}

void CViewWidget::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) m_host.OnPress(pEvent->position().toPoint());
    pEvent->accept();
}

void CViewWidget::keyPressEvent(QKeyEvent* pEvent) {
    if (const auto key = KeyStrokeFor(pEvent->key(), pEvent->modifiers())) {
        m_host.OnKey(*key);
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

std::optional<CKeyStroke> KeyStrokeFor(int nQtKey, Qt::KeyboardModifiers modifiers) {
    unsigned nVirtKey = 0;
    if ((nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z) ||
        (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9))
        nVirtKey = static_cast<unsigned>(nQtKey);  // Qt's codes are the ASCII ones here
    else if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F12)
        nVirtKey = VK_F1 + static_cast<unsigned>(nQtKey - Qt::Key_F1);
    else {
        switch (nQtKey) {
            case Qt::Key_Space:
                nVirtKey = VK_SPACE;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                nVirtKey = VK_RETURN;
                break;
            case Qt::Key_Escape:
                nVirtKey = VK_ESCAPE;
                break;
            case Qt::Key_Backspace:
                nVirtKey = VK_BACK;
                break;
            case Qt::Key_Insert:
                nVirtKey = VK_INSERT;
                break;
            case Qt::Key_Delete:
                nVirtKey = VK_DELETE;
                break;
            case Qt::Key_Left:
                nVirtKey = VK_LEFT;
                break;
            case Qt::Key_Up:
                nVirtKey = VK_UP;
                break;
            case Qt::Key_Right:
                nVirtKey = VK_RIGHT;
                break;
            case Qt::Key_Down:
                nVirtKey = VK_DOWN;
                break;
            default:
                return std::nullopt;
        }
    }
    CKeyStroke key;
    key.nVirtKey = nVirtKey;
    key.bCtrl = modifiers.testFlag(Qt::ControlModifier);
    key.bShift = modifiers.testFlag(Qt::ShiftModifier);
    key.bAlt = modifiers.testFlag(Qt::AltModifier);
    return key;
}

// ---- Construction -----------------------------------------------------------------

CQtHost::CQtHost(bool bRotated, QWidget* pParent, int nWidth, int nHeight)
    : m_bRotated(bRotated), m_nWidth(nWidth), m_nHeight(nHeight) {
    if (!m_surface.Create(nWidth, nHeight))
        ReportError(u"DIB生成", Utf8ToUtf16(CBitmap::LastError()));
    else
        m_surfaceImage =
            QImage(m_surface.Bits(), nWidth, nHeight, m_surface.Stride(), QImage::Format_BGR888);
    m_window = QImage(WindowSize(), QImage::Format_RGB32);
    m_window.fill(Qt::black);  // the surface starts black
    m_dialogPalette = MakeDialogPalette();
    if (pParent) {
        m_pWidget = new CViewWidget(*this, pParent);
    } else {
        m_pOwnWidget = std::make_unique<CViewWidget>(*this, nullptr);
        m_pWidget = m_pOwnWidget.get();
    }
}

CQtHost::~CQtHost() {
    if (m_bReporterInstalled) SetErrorReporter({});
    m_timers.clear();
    // The widget (and its popups) never outlives the host it paints from.
    if (!m_pOwnWidget) delete m_pWidget;
}

QSize CQtHost::WindowSize() const {
    return m_bRotated ? QSize(m_nHeight, m_nWidth) : QSize(m_nWidth, m_nHeight);
}

// ---- Coordinates ------------------------------------------------------------------

QPoint CQtHost::ToWidget(CPoint pt) const {
    return m_bRotated ? QPoint(m_nHeight - 1 - pt.y, pt.x) : QPoint(pt.x, pt.y);
}

QRect CQtHost::ToWidget(const CRect& rc) const {
    if (m_bRotated) return QRect(m_nHeight - rc.bottom, rc.left, rc.Height(), rc.Width());
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

std::optional<CPoint> CQtHost::ToDevice(QPoint pt) const {
    const CPoint ptDevice =
        m_bRotated ? CPoint{pt.y(), m_nHeight - 1 - pt.x()} : CPoint{pt.x(), pt.y()};
    if (!GetClientRect().Contains(ptDevice.x, ptDevice.y)) return std::nullopt;
    return ptDevice;
}

CRect CQtHost::ToDevice(const QRect& rc) const {
    if (rc.isEmpty()) return {};
    if (m_bRotated)
        return {rc.top(), m_nHeight - 1 - rc.right(), rc.bottom() + 1, m_nHeight - rc.left()};
    return {rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
}

// ---- Surface, presenting and painting ------------------------------------------------

CRect CQtHost::GetClientRect() const {
    return {0, 0, m_nWidth, m_nHeight};
}

CRect CQtHost::GetWindowRect() const {
    return GetClientRect();
}

CRect CQtHost::GetWorkArea() const {
    return GetClientRect();
}

std::unique_ptr<CDC> CQtHost::GetWindowDC() {
    return MakeWindowDC(m_surface);
}

namespace {

// A surface pixel (bytes blue, green, red) as the window image's opaque pixel, whose
// bytes run blue, green, red, alpha on this machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
inline QRgb WindowPixel(const uchar* p) {
    return 0xff000000u | (QRgb{p[2]} << 16) | (QRgb{p[1]} << 8) | QRgb{p[0]};
}
// The same where the byte after the pixel may be read too: one load in place of three.
inline QRgb WindowPixelReadingOn(const uchar* p) {
    QRgb v;
    std::memcpy(&v, p, sizeof v);
    return v | 0xff000000u;
}

// The side of the square blocks a turn walks: the block's surface rows and window rows
// stay in the first-level cache while its pixels cross over.
constexpr int kTurnBlock = 32;

// The widest band of the window image drawn at once (see DrawImage).
constexpr int kDrawBand = 480;

}  // namespace

void CQtHost::Turn(const CRect& rcDevice) {
    const CRect rc = rcDevice.Intersect(GetClientRect());
    if (rc.IsEmpty() || m_surfaceImage.isNull()) return;
    const uchar* pSurface = m_surfaceImage.constBits();
    const qsizetype nSurfaceStride = m_surfaceImage.bytesPerLine();
    uchar* pWindow = m_window.bits();
    const qsizetype nWindowStride = m_window.bytesPerLine();
    // Reading on past a pixel stays inside the bitmap, but for the last column: its
    // pixels end the rows, and the bitmap's last one ends the bitmap.
    const int nRightReadingOn = std::min(rc.right, m_nWidth - 1);
    if (!m_bRotated) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            const uchar* pSrc = pSurface + nSurfaceStride * y + 3 * rc.left;
            auto* pRow = reinterpret_cast<QRgb*>(pWindow + nWindowStride * y) + rc.left;
            int x = rc.left;
            for (; x < nRightReadingOn; ++x, pSrc += 3)
                *pRow++ = WindowPixelReadingOn(pSrc);
            for (; x < rc.right; ++x, pSrc += 3)
                *pRow++ = WindowPixel(pSrc);
        }
        return;
    }
    // Device column x is window row x, and device row y window column H - 1 - y. The
    // rectangle is walked in strips of window rows, each strip in square blocks from the
    // device's bottom up, so that the window image (which a page turn finds out of the
    // cache) is written along its rows; each block is read up its surface rows.
    for (int x0 = rc.left; x0 < rc.right; x0 += kTurnBlock) {
        const int x1 = std::min(x0 + kTurnBlock, rc.right);
        for (int y1 = rc.bottom; y1 > rc.top; y1 -= kTurnBlock) {
            const int y0 = std::max(y1 - kTurnBlock, rc.top);
            for (int x = x0; x < x1; ++x) {
                const uchar* pSrc = pSurface + nSurfaceStride * (y1 - 1) + 3 * x;
                auto* pDst =
                    reinterpret_cast<QRgb*>(pWindow + nWindowStride * x) + (m_nHeight - y1);
                if (x < nRightReadingOn) {
                    for (int y = y1; y > y0; --y, pSrc -= nSurfaceStride)
                        *pDst++ = WindowPixelReadingOn(pSrc);
                } else {
                    for (int y = y1; y > y0; --y, pSrc -= nSurfaceStride)
                        *pDst++ = WindowPixel(pSrc);
                }
            }
        }
    }
}

void CQtHost::Present(const CRect& rc) {
    const CRect rcShown = rc.Intersect(GetClientRect());
    if (rcShown.IsEmpty()) return;
    Turn(rcShown);
    const QRect rcWidget = ToWidget(rcShown);
    if (m_bGathering) {
        m_gathered += rcWidget;
        return;
    }
    if (m_bInPaint) {
        // Drawing on the window during a paint: shown by a paint after this one.
        m_pWidget->update(rcWidget);
        return;
    }
    if (!m_pWidget->isVisible()) return;
    m_presenting = rcWidget;
    m_pWidget->repaint(rcWidget);
    m_presenting = QRegion();
    if (!m_deferred.isEmpty()) {
        m_pWidget->update(m_deferred);
        m_deferred = QRegion();
    }
}

void CQtHost::PresentLine(CPoint ptFrom, CPoint ptTo) {
    // The base class's pieces, gathered into one repaint.
    m_bGathering = true;
    IViewHost::PresentLine(ptFrom, ptTo);
    m_bGathering = false;
    const QRegion rgn = m_gathered;
    m_gathered = QRegion();
    if (rgn.isEmpty() || !m_pWidget->isVisible()) return;
    m_presenting = rgn;
    m_pWidget->repaint(rgn);
    m_presenting = QRegion();
    if (!m_deferred.isEmpty()) {
        m_pWidget->update(m_deferred);
        m_deferred = QRegion();
    }
}

void CQtHost::Invalidate(std::optional<CRect> rc) {
    if (!rc) {
        m_pWidget->update();
        return;
    }
    const CRect rcShown = rc->Intersect(GetClientRect());
    if (!rcShown.IsEmpty()) m_pWidget->update(ToWidget(rcShown));
}

void CQtHost::PaintWidget(QPainter& painter, const QRegion& rgn) {
    if (!m_presenting.isEmpty()) {
        // A present: the window image as it is. Whatever else this paint covers (a
        // pending invalid region) waits for its own paint, so that OnDraw never runs in
        // the middle of the view's drawing.
        m_deferred += rgn - m_presenting;
        DrawImage(painter, rgn);
        return;
    }
    const CRect rcDevice = ToDevice(rgn.boundingRect()).Intersect(GetClientRect());
    if (m_pWindow) {
        m_bInPaint = true;
        auto pDC = GetWindowDC();
        m_pWindow->OnDraw(*pDC);
        m_bInPaint = false;
    }
    Turn(rcDevice);
    DrawImage(painter, rgn);
    if (m_paintListener && !rcDevice.IsEmpty()) m_paintListener(rcDevice);
}

void CQtHost::DrawImage(QPainter& painter, const QRegion& rgn) {
    const QRect rcImage(QPoint(0, 0), WindowSize());
    for (const QRect& rc : rgn) {
        const QRect rcIn = rc & rcImage;
        if (rcIn.isEmpty()) continue;
        // Drawn in bands of equal width, none wider than kDrawBand pixels: the C
        // library copies a longer row (over about 2 KB) with a string move, which some
        // processors (AMD's) run ten times slower when the window image and the backing
        // store lie at nearly the same offset within their pages.
        const int nBands = (rcIn.width() + kDrawBand - 1) / kDrawBand;
        const int nBandWidth = (rcIn.width() + nBands - 1) / nBands;
        for (int x = rcIn.left(); x <= rcIn.right(); x += nBandWidth) {
            const QRect rcBand(x, rcIn.top(), std::min(nBandWidth, rcIn.right() + 1 - x),
                               rcIn.height());
            painter.drawImage(rcBand.topLeft(), m_window, rcBand);
        }
    }
    const QRegion rgnOutside = rgn - QRegion(rcImage);
    if (rgnOutside.isEmpty()) return;
    const QColor bg = ToQColor(CPageView::BackgroundColour());
    for (const QRect& rc : rgnOutside)
        painter.fillRect(rc, bg);
}

// ---- Input --------------------------------------------------------------------------

void CQtHost::OnPress(QPoint ptWidget) {
    const auto pt = ToDevice(ptWidget);
    if (pt && m_tapHandler) m_tapHandler(*pt);
}

void CQtHost::OnKey(const CKeyStroke& key) {
    if (m_keyHandler) m_keyHandler(key);
}

// ---- Messages and timers ------------------------------------------------------------

void CQtHost::PostMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) {
    QMetaObject::invokeMethod(
        this,
        [this, nMsg, wParam, lParam] {
            if (m_pWindow) m_pWindow->OnMessage(nMsg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void CQtHost::PostCommand(unsigned nId) {
    QMetaObject::invokeMethod(
        this,
        [this, nId] {
            if (m_commandHandler) m_commandHandler(nId);
        },
        Qt::QueuedConnection);
}

void CQtHost::SetTimer(unsigned nId, unsigned nElapse) {
    Timer& t = m_timers[nId];
    if (!t.pTimer) {
        t.pTimer = std::make_unique<QTimer>();
        QObject::connect(t.pTimer.get(), &QTimer::timeout, this,
                         [this, nId] { OnTimerFired(nId); });
    }
    t.nGeneration = m_nNextGeneration++;
    t.bTickWaiting = false;
    t.pTimer->start(static_cast<int>(std::max(nElapse, 1u)));
}

void CQtHost::KillTimer(unsigned nId) {
    m_timers.erase(nId);
}

void CQtHost::OnTimerFired(unsigned nId) {
    const auto it = m_timers.find(nId);
    if (it == m_timers.end() || it->second.bTickWaiting) return;
    it->second.bTickWaiting = true;
    // Low priority: every event posted before the tick is delivered first, and input
    // the window system still holds is read before the next round of posted events.
    QCoreApplication::postEvent(this, new CTickEvent(nId, it->second.nGeneration),
                                Qt::LowEventPriority);
}

void CQtHost::customEvent(QEvent* pEvent) {
    if (pEvent->type() != CTickEvent::Kind()) return;
    const auto& tick = static_cast<const CTickEvent&>(*pEvent);
    const auto it = m_timers.find(tick.m_nId);
    if (it == m_timers.end() || it->second.nGeneration != tick.m_nGeneration) return;
    it->second.bTickWaiting = false;
    if (m_pWindow) m_pWindow->OnMessage(WM_TIMER, tick.m_nId, 0);
}

void CQtHost::Sleep(int nMs) {
    if (nMs > 0) QThread::msleep(static_cast<unsigned long>(nMs));
}

CLocalTime CQtHost::GetLocalTime() const {
    const time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}
