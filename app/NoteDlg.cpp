// app/NoteDlg.cpp: the note dialog and the host call that runs it.
#include "app/NoteDlg.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <map>

#include "app/QtHost.h"
#include "platform/DC.h"

namespace {

QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The families Qt gives a font file, loaded once per process.
QStringList FamiliesOfFile(const std::string& strPath) {
    static std::map<std::string, QStringList> s_loaded;
    // Keyed by path. A file that Qt cannot load is remembered with an empty list, so it is not
    // tried again on later calls.
    auto it = s_loaded.find(strPath);
    if (it == s_loaded.end()) {
        const int nId = QFontDatabase::addApplicationFont(QString::fromStdString(strPath));
        it = s_loaded
                 .emplace(strPath,
                          nId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(nId))
                 .first;
    }
    return it->second;
}

}  // namespace

QFont MatchedQFont(std::u16string_view face, int nTenths) {
    // The fallback if nothing matches: Qt looks up the name itself, at the point size asked for
    // (100 tenths become 10.0 pt).
    QFont font(ToQString(face));
    font.setPointSizeF(nTenths / 10.0);
    const std::optional<CFontFileInfo> info = MatchPointFont(nTenths, face);
    if (!info) return font;
    const QStringList families = FamiliesOfFile(info->strPath);
    // A file can hold several faces, so the matched index picks the family; an index beyond Qt's
    // list falls back to the first one. With no families at all the requested name stays, but the
    // pixel size below still applies.
    if (!families.isEmpty()) font.setFamily(families.value(info->nIndex, families.front()));
    // One device pixel per logical pixel, as the page's fonts are sized.
    font.setPixelSize(info->nEmPixels);
    return font;
}

CNoteDlg::CNoteDlg(const QString& strText, const QRect& rcPlacement, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("NoteDialog");
    // The button and the text box inherit this font, so the button height that Arrange takes from
    // its size hint follows it too.
    setFont(MatchedQFont(u"ＭＳ ゴシック", 100));
    m_pClose = new QPushButton(QString::fromUtf8("注釈を閉じる"), this);
    m_pClose->setObjectName("NoteClose");
    m_pClose->setDefault(true);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    m_pText = new QPlainTextEdit(strText, this);
    m_pText->setObjectName("NoteText");
    m_pText->setReadOnly(true);
    // Must come after setReadOnly, which resets the interaction flags; in the other order
    // selecting by keyboard would be lost.
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName("NoteDialogTimer");
    // Only prepared here; showEvent starts it, so the delay counts from the moment the dialog is
    // shown.
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    // Placed after both children exist, since the resize this causes leads to Arrange, which uses
    // both pointers.
    setGeometry(rcPlacement);
    m_pClose->setFocus();
}

void CNoteDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    Arrange();
    m_pTimer->start();
}

void CNoteDlg::resizeEvent(QResizeEvent* pEvent) {
    QDialog::resizeEvent(pEvent);
    Arrange();
}

void CNoteDlg::Arrange() {
    const int w = width(), h = height();
    // The cap keeps the box's height from going negative. With a hint of 30, a dialog 200 high
    // gives the button 30 and the box 170; one only 20 high gives the button 20 and the box 0.
    const int nButton = std::min(m_pClose->sizeHint().height(), h);
    m_pClose->setGeometry(0, 0, w, nButton);
    m_pText->setGeometry(0, nButton, w, h - nButton);
}

void CNoteDlg::OnTimer() {
    m_pTimer->stop();
    QTextCursor cursor = m_pText->textCursor();
    // setPosition moves the anchor along with the caret, which is what drops any selection.
    cursor.setPosition(0);
    m_pText->setTextCursor(cursor);
    m_pText->ensureCursorVisible();
    m_pText->verticalScrollBar()->setValue(m_pText->verticalScrollBar()->minimum());
}

// ---- The host's call ---------------------------------------------------------------

void CQtHost::RunNoteDialog(std::u16string_view strText, const CRect& rc) {
    // rc's share of the view as the reader sees it: turned, the lower half of the
    // device's height is the lower half of the landscape window.
    QRect rcWidget = ToWidget(rc);
    // Here the rectangle is scaled, not turned as ToWidget would do. On a 240 x 320 device shown
    // as 320 x 240, rc {0, 160, 240, 320} gives left 0, top 160 * 240 / 320 = 120, right 320 and
    // bottom 240: the lower half, where ToWidget gives the left half. The size checks guard the
    // divisions.
    if (m_bRotated && m_nWidth > 0 && m_nHeight > 0) {
        const QSize seen = WindowSize();
        const int nLeft = rc.left * seen.width() / m_nWidth;
        const int nTop = rc.top * seen.height() / m_nHeight;
        const int nRight = rc.right * seen.width() / m_nWidth;
        const int nBottom = rc.bottom * seen.height() / m_nHeight;
        rcWidget = QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    }
    // The dialog is a top-level window, so its place must be in global coordinates.
    const QRect rcGlobal(m_pWidget->mapToGlobal(rcWidget.topLeft()), rcWidget.size());
    CNoteDlg dlg(ToQString(strText), rcGlobal, m_pWidget->window());
    dlg.setPalette(m_dialogPalette);
    dlg.setAutoFillBackground(true);
    dlg.exec();
}
