#pragma once

#include "MessageBoxForm.h"
#include "frame/TitleDialog.h"

class QLabel;
class QToolButton;

namespace wdconf {

using wdkit::TIPS_NO_ICON;
using wdkit::TIPS_WARNING;
using wdkit::TIPS_WARNING_1;
using wdkit::TIPS_WARNING_2;
using wdkit::TIPSTYPE;

// The library's message box: the message box's form in the library's title
// dialog, with its texts from the library's language file and its pictures
// from the library's skin. Pages build it without a parent, as a local
// object. It has no key handling beyond the dialog's, so Escape cancels.
class TipsDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit TipsDlg(QWidget *parent = nullptr);
    ~TipsDlg() override;

    // Shows message under title (an empty title keeps the one set), hides
    // Cancel when okOnly, runs modally through the library's modal runner.
    // 1 when OK was pressed, 0 after Cancel or closing.
    int ExecWithStyle(const QString &message, const QString &title, bool okOnly, wdkit::TIPSTYPE kind);

    QLabel *TextLabel() const { return m_form.Text(); }
    QLabel *IconLabel() const { return m_form.Icon(); }
    QToolButton *OkButton() const { return m_form.Ok(); }
    QToolButton *CancelButton() const { return m_form.Cancel(); }

private:
    wdkit::CMessageBoxForm m_form;
};

} // namespace wdconf
