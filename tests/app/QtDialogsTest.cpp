// tests/app/QtDialogsTest.cpp: the host's boxes, dialogs, popup menus, menus from the
// models and the error reporter, answered from timers as a person would.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

#include "app/QtHost.h"
#include "app/QtMenus.h"
#include "platform/ErrorReport.h"
#include "platform/Profile.h"
#include "reader/Command.h"
#include "tests/app/QtWaits.h"
#include "tests/support/TestEnv.h"

namespace {

QStringList ButtonTexts(QMessageBox* pBox) {
    QStringList texts;
    for (QAbstractButton* p : pBox->buttons())
        texts << p->text();
    // QMessageBox lays its buttons out by platform rules, so the texts are sorted to make the
    // comparison independent of that order. Expected lists must be sorted the same way: "いいえ"
    // comes before "はい" because い (U+3044) is below は (U+306F).
    texts.sort();
    return texts;
}

// Compares the whole text, any & mnemonic included, so "OK" does not find a button labelled "&OK".
// The first match wins; without one the result is nullptr.
QAbstractButton* ButtonWithText(QWidget* p, const QString& text) {
    for (auto* pButton : p->findChildren<QAbstractButton*>())
        if (pButton->text() == text) return pButton;
    return nullptr;
}

std::u16string U(const char* sz) {
    return U16(sz);
}

}  // namespace

