// app/QtProgramDialogs.cpp: the program's own dialogs over Qt. The window is built from
// the dialog's template in dialog units; each widget mirrors the control bound to its
// id and puts the user's changes into it, so the reading rules stay in the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/QtHost.h"
#include "platform/DC.h"

namespace {

QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

QRect ToQRect(const CRect& rc) {
    return {rc.left, rc.top, rc.Width(), rc.Height()};
}

// The QImage constructor only wraps the bitmap's pixels, so copy() is what lets the result outlive
// the bitmap, which is a local in the paint code here. The stride is passed because a row may take
// more bytes than its pixels need.
QImage ImageOf(const CBitmap& bitmap) {
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                  QImage::Format_BGR888)
        .copy();
}

// The program's icon (icon 128): a page of vertical lines, drawn here.
QPixmap ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(4, 2, 24, 28, Qt::white);
    painter.setPen(Qt::black);
    // A one-pixel pen covers one pixel more than the given width and height, so 23 by 27 outlines
    // exactly the 24 by 28 page filled above.
    painter.drawRect(4, 2, 23, 27);
    for (int x : {22, 16, 10})
        painter.drawLine(x, 6, x, 25);
    return pixmap;
}

// Text in the program's own fonts, the ones the dialog units are measured from, so that
// a line fits its box as the template means it to (Qt's rendering of the same faces can
// lose the tops of kanji in a box of that height).
QImage TextImage(const QWidget& w, const QString& strText, const QRect& rc, bool bCentred,
                 const CDialogTemplate& t) {
    CBitmap bitmap;
    // Without a bitmap the result is a null image, and drawing that paints nothing.
    if (!bitmap.Create(rc.width(), rc.height())) return {};
    const QColor bg = w.palette().color(QPalette::Window);
    // The image has no transparency and covers the widget's background, so it starts from the
    // widget's own window colour.
    bitmap.Fill(bitmap.Rect(), RGB(bg.red(), bg.green(), bg.blue()));
    const auto pDC = MakeWindowDC(bitmap);
    CFont font;
    // CreatePointFont counts in tenths of a point: a 9-point template passes 90.
    font.CreatePointFont(t.nPointSize * 10, t.strFont);
    CFont* pOld = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    const QColor fg = w.palette().color(w.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::WindowText);
    pDC->SetTextColor(RGB(fg.red(), fg.green(), fg.blue()));
    pDC->DrawText(std::u16string_view(reinterpret_cast<const char16_t*>(strText.utf16()),
                                      static_cast<size_t>(strText.size())),
                  bitmap.Rect(), (bCentred ? DT_CENTER : 0u) | DT_VCENTER | DT_SINGLELINE);
    // The font is declared after the DC and so is destroyed before it; putting the old font back
    // keeps the DC from holding a dead one.
    pDC->SelectObject(pOld);
    return ImageOf(bitmap);
}

class CStaticText : public QLabel {
public:
    CStaticText(const QString& text, QWidget* pParent, const CDialogTemplate& t, bool bCentred)
        : QLabel(text, pParent), m_template(t), m_bCentred(bCentred) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, TextImage(*this, text(), rect(), m_bCentred, m_template));
    }

private:
    // A reference, not a copy: the dialog's template has to outlive the widget.
    const CDialogTemplate& m_template;
    bool m_bCentred;
};

// A check box whose text is drawn as the static texts are.
class CCheckBox : public QCheckBox {
public:
    CCheckBox(const QString& text, QWidget* pParent, const CDialogTemplate& t)
        : QCheckBox(text, pParent), m_template(t) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionButton option;
        initStyleOption(&option);
        // With the text cleared the style draws only the box and its mark; the label then goes
        // into the rectangle the style reserves for contents.
        option.text.clear();
        QPainter painter(this);
        style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
        const QRect rcText = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        painter.drawImage(rcText.topLeft(), TextImage(*this, text(), rcText, false, m_template));
    }

private:
    const CDialogTemplate& m_template;
};

