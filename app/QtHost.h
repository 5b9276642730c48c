// app/QtHost.h
#pragma once
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"  // CKeyStroke

class QTimer;
class CQtHost;

// The device screen in the window: the host's window image, one device pixel per
// logical pixel, at the top left; whatever a window manager adds around it shows the
// background colour, and presses there are ignored. Presses and keys go to the host.
class CViewWidget : public QWidget {
public:
    CViewWidget(CQtHost& host, QWidget* pParent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    // Tab is a key of the reader, not a move between widgets.
    bool focusNextPrevChild(bool) override { return false; }

private:
    CQtHost& m_host;
};

// The virtual-key stroke of a Qt key, for the keys the reader knows (Space, Enter,
// Escape, Backspace, Insert, Delete, the arrows, F1..F12, A..Z, 0..9); none for others.
std::optional<CKeyStroke> KeyStrokeFor(int nQtKey, Qt::KeyboardModifiers modifiers);

// The reader's window over Qt. The window surface is a device-sized bitmap (portrait,
// 480 x 640 by default) that the view draws on; a QImage over its pixels and a
// window-oriented copy of it, which is what the widget paints. When the device is shown
// turned ("VIEW"/"ROTATION" = 1) the window is landscape and device pixel (x, y) shows
// at (H - 1 - y, x), H the device height; otherwise as it is. Only the rectangles that
// are presented or painted are turned into the copy.
//
// Posted messages and commands run from the event loop in the order they were posted.
// Timer ticks are delivered behind whatever input is already waiting, as a handheld's
// timer messages come only when its queue is empty: input that arrived while a page
// turn held the event loop still finds the view's input block set, even when the
// block's timer ran out during the turn. A tick that is waiting is not repeated, and
// KillTimer or setting the id again drops it.
//
// User-interface thread only, except the error reporter, which any thread may call.
class CQtHost : public QObject, public IViewHost {
public:
    // pParent: the widget the view widget is made in (null: a window of its own).
    explicit CQtHost(bool bRotated, QWidget* pParent = nullptr, int nWidth = 480,
                     int nHeight = 640);
    ~CQtHost() override;

    CViewWidget& Widget() const { return *m_pWidget; }
    bool IsRotated() const { return m_bRotated; }
    // The image's size in the window: the device size, exchanged when turned.
    QSize WindowSize() const;
    // The window image: what the widget paints, in window orientation.
    const QImage& WindowImage() const { return m_window; }
    const CBitmap& Surface() const { return m_surface; }

    // Device and widget coordinates. ToDevice gives none outside the image.
    QPoint ToWidget(CPoint pt) const;
    QRect ToWidget(const CRect& rc) const;
    std::optional<CPoint> ToDevice(QPoint pt) const;
    CRect ToDevice(const QRect& rc) const;

    // Where taps (device points inside the image) and keys go.
    void SetTapHandler(std::function<void(CPoint)> fn) { m_tapHandler = std::move(fn); }
    void SetKeyHandler(std::function<void(const CKeyStroke&)> fn) { m_keyHandler = std::move(fn); }
    // Where posted commands go (the main window's command handler).
    void SetCommandHandler(std::function<void(unsigned)> fn) override {
        m_commandHandler = std::move(fn);
    }
    // Called after each paint (OnDraw and the painted region shown), with the painted
    // device rectangle.
    void SetPaintListener(std::function<void(const CRect&)> fn) { m_paintListener = std::move(fn); }

    // Installs the reporter that shows an error report: the report is queued to the
    // user-interface thread and the reporting thread goes on at once; there a box with
    // the report's title, its message and the information icon is shown, then command
    // 57665 (exit) runs. The destructor puts the previous reporter back.
    void InstallErrorReporter();

    // The palette of dialogs and boxes: "ZOOM"/"COLOR" behind black text, as read when
    // the host was made.
    const QPalette& DialogPalette() const { return m_dialogPalette; }

    // IViewHost.
    void Attach(IViewWindow* pWindow) override { m_pWindow = pWindow; }
    CRect GetClientRect() const override;
    CRect GetWindowRect() const override;
    CRect GetWorkArea() const override;
    std::unique_ptr<CDC> GetWindowDC() override;
    void Present(const CRect& rc) override;
    void PresentLine(CPoint ptFrom, CPoint ptTo) override;
    void Invalidate(std::optional<CRect> rc = std::nullopt) override;
    void PostMessage(unsigned nMsg, uintptr_t wParam, intptr_t lParam) override;
    void PostCommand(unsigned nId) override;
    void SetTimer(unsigned nId, unsigned nElapse) override;
    void KillTimer(unsigned nId) override;
    void Sleep(int nMs) override;
    CLocalTime GetLocalTime() const override;
    void ShowTitlePopup(std::u16string_view strText, const CRect& rc) override;
    void RunTimedMessage(std::u16string_view strText) override;
    int MessageBox(std::u16string_view strText, unsigned nType) override;
    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override;
    std::optional<std::string> RunOpenDialog(const std::string& strFolder) override;
    std::optional<std::u16string> RunGotoDialog(std::u16string_view strLabel, int nFirst, int nLast,
                                                int nValue) override;
    void Raise() override;
    void CloseMainWindow() override;
    // app/NoteDlg.cpp.
    void RunNoteDialog(std::u16string_view strText, const CRect& rc) override;
    // The program's dialogs (QtProgramDialogs.cpp): a window of their template, and
    // plain QTimers for their timers.
    int RunModalDialog(CModalDialog& dlg) override;
    void SetOwnerTimer(ITimerOwner& owner, unsigned nId, unsigned nElapse) override;
    void KillOwnerTimers(ITimerOwner& owner) override;

    // For the widget.
    void PaintWidget(QPainter& painter, const QRegion& rgn);
    void OnPress(QPoint ptWidget);
    void OnKey(const CKeyStroke& key);

protected:
    void customEvent(QEvent* pEvent) override;

private:
    struct Timer {
        std::unique_ptr<QTimer> pTimer;
        uint64_t nGeneration = 0;
        bool bTickWaiting = false;
    };

    // Turns device rectangle rc of the surface into the window image.
    void Turn(const CRect& rc);
    void OnTimerFired(unsigned nId);
    void DrawImage(QPainter& painter, const QRegion& rgn);
    void ShowErrorReport(const QString& strTitle, const QString& strMessage);

    const bool m_bRotated;
    const int m_nWidth, m_nHeight;
    CViewWidget* m_pWidget;  // owned by its parent, or by the host when it has none
    std::unique_ptr<CViewWidget> m_pOwnWidget;
    IViewWindow* m_pWindow = nullptr;
    CBitmap m_surface;
    QImage m_surfaceImage;  // over m_surface's pixels
    QImage m_window;        // window orientation
    QPalette m_dialogPalette;

    // While Present repaints: the region it shows, so the paint shows it without OnDraw;
    // what the paint covers besides waits for a paint of its own.
    QRegion m_presenting;
    QRegion m_deferred;
    // While PresentLine runs: the pieces it gathers for one repaint.
    bool m_bGathering = false;
    QRegion m_gathered;
    bool m_bInPaint = false;

    std::map<unsigned, Timer> m_timers;
    std::map<std::pair<ITimerOwner*, unsigned>, std::unique_ptr<QTimer>> m_ownerTimers;
    uint64_t m_nNextGeneration = 1;

    std::function<void(CPoint)> m_tapHandler;
    std::function<void(const CKeyStroke&)> m_keyHandler;
    std::function<void(unsigned)> m_commandHandler;
    std::function<void(const CRect&)> m_paintListener;
    bool m_bReporterInstalled = false;
};
