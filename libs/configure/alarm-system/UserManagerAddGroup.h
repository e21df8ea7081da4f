#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wdconf {

class Ui_UserManagerAddGroup {
public:
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbGroupName = nullptr;
    QComboBox *m_cmbName = nullptr;
    QLabel *m_lbGroup = nullptr;
    QLineEdit *m_leGroup = nullptr;
    QLabel *m_lbDes = nullptr;
    QLineEdit *m_leDes = nullptr;
    QTableWidget *m_auth_list = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;

    void setupUi(QWidget *UserManagerAddGroup);
};

// Adds a group (mode 0, code 134) or modifies one (mode 1, code 135). Reads
// the page's record, never writes it; closes accepted once a command went
// out, whatever the device answered.
class UserManagerAddGroup : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerAddGroup(QWidget *parent, RQ_UserManagerInfo *info, int mode);
    ~UserManagerAddGroup() override;

    // Whether group n holds the right name, byte-exact.
    bool CheckRight(char const *name, int n);
    // Checks the rights rows that group n holds, unchecks the others.
    void UpdateAuthority(int n);

    Ui_UserManagerAddGroup &Form() { return m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    Ui_UserManagerAddGroup m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
    int m_nMode = 0;
    int m_nLastIndex = 0;
};

} // namespace wdconf
