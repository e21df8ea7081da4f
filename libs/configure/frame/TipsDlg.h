#pragma once

#include "TitleDialog.h"

class QLabel;
class QToolButton;

namespace wdconf {

// Kind of a message: 0 to 2 show the warning icon, any other value none.
enum TIPSTYPE : int {
    TIPS_WARNING = 0,
    TIPS_WARNING_1 = 1,
    TIPS_WARNING_2 = 2,
    TIPS_NO_ICON = 3,
};

// The library's message box: a modal title dialog with an icon, a
// word-wrapped text, OK and Cancel (translated). Pages build it without a
// parent, as a local object. It has no key handling beyond the dialog's.
class TipsDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit TipsDlg(QWidget *parent = nullptr);
    ~TipsDlg() override;

    // Shows message under title (an empty title keeps the one set), hides
    // Cancel when okOnly, runs modally through the library's modal runner.
    // 1 when OK was pressed, 0 after Cancel or closing.
    int ExecWithStyle(const QString &message, const QString &title, bool okOnly, TIPSTYPE kind);

    QLabel *TextLabel() const { return m_text; }
    QLabel *IconLabel() const { return m_icon; }
    QToolButton *OkButton() const { return m_okBtn; }
    QToolButton *CancelButton() const { return m_cancelBtn; }

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QToolButton *m_okBtn = nullptr;
    QToolButton *m_cancelBtn = nullptr;
};

} // namespace wdconf