// A call that shows a box, dialog or popup returns only when it closes, so each test first arms
// WhenModal or WhenPopup, whose timer then fires inside that call's own event loop. The handler
// notes what it sees in locals and closes the widget; the comparisons follow once the call has
// returned.
class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so no row sees
    // settings or a host left by another.
    void init() {
        m_pHome = std::make_unique<CTempHome>();
        ResetAppProfile();
        // Written before the host exists; boxesAskAndAnswer later expects this colour as the
        // background of its boxes.
        WriteProfileInt(u"ZOOM", u"COLOR", RGB(0xF0, 0xE0, 0xD0));
        m_pHost = std::make_unique<CQtHost>(true);
        m_pHost->Widget().show();
        // The popup test maps a window point to the screen, which needs a window that is really
        // up.
        QVERIFY(QTest::qWaitForWindowExposed(&m_pHost->Widget()));
    }
    void cleanup() {
        // Reverse order of init: the host goes while the profile and the home are still there. The
        // error report test has already reset the host, and a second reset of an empty unique_ptr
        // does nothing.
        m_pHost.reset();
        ResetAppProfile();
        m_pHome.reset();
    }

    // ---- Boxes -----------------------------------------------------------------------

    void boxesAskAndAnswer_data() {
        // Each row must stream its values in this column order and with exactly these types, hence
        // the unsigned(...) and int(...) casts around the flags and enum values.
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("press");  // a button's text, or "Escape"
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("answer");
        const QStringList yesNo{"いいえ", "はい"};
        QTest::newRow("yes") << unsigned(MB_YESNO | MB_ICONQUESTION) << "はい"
                             << int(QMessageBox::Question) << yesNo << int(IDYES);
        QTest::newRow("no") << unsigned(MB_YESNO | MB_ICONQUESTION) << "いいえ"
                            << int(QMessageBox::Question) << yesNo << int(IDNO);
        // Escape on a yes/no box must count as the refusal, IDNO, and not as a separate cancel
        // answer.
        QTest::newRow("Escape is no") << unsigned(MB_YESNO | MB_ICONQUESTION) << "Escape"
                                      << int(QMessageBox::Question) << yesNo << int(IDNO);
        QTest::newRow("notice") << unsigned(MB_OK | MB_ICONINFORMATION) << "OK"
                                << int(QMessageBox::Information) << QStringList{"OK"} << int(IDOK);
        // With a single button there is nothing to refuse, so Escape gives the same IDOK as
        // pressing it.
        QTest::newRow("notice Escape")
            << unsigned(MB_OK | MB_ICONINFORMATION) << "Escape" << int(QMessageBox::Information)
            << QStringList{"OK"} << int(IDOK);
        QTest::newRow("warning") << unsigned(MB_OK | MB_ICONWARNING) << "OK"
                                 << int(QMessageBox::Warning) << QStringList{"OK"} << int(IDOK);
    }
    void boxesAskAndAnswer() {
        QFETCH(unsigned, type);
        QFETCH(QString, press);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(int, answer);
        QString title, text;
        QStringList shown;
        int nIcon = -1;
        QColor bg, fg;
        // Has to be armed before MessageBox is called, since that call blocks until a button or
        // key ends the box.
        WhenModal([&](QWidget* p) {
            auto* pBox = qobject_cast<QMessageBox*>(p);
            // A failed QVERIFY returns from this lambda only, not from the test. The box would
            // then stay open, and CloseIfFailed in the timer closes it so that MessageBox can
            // return.
            QVERIFY(pBox);
            title = pBox->windowTitle();
            text = pBox->text();
            shown = ButtonTexts(pBox);
            nIcon = pBox->icon();
            // The colours are read while the box is up, as the box cannot be counted on after the
            // call returns.
            bg = pBox->palette().color(QPalette::Window);
            fg = pBox->palette().color(QPalette::WindowText);
            if (press == "Escape")
                QTest::keyClick(pBox, Qt::Key_Escape);
            else
                ButtonWithText(pBox, press)->click();
        });
        const int nAnswer = m_pHost->MessageBox(U("読了にしますか？"), type);
        QCOMPARE(nAnswer, answer);
        QCOMPARE(title, QString("Tatebon"));
        QCOMPARE(text, QString("読了にしますか？"));
        QCOMPARE(shown, buttons);
        QCOMPARE(nIcon, icon);
        QCOMPARE(bg, QColor(0xF0, 0xE0, 0xD0));
        QCOMPARE(fg, QColor(Qt::black));
    }

    void timedMessageClosesItselfAfterThreeSeconds() {
        QString title, text;
        int nInterval = 0;
        WhenModal([&](QWidget* p) {
            title = p->windowTitle();
            text = p->findChild<QLabel*>()->text();
            QVERIFY(ButtonWithText(p, "OK") || ButtonWithText(p, "&OK"));
            // Looked up by object name, so the dialog's timer must keep the name
            // "TimedMessageTimer" for this test to find it.
            auto* pTimer = p->findChild<QTimer*>("TimedMessageTimer");
            QVERIFY(pTimer);
            // Must be read before start(1) below, because QTimer::start with an argument also
            // replaces the interval: afterwards it would read 1 and not 3000.
            nInterval = pTimer->interval();
            QVERIFY(pTimer->isActive());
            pTimer->start(1);  // no need to wait the three seconds here
        });
        m_pHost->RunTimedMessage(U("削除しました"));
        QCOMPARE(title, QString("Tatebon"));
        QCOMPARE(text, QString("削除しました"));
        QCOMPARE(nInterval, 3000);
    }

    // ---- Dialogs ---------------------------------------------------------------------

    void gotoDialogGivesTheFieldsText_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<std::optional<std::u16string>>("result");
        // Both rows put 7 in the field and differ only in the closing key. The first shows that
        // the edited value is returned and not the initial 3; the second that an edit is dropped
        // on Escape.
        QTest::newRow("OK") << true << std::optional<std::u16string>(u"7");
        QTest::newRow("Escape") << false << std::optional<std::u16string>();
    }
    void gotoDialogGivesTheFieldsText() {
        QFETCH(bool, accept);
        QFETCH(std::optional<std::u16string>, result);
        QString title, label;
        int nMin = 0, nMax = 0, nValue = 0;
        WhenModal([&](QWidget* p) {
            title = p->windowTitle();
            label = p->findChild<QLabel*>()->text();
            auto* pSpin = p->findChild<QSpinBox*>();
            nMin = pSpin->minimum();
            nMax = pSpin->maximum();
            nValue = pSpin->value();
            // Lies within 1 to 12; QSpinBox would clamp a number outside its range and the result
            // would no longer be the one typed.
            pSpin->setValue(7);
            if (accept)
                QTest::keyClick(pSpin, Qt::Key_Return);
            else
                QTest::keyClick(p, Qt::Key_Escape);
        });
        const auto answer = m_pHost->RunGotoDialog(U("ページ (1-12)"), 1, 12, 3);
        QCOMPARE(title, QString("ページ移動"));
        QCOMPARE(label, QString("ページ (1-12)"));
        QCOMPARE(nMin, 1);
        QCOMPARE(nMax, 12);
        QCOMPARE(nValue, 3);
        QCOMPARE(answer, result);
    }

    void openDialogStartsInTheFolderWithTheFilters() {
        WriteBytes(m_pHome->File("a.txt"), "x");
        QString title, folder;
        QStringList filters;
        bool bParentless = false;
        WhenModal([&](QWidget* p) {
            auto* pDialog = qobject_cast<QFileDialog*>(p);
            QVERIFY(pDialog);
            title = pDialog->windowTitle();
            folder = pDialog->directory().absolutePath();
            filters = pDialog->nameFilters();
            bParentless = pDialog->parentWidget() == nullptr;
            // Typed into the name field as a user would: selectFile leaves the field
            // alone once it has the focus, which the dialog may or may not have got yet.
            auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit");
            // This is the name field of Qt's own file dialog; a native platform dialog has no such
            // child widget, so the test depends on the host using Qt's.
            QVERIFY(pName);
            pName->setText(QString::fromStdString(m_pHome->File("a.txt")));
            // QFileDialog::accept is a protected slot, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(pDialog, "accept");
        });
        const auto path = m_pHost->RunOpenDialog(m_pHome->Path());
        QCOMPARE(title, QString("開く"));
        QCOMPARE(folder, QString::fromStdString(m_pHome->Path()));
        QCOMPARE(filters, (QStringList{"*.txt (*.txt)", "*.* (*)"}));
        QVERIFY(bParentless);
        QCOMPARE(path, std::optional<std::string>(m_pHome->File("a.txt")));

        // Second run: closing the dialog without a choice gives no path, and this time the dialog
        // must start in the home's documents folder.
        WhenModal([&](QWidget* p) {
            folder = qobject_cast<QFileDialog*>(p)->directory().absolutePath();
            p->close();
        });
        QCOMPARE(m_pHost->RunOpenDialog(""), std::optional<std::string>());
        QCOMPARE(folder, QString::fromStdString(m_pHome->Documents()));
    }

    // ---- Menus -------------------------------------------------------------------------

    void popupMenuShowsUpdatedItemsAtTheTurnedPoint() {
        const CMenu menu{
            0,
            {CMenuItem::Command(1, u"次のページ"), CMenuItem::Command(2, u"前のページ"),
             CMenuItem::Separator(), CMenuItem::Command(3, u"時計表示"),
             CMenuItem::Popup(u"しおり", {CMenuItem::Command(4, u"しおりを挟む")})}};
        std::vector<unsigned> updated;
        const MenuUpdate update = [&](CCmdUI& ui) {
            // Notes the ids in the order they are asked for; the later comparison with {1, 2, 3}
            // shows that neither the separator nor the submenu's item 4 is updated when the menu
            // opens.
            updated.push_back(ui.nId);
            if (ui.nId == 2) ui.Enable(false);
            if (ui.nId == 3) ui.SetCheck(true);
            if (ui.nId == 1) ui.SetText(u"次へ");
        };
        QPoint pos;
        QStringList texts;
        std::vector<bool> enabled, checked;
        WhenPopup([&](QMenu* p) {
            pos = p->pos();
            for (QAction* a : p->actions()) {
                // Separators are left out of the lists, so these hold four entries while actions()
                // holds five.
                if (a->isSeparator()) continue;
                texts << a->text();
                enabled.push_back(a->isEnabled());
                checked.push_back(a->isChecked());
            }
            // Index 3 counts the separator: 0 and 1 are commands 1 and 2, 2 is the separator, 3 is
            // command 3. Return then triggers the active action, hence the expected answer 3.
            p->setActiveAction(p->actions().at(3));
            QTest::keyClick(p, Qt::Key_Return);
        });
        // Device (100, 600) shows at window (39, 100).
        const unsigned nChosen = m_pHost->TrackPopupMenu(menu, {100, 600}, update);
        QCOMPARE(nChosen, 3u);
        // The device is shown turned clockwise, (x, y) going to (639 - y, x), so (100, 600) gives
        // 639 - 600 = 39 and 100. A popup is a window of its own, so its position is in screen
        // coordinates.
        QCOMPARE(pos, m_pHost->Widget().mapToGlobal(QPoint(39, 100)));
        QCOMPARE(texts, (QStringList{"次へ", "前のページ", "時計表示", "しおり"}));
        QCOMPARE(enabled, (std::vector<bool>{true, false, true, true}));
        QCOMPARE(checked, (std::vector<bool>{false, false, true, false}));
        QCOMPARE(updated, (std::vector<unsigned>{1, 2, 3}));  // the submenu's as it opens

        // Leaving the menu without a choice gives 0, so no command may have the id 0.
        WhenPopup([](QMenu* p) { QTest::keyClick(p, Qt::Key_Escape); });
        QCOMPARE(m_pHost->TrackPopupMenu(menu, {0, 0}, update), 0u);
    }

    // The menu bar's items through the command route: a handler's update decides, an id
    // without a handler is disabled, a disabled model item stays disabled, and texts
    // with & (the recent files' "&1 name", & doubled) stay as the model gives them.
    void menuItemsFollowTheRoute() {
        CCommandTable table;
        bool bClock = true;
        table.Add(
            10, [] {}, [&](CCmdUI& ui) { ui.SetCheck(bClock); });
        table.Add(
            11, [] {}, [](CCmdUI& ui) { ui.SetText(u"題名:羅生門"); });
        table.Add(
            12, [] {}, [](CCmdUI& ui) { ui.Enable(false); });
        // Has a handler but no update function, so the disabled state checked for this id further
        // down comes from the model item and not from a lacking handler.
        table.Add(57616, [] {});
        CCommandRoute route;
        route.Append(&table);
        // Carries the route's answer into the menu item. The text is replaced only if a handler
        // set one; otherwise the model's own text stays, as for item 57617.
        const MenuUpdate update = [&](CCmdUI& ui) {
            const CCmdUI state = route.Update(ui.nId);
            ui.bEnabled = state.bEnabled;
            ui.bChecked = state.bChecked;
            if (state.strText) ui.strText = state.strText;
        };
        CMenuItem placeholder = CMenuItem::Command(57616, u"最新のファイル");
        placeholder.bEnabled = false;
        QMenu menu;
        AddMenuItems(&menu,
                     {CMenuItem::Command(10, u"時計"), CMenuItem::Command(11, u"題名:"),
                      CMenuItem::Command(12, u"読了にする"), CMenuItem::Command(13, u"未実装"),
                      placeholder, CMenuItem::Command(57617, u"&2 a&&b.txt")},
                     update);
        // This menu is never opened, so the update is called by hand.
        UpdateMenuItems(&menu, update);
        // Taken once and read again after the second update, so UpdateMenuItems has to change the
        // existing actions in place and not rebuild them.
        const auto actions = menu.actions();
        QVERIFY(actions[0]->isChecked() && actions[0]->isEnabled());
        QCOMPARE(actions[1]->text(), QString("題名:羅生門"));
        QVERIFY(!actions[2]->isEnabled());
        QVERIFY(!actions[3]->isEnabled());
        QVERIFY(!actions[4]->isEnabled());
        QVERIFY(!actions[5]->isEnabled());  // no handler for 57617 in this table
        QCOMPARE(actions[5]->text(), QString("&2 a&&b.txt"));
        QCOMPARE(CommandIdOf(actions[5]), 57617u);
        // The handler captured bClock by reference, so the next update must ask it again and clear
        // the check mark.
        bClock = false;
        UpdateMenuItems(&menu, update);
        QVERIFY(!actions[0]->isChecked());
    }

    // ---- Error reports ---------------------------------------------------------------

    void anErrorReportFromAWorkerShowsABoxThenExits() {
        std::vector<unsigned> commands;
        m_pHost->SetCommandHandler([&](unsigned nId) { commands.push_back(nId); });
        m_pHost->InstallErrorReporter();
        // Starts as true, the failing value, so the check below passes only if the worker really
        // got past ReportError.
        bool bBoxWhileReporting = true;
        // The main thread sits in join without running its event loop. If ReportError waited for
        // the box to be answered, the two threads would wait for each other for ever.
        std::thread worker([&] {
            ReportError(u"DIB生成", u"no memory for 480 x 640");
            bBoxWhileReporting = QApplication::activeModalWidget() != nullptr;
        });
        worker.join();  // the report returned at once, without waiting for the box
        QVERIFY(!bBoxWhileReporting);
        QVERIFY(commands.empty());
        QString title, text;
        int nIcon = -1;
        // Armed after the report but still in time: the box can appear only when the main thread
        // handles events again, in QTRY_COMPARE below.
        WhenModal([&](QWidget* p) {
            auto* pBox = qobject_cast<QMessageBox*>(p);
            title = pBox->windowTitle();
            text = pBox->text();
            nIcon = pBox->icon();
            QVERIFY(commands.empty());  // the exit waits for the box
            QTest::keyClick(pBox, Qt::Key_Return);
        });
        // Runs the event loop while it waits, which lets the box show, the handler answer it and
        // the exit command arrive.
        QTRY_COMPARE(commands, (std::vector<unsigned>{57665}));
        QCOMPARE(title, QString("DIB生成"));
        QCOMPARE(text, QString("no memory for 480 x 640"));
        QCOMPARE(nIcon, int(QMessageBox::Information));
        // Also needed because the command handler refers to the local vector, which would be gone
        // by the time cleanup destroyed the host.
        m_pHost.reset();  // puts the previous reporter back
    }

private:
    // Declared before the host, so it is destroyed after it even if cleanup did not run.
    std::unique_ptr<CTempHome> m_pHome;
    std::unique_ptr<CQtHost> m_pHost;
};

// Supplies main with a QApplication and runs the private slots. As the Q_OBJECT class is defined
// in a .cpp file, its generated .moc has to be included after it.
QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
