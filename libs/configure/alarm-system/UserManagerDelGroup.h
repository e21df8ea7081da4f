#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace wdconf {

class Ui_UserManagerDelGroup {
public:
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbGroup = nullptr;
    QComboBox *m_cmbGroup = nullptr;
    QLabel *m_lbGroupName = nullptr;
    QLabel *m_lbShowName = nullptr;
    QLabel *m_lbGroupDes = nullptr;
    QLabel *m_lbShowDes = nullptr;
    QPushButton *m_btnDel = nullptr;
    QPushButton *m_btnCancel = nullptr;

    void setupUi(QWidget *UserManagerDelGroup);
};

// Deletes a group no user belongs to (code 136), after a question. Closes
// accepted after the question, whichever answer it got.
class UserManagerDelGroup : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerDelGroup(QWidget *parent, RQ_UserManagerInfo *info, int count);
    ~UserManagerDelGroup() override;

    Ui_UserManagerDelGroup &Form() { return m_ui; }

public slots:
    void slot_del();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    Ui_UserManagerDelGroup m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
    int m_nCount = 0;
};

} // namespace wdconf
