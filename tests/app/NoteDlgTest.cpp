// tests/app/NoteDlgTest.cpp: the note dialog in the window (placement as the reader
// sees the view, its controls and font, a long note shown from its start) and the
// footnote popup of the running application, answered as a person would.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/MainFrame.h"
#include "app/NoteDlg.h"
#include "app/QtHost.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "reader/TatebonApp.h"
#include "tests/app/QtWaits.h"
#include "tests/support/TestEnv.h"

namespace {

// What the dialog showed, read while it ran.
struct Seen {
    QRect rcGlobal;
    bool bFrameless = false;
    QString strButton, strText;
    bool bDefault = false, bReadOnly = false, bFocusOnButton = false;
    Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded;
    QRect rcButton, rcText, rcClient;
    QString strFamily;
    int nPixelSize = 0;
};

Seen Look(QWidget* p) {
    Seen s;
    auto* pDlg = dynamic_cast<CNoteDlg*>(p);
    if (!pDlg) return s;
    s.rcGlobal = pDlg->geometry();
    s.bFrameless = pDlg->windowFlags().testFlag(Qt::FramelessWindowHint);
    s.strButton = pDlg->CloseButton()->text();
    s.bDefault = pDlg->CloseButton()->isDefault();
    s.bFocusOnButton = pDlg->focusWidget() == pDlg->CloseButton();
    s.strText = pDlg->TextBox()->toPlainText();
    s.bReadOnly = pDlg->TextBox()->isReadOnly();
    s.vertical = pDlg->TextBox()->verticalScrollBarPolicy();
    s.rcButton = pDlg->CloseButton()->geometry();
    s.rcText = pDlg->TextBox()->geometry();
    s.rcClient = pDlg->rect();
    s.strFamily = QFontInfo(pDlg->TextBox()->font()).family();
    s.nPixelSize = pDlg->TextBox()->font().pixelSize();
    return s;
}

// The family Qt gives the file that our own fonts use for the name.
QString MatchedFamily(std::u16string_view face) {
    const std::optional<CFontFileInfo> info = MatchPointFont(100, face);
    if (!info) return {};
    const int nId = QFontDatabase::addApplicationFont(QString::fromStdString(info->strPath));
    return QFontDatabase::applicationFontFamilies(nId).value(info->nIndex);
}

}  // namespace

class NoteDlgTest : public QObject {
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

