#pragma once

#include "ConfigureBase.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManager;

// The device's users and groups (code 130). The record is only read; every
// change goes out as a command of its own, from this page (delete user) or
// from one of its dialogs, and every accepted dialog refetches. GUI thread.
class UserManager : public CConfigureBase {
    Q_OBJECT
public:
    UserManager(QWidget *parent, int code);
    explicit UserManager(QWidget *parent);
    ~UserManager() override;

    void UpdatePages() override;
    void InitUi() override;
    // Sends a change built from the list this page read (UmSend).
    int SendChange(long code, void *record);

    // The last record read successfully.
    const RQ_UserManagerInfo *Info() const { return m_info.get(); }
    Ui_UserManager &Form() { return *m_ui; }

public slots:
    void slot_refresh();
    void slot_del_group();
    void slot_del_user();
    void slot_add_group();
    void slot_modify_group();
    void slot_add_user();
    void slot_modify_user();
    void slot_modify_pwd();

private:
    // Runs a dialog on the record; refetches when it ends accepted.
    void RunDialog(QDialog &dialog);

    std::unique_ptr<Ui_UserManager> m_ui;
    // Reads land in m_read; only a successful one replaces m_info, so a
    // refused read leaves the table and the dialogs' record as they were.
    std::unique_ptr<RQ_UserManagerInfo> m_read;
    std::unique_ptr<RQ_UserManagerInfo> m_info;
};

// The factory's creator for the users page.
CConfigureBase *CreateUserManagerPage(QWidget *window, int code);

} // namespace wdconf
