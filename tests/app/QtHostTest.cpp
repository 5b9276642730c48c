// tests/app/QtHostTest.cpp: the window over Qt — sizes, the turned image, mouse
// points, keys, paints, posted messages, timers and the title popup.
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"

namespace {

// A view stand-in: records messages, counts paints and fills the window on each.
class CFakeWindow : public IViewWindow {
public:
    // The message is stored before the callback runs, so a callback can already find it in
    // m_messages. The third argument is not kept.
    intptr_t OnMessage(unsigned nMsg, uintptr_t wParam, intptr_t) override {
        m_messages.push_back({nMsg, wParam});
        if (m_onMessage) m_onMessage(nMsg, wParam);
        return 0;
    }
    void OnDraw(CDC& dc) override {
        ++m_nDraws;
        // Without a colour the call is counted but draws nothing, so the window stays black.
        if (!m_crFill) return;
        CBrush brush;
        brush.CreateSolidBrush(*m_crFill);
        // Always fills the whole screen, even when only a part is invalid. A test can thus see
        // whether the host limits what it shows to the invalid part.
        dc.FillRect({0, 0, 480, 640}, &brush);
    }
    std::vector<std::pair<unsigned, uintptr_t>> m_messages;
    std::function<void(unsigned, uintptr_t)> m_onMessage;
    int m_nDraws = 0;
    std::optional<COLORREF> m_crFill;
};

// The two formats order their bytes differently: RGB(255, 0, 0) is 0x0000FF as a COLORREF but
// 0xFFFF0000 as a QRgb, so the raw numbers cannot be compared.
QRgb Rgb(COLORREF cr) {
    return qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

// A press at pt exactly (QTest takes the point (0, 0) for the widget's centre).
void Press(QWidget& w, QPoint pt, Qt::MouseButton button = Qt::LeftButton) {
    // Qt wants the position both in the widget and on the screen, and the button both as the one
    // that changed and among those held down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pt), w.mapToGlobal(QPointF(pt)), button,
                      button, Qt::NoModifier);
    // sendEvent delivers at once, so the handlers have run when this returns.
    QApplication::sendEvent(&w, &press);
}

void ShowAndWait(QWidget& w) {
    w.show();
    // Showing a window is asynchronous; the wait makes sure it is on screen before a test grabs it
    // or sends input.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

}  // namespace

// Each test builds its own host or frame, because the rotation differs between rows and some
// settings must be written beforehand. The shared part is only a fresh home and profile.
class QtHostTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_pHome = std::make_unique<CTempHome>();
        ResetAppProfile();
    }
    void cleanup() {
        // The profile is reset while the home folder still exists.
        ResetAppProfile();
        m_pHome.reset();
    }

    // ---- Sizes ----------------------------------------------------------------------

    void frameSizeFollowsRotation_data() {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("size");
        // Only 1 turns the window; 0 and 2 both keep it 480 wide and 640 high.
        QTest::newRow("1 turned") << 1 << QSize(640, 480);
        QTest::newRow("0 as is") << 0 << QSize(480, 640);
        QTest::newRow("2 as is") << 2 << QSize(480, 640);
    }
    void frameSizeFollowsRotation() {
        QFETCH(int, rotation);
        QFETCH(QSize, size);
        // Written before the frame is built, since its size is checked right after the first show.
        WriteProfileInt(u"VIEW", u"ROTATION", rotation);
        CMainFrame frame;
        ShowAndWait(frame);
        QCOMPARE(frame.windowTitle(), QString("Tatebon"));
        QCOMPARE(frame.centralWidget()->size(), size);
        QCOMPARE(frame.Host().WindowImage().size(), size);
        // Fixed: the window cannot be made larger or smaller than screen and menu.
        QCOMPARE(frame.minimumSize(), frame.maximumSize());
        // The view's rectangle is the same in every row: device coordinates never turn, only the
        // window does.
        QCOMPARE(frame.Host().GetWindowRect(), (CRect{0, 0, 480, 640}));
    }

    // ---- The turned image -------------------------------------------------------------

    void cornerMarksShowTurned_data() {
        // The corner points follow from the formula below: device (0, 639) shows at (639 - 639, 0)
        // = (0, 0), and (10, 20) at (639 - 20, 10) = (619, 10).
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QPoint>("topRight");
        QTest::addColumn<QPoint>("bottomLeft");
        QTest::addColumn<QPoint>("bottomRight");
        QTest::addColumn<QPoint>("inner");  // device (10, 20)
        // Device (x, y) shows at (639 - y, x) when turned.
        QTest::newRow("turned") << true << QPoint(639, 0) << QPoint(639, 479) << QPoint(0, 0)
                                << QPoint(0, 479) << QPoint(619, 10);
        QTest::newRow("as is") << false << QPoint(0, 0) << QPoint(479, 0) << QPoint(0, 639)
                               << QPoint(479, 639) << QPoint(10, 20);
    }
    void cornerMarksShowTurned() {
        QFETCH(bool, rotated);
        QFETCH(QPoint, topLeft);
        QFETCH(QPoint, topRight);
        QFETCH(QPoint, bottomLeft);
        QFETCH(QPoint, bottomRight);
        QFETCH(QPoint, inner);
        CQtHost host(rotated);
        ShowAndWait(host.Widget());
        // Each mark has its own colour, so two corners that changed places would show, which equal
        // marks would hide.
        const struct {
            CPoint pt;
            COLORREF cr;
            QPoint expected;
        } marks[] = {{{0, 0}, RGB(255, 0, 0), topLeft},
                     {{479, 0}, RGB(0, 255, 0), topRight},
                     {{0, 639}, RGB(0, 0, 255), bottomLeft},
                     {{479, 639}, RGB(255, 255, 0), bottomRight},
                     {{10, 20}, RGB(0, 255, 255), inner}};
        auto pDC = host.GetWindowDC();
        for (const auto& m : marks)
            pDC->SetPixel(m.pt.x, m.pt.y, m.cr);

        // Only what is presented reaches the window image.
        host.Present({0, 0, 1, 1});
        QCOMPARE(host.WindowImage().pixel(marks[0].expected), Rgb(marks[0].cr));
        // The second mark is already in the DC but lies outside the presented rectangle, so its
        // place is still black.
        QCOMPARE(host.WindowImage().pixel(marks[1].expected), qRgb(0, 0, 0));

        host.Present(host.GetClientRect());
        // grab goes through the widget's paint, so each mark is checked both in the stored image
        // and in what the widget really draws.
        const QImage shown = host.Widget().grab().toImage();
        for (const auto& m : marks) {
            QCOMPARE(host.WindowImage().pixel(m.expected), Rgb(m.cr));
            QCOMPARE(shown.pixel(m.expected), Rgb(m.cr));
        }
        // Nothing else was coloured: the marks are single pixels.
        int nColoured = 0;
        // Counts every pixel that is not black; a mark drawn twice, scaled or smeared would raise
        // the count above five.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                nColoured += shown.pixel(x, y) != qRgb(0, 0, 0);
        QCOMPARE(nColoured, 5);
    }

    // Every pixel its own colour: a pixel turned to the wrong place, or one presented
    // that was not asked for, shows.
    void presentedRectanglesShowEveryPixelInPlace_data() {
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QList<QRect>>("presents");            // device rectangles (x, y, w, h)
        // Together the pieces leave most of the screen unpresented, so a present that copies too
        // much also shows up as wrong pixels.
        const QList<QRect> pieces = {QRect(3, 5, 67, 96),      // inner, off any grid
                                     QRect(447, 601, 33, 39),  // to the bottom-right corner
                                     QRect(479, 0, 1, 640),    // the last column alone
                                     QRect(0, 639, 480, 1),    // the last row alone
                                     QRect(-10, 300, 15, 7)};  // clipped at the left
        const QList<QRect> whole = {QRect(0, 0, 480, 640)};
        QTest::newRow("turned, pieces") << true << pieces;
        QTest::newRow("as is, pieces") << false << pieces;
        QTest::newRow("turned, whole") << true << whole;
        QTest::newRow("as is, whole") << false << whole;
    }
    void presentedRectanglesShowEveryPixelInPlace() {
        QFETCH(bool, rotated);
        QFETCH(QList<QRect>, presents);
        CQtHost host(rotated);
        ShowAndWait(host.Widget());
        // Red and green take the low bytes of x and y, and blue takes the rest: x >> 8 is at most
        // 1 and y >> 8 at most 2, so they do not overlap. (300, 520) gives 44, 8 and 0x86. The
        // 0x80 keeps every colour apart from the black of an unpresented pixel.
        const auto colour = [](int x, int y) {
            return RGB(x & 0xFF, y & 0xFF, 0x80 | ((x >> 8) << 2) | (y >> 8));
        };
        auto pDC = host.GetWindowDC();
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 480; ++x)
                pDC->SetPixel(x, y, colour(x, y));
        QRegion shown;
        for (const QRect& rc : presents) {
            // QRect's right and bottom are the last pixel inside, while the device rectangle ends
            // one past it. QRect(3, 5, 67, 96) has right 69 and bottom 100, so it becomes {3, 5,
            // 70, 101}.
            host.Present({rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1});
            // Only the part on the screen can be expected: the piece that starts at x = -10 with
            // width 15 leaves columns 0 to 4.
            shown += rc & QRect(0, 0, 480, 640);
        }
        const QImage& image = host.WindowImage();
        int nWrong = 0;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 480; ++x) {
                // Uses the host's own mapping, so this test relies on cornerMarksShowTurned, which
                // checks the turn against fixed points.
                const QPoint pt = host.ToWidget(CPoint{x, y});
                const QRgb expected =
                    shown.contains(QPoint(x, y)) ? Rgb(colour(x, y)) : qRgb(0, 0, 0);
                // The count goes up only for a wrong pixel, because && stops earlier for a right
                // one. The first five are printed, but all are counted.
                if (image.pixel(pt) != expected && ++nWrong <= 5)
                    qWarning("device (%d, %d): window %08x, expected %08x", x, y, image.pixel(pt),
                             expected);
            }
        }
        QCOMPARE(nWrong, 0);
        // With the whole screen presented, the widget must show exactly the stored image. The grab
        // is converted first, as two QImages of different formats are never equal.
        if (presents.size() == 1)
            QCOMPARE(host.Widget().grab().toImage().convertToFormat(image.format()), image);
    }

    void presentedLineShowsAtOnce() {
        CQtHost host(true);
        ShowAndWait(host.Widget());
        auto pDC = host.GetWindowDC();
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        // The lines that follow draw with the pen selected at that moment, so this has to come
        // before them.
        pDC->SelectObject(&pen);
        pDC->MoveTo(0, 639);
        // LineTo leaves out its end point. The line climbs one row per column, so the last pixel
        // drawn is (479, 160), not (480, 159).
        pDC->LineTo(480, 159);
        // Takes the same two points as the drawing calls, including the end that is not drawn.
        host.PresentLine({0, 639}, {480, 159});
        // Both ends of the diagonal are in the window image, turned, without a paint.
        QCOMPARE(host.WindowImage().pixel(0, 0), qRgb(255, 255, 255));
        // Device (479, 160) turned: the window column is 639 - 160 = 479 and the row is 479.
        QCOMPARE(host.WindowImage().pixel(639 - 160, 479), qRgb(255, 255, 255));
    }

    // ---- Mouse points -------------------------------------------------------------------

    void pressesReachTheViewInDeviceCoordinates_data() {
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<std::optional<CPoint>>("tap");
        const std::optional<CPoint> none;
        // The turn run backwards: device x is the window's y, and device y is 639 minus the
        // window's x. A press at (0, 0) is therefore device (0, 639).
        QTest::newRow("turned top left") << true << QPoint(0, 0) << std::optional(CPoint{0, 639});
        QTest::newRow("turned top right") << true << QPoint(639, 0) << std::optional(CPoint{0, 0});
        QTest::newRow("turned bottom left")
            << true << QPoint(0, 479) << std::optional(CPoint{479, 639});
        QTest::newRow("turned bottom right")
            << true << QPoint(639, 479) << std::optional(CPoint{479, 0});
        // The turned image covers columns 0 to 639 and rows 0 to 479, so 640 is the first column
        // outside. The rows marked none test these first points past each edge.
        QTest::newRow("turned right of image") << true << QPoint(640, 10) << none;
        QTest::newRow("turned below image") << true << QPoint(10, 480) << none;
        QTest::newRow("as is bottom right")
            << false << QPoint(479, 639) << std::optional(CPoint{479, 639});
        QTest::newRow("as is inner") << false << QPoint(10, 20) << std::optional(CPoint{10, 20});
        QTest::newRow("as is right of image") << false << QPoint(480, 0) << none;
        QTest::newRow("as is below image") << false << QPoint(0, 640) << none;
    }
    void pressesReachTheViewInDeviceCoordinates() {
        QFETCH(bool, rotated);
        QFETCH(QPoint, press);
        QFETCH(std::optional<CPoint>, tap);
        CQtHost host(rotated);
        // A size a window manager forces: more than the image.
        host.Widget().resize(700, 700);
        ShowAndWait(host.Widget());
        // A list and not a single point, so that a press reported twice would be noticed.
        std::vector<CPoint> taps;
        host.SetTapHandler([&](CPoint pt) { taps.push_back(pt); });
        Press(host.Widget(), press);
        Press(host.Widget(), press, Qt::RightButton);  // never a tap
        // Both presses have been sent by now, so one tap means that the right button added none.
        QCOMPARE(taps.size(), tap ? size_t{1} : size_t{0});
        if (tap) QCOMPARE(QPoint(taps.front().x, taps.front().y), QPoint(tap->x, tap->y));
    }

    void aForcedSizeShowsTheBackgroundBesideTheImage() {
        // Written before the host is made, so that its first paint can already use the colour.
        WriteProfileInt(u"ZOOM", u"COLOR", RGB(0x40, 0x80, 0xC0));
        CQtHost host(true);
        host.Widget().resize(700, 520);
        ShowAndWait(host.Widget());
        const QImage shown = host.Widget().grab().toImage();
        QCOMPARE(shown.pixel(0, 0), qRgb(0, 0, 0));  // the image, still black, at the top left
        // The turned image is 640 by 480 in a window of 700 by 520, so column 650 lies to its
        // right and row 500 below it.
        QCOMPARE(shown.pixel(650, 10), qRgb(0x40, 0x80, 0xC0));
        QCOMPARE(shown.pixel(10, 500), qRgb(0x40, 0x80, 0xC0));
    }

    // ---- Keys -------------------------------------------------------------------------

    void keysBecomeVirtualKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("virtKey");  // -1: not a key of the reader
        const int none = Qt::NoModifier;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << int(VK_SPACE);
        QTest::newRow("Return") << int(Qt::Key_Return) << none << int(VK_RETURN);
        // Qt has a key code of its own for the keypad's Enter, but the reader must see the same
        // key as Return.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(VK_RETURN);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << int(VK_ESCAPE);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << int(VK_BACK);
        QTest::newRow("Insert") << int(Qt::Key_Insert) << none << int(VK_INSERT);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << int(VK_DELETE);
        QTest::newRow("Left") << int(Qt::Key_Left) << none << int(VK_LEFT);
        QTest::newRow("Up") << int(Qt::Key_Up) << none << int(VK_UP);
        QTest::newRow("Right") << int(Qt::Key_Right) << none << int(VK_RIGHT);
        QTest::newRow("Down") << int(Qt::Key_Down) << none << int(VK_DOWN);
        QTest::newRow("F1") << int(Qt::Key_F1) << none << int(VK_F1);
        // The function keys follow one another, so F12 is VK_F1 + 11, as F5 is VK_F1 + 4 further
        // down.
        QTest::newRow("F12") << int(Qt::Key_F12) << none << int(VK_F1 + 11);
        QTest::newRow("A") << int(Qt::Key_A) << none << int('A');
        QTest::newRow("Z") << int(Qt::Key_Z) << none << int('Z');
        QTest::newRow("0") << int(Qt::Key_0) << none << int('0');
        QTest::newRow("9") << int(Qt::Key_9) << none << int('9');
        // Modifiers do not alter the key code: Ctrl+S is still 'S', and Ctrl is reported in its
        // own flag.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << int('S');
        QTest::newRow("Ctrl+Shift+Alt+F5")
            << int(Qt::Key_F5) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)
            << int(VK_F1 + 4);
        // Keys without a virtual key must not reach the handler at all.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << -1;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << -1;
    }
    void keysBecomeVirtualKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, virtKey);
        CQtHost host(true);
        ShowAndWait(host.Widget());
        host.Widget().setFocus();
        std::vector<CKeyStroke> keys;
        host.SetKeyHandler([&](const CKeyStroke& k) { keys.push_back(k); });
        const auto mods = Qt::KeyboardModifiers(modifiers);
        QTest::keyClick(&host.Widget(), Qt::Key(key), mods);
        // The return matters here: with no stroke recorded, keys[0] below would read past the end
        // of an empty vector.
        if (virtKey < 0) {
            QVERIFY(keys.empty());
            return;
        }
        // keyClick sends a press and a release, so a count of one shows that the release is not
        // reported as a second stroke.
        QCOMPARE(keys.size(), size_t{1});
        QCOMPARE(keys[0].nVirtKey, unsigned(virtKey));
        QCOMPARE(keys[0].bCtrl, mods.testFlag(Qt::ControlModifier));
        QCOMPARE(keys[0].bShift, mods.testFlag(Qt::ShiftModifier));
        QCOMPARE(keys[0].bAlt, mods.testFlag(Qt::AltModifier));
    }

    // ---- Paints -----------------------------------------------------------------------

    void invalidatePaintsThroughTheViewThenShows() {
        CQtHost host(true);
        CFakeWindow window;
        host.Attach(&window);
        ShowAndWait(host.Widget());
        std::vector<CRect> painted;
        host.SetPaintListener([&](const CRect& rc) { painted.push_back(rc); });
        // The paint of the first show has to be over before counting starts, or it could be
        // mistaken for the one asked for below.
        QTRY_VERIFY(window.m_nDraws >= 1);  // the first show paints
        const int nDraws = window.m_nDraws;
        painted.clear();
        // Set only after the first paint, so the window is still black and any part painted later
        // stands out.
        window.m_crFill = RGB(10, 20, 30);
        host.Invalidate(CRect{0, 600, 480, 640});
        // A present meanwhile shows the window as it is; the paint comes later.
        host.Present({0, 0, 10, 10});
        // Neither Invalidate nor Present called OnDraw directly; the draw waits for the event
        // loop.
        QCOMPARE(window.m_nDraws, nDraws);
        QTRY_COMPARE(window.m_nDraws, nDraws + 1);
        // The listener heard of the paint alone; the Present above has added no entry.
        QCOMPARE(painted.size(), size_t{1});
        QCOMPARE(painted[0], (CRect{0, 600, 480, 640}));
        // The invalid strip (device bottom) is window columns 0..39, turned.
        QCOMPARE(host.WindowImage().pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(host.WindowImage().pixel(39, 479), qRgb(10, 20, 30));
        // The view filled the whole screen, but only the strip was invalid. Device row 599 would
        // show at column 639 - 599 = 40, which must stay black.
        QCOMPARE(host.WindowImage().pixel(40, 0), qRgb(0, 0, 0));
    }

    // ---- Messages and timers ------------------------------------------------------------

    void postedMessagesAndCommandsRunInOrder() {
        CQtHost host(true);
        CFakeWindow window;
        host.Attach(&window);
        std::vector<unsigned> order;
        // Messages and commands go into one list, so their order relative to each other can be
        // seen and not just the order within each kind.
        window.m_onMessage = [&](unsigned nMsg, uintptr_t) { order.push_back(nMsg); };
        host.SetCommandHandler([&](unsigned nId) { order.push_back(nId); });
        host.PostMessage(0x1401, 0, 0);
        host.PostCommand(57616);
        host.PostMessage(0x1402, 0, 0);
        QVERIFY(order.empty());  // nothing runs before the event loop does
        // Runs the event loop until all three have arrived; the order is compared only after that.
        QTRY_COMPARE(order.size(), size_t{3});
        QCOMPARE(order, (std::vector<unsigned>{0x1401, 57616, 0x1402}));
    }

    void timersTickAndStop() {
        CQtHost host(true);
        CFakeWindow window;
        host.Attach(&window);
        host.SetTimer(1000, 20);
        QTRY_VERIFY(window.m_messages.size() >= 2);
        // The timer's id arrives as the first parameter of WM_TIMER, which lets a view tell
        // several timers apart.
        QCOMPARE(window.m_messages[0], (std::pair<unsigned, uintptr_t>{WM_TIMER, 1000}));
        host.KillTimer(1000);
        // Taken after KillTimer, so ticks that came earlier do not disturb the comparison.
        const size_t nTicks = window.m_messages.size();
        // Three periods of the 20 ms timer, enough for a timer still running to show itself.
        QTest::qWait(60);
        QCOMPARE(window.m_messages.size(), nTicks);
    }

    void settingARunningTimerAgainRestartsIt() {
        CQtHost host(true);
        CFakeWindow window;
        host.Attach(&window);
        host.SetTimer(198, 100);
        QTest::qWait(60);
        host.SetTimer(198, 100);  // restarted: due 100 ms from now, not 40
        // About 120 ms have now passed since the first call. The first timer would have ticked at
        // 100, while the restarted one is due at about 160, so an empty list proves the restart.
        QTest::qWait(60);
        QVERIFY(window.m_messages.empty());
        // The tick must still come, which rules out that the second call merely stopped the timer.
        QTRY_COMPARE(window.m_messages.size(), size_t{1});
    }

    // The page turn holds the event loop past the end of the input block's timer; a
    // press the window system delivers after the loop's timers have run still finds
    // the block set, and a later one goes through.
    void inputQueuedDuringATurnMeetsTheBlock() {
        CQtHost host(true);
        CFakeWindow window;
        host.Attach(&window);
        ShowAndWait(host.Widget());
        bool bBlocked = false;
        int nTurns = 0, nIgnored = 0;
        window.m_onMessage = [&](unsigned nMsg, uintptr_t nId) {
            if (nMsg != WM_TIMER || nId != 198) return;
            // SetTimer repeats until it is stopped, so the handler stops it to make the block end
            // just once.
            host.KillTimer(198);
            bBlocked = false;
        };
        QWidget* pWidget = &host.Widget();
        // Sees three presses in turn: the first starts the slow turn, the second must meet the
        // block and be ignored, and the third comes after the block has ended.
        host.SetTapHandler([&](CPoint) {
            if (bBlocked) {
                ++nIgnored;
                return;
            }
            // Only the first turn plays the slow case; the third press is counted and must not
            // block again.
            if (++nTurns > 1) return;
            // A press that the window system holds until the loop runs again.
            QTimer::singleShot(50, pWidget, [pWidget] {
                // Posted and not sent, so the press waits in the queue, and it gets there only
                // once the loop runs its timers again.
                QCoreApplication::postEvent(
                    pWidget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(600, 100),
                                             pWidget->mapToGlobal(QPointF(600, 100)),
                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            });
            bBlocked = true;
            // Due after 200 ms while the turn lasts 300, so this timer and the 50 ms one above are
            // both overdue when the loop resumes. The block must still hold until the queued press
            // has been handled.
            host.SetTimer(198, 200);
            QThread::msleep(300);  // the turn
        });
        // Returns only after the handler's 300 ms sleep, since the press is handled inside this
        // call.
        QTest::mouseClick(pWidget, Qt::LeftButton, {}, QPoint(600, 100));
        // Stays at 0, and so fails, if the block's tick is handled before the queued press.
        QTRY_COMPARE(nIgnored, 1);
        // The block must also end; otherwise the reader would ignore presses forever.
        QTRY_VERIFY(!bBlocked);
        QTest::mouseClick(pWidget, Qt::LeftButton, {}, QPoint(600, 100));
        QCOMPARE(nTurns, 2);
        QCOMPARE(nIgnored, 1);
    }

    // ---- The title popup ----------------------------------------------------------------

    void titlePopupShowsTurnedWithoutFocusAndCloses_data() {
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QRect>("geometry");
        // Device (2, 620)-(478, 640): the left edge of the turned window.
        QTest::newRow("turned") << true << QRect(0, 2, 20, 476);
        QTest::newRow("as is") << false << QRect(2, 620, 476, 20);
    }
    void titlePopupShowsTurnedWithoutFocusAndCloses() {
        QFETCH(bool, rotated);
        QFETCH(QRect, geometry);
        WriteProfileInt(u"ZOOM", u"COLOR", RGB(0xE0, 0xD0, 0xC0));
        CQtHost host(rotated);
        ShowAndWait(host.Widget());
        // Given before the popups appear, so that the focus check below shows they did not take
        // it.
        host.Widget().setFocus();
        host.ShowTitlePopup(u"題名・著者", {2, 620, 478, 640});
        host.ShowTitlePopup(u"二つ目", {2, 620, 478, 640});  // several may overlap
        const auto popups = host.Widget().findChildren<QWidget*>("TitlePopup");
        QCOMPARE(popups.size(), 2);
        QWidget* pPopup = popups.front();
        // Turned, device rows 620 to 639 become window columns 639 - 620 = 19 down to 0, so the
        // strip is 20 wide. Device columns 2 to 477 become window rows, which gives a height of
        // 476 from row 2.
        QCOMPARE(pPopup->geometry(), geometry);
        QVERIFY(pPopup->isVisible());
        QCOMPARE(pPopup->focusPolicy(), Qt::NoFocus);
        QVERIFY(host.Widget().hasFocus());

        // Black text right-aligned in device orientation: at the device right end of
        // the strip (the window bottom when turned), the background at its left end.
        const QImage strip = pPopup->grab().toImage();
        const QRgb bg = qRgb(0xE0, 0xD0, 0xC0);
        // Counts black pixels between two positions along the text. When turned, the text runs
        // down the strip, so the two indexes change places; 20 is the strip's thickness. Only pure
        // black counts, so the softened edges of letters are left out.
        auto inkAlong = [&](int nFrom, int nTo) {
            int n = 0;
            for (int i = nFrom; i < nTo; ++i)
                for (int j = 0; j < 20; ++j)
                    n += (rotated ? strip.pixel(j, i) : strip.pixel(i, j)) == qRgb(0, 0, 0);
            return n;
        };
        QCOMPARE(strip.pixel(0, 0), bg);
        // The text ends at the right, so its ink must lie in the last 80 of the 476 positions;
        // asking for more than 20 pixels rules out a stray dot.
        QVERIFY(inkAlong(476 - 80, 476) > 20);
        // Left-aligned or centred text would be likely to put ink into this first part.
        QCOMPARE(inkAlong(0, 200), 0);

        // Escape does nothing to it; its own 3000 ms timer closes it.
        QTest::keyClick(&host.Widget(), Qt::Key_Escape);
        // The key went to the host's widget, which holds the focus, and the popup must stay open.
        QVERIFY(pPopup->isVisible());
        auto* pTimer = pPopup->findChild<QTimer*>("TitlePopupTimer");
        QVERIFY(pTimer);
        QCOMPARE(pTimer->interval(), 3000);
        QVERIFY(pTimer->isActive() && pTimer->isSingleShot());
        // Shortens the wait; the interval had to be checked before, as this call replaces it.
        pTimer->start(1);
        // One popup is left: each has its own timer, so closing the first must not take the second
        // with it.
        QTRY_COMPARE(host.Widget().findChildren<QWidget*>("TitlePopup").size(), 1);
    }

private:
    std::unique_ptr<CTempHome> m_pHome;
};

// Supplies the main function and the QApplication that the widgets in these tests need before any
// of them is created.
QTEST_MAIN(QtHostTest)
#include "QtHostTest.moc"
