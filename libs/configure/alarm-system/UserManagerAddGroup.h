#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManagerAddGroup;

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

    Ui_UserManagerAddGroup &Form() { return *m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    std::unique_ptr<Ui_UserManagerAddGroup> m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
    int m_nMode = 0;
    int m_nLastIndex = 0;
};

} // namespace wdconf