    // The reader gives the lower half of the portrait device; turned, the dialog covers
    // the lower half of the landscape window.
    void coversTheLowerHalfOfTheViewAsSeen_data() {
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<QRect>("widgetRect");
        QTest::newRow("upright") << false << QRect(0, 320, 480, 320);
        QTest::newRow("turned") << true << QRect(0, 240, 640, 240);
    }
    void coversTheLowerHalfOfTheViewAsSeen() {
        QFETCH(bool, rotated);
        QFETCH(QRect, widgetRect);
        CQtHost host(rotated);
        host.Widget().show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.Widget()));
        Seen seen;
        WhenModal([&](QWidget* p) {
            seen = Look(p);
            auto* pDlg = dynamic_cast<CNoteDlg*>(p);
            QVERIFY(pDlg);
            pDlg->CloseButton()->click();
        });
        host.RunNoteDialog(u"※1　注の行", {0, 320, 480, 640});  // returns once closed
        QCOMPARE(seen.rcGlobal,
                 QRect(host.Widget().mapToGlobal(widgetRect.topLeft()), widgetRect.size()));
        QVERIFY(seen.bFrameless);
        QCOMPARE(seen.strButton, QString("注釈を閉じる"));
        QVERIFY(seen.bDefault);
        QVERIFY(seen.bFocusOnButton);
        QCOMPARE(seen.strText, QString("※1　注の行"));
        QVERIFY(seen.bReadOnly);
        QCOMPARE(seen.vertical, Qt::ScrollBarAlwaysOn);
        // The button across the top, the box filling the rest.
        QCOMPARE(seen.rcButton.topLeft(), QPoint(0, 0));
        QCOMPARE(seen.rcButton.width(), seen.rcClient.width());
        QVERIFY(seen.rcButton.height() > 0);
        QCOMPARE(seen.rcText, QRect(0, seen.rcButton.height(), seen.rcClient.width(),
                                    seen.rcClient.height() - seen.rcButton.height()));
        // 10 pt at 96 dpi, in the font our own text uses for the name.
        QCOMPARE(seen.nPixelSize, 13);
        QVERIFY(!MatchedFamily(u"ＭＳ ゴシック").isEmpty());
        QCOMPARE(seen.strFamily, MatchedFamily(u"ＭＳ ゴシック"));
    }

    // Whatever moved the caret before the 100 ms timer, it puts the caret at the start
    // with nothing selected, and the box scrolled there; Enter presses the button.
    void aLongNoteShowsFromItsFirstCharacter() {
        CQtHost host(true);
        host.Widget().show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.Widget()));
        QString strNote = "※1　";
        for (int i = 0; i < 300; ++i)
            strNote += "長い注の文。";
        int nInterval = 0, nPosition = -1, nScroll = -1, nScrollMax = 0;
        bool bSelected = true, bTimerWasActive = false;
        WhenModal([&](QWidget* p) {
            auto* pDlg = dynamic_cast<CNoteDlg*>(p);
            QVERIFY(pDlg);
            QPlainTextEdit* pText = pDlg->TextBox();
            QTimer* pTimer = pDlg->findChild<QTimer*>("NoteDialogTimer");
            QVERIFY(pTimer);
            nInterval = pTimer->interval();
            bTimerWasActive = pTimer->isActive();
            QTextCursor c = pText->textCursor();
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            pText->setTextCursor(c);
            pText->ensureCursorVisible();
            QTRY_VERIFY(!pTimer->isActive());
            nPosition = pText->textCursor().position();
            bSelected = pText->textCursor().hasSelection();
            nScroll = pText->verticalScrollBar()->value();
            nScrollMax = pText->verticalScrollBar()->maximum();
            QTest::keyClick(pDlg, Qt::Key_Return);
        });
        host.RunNoteDialog(strNote.toStdU16String(), {0, 320, 480, 640});
        QCOMPARE(nInterval, 100);
        QVERIFY(bTimerWasActive);
        QCOMPARE(nPosition, 0);
        QVERIFY(!bSelected);
        QVERIFY(nScrollMax > 0);  // long enough to scroll
        QCOMPARE(nScroll, 0);
    }

    // Two notes on the page: the popup lists them below the menu bar at 2W / 3, and the
    // one chosen opens in the dialog.
    void theFootnotePopupListsThePagesNotes() {
        WriteProfileInt(u"VIEW", u"ROTATION", 0);
        WriteProfileInt(u"PAGE", u"ACTION", 0);
        const std::string strBook = m_pHome->File("notes.txt");
        WriteBytes(strBook, Sjis("注の本\r\n作者\r\n本文（※1）と（※2）。\r\n"
                                 "※1　一つ目の注\r\n※2　二つ目の注\r\n"));
        m_pFrame = std::make_unique<CMainFrame>(false);
        m_pApp = std::make_unique<CTatebonApp>(m_pFrame->Host());
        m_pFrame->AttachApp(*m_pApp);
        QVERIFY(m_pApp->InitInstance(strBook));
        m_pFrame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
        CTatebonView& view = m_pApp->View();
        QTRY_VERIFY_WITH_TIMEOUT(view.m_renderer.IsShowingRequest(), 5000);
        QCOMPARE(view.m_notes.size(), size_t(2));

        QPoint pos;
        QStringList texts;
        WhenPopup([&](QMenu* p) {
            pos = p->pos();
            for (QAction* a : p->actions())
                texts << a->text();
            p->setActiveAction(p->actions().at(1));
            QTest::keyClick(p, Qt::Key_Return);
        });
        QVERIFY(m_pApp->OnCommand(32798));
        QCOMPARE(texts, (QStringList{"※1", "※2"}));
        QCOMPARE(pos, m_pFrame->Host().Widget().mapToGlobal(QPoint(320, 22)));

        QString strShown;
        WhenModal([&](QWidget* p) {
            strShown = Look(p).strText;
            QTest::keyClick(p, Qt::Key_Escape);
        });
        QTRY_COMPARE(strShown, QString("※2　二つ目の注"));  // the choice is posted
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

private:
    std::unique_ptr<CTempHome> m_pHome;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CTatebonApp> m_pApp;
};

QTEST_MAIN(NoteDlgTest)
#include "NoteDlgTest.moc"
