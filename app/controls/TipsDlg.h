#pragma once

#include "TitleDialog.h"

#include <memory>

class Ui_TipsDlg;

// Kind of a message: 0 to 2 show the warning icon, any other value no icon.
enum TIPSTYPE : int {
    TIPS_WARNING = 0,
    TIPS_WARNING_1 = 1,
    TIPS_WARNING_2 = 2,
    TIPS_NO_ICON = 3,
};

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
    int ExecWithStyle(const QString &message, const QString &title, bool okOnly, TIPSTYPE kind);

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
    // Sizes the box to its text: wider for long lines, taller for many, the
    // text scrolled only when the screen cannot hold it.
    void FitToText();

    std::unique_ptr<Ui_TipsDlg> m_ui;
};
