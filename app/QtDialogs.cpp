// app/QtDialogs.cpp: the host's boxes, dialogs, popups and menus, and the error
// reporter.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/QtHost.h"
#include "app/QtMenus.h"
#include "platform/DC.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "render/PageView.h"

namespace {

// Shared by the title strip and the timed message.
constexpr int kPopupLifeMs = 3000;
constexpr unsigned kExitCommand = 57665;

QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The title strip: drawn once in device orientation, shown turned like the page.
class CTitlePopup : public QWidget {
public:
    CTitlePopup(QWidget* pParent, QImage image) : QWidget(pParent), m_image(std::move(image)) {
        // Closing deletes the object, so a popup must be created with new and its pointer not kept
        // after it is shown.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // With no focus taken, key presses keep going to the view while the strip is up.
        setFocusPolicy(Qt::NoFocus);
        // No window type is given, so with a parent the popup remains a child widget, and its
        // geometry is in the parent's coordinates.
        setWindowFlags(Qt::FramelessWindowHint);
        setObjectName("TitlePopup");
        auto* pTimer = new QTimer(this);
        pTimer->setObjectName("TitlePopupTimer");
        pTimer->setSingleShot(true);
        connect(pTimer, &QTimer::timeout, this, &QWidget::close);
        pTimer->start(kPopupLifeMs);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }
    // A tap on the strip stays there, as on a handheld's popup.
    void mousePressEvent(QMouseEvent* pEvent) override { pEvent->accept(); }

private:
    QImage m_image;
};

// The strip's pixels: text right-aligned in "ＭＳ ゴシック" 9 pt, black on the background
// colour, as a device-oriented image nWidth x nHeight.
bool DrawTitleStrip(CBitmap& strip, std::u16string_view strText, int nWidth, int nHeight) {
    // On false the strip holds nothing to show, and the caller gives up without a popup.
    if (!strip.Create(nWidth, nHeight)) return false;
    strip.Fill(strip.Rect(), CPageView::BackgroundColour());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* pOldBitmap = dc.SelectObject(&strip);
    CFont font;
    font.CreatePointFont(90, u"ＭＳ ゴシック");
    CFont* pOldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // Leaves one pixel free at the left, top and right: in a strip 200 wide the text ends at x =
    // 199.
    dc.DrawText(strText, {1, 1, nWidth - 1, nHeight}, DT_RIGHT);
    // The old objects go back before the function ends: font is declared after dc and so destroyed
    // first, and dc must not still hold it then. The strip lives on in the caller.
    dc.SelectObject(pOldFont);
    dc.SelectObject(pOldBitmap);
    return true;
}

// The device-oriented BGR pixels of bitmap as a window-oriented image.
QImage TurnedImage(const CBitmap& bitmap, bool bRotated) {
    // This image only borrows the bitmap's pixels; nothing is copied yet, so it must not outlive
    // the bitmap.
    const QImage device(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                        QImage::Format_BGR888);
    // The conversion to another format makes a copy of its own, which lets the result outlive the
    // bitmap. When turned, width and height change places: a strip of 200 x 20 becomes 20 x 200.
    QImage image = device.convertToFormat(QImage::Format_RGB32);
    // Clockwise, as the page: device (x, y) at (H - 1 - y, x).
    return bRotated ? image.transformed(QTransform().rotate(90)) : image;
}

void SetDialogLook(QWidget& w, const QPalette& pal) {
    w.setPalette(pal);
    w.setAutoFillBackground(true);
}

}  // namespace

// ---- Popups --------------------------------------------------------------------------

void CQtHost::ShowTitlePopup(std::u16string_view strText, const CRect& rc) {
    // Clipped to the device first, so the strip is drawn at the size that can be seen and a
    // rectangle wholly outside shows nothing.
    const CRect rcShown = rc.Intersect(GetClientRect());
    if (rcShown.IsEmpty()) return;
    CBitmap strip;
    if (!DrawTitleStrip(strip, strText, rcShown.Width(), rcShown.Height())) return;
    // Owned by the view widget and deleted when its timer closes it, or earlier if the widget goes
    // first. An earlier strip is not closed by a new one; each runs on its own timer.
    auto* pPopup = new CTitlePopup(m_pWidget, TurnedImage(strip, m_bRotated));
    pPopup->setGeometry(ToWidget(rcShown));
    pPopup->show();
}

void CQtHost::RunTimedMessage(std::u16string_view strText) {
    QDialog dlg(m_pWidget->window());
    dlg.setObjectName("TimedMessage");
    dlg.setWindowTitle("Tatebon");
    SetDialogLook(dlg, m_dialogPalette);
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(ToQString(strText), &dlg));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    pLayout->addWidget(pButtons);
    // A child of the dialog on the stack, so pressing OK early destroys the timer too and no late
    // timeout can arrive. It is started before exec, whose event loop delivers it.
    auto* pTimer = new QTimer(&dlg);
    pTimer->setObjectName("TimedMessageTimer");
    pTimer->setSingleShot(true);
    QObject::connect(pTimer, &QTimer::timeout, &dlg, &QDialog::accept);
    pTimer->start(kPopupLifeMs);
    dlg.exec();
}

// ---- Boxes ---------------------------------------------------------------------------

