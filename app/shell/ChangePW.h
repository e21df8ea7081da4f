#pragma once

#include "controls/TitleDialog.h"

class QLabel;
class QLineEdit;

// Changes the logged-in user's own password: the old one, the new one twice.
// The new password is stored by the device store as a hash in the user's
// userinfo.xml at once, and the login no longer remembers the password.
// GUI thread.
class ChangePW : public CTitleDialog
{
    Q_OBJECT
public:
    explicit ChangePW(QWidget *parent = nullptr);

    void translation();

public slots:
    void onOkClicked();
    void onCancelClicked();

private:
    void Warn(const char *key);

    QLabel *m_labels[3];
    QLineEdit *m_originPW;
    QLineEdit *m_newPW;
    QLineEdit *m_newPW2;
    QToolButton *m_OKBtn;
    QToolButton *m_CancelBtn;
};
