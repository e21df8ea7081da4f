#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManagerAddUser;

// Adds a user to a group with some of the group's rights (code 131). The
// record holding the plain password is zeroed as soon as it was sent.
class UserManagerAddUser : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerAddUser(QWidget *parent, RQ_UserManagerInfo *info);
    ~UserManagerAddUser() override;

    // Lists group n's rights, all checked.
    void UpdateAuthorityList(int n);

    Ui_UserManagerAddUser &Form() { return *m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    std::unique_ptr<Ui_UserManagerAddUser> m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
};

} // namespace wdconf
