#pragma once

#include <memory>

class QDialog;
class QLabel;
class QPixmap;
class QString;
class QToolButton;
class QVBoxLayout;

namespace wdkit {

class Ui_MessageBoxForm;

// Kind of a message: 0 to 2 show the warning icon, any other value no icon.
enum TIPSTYPE : int {
    TIPS_WARNING = 0,
    TIPS_WARNING_1 = 1,
    TIPS_WARNING_2 = 2,
    TIPS_NO_ICON = 3,
};

// Whether a message of this kind shows the warning icon.
bool ShowsWarningIcon(TIPSTYPE kind);

// The form of a message box: an icon beside a word-wrapped text, and below
// them OK and Cancel; the box grows with its text. The box's class gives the
// texts, pictures and styles from its own skin and language, and answers the
// buttons. GUI thread.
class CMessageBoxForm
{
public:
    // Builds the form into body, the body layout of box; the box is at least
    // 425 x 180.
    CMessageBoxForm(QDialog &box, QVBoxLayout &body);
    ~CMessageBoxForm();

    CMessageBoxForm(const CMessageBoxForm &) = delete;
    CMessageBoxForm &operator=(const CMessageBoxForm &) = delete;

    QLabel *Text() const;
    QLabel *Icon() const;
    QToolButton *Ok() const;
    QToolButton *Cancel() const;

    // Puts message and icon (none when null) into the form, sizes the box to
    // the text and the buttons shown, and gives OK the focus. Call it once
    // the title and the buttons are as they will be shown. A run of plain
    // text without a break point that is wider than the screen allows is
    // shown with zero-width spaces (U+200B) between its characters, so that
    // it wraps anywhere; Text() then holds them.
    void Show(const QString &message, const QPixmap &icon);

private:
    // Sizes the box to its text: wider for long lines, taller for many, the
    // text scrolled only when the screen cannot hold it, a run too wide for
    // the screen wrapped anywhere.
    void FitToText();

    QDialog &m_box;
    std::unique_ptr<Ui_MessageBoxForm> m_ui;
};

} // namespace wdkit
