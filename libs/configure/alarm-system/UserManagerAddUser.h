#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wdconf {

class Ui_UserManagerAddUser {
public:
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbUserName = nullptr;
    QLineEdit *m_leUserName = nullptr;
    QCheckBox *m_cbReuse = nullptr;
    QLabel *m_lbPwd = nullptr;
    QLineEdit *m_lePwd = nullptr;
    QLabel *m_lbConfirm = nullptr;
    QLineEdit *m_leConfirm = nullptr;
    QLabel *m_lbDes = nullptr;
    QLineEdit *m_leDes = nullptr;
    QLabel *m_lbGroup = nullptr;
    QComboBox *m_cmbGroup = nullptr;
    QTableWidget *m_auth_list = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;

    void setupUi(QWidget *UserManagerAddUser);
};

// Adds a user to a group with some of the group's rights (code 131). The
// record holding the plain password is zeroed as soon as it was sent.
class UserManagerAddUser : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerAddUser(QWidget *parent, RQ_UserManagerInfo *info);
    ~UserManagerAddUser() override;

    // Lists group n's rights, all checked.
    void UpdateAuthorityList(int n);

    Ui_UserManagerAddUser &Form() { return m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    Ui_UserManagerAddUser m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
};

} // namespace wdconf
