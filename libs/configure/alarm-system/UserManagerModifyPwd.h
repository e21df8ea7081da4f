#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wdconf {

class Ui_UserManagerModifyPwd {
public:
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbUser = nullptr;
    QComboBox *m_cmbUserName = nullptr;
    QLabel *m_lbOldPwd = nullptr;
    QLineEdit *m_leOldPwd = nullptr;
    QLabel *m_lbNewPwd = nullptr;
    QLineEdit *m_leNewPwd = nullptr;
    QLabel *m_lbNewPwdConfirm = nullptr;
    QLineEdit *m_leNewPwdConfirm = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;

    void setupUi(QWidget *UserManagerModifyPwd);
};

// Changes a user's password (code 137): the old one is checked against the
// device's digest here, and only digests go out.
class UserManagerModifyPwd : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerModifyPwd(QWidget *parent, RQ_UserManagerInfo *info);
    ~UserManagerModifyPwd() override;

    Ui_UserManagerModifyPwd &Form() { return m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();

private:
    Ui_UserManagerModifyPwd m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
};

} // namespace wdconf
