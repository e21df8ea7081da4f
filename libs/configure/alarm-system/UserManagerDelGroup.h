#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManagerDelGroup;

// Deletes a group no user belongs to (code 136), after a question. Closes
// accepted after the question, whichever answer it got.
class UserManagerDelGroup : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerDelGroup(QWidget *parent, RQ_UserManagerInfo *info, int count);
    ~UserManagerDelGroup() override;

    Ui_UserManagerDelGroup &Form() { return *m_ui; }

public slots:
    void slot_del();
    void slot_cancel();
    void slot_change_groupcombox(int n);

private:
    std::unique_ptr<Ui_UserManagerDelGroup> m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
    int m_nCount = 0;
};

} // namespace wdconf