// A static control showing the control's bitmap, one device pixel per pixel; a press
// is a pen-down at the bitmap's coordinates.
class CBitmapStatic : public QWidget {
public:
    CBitmapStatic(QWidget* pParent, std::function<void(QPoint)> onPress)
        : QWidget(pParent), m_onPress(std::move(onPress)) {}
    // The image's size replaces the one the template gave, so widget coordinates and bitmap
    // coordinates stay equal for presses.
    void SetImage(QImage image) {
        m_image = std::move(image);
        setFixedSize(m_image.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() == Qt::LeftButton) m_onPress(pEvent->position().toPoint());
    }

private:
    QImage m_image;
    std::function<void(QPoint)> m_onPress;
};

// An owner-drawn button: each paint asks the dialog to draw it on a bitmap of its size.
class COwnerDrawButton : public QWidget {
public:
    COwnerDrawButton(QWidget* pParent, CModalDialog& dlg, unsigned nId)
        : QWidget(pParent), m_dlg(dlg), m_nId(nId) {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        CBitmap bitmap;
        if (!bitmap.Create(width(), height())) return;
        // The temporary DC lives to the end of this statement, so it is gone before the bitmap's
        // pixels are copied below.
        m_dlg.OnDrawItem(m_nId, *MakeWindowDC(bitmap), bitmap.Rect());
        QPainter painter(this);
        painter.drawImage(0, 0, ImageOf(bitmap));
    }

private:
    CModalDialog& m_dlg;
    unsigned m_nId;
};

// Changes travel both ways through the controls. A user's action is stored in the control where it
// carries a value, then reported to the dialog by Forward; a change the dialog makes in a control
// comes back through the listener set in Bind, and Mirror copies it to the widget. The window
// closes only through CheckEnded, once the dialog says it has ended.
class CQtDialogWindow : public QDialog {
public:
    CQtDialogWindow(CModalDialog& dlg, const QPalette& palette) : m_dlg(dlg) {
        const CDialogTemplate& t = dlg.Template();
        setObjectName(QString("Dialog%1").arg(t.nId));
        setWindowTitle(ToQString(t.strCaption));
        setPalette(palette);
        setAutoFillBackground(true);
        // The pixel size our fonts give that point size (96 dpi), so that Qt's text has
        // the height the dialog units were measured from.
        QFont font(ToQString(t.strFont));
        // Adding 36, half of 72, rounds to the nearest pixel: 11 points give (1056 + 36) / 72 =
        // 15, where the exact size is 14.67. The lower limit is there because Qt refuses a pixel
        // size of zero or less.
        font.setPixelSize(std::max(1, (t.nPointSize * 96 + 36) / 72));
        setFont(font);
        // Must come before the window is sized and the widgets are made, as MakeWidget converts
        // its positions with m_base.
        m_base = DialogBaseUnits(t.strFont, t.nPointSize);
        setFixedSize(ToQRect(DialogUnitsToPixels(0, 0, t.cx, t.cy, m_base)).size());
        for (const CDialogItem& item : t.items)
            m_widgets.push_back(MakeWidget(item));
    }

    int Run() {
        // Delivery is queued, so a posted message runs from the event loop after the handler that
        // posted it has returned. The listener is in place before OnInitDialog, so a post made
        // there waits for exec. Having this as context drops calls still queued when the window is
        // destroyed.
        m_dlg.SetPostListener([this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_dlg.DeliverPosted();
                    CheckEnded();
                },
                Qt::QueuedConnection);
        });
        m_dlg.OnInitDialog();
        // Binding after OnInitDialog lets the first Mirror show the state the dialog has just set
        // up.
        Bind();
        if (const QScreen* pScreen = QGuiApplication::primaryScreen())
            move(pScreen->availableGeometry().center() - rect().center());
        // A dialog that ended itself in OnInitDialog is not shown. CheckEnded ignores a hidden
        // window, so nothing would have closed it after that early end.
        if (!m_dlg.IsEnded()) exec();
        // The dialog belongs to the caller and outlives this window, so the listener that captures
        // this must be taken out.
        m_dlg.SetPostListener({});
        return m_dlg.Result();
    }

    // The base class is not called: the dialog gets the cancel command and decides. If it does not
    // end, the window stays open.
    void reject() override {  // Escape or the window's close button
        Forward(IDCANCEL, BN_CLICKED);
    }

