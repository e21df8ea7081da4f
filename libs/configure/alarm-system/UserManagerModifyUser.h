#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManagerModifyUser;

// Renames a user, moves it to another group, changes its rights or whether
// it may log in more than once (code 132). Sends no password: the device
// keeps the one it has.
class UserManagerModifyUser : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerModifyUser(QWidget *parent, RQ_UserManagerInfo *info);
    ~UserManagerModifyUser() override;

    // Shows user n: name, memo, sharable, its group and its rights.
    void UpdateUserInfo(int n);

    Ui_UserManagerModifyUser &Form() { return *m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_change_groupcombox(int n);
    void slot_change_usercombox(int n);

private:
    // The rights of group n, checked where the shown user holds them.
    void FillRights(int n);

    std::unique_ptr<Ui_UserManagerModifyUser> m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
    const RQ_UserEntry *m_pShown = nullptr;
    uint8_t m_deviceFlag = 0;
};

} // namespace wdconf
