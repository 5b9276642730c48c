// app/NoteDlg.h
#pragma once
#include <QDialog>
#include <QFont>

#include <string_view>

class QPlainTextEdit;
class QPushButton;
class QTimer;

// The note dialog: no caption, in "ＭＳ ゴシック" 10 pt as fontconfig matches it; the
// default button "注釈を閉じる" across the top to the right edge, and under it, to the
// right and bottom edges, the note in a read-only multi-line box with a vertical scroll
// bar. 100 ms after it opens (timer 1017) the caret goes to the start with nothing
// selected and the box scrolls there, so a long note shows from its first character.
// The button (Enter, Escape) closes it.
class CNoteDlg : public QDialog {
public:
    static constexpr int kTimerId = 1017;
    static constexpr int kTimerMs = 100;

    // rcPlacement: where the dialog goes, in global coordinates.
    CNoteDlg(const QString& strText, const QRect& rcPlacement, QWidget* pParent);

    QPushButton* CloseButton() const { return m_pClose; }
    QPlainTextEdit* TextBox() const { return m_pText; }
    QTimer* StartTimer() const { return m_pTimer; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The button's height at the top, the box below it; both as wide as the dialog.
    void Arrange();
    void OnTimer();

    QPushButton* m_pClose;
    QPlainTextEdit* m_pText;
    QTimer* m_pTimer;
};

// The font that CFont draws the face name with at nTenths of a point: the same font
// file, loaded into Qt once, at the same pixel size. Qt's own choice for the name when
// fontconfig has none.
QFont MatchedQFont(std::u16string_view face, int nTenths);