private:
    QWidget* MakeWidget(const CDialogItem& item) {
        using K = CDialogItem::Kind;
        const unsigned nId = item.nId;
        QWidget* pWidget = nullptr;
        switch (item.kind) {
            case K::Static: {
                pWidget =
                    new CStaticText(ToQString(item.strText), this, m_dlg.Template(), item.bCentred);
                break;
            }
            case K::Icon: {
                auto* p = new QLabel(this);
                p->setPixmap(ProgramIcon());
                pWidget = p;
                break;
            }
            case K::Button:
            case K::DefButton: {
                auto* p = new QPushButton(ToQString(item.strText), this);
                // Inside a QDialog push buttons are auto-default, and the focused one would take
                // over Enter. Turning that off keeps Enter with the template's default button.
                p->setAutoDefault(false);
                p->setDefault(item.kind == K::DefButton);
                connect(p, &QPushButton::clicked, this, [this, nId] { Forward(nId, BN_CLICKED); });
                pWidget = p;
                break;
            }
            case K::CheckBox: {
                auto* p = new CCheckBox(ToQString(item.strText), this, m_dlg.Template());
                // Qt emits clicked for the user's action but not for setChecked. The new state is
                // stored before Forward, so the dialog's command handler already reads it from the
                // control.
                connect(p, &QCheckBox::clicked, this, [this, nId](bool bChecked) {
                    if (auto* pButton = dynamic_cast<CButton*>(m_dlg.GetDlgItem(nId)))
                        pButton->SetCheck(bChecked ? BST_CHECKED : BST_UNCHECKED);
                    Forward(nId, BN_CLICKED);
                });
                pWidget = p;
                break;
            }
            case K::ListBox: {
                auto* p = new QListWidget(this);
                p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                p->setSortingEnabled(false);  // the control's order is the list's
                connect(p, &QListWidget::currentRowChanged, this, [this, nId](int nRow) {
                    auto* pList = dynamic_cast<CListBox*>(m_dlg.GetDlgItem(nId));
                    // A row the control already has is no news, so the dialog gets no second
                    // notification for it.
                    if (!pList || pList->GetCurSel() == nRow) return;
                    pList->SetCurSel(nRow);
                    Forward(nId, LBN_SELCHANGE);
                });
                pWidget = p;
                break;
            }
            case K::Slider: {
                auto* p = new QSlider(Qt::Horizontal, this);
                p->setTickPosition(QSlider::TicksAbove);
                p->setTickInterval(1);
                // Only the control's position is set; unlike the other inputs, a slider move sends
                // the dialog no command.
                connect(p, &QSlider::valueChanged, this, [this, nId](int nValue) {
                    if (auto* pSlider = dynamic_cast<CSliderCtrl*>(m_dlg.GetDlgItem(nId)))
                        pSlider->SetPos(nValue);
                });
                pWidget = p;
                break;
            }
            case K::Bitmap:
                // The press goes straight to the control rather than through OnCommand, hence the
                // separate check whether it ended the dialog.
                pWidget = new CBitmapStatic(this, [this, nId](QPoint pt) {
                    if (CWndControl* pControl = m_dlg.GetDlgItem(nId))
                        pControl->OnLButtonDown(pt.x(), pt.y());
                    CheckEnded();
                });
                break;
            case K::OwnerDraw:
                pWidget = new COwnerDrawButton(this, m_dlg, nId);
                break;
        }
        if (nId != 0) pWidget->setObjectName(QString("Control%1").arg(nId));
        pWidget->setGeometry(
            ToQRect(DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, m_base)));
        return pWidget;
    }

    // Every widget with a control follows it from now on.
    void Bind() {
        const auto& items = m_dlg.Template().items;
        for (size_t i = 0; i < items.size(); ++i) {
            // m_widgets was filled in template order, so index i names the item and its widget
            // alike. Items with id 0, or without a control, keep what the template gave them.
            CWndControl* pControl = items[i].nId ? m_dlg.GetDlgItem(items[i].nId) : nullptr;
            if (!pControl) continue;
            QWidget* pWidget = m_widgets[i];
            pControl->SetChangeListener([pControl, pWidget] { Mirror(*pControl, *pWidget); });
            Mirror(*pControl, *pWidget);
        }
    }

    static void Mirror(const CWndControl& control, QWidget& widget) {
        // Without the block, setting a value here would emit the same signals as a user's change
        // and be sent back to the control and the dialog.
        const QSignalBlocker block(&widget);
        widget.setEnabled(control.IsWindowEnabled());
        if (auto* pSlider = dynamic_cast<QSlider*>(&widget)) {
            const auto& c = dynamic_cast<const CSliderCtrl&>(control);
            // The range has to precede the value, because QSlider clamps to the range in force:
            // with its initial 0 to 99, a position of 150 in a 0 to 200 control would end up at
            // 99.
            pSlider->setRange(c.GetRangeMin(), c.GetRangeMax());
            pSlider->setSingleStep(c.GetLineSize());
            pSlider->setPageStep(c.GetPageSize());
            pSlider->setValue(c.GetPos());
        } else if (auto* pList = dynamic_cast<QListWidget*>(&widget)) {
            const auto& c = dynamic_cast<const CListBox&>(control);
            // A mere change of selection leaves the count equal, so the rows are not rebuilt for
            // it.
            if (pList->count() != c.GetCount()) {
                pList->clear();
                for (const std::u16string& s : c.Items())
                    pList->addItem(ToQString(s));
            }
            pList->setCurrentRow(c.GetCurSel());
            if (c.GetCurSel() == LB_ERR) pList->clearSelection();
        } else if (auto* pCheck = dynamic_cast<QCheckBox*>(&widget)) {
            pCheck->setChecked(dynamic_cast<const CButton&>(control).GetCheck() == BST_CHECKED);
        } else if (auto* pStatic = dynamic_cast<CBitmapStatic*>(&widget)) {
            // While the control has no bitmap, or an empty one, the widget keeps its present image
            // and size.
            if (const CBitmap* pBitmap = control.GetBitmap(); pBitmap && !pBitmap->IsEmpty())
                pStatic->SetImage(ImageOf(*pBitmap));
        } else {
            widget.update();  // an owner-drawn button asked to be drawn again
        }
    }

    void Forward(unsigned nId, unsigned nCode) {
        m_dlg.OnCommand(nId, nCode);
        CheckEnded();
    }

    void CheckEnded() {
        // The visibility test keeps done() from running before exec has shown the window, and from
        // running twice when a queued delivery arrives after closing.
        if (m_dlg.IsEnded() && isVisible()) done(m_dlg.Result());
    }

    CModalDialog& m_dlg;
    CSize m_base;
    std::vector<QWidget*> m_widgets;  // one per template item, owned by this window
};

}  // namespace

