// tests/app/QtProgramDialogsTest.cpp: the font chooser and the display settings in real
// widgets, built from their templates and worked as a person would.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/QtHost.h"
#include "platform/Profile.h"
#include "reader/AboutDlg.h"
#include "render/DisplaySettingsDlg.h"
#include "tests/app/QtWaits.h"
#include "tests/support/TestEnv.h"

namespace {

// Tells dialogs apart by template number, for example "Dialog138". WhenModal otherwise takes
// whichever modal widget is active.
bool IsDialog(QWidget* p, unsigned nTemplate) {
    return p->objectName() == QString("Dialog%1").arg(nTemplate);
}

// The next message box: its text noted, then OK.
void AnswerNextBox(QString* pText) {
    // The filter matters because this is armed while a dialog is still the active modal widget;
    // without it the timer would act on that dialog before the box appears.
    WhenModal([](QWidget* p) { return qobject_cast<QMessageBox*>(p) != nullptr; },
              [pText](QWidget* p) {
                  auto* pBox = qobject_cast<QMessageBox*>(p);
                  *pText = pBox->text();
                  pBox->buttons().front()->click();
              });
}

// Finds a control by its template id, for example "Control1" for id 1. The result is nullptr if
// the control is not a T, so QWidget is used where the exact class does not matter.
template <class T>
T* Control(QWidget* pDialog, unsigned nId) {
    return pDialog->findChild<T*>(QString("Control%1").arg(nId));
}

// Labels without text are skipped. The order is that of the child widgets, so a comparison with a
// full list also checks the order in which they were created.
QStringList LabelTexts(QWidget* p) {
    QStringList texts;
    for (auto* pLabel : p->findChildren<QLabel*>())
        if (!pLabel->text().isEmpty()) texts << pLabel->text();
    return texts;
}

// Dialog units scale with the template's font, so the expected pixels are computed at run time and
// not written down as fixed numbers.
QSize Pixels(const CDialogTemplate& t, int cx, int cy) {
    const CRect rc = DialogUnitsToPixels(0, 0, cx, cy, DialogBaseUnits(t.strFont, t.nPointSize));
    return {rc.Width(), rc.Height()};
}

}  // namespace

class QtProgramDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_pHome = std::make_unique<CTempHome>();
        ResetAppProfile();
        m_pHost = std::make_unique<CQtHost>(true);
    }
    void cleanup() {
        m_pHost.reset();
        ResetAppProfile();
        m_pHome.reset();
    }

    void displaySettingsFromTemplate138() {
        // Stored before the dialog opens, so that the slider can be seen to start at 25; the
        // handler then moves it to 40, which OK must store.
        WriteProfileInt(u"ZOOM", u"GRAY", 25);
        CDisplaySettingsDlg dlg;
        QString title, box;
        QStringList labels;
        QSize size, stripSize, previewSize;
        int nSizeMin = -1, nSizeMax = -1, nSizeValue = -1, nGrayMax = -1, nGrayValue = -1;
        int nGrayStep = -1, nTicks = -1;
        bool bGrayReached = false;
        QColor crPreview;
        WhenModal([](QWidget* p) { return IsDialog(p, 138); },
                  [&](QWidget* p) {
                      title = p->windowTitle();
                      labels = LabelTexts(p);
                      size = p->size();
                      auto* pSize = Control<QSlider>(p, IDC_IMAGE_SIZE);
                      auto* pGray = Control<QSlider>(p, IDC_GRAY_LEVEL);
                      nSizeMin = pSize->minimum();
                      nSizeMax = pSize->maximum();
                      nSizeValue = pSize->value();
                      nGrayMax = pGray->maximum();
                      nGrayValue = pGray->value();
                      nGrayStep = pGray->pageStep();
                      nTicks = pGray->tickPosition();
                      QWidget* pStrip = Control<QWidget>(p, IDC_COLOR_STRIP);
                      QWidget* pPreview = Control<QWidget>(p, IDC_PREVIEW);
                      stripSize = pStrip->size();
                      previewSize = pPreview->size();
                      // The slider's level reaches the preview: at the timer's next tick,
                      // or sooner when the preview is painted meanwhile (a paint reads the
                      // controls too). A loaded machine may deliver the tick late.
                      pGray->setValue(40);
                      // Keeps events running inside the handler so that the dialog's timer can
                      // tick. It ends as soon as the level is 40 and gives up after 5 seconds.
                      bGrayReached = QTest::qWaitFor([&] { return dlg.m_nGrayLevel == 40; }, 5000);
                      // The red end of the strip, then the preview shows it darkened.
                      QTest::mouseClick(pStrip, Qt::LeftButton, {},
                                        QPoint(0, 1));  // (0, 0) means the centre
                      // Gives the click time to take effect before the preview is grabbed.
                      QTest::qWait(20);
                      crPreview = pPreview->grab().toImage().pixelColor(1, 1);
                      // Must be armed before OK is clicked: click() shows the box from within and
                      // does not return until it is answered.
                      AnswerNextBox(&box);
                      Control<QPushButton>(p, IDOK)->click();
                  });
        QCOMPARE(dlg.DoModal(*m_pHost), int(IDOK));
        const CDialogTemplate& t = DisplaySettingsTemplate();
        QCOMPARE(title, QString("ビュー"));
        QCOMPARE(labels, (QStringList{"画像サイズ", "灰色レベル"}));
        QCOMPARE(size, Pixels(t, 131, 138));
        QCOMPARE(previewSize, Pixels(t, 93, 15));
        QCOMPARE(stripSize, QSize(160, 24));
        QCOMPARE(nSizeMin, 30);
        // Minimum and maximum are both 30, so the size slider cannot move and 30 is what OK stores
        // under "PARAM".
        QCOMPARE(nSizeMax, 30);
        QCOMPARE(nSizeValue, 30);
        QCOMPARE(nGrayMax, 60);
        QCOMPARE(nGrayValue, 25);
        QCOMPARE(nGrayStep, 1);
        QCOMPARE(nTicks, int(QSlider::TicksAbove));
        QVERIFY(bGrayReached);
        // The strip's red end is (255, 76, 76), and level 40 leaves 60 percent of it: 255 * 0.6 =
        // 153 and 76 * 0.6 = 45.6, rounded to 46.
        QCOMPARE(crPreview, QColor(153, 46, 46));
        QCOMPARE(box,
                 QString("一旦プログラムを終了させてください。\n再起動後に正しく反映されます。"));
        QCOMPARE(GetProfileInt(u"ZOOM", u"GRAY", -1), 40);
        QCOMPARE(GetProfileInt(u"ZOOM", u"COLOR", -1), int(RGB(255, 76, 76)));
        QCOMPARE(GetProfileInt(u"ZOOM", u"PARAM", -1), 30);
        // After DoModal the dialog must no longer hold on to the host.
        QVERIFY(!dlg.Host());
    }

    // A dialog's timer: plain QTimer ticks to its owner until the owner's timers end.
    void ownerTimersTickUntilKilled() {
        struct COwner : ITimerOwner {
            void OnTimer(unsigned nId) override { ticks << nId; }
            QList<unsigned> ticks;
        } owner;
        // The owner is a local, so its timers have to be ended before the function returns; a
        // later tick would reach a destroyed object.
        m_pHost->SetOwnerTimer(owner, 9991, 20);
        // Two ticks and not one, which shows that the timer repeats.
        QTRY_VERIFY_WITH_TIMEOUT(owner.ticks.size() >= 2, 5000);
        m_pHost->KillOwnerTimers(owner);
        const auto ticks = owner.ticks;
        // Five times the 20 ms interval: a timer still alive would add ticks to the list and break
        // the comparison with the copy.
        QTest::qWait(100);
        QCOMPARE(owner.ticks, ticks);
        QVERIFY(ticks.count(9991u) == ticks.size());
    }

    // Changes the colour and then leaves with Escape: the change may live in the dialog object but
    // must not reach the profile.
    void displaySettingsCancelStoresNothing() {
        CDisplaySettingsDlg dlg;
        WhenModal([](QWidget* p) { return IsDialog(p, 138); },
                  [](QWidget* p) {
                      QTest::mouseClick(Control<QWidget>(p, IDC_COLOR_STRIP), Qt::LeftButton, {},
                                        QPoint(10, 3));
                      QTest::keyClick(p, Qt::Key_Escape);
                  });
        QCOMPARE(dlg.DoModal(*m_pHost), int(IDCANCEL));
        // Keeps the test from passing for nothing: the swatch is not white after the click. The -1
        // defaults below then show that neither key was written.
        QVERIFY(dlg.m_swatch.m_color != RGB(255, 255, 255));
        QCOMPARE(GetProfileInt(u"ZOOM", u"COLOR", -1), -1);
        QCOMPARE(GetProfileInt(u"ZOOM", u"GRAY", -1), -1);
    }

    void fontChooserFromTemplate100() {
        // In lower case on purpose: the stored name must find "DejaVu Sans" whatever the case, and
        // not "DejaVu Sans Mono", which begins the same way.
        WriteProfileString(u"FONT", u"NAME", u"dejavu sans");
        // Given unsorted; the list must show the names sorted, which puts Tahoma, first here, at
        // row 3.
        CAboutDlg dlg(std::vector<std::u16string>{u"Tahoma", u"DejaVu Sans Mono", u"DejaVu Sans",
                                                  u"IPAexMincho"});
        QString title, box;
        QStringList labels, items;
        QSize size, listSize;
        int nRow = -1;
        bool bChecked = false, bSelectEnabled = false;
        QString selectText, checkText;
        WhenModal([](QWidget* p) { return IsDialog(p, 100); },
                  [&](QWidget* p) {
                      title = p->windowTitle();
                      labels = LabelTexts(p);
                      size = p->size();
                      auto* pList = Control<QListWidget>(p, IDC_FONT_LIST);
                      listSize = pList->size();
                      for (int i = 0; i < pList->count(); ++i)
                          items << pList->item(i)->text();
                      // Read before the handler moves the selection, so it shows the row chosen
                      // from the stored font name.
                      nRow = pList->currentRow();
                      auto* pCheck = Control<QCheckBox>(p, IDC_SHIFT_SMALL);
                      bChecked = pCheck->isChecked();
                      checkText = pCheck->text();
                      auto* pSelect = Control<QPushButton>(p, IDC_SELECT_FONT);
                      selectText = pSelect->text();
                      bSelectEnabled = pSelect->isEnabled();
                      pList->setCurrentRow(3);  // Tahoma
                      // Armed ahead of the click, since the select button opens its notice from
                      // within click().
                      AnswerNextBox(&box);
                      pSelect->click();
                      // The box starts checked, so one click clears it and OK stores "SHIFT" as 0.
                      pCheck->click();
                      Control<QPushButton>(p, IDOK)->click();
                  });
        QCOMPARE(dlg.DoModal(*m_pHost), int(IDOK));
        const CDialogTemplate& t = AboutDialogTemplate();
        QCOMPARE(title, QString("バージョン情報 (Tatebon)"));
        QVERIFY(labels.contains("Tatebon Version 2.10"));
        QVERIFY(labels.contains("再描画バージョン"));
        QCOMPARE(size, Pixels(t, 128, 152));
        QCOMPARE(listSize, Pixels(t, 87, 55));
        QCOMPARE(items, (QStringList{"DejaVu Sans", "DejaVu Sans Mono", "IPAexMincho", "Tahoma"}));
        QCOMPARE(nRow, 0);  // the equal item, not the first one beginning with the name
        QVERIFY(bChecked);  // "FONT"/"SHIFT" defaults to 1
        QCOMPARE(checkText, QString("小文字、記号をずらす"));
        QCOMPARE(selectText, QString("選択"));
        QVERIFY(bSelectEnabled);
        QCOMPARE(box, QString("閉じるにはOKボタンを押してください"));
        QVERIFY(GetProfileString(u"FONT", u"NAME", u"") == u"Tahoma");
        QCOMPARE(GetProfileInt(u"FONT", u"SHIFT", -1), 0);
    }

    void fontChooserSelectWaitsForASelection() {
        // A font that is not in the list, so no row is selected at the start and the select button
        // has to be disabled.
        WriteProfileString(u"FONT", u"NAME", u"Arial");
        CAboutDlg dlg(std::vector<std::u16string>{u"Tahoma", u"IPAexMincho"});
        // Both start as the opposite of what is expected, so the test fails if the handler never
        // runs.
        bool bBefore = true, bAfter = false;
        WhenModal([](QWidget* p) { return IsDialog(p, 100); },
                  [&](QWidget* p) {
                      auto* pSelect = Control<QPushButton>(p, IDC_SELECT_FONT);
                      bBefore = pSelect->isEnabled();
                      Control<QListWidget>(p, IDC_FONT_LIST)->setCurrentRow(0);
                      bAfter = pSelect->isEnabled();
                      QTest::keyClick(p, Qt::Key_Escape);
                  });
        QCOMPARE(dlg.DoModal(*m_pHost), int(IDCANCEL));
        QVERIFY(!bBefore);
        QVERIFY(bAfter);
        QVERIFY(GetProfileString(u"FONT", u"NAME", u"") == u"Arial");
        // The default -1 comes back, so Escape left "SHIFT" unwritten, just as the font name is
        // still the stored one.
        QCOMPARE(GetProfileInt(u"FONT", u"SHIFT", -1), -1);
    }

private:
    std::unique_ptr<CTempHome> m_pHome;
    std::unique_ptr<CQtHost> m_pHost;
};

QTEST_MAIN(QtProgramDialogsTest)
#include "QtProgramDialogsTest.moc"
