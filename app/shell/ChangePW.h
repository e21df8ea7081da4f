#pragma once

#include "controls/TitleDialog.h"

#include <memory>

class Ui_ChangePW;

// Changes the logged-in user's own password: the old one, the new one twice.
// The new password is stored by the device store as a hash in the user's
// userinfo.xml at once, and the login no longer remembers the password.
// GUI thread.
class ChangePW : public CTitleDialog
{
    Q_OBJECT
public:
    explicit ChangePW(QWidget *parent = nullptr);
    ~ChangePW() override;

    void translation();

public slots:
    void onOkClicked();
    void onCancelClicked();

private:
    void Warn(const char *key);

    std::unique_ptr<Ui_ChangePW> m_ui;
};
