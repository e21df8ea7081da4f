#pragma once

#include "frame/TitleDialog.h"
#include "UserManagerInfo.h"

#include <memory>

namespace wdconf {

class Ui_UserManagerModifyPwd;

// Changes a user's password (code 137): the old one is checked against the
// device's digest here, and only digests go out.
class UserManagerModifyPwd : public CTitleDialog {
    Q_OBJECT
public:
    UserManagerModifyPwd(QWidget *parent, RQ_UserManagerInfo *info);
    ~UserManagerModifyPwd() override;

    Ui_UserManagerModifyPwd &Form() { return *m_ui; }

public slots:
    void slot_ok();
    void slot_cancel();

private:
    std::unique_ptr<Ui_UserManagerModifyPwd> m_ui;
    RQ_UserManagerInfo *m_info = nullptr;
};

} // namespace wdconf
