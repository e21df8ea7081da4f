#pragma once

#include "MessageBoxForm.h"
#include "controls/TitleDialog.h"

// The application's message box: a modal title-bar dialog with a warning
// icon, a word-wrapped text and below it OK and an optional Cancel; the box
// grows with its text. Construct it on the stack, call ExecWithStyle once
// with translated texts, test the result.
//
// Return or Enter activates the focused button; every other key, Escape
// included, is ignored, so the operator answers with a button.
class TipsDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit TipsDlg(QWidget *parent = nullptr);
    ~TipsDlg() override;

    // Shows message (word-wrapped) under title (kept when empty) modally, with
    // OK focused and Cancel hidden when okOnly. Returns QDialog::Accepted (1)
    // for OK, QDialog::Rejected (0) for Cancel or the title bar's close button.
    int ExecWithStyle(const QString &message, const QString &title, bool okOnly, wdkit::TIPSTYPE kind);

    // Button texts from the current language.
    void translation();

    // The usual warning: text (translated) with OK only, modal over parent
    // (null for none), titled "System.Prompt" or title (an empty one keeps
    // the dialog's). Returns what ExecWithStyle returns.
    static int Warn(QWidget *parent, const QString &text);
    static int Warn(QWidget *parent, const QString &text, const QString &title);

public slots:
    void onOkClicked();
    void onCancelClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    wdkit::CMessageBoxForm m_form;
};
