/*
 * Collects a new account and sends it as one command. Picking a group rebuilds the rights rows
 * from that group's own rights, so the account can only get rights its group holds, and unchecking
 * rows narrows them. slot_ok checks group, name, password and rights in that order and returns at
 * the first failure with the dialog left open. Once the command was tried the dialog accepts,
 * whatever the result.
 */
#include "UserManagerAddUser.h"

#include "ui_UserManagerAddUser.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

UserManagerAddUser::UserManagerAddUser(QWidget *parent, RQ_UserManagerInfo *info) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_UserManagerAddUser>()), m_info(info)
{
    SetUpForm(*m_ui);
    setTitle(ConfTr("ToolUser.AddUser"));
    m_ui->m_lbUserName->setText(ConfTr("ToolUser.UserName"));
    m_ui->m_cbReuse->setText(ConfTr("ToolUser.Sharable"));
    m_ui->m_lbPwd->setText(ConfTr("ToolUser.UserPwd"));
    m_ui->m_lbConfirm->setText(ConfTr("ToolUser.ConfirmPwd"));
    m_ui->m_lbDes->setText(ConfTr("ToolUser.Describe"));
    m_ui->m_lbGroup->setText(ConfTr("ToolUser.Group"));
    m_ui->m_btnOk->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
    UmSetupEdit(m_ui->m_leUserName, false);
    UmSetupEdit(m_ui->m_lePwd, true);
    UmSetupEdit(m_ui->m_leConfirm, true);
    UmSetupEdit(m_ui->m_leDes, false);
    UmSetupTable(m_ui->m_auth_list,
                 {QLatin1String(QT_TR_NOOP("ToolUser.No")), QLatin1String(QT_TR_NOOP("ToolUser.Authority"))});
    connect(m_ui->m_btnOk, &QPushButton::clicked, this, &UserManagerAddUser::slot_ok);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &UserManagerAddUser::slot_cancel);
    // Connected before the groups are added, because the first addItem makes item 0 current and so
    // fills the rights list. The setCurrentIndex(0) below then changes nothing and emits no
    // signal.
    connect(m_ui->m_cmbGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerAddUser::slot_change_groupcombox);
    if (m_info) {
        const int groups = UmGroupCount(*m_info);
        for (int i = 0; i < groups; ++i)
            m_ui->m_cmbGroup->addItem(UmFieldText(m_info->groups[i].name), i);
        m_ui->m_cmbGroup->setCurrentIndex(0);
    }
    // A user needs a group.
    m_ui->m_btnOk->setEnabled(m_ui->m_cmbGroup->count() > 0);
}

UserManagerAddUser::~UserManagerAddUser() = default;

void UserManagerAddUser::UpdateAuthorityList(int n)
{
    // Emptied before the index is checked, so an n without a group leaves an empty list rather
    // than the previous group's rights.
    m_ui->m_auth_list->clearContents();
    m_ui->m_auth_list->setRowCount(0);
    if (!m_info || n < 0 || n >= UmGroupCount(*m_info))
        return;
    const RQ_UserGroupEntry &group = m_info->groups[n];
    const int count = UmEntryRightCount(group.rightCount);
    for (int i = 0; i < count; ++i)
        UmAppendRightRow(m_ui->m_auth_list, group.rights[i], true);
}

void UserManagerAddUser::slot_change_groupcombox(int n)
{
    UpdateAuthorityList(m_ui->m_cmbGroup->itemData(n).toInt());
}

void UserManagerAddUser::slot_ok()
{
    const int groupIndex = m_ui->m_cmbGroup->currentData().toInt();
    if (!m_info || m_ui->m_cmbGroup->currentIndex() < 0 || groupIndex < 0 ||
        groupIndex >= UmGroupCount(*m_info))
        return;
    if (m_ui->m_leUserName->text().isEmpty()) {
        m_ui->m_leUserName->setFocus();
        ConfNotice(QT_TR_NOOP("Error.EmptyUserName"));
        return;
    }
    RQ_UserEntry entry;
    std::memset(&entry, 0, sizeof entry);
    UmSetField(entry.name, m_ui->m_leUserName->text());
    const int users = UmUserCount(*m_info);
    // Compares the encoded name field rather than the edit's text, so a name counts as taken only
    // if its bytes match; upper and lower case differ.
    for (int i = 0; i < users; ++i) {
        if (UmSameField(entry.name, m_info->users[i].name)) {
            m_ui->m_leUserName->setFocus();
            ConfNotice(QT_TR_NOOP("Error.UserExist"));
            return;
        }
    }
    if (m_ui->m_lePwd->text().isEmpty()) {
        m_ui->m_lePwd->setFocus();
        ConfNotice(QT_TR_NOOP("Error.EmptyPwd"));
        return;
    }
    if (m_ui->m_lePwd->text() != m_ui->m_leConfirm->text()) {
        m_ui->m_leConfirm->setFocus();
        ConfNotice(QT_TR_NOOP("Error.PwdNotSame"));
        return;
    }
    entry.rightCount = UmCheckedRights(m_ui->m_auth_list, entry.rights);
    if (entry.rightCount == 0) {
        ConfNotice(QT_TR_NOOP("Error.EmptyAuthority"));
        return;
    }
    // Copied as raw bytes, so the group name sent equals the record's field even where decoding
    // and encoding it again would change it.
    std::memcpy(entry.group, m_info->groups[groupIndex].name, kUmTextBytes);
    UmSetField(entry.memo, m_ui->m_leDes->text());
    // The plain password enters the record only here, after the last early return, so those
    // returns have nothing to wipe. A new check that returns belongs above this line.
    UmSetField(entry.password, m_ui->m_lePwd->text());
    entry.deviceFlag = 0;
    entry.reusable = m_ui->m_cbReuse->isChecked() ? 1 : 0;
    const int result = UmSend(this, UM_CODE_ADD_USER, &entry);
    UmWipe(&entry, sizeof entry);
    ConfNotice(result >= 0 ? QT_TR_NOOP("Error.AddUserSuccess") : QT_TR_NOOP("Error.AddUserFailed"));
    accept();
}

void UserManagerAddUser::slot_cancel() { reject(); }

} // namespace wdconf