int CQtHost::MessageBox(std::u16string_view strText, unsigned nType) {
    QMessageBox box(m_pWidget->window());
    box.setWindowTitle("Tatebon");
    box.setText(ToQString(strText));
    SetDialogLook(box, m_dialogPalette);
    // Bits 4 to 7 of nType choose the icon and bits 0 to 3 the buttons; other bits are ignored. An
    // icon value not listed leaves the box without one.
    switch (nType & 0xF0) {
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Maps the button Qt reports as clicked back to the ID the caller expects. Buttons are added
    // through add so that they have an entry here.
    std::map<QAbstractButton*, int> answers;
    auto add = [&](const char* szText, QMessageBox::ButtonRole role, int nAnswer) {
        QPushButton* p = box.addButton(QString::fromUtf8(szText), role);
        answers[p] = nAnswer;
        return p;
    };
    switch (nType & 0x0F) {
        case MB_YESNO: {
            box.setDefaultButton(add("はい", QMessageBox::YesRole, IDYES));
            box.setEscapeButton(add("いいえ", QMessageBox::NoRole, IDNO));
            break;
        }
        case MB_OKCANCEL: {
            box.setDefaultButton(add("OK", QMessageBox::AcceptRole, IDOK));
            box.setEscapeButton(add("キャンセル", QMessageBox::RejectRole, IDCANCEL));
            break;
        }
        // Any other button type gets a lone OK. It is the escape button as well, so the lookup at
        // the end finds an answer however the box is closed.
        default: {
            QPushButton* pOk = add("OK", QMessageBox::AcceptRole, IDOK);
            box.setDefaultButton(pOk);
            box.setEscapeButton(pOk);
            break;
        }
    }
    box.exec();
    const auto it = answers.find(box.clickedButton());
    if (it != answers.end()) return it->second;
    // Closed some other way: the answer Escape gives.
    return answers.at(box.escapeButton());
}

void CQtHost::InstallErrorReporter() {
    // The reporter may run on any thread: it only posts to this object.
    SetErrorReporter([this](std::u16string_view strTitle, std::u16string_view strMessage) {
        // The text is converted to QString while the lambda is built, on the reporting thread,
        // because the string views may not be valid once the call returns. With this object as
        // context, a report still queued when the host is destroyed is dropped.
        QMetaObject::invokeMethod(
            this,
            [this, title = ToQString(strTitle), message = ToQString(strMessage)] {
                ShowErrorReport(title, message);
            },
            Qt::QueuedConnection);
    });
    // Tells the destructor to remove the reporter, which holds a pointer to this host.
    m_bReporterInstalled = true;
}

void CQtHost::ShowErrorReport(const QString& strTitle, const QString& strMessage) {
    QMessageBox box(m_pWidget->window());
    box.setWindowTitle(strTitle);
    box.setText(strMessage);
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    SetDialogLook(box, m_dialogPalette);
    box.exec();
    // A report ends the program once it is dismissed. With a handler, the exit runs as a command,
    // so the application gets it first; without one, as after the frame's Detach, the window is
    // closed directly.
    if (m_commandHandler)
        m_commandHandler(kExitCommand);
    else
        CloseMainWindow();
}

// ---- Menus and dialogs ---------------------------------------------------------------

unsigned CQtHost::TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) {
    QMenu qmenu(m_pWidget);
    qmenu.setObjectName("PopupMenu");
    AddMenuItems(&qmenu, menu.items, update);
    UpdateMenuItems(&qmenu, update);
    // The point is turned to the widget's orientation first and only then made global, as
    // mapToGlobal knows nothing of device coordinates.
    const QPoint ptGlobal = m_pWidget->mapToGlobal(ToWidget(pt));
    // exec blocks until a choice or a dismissal. The chosen ID is returned for the caller to run;
    // no command is sent from here.
    return CommandIdOf(qmenu.exec(ptGlobal));
}

std::optional<std::string> CQtHost::RunOpenDialog(const std::string& strFolder) {
    // An empty folder means the documents folder.
    const std::string strStart = strFolder.empty() ? DocumentsFolder() : strFolder;
    QFileDialog dlg(nullptr, QString::fromUtf8("開く"), QFile::decodeName(strStart.c_str()),
                    QString::fromUtf8("*.txt (*.txt);;*.* (*)"));
    dlg.setObjectName("OpenDialog");
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    SetDialogLook(dlg, m_dialogPalette);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // encodeName undoes decodeName: Qt works with QString, while the caller gets the path in the
    // file system's own bytes.
    return QFile::encodeName(dlg.selectedFiles().front()).toStdString();
}

std::optional<std::u16string> CQtHost::RunGotoDialog(std::u16string_view strLabel, int nFirst,
                                                     int nLast, int nValue) {
    QDialog dlg(m_pWidget->window());
    dlg.setObjectName("GotoDialog");
    dlg.setWindowTitle(QString::fromUtf8("ページ移動"));
    SetDialogLook(dlg, m_dialogPalette);
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(ToQString(strLabel), &dlg));
    auto* pSpin = new QSpinBox(&dlg);
    // The range must be set before the value, which is clamped to it. A spin box starts with 0 to
    // 99, so a page of 150 set first would become 99.
    pSpin->setRange(nFirst, nLast);
    pSpin->setValue(nValue);
    pLayout->addWidget(pSpin);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    pLayout->addWidget(pButtons);
    pSpin->setFocus();
    // With the number selected, typing replaces it at once.
    pSpin->selectAll();
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The spin box has no prefix or suffix, so this is just the number as shown. It needs a
    // variable of its own because utf16() points into its buffer, which must last until the copy
    // below is made.
    const QString text = pSpin->text();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

void CQtHost::Raise() {
    QWidget* pWindow = m_pWidget->window();
    // Raising alone does not bring back a minimized window, so it is restored first.
    if (pWindow->isMinimized()) pWindow->showNormal();
    pWindow->raise();
    pWindow->activateWindow();
}

void CQtHost::CloseMainWindow() {
    m_pWidget->window()->close();
}
