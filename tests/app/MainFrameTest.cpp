// tests/app/MainFrameTest.cpp: the main window with the reader application in it — the
// menu bar from the application's model through its command route, the recent files,
// the exit command, and a press queued during a page turn.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "app/MainFrame.h"
#include "app/QtMenus.h"
#include "platform/Profile.h"
#include "reader/TatebonApp.h"
#include "tests/support/TestEnv.h"

namespace {

QString ToQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// A book of many pages: every tap then turns a page (a single page opens the menu).
std::string LongBook() {
    std::string text = "長い本\n作者\n\n";
    for (int i = 0; i < 400; ++i)
        text += "吾輩は猫である。名前はまだ無い。\n";
    return Sjis(text);
}

// What a shown menu holds for each command: "text|enabled|checked" ("e" or "-", "c" or
// "-"), after its update.
std::map<unsigned, QString> Shown(QMenu* pMenu) {
    emit pMenu->aboutToShow();
    std::map<unsigned, QString> items;
    for (QAction* p : pMenu->actions())
        if (const unsigned nId = CommandIdOf(p))
            items[nId] =
                p->text() + "|" + (p->isEnabled() ? "e" : "-") + "|" + (p->isChecked() ? "c" : "-");
    return items;
}

QMenu* Submenu(QMenu* pMenu, const QString& strText) {
    for (QAction* p : pMenu->actions())
        if (p->menu() && p->text() == strText) return p->menu();
    return nullptr;
}

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_pHome = std::make_unique<CTempHome>();
        ResetAppProfile();
    }
    void cleanup() {
        m_pApp.reset();
        m_pFrame.reset();
        ResetAppProfile();
        m_pHome.reset();
    }

    void exitClosesTheWindowEvenWithoutAHandler() {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.RunCommand(57665);
        QVERIFY(!frame.isVisible());
    }

    // Each menu, as it opens, holds the model's items with the route's states; the
    // recent files are the model's of that moment.
    void menusFollowTheModelAndTheRoute() {
        QVERIFY(Start(std::nullopt));
        const std::string a = m_pHome->File("a.txt"), b = m_pHome->File("b&c.txt");
        WriteBytes(a, LongBook());
        WriteBytes(b, LongBook());
        QVERIFY(m_pApp->OpenDocumentFile(a));
        QVERIFY(m_pApp->OpenDocumentFile(b));
        const CMenu model = m_pApp->MainMenuWithRecentFiles();
        const auto menus = m_pFrame->menuBar()->actions();
        QCOMPARE(menus.size(), qsizetype(model.items.size()));
        for (qsizetype i = 0; i < menus.size(); ++i) {
            const CMenuItem& top = model.items[static_cast<size_t>(i)];
            QMenu* pMenu = menus[i]->menu();
            QCOMPARE(menus[i]->text(), ToQString(top.strText));
            emit pMenu->aboutToShow();
            std::vector<QAction*> commands;
            for (QAction* p : pMenu->actions())
                if (!p->isSeparator()) commands.push_back(p);
            std::vector<const CMenuItem*> items;
            for (const CMenuItem& item : top.submenu)
                if (!item.bSeparator) items.push_back(&item);
            QCOMPARE(commands.size(), items.size());
            for (size_t k = 0; k < items.size(); ++k) {
                if (items[k]->IsPopup()) continue;
                const CCmdUI ui = m_pApp->Route().Update(items[k]->nId);
                const QString text =
                    ui.strText ? ToQString(*ui.strText) : ToQString(items[k]->strText);
                QCOMPARE(CommandIdOf(commands[k]), items[k]->nId);
                QCOMPARE(commands[k]->text(), text);
                QCOMPARE(commands[k]->isEnabled(), ui.bEnabled && items[k]->bEnabled);
                QCOMPARE(commands[k]->isChecked(), ui.bChecked || items[k]->bChecked);
            }
        }
    }

    // The version information and the display settings open from the menu bar as
    // windows of their own, and Escape closes them.
    void dialogsOpenFromTheirMenuItems() {
        QVERIFY(Start(std::nullopt));
        QStringList shown;
        auto* pTimer = new QTimer;
        pTimer->setInterval(10);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, &shown] {
            QWidget* p = QApplication::activeModalWidget();
            if (!p || !p->isVisible()) return;
            shown << p->objectName() + (p->parentWidget() ? " child" : " own window");
            QTest::keyClick(p, Qt::Key_Escape);
            if (shown.size() == 2) {
                pTimer->stop();
                pTimer->deleteLater();
            }
        });
        pTimer->start();
        m_pFrame->RunCommand(57664);
        m_pFrame->RunCommand(32819);
        QCOMPARE(shown, (QStringList{"Dialog100 own window", "Dialog138 own window"}));
    }

    // The 設定 menus show the reader's settings: the menu bar's and the page-control
    // menu's, checks and texts from the profile the view started with, and a choice
    // changes them.
    void settingsMenusShowTheSettings() {
        WriteProfileInt(u"RUBI", u"DISP", 0);
        WriteProfileInt(u"L_SPACE", u"LARGE", 1);
        WriteProfileInt(u"PAGE", u"NO_ACTION", 1);
        WriteProfileInt(u"FONT", u"BODY", 100);
        WriteBytes(m_pHome->File("book.txt"), LongBook());
        QVERIFY(Start(m_pHome->File("book.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(m_pApp->View().m_renderer.IsShowingRequest(), 5000);
        QMenu* pBar = m_pFrame->menuBar()->actions().at(1)->menu();
        QCOMPARE(m_pFrame->menuBar()->actions().at(1)->text(), QString("設定"));
        const std::map<unsigned, QString> expected{
            {32816, "フルスクリーン（機種限定）|-|-"},
            {32785, "行間を広く|e|c"},
            {32782, "ルビを大きく|e|-"},
            {32786, "ルビを黒にする|e|-"},
            {32777, "文字を大きく|-|-"},
            {32778, "文字を標準|e|c"},
            {32779, "文字を小さく|-|-"},
            {32791, "青空[#]の非表示|e|-"},
            {32827, "青空[#]を組版する|e|-"},
            {32780, "ルビ無し|e|c"},
            {32781, "最終行を残す|e|-"},
            {32797, "ページアクション|-|-"},  // PAGE/ACTION is 0 here
            {32817, "アクション抑制|e|c"},
            {32819, "表示設定...|e|-"},
        };
        std::map<unsigned, QString> bar = Shown(pBar);
        QCOMPARE(bar, expected);

        m_pFrame->RunCommand(32780);  // ruby shown again
        m_pFrame->RunCommand(32817);  // page action may be chosen
        QTRY_VERIFY(m_pApp->View().m_renderer.IsShowingRequest());
        bar = Shown(pBar);
        QCOMPARE(bar[32780], QString("ルビ無し|e|-"));
        QCOMPARE(bar[32797], QString("ページアクション|e|-"));
        QCOMPARE(bar[32817], QString("アクション抑制|e|-"));

        // The page-control menu adds the relative steps, titled with the sizes.
        std::map<unsigned, QString> popup;
        auto* pTimer = new QTimer;
        pTimer->setInterval(10);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, &popup] {
            auto* p = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!p || !p->isVisible()) return;
            pTimer->stop();
            pTimer->deleteLater();
            if (QMenu* pMenu = Submenu(p, "ﾒﾆｭｰ"))
                if (QMenu* pSettings = Submenu(pMenu, "設定")) {
                    emit pMenu->aboutToShow();
                    popup = Shown(pSettings);
                }
            QTest::keyClick(p, Qt::Key_Escape);
        });
        pTimer->start();
        m_pApp->View().OnPageMenu(0x101);
        QCOMPARE(popup[32820], QString("10ポ => 11ポ|e|-"));
        QCOMPARE(popup[32824], QString("10ポ => 9ポ|e|-"));
        QCOMPARE(popup[32780], QString("ルビ無し|e|-"));
        QCOMPARE(popup[32785], QString("行間を広く|e|c"));
    }

    // The turn holds the event loop past its input block's 200 ms; a press that came
    // meanwhile is ignored, a press after the block turns again.
    void aPressQueuedDuringATurnIsIgnored() {
        WriteBytes(m_pHome->File("book.txt"), LongBook());
        QVERIFY(Start(m_pHome->File("book.txt")));
        CTatebonView& view = m_pApp->View();
        QTRY_VERIFY_WITH_TIMEOUT(view.m_renderer.IsShowingRequest(), 5000);
        QTRY_VERIFY(m_pApp->Document().GetLastPage() >= 3);
        QTRY_VERIFY(!view.m_bInputBlocked);
        QCOMPARE(view.m_nCurPage.load(), 0);
        // The wipe with its pauses (about a second) for the turn under test only.
        view.m_bPageAction = 1;
        QWidget& w = m_pFrame->Host().Widget();
        // Device (100, 600), the lower half of the turned device: forward.
        const QPoint forward = m_pFrame->Host().ToWidget(CPoint{100, 600});
        QTest::mouseClick(&w, Qt::LeftButton, {}, forward);  // the turn runs in here
        QCOMPARE(view.m_nCurPage.load(), 1);
        QVERIFY(view.m_bInputBlocked);
        QCoreApplication::postEvent(
            &w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(forward),
                                w.mapToGlobal(QPointF(forward)), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier));
        QTRY_VERIFY(!view.m_bInputBlocked);
        QCOMPARE(view.m_nCurPage.load(), 1);
        view.m_bPageAction = 0;
        QTest::mouseClick(&w, Qt::LeftButton, {}, forward);
        QCOMPARE(view.m_nCurPage.load(), 2);
    }

private:
    // The frame and the application started on strBook (none: a new document).
    bool Start(const std::optional<std::string>& strBook) {
        WriteProfileInt(u"PAGE", u"ACTION", 0);
        m_pFrame = std::make_unique<CMainFrame>();
        m_pApp = std::make_unique<CTatebonApp>(m_pFrame->Host());
        m_pFrame->AttachApp(*m_pApp);
        if (!m_pApp->InitInstance(strBook)) return false;
        m_pFrame->show();
        return QTest::qWaitForWindowExposed(m_pFrame.get());
    }

    std::unique_ptr<CTempHome> m_pHome;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CTatebonApp> m_pApp;
};

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