int CQtHost::RunModalDialog(CModalDialog& dlg) {
    // The window lives on the stack; Run returns when the dialog has ended, and the widgets go
    // with the window.
    CQtDialogWindow window(dlg, m_dialogPalette);
    return window.Run();
}

void CQtHost::SetOwnerTimer(ITimerOwner& owner, unsigned nId, unsigned nElapse) {
    // Setting an id again finds the same entry, and the assignment destroys the old timer, so its
    // interval and connection are gone before the new one starts.
    auto& pTimer = m_ownerTimers[{&owner, nId}];
    pTimer = std::make_unique<QTimer>();
    QObject::connect(pTimer.get(), &QTimer::timeout, [&owner, nId] { owner.OnTimer(nId); });
    // The timer repeats until it is replaced or killed. Zero becomes 1 ms, since a QTimer of 0
    // fires on every pass of the event loop.
    pTimer->start(static_cast<int>(std::max(nElapse, 1u)));
}

// The timers hold a reference to their owner, so an owner must call this before it is destroyed.
// Comparing only the pointer in the key removes all its ids and leaves other owners' timers
// running.
void CQtHost::KillOwnerTimers(ITimerOwner& owner) {
    std::erase_if(m_ownerTimers, [&](const auto& entry) { return entry.first.first == &owner; });
}
