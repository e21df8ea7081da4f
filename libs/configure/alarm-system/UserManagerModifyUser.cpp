/*
 * Runs the dialog that edits one existing user out of the list held in m_info. The constructor
 * fills the group and user boxes and shows user 0; after that, picking a user goes through
 * UpdateUserInfo and then FillRights, while picking a group only rebuilds the rights table.
 * FillRights compares against m_pShown, so that has to be set first. slot_ok checks the input,
 * builds a zeroed record from the widgets and the stored entry, and sends it. The list is held by
 * raw pointer and must outlive the dialog.
 */
#include "UserManagerModifyUser.h"

#include "ui_UserManagerModifyUser.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

UserManagerModifyUser::UserManagerModifyUser(QWidget *parent, RQ_UserManagerInfo *info) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_UserManagerModifyUser>()), m_info(info)
{
    SetUpForm(*m_ui);
    setTitle(ConfTr("ToolUser.ModifyUser"));
    m_ui->m_lbUserName->setText(ConfTr("Config.UserName"));
    m_ui->m_lbUser->setText(ConfTr("ToolUser.UserName"));
    m_ui->m_cbReuse->setText(ConfTr("ToolUser.Sharable"));
    m_ui->m_lbDes->setText(ConfTr("ToolUser.Describe"));
    m_ui->m_lbGroup->setText(ConfTr("ToolUser.Group"));
    m_ui->m_btnOk->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
    UmSetupEdit(m_ui->m_leUser, false);
    UmSetupEdit(m_ui->m_leDes, false);
    UmSetupTable(m_ui->m_auth_list,
                 {QLatin1String(QT_TR_NOOP("ToolUser.No")), QLatin1String(QT_TR_NOOP("ToolUser.Authority"))});
    connect(m_ui->m_btnOk, &QPushButton::clicked, this, &UserManagerModifyUser::slot_ok);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &UserManagerModifyUser::slot_cancel);
    // Connected before the box is filled, so the first addItem already fires this slot; it returns
    // early because m_pShown is still null.
    connect(m_ui->m_cmbGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerModifyUser::slot_change_groupcombox);
    connect(m_ui->m_cmbUserName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerModifyUser::slot_change_usercombox);
    if (m_info) {
        // Groups go in before any user is shown, since UpdateUserInfo selects the user's group
        // among these items.
        const int groups = UmGroupCount(*m_info);
        for (int i = 0; i < groups; ++i)
            m_ui->m_cmbGroup->addItem(UmFieldText(m_info->groups[i].name), i);
        const int users = UmUserCount(*m_info);
        {
            // Without the blocker the first addItem would make item 0 current and run
            // UpdateUserInfo while the box is still being filled.
            const QSignalBlocker quiet(m_ui->m_cmbUserName);
            for (int i = 0; i < users; ++i)
                m_ui->m_cmbUserName->addItem(UmFieldText(m_info->users[i].name), i);
        }
        if (users > 0) {
            // Item 0 is already current after the fill, so this emits nothing and the user has to
            // be shown by the direct call.
            m_ui->m_cmbUserName->setCurrentIndex(0);
            UpdateUserInfo(0);
        }
    }
    m_ui->m_btnOk->setEnabled(m_ui->m_cmbUserName->count() > 0);
}

UserManagerModifyUser::~UserManagerModifyUser() = default;

// A right the user holds but group n lacks gets no row: group rights A, B, C and user rights B, D
// give three rows with only B ticked.
void UserManagerModifyUser::FillRights(int n)
{
    // The table is emptied before the checks, so an index out of range leaves it blank rather than
    // stale.
    m_ui->m_auth_list->clearContents();
    m_ui->m_auth_list->setRowCount(0);
    if (!m_info || !m_pShown || n < 0 || n >= UmGroupCount(*m_info))
        return;
    const RQ_UserGroupEntry &group = m_info->groups[n];
    const int count = UmEntryRightCount(group.rightCount);
    const int held = UmEntryRightCount(m_pShown->rightCount);
    for (int i = 0; i < count; ++i) {
        bool checked = false;
        for (int j = 0; j < held && !checked; ++j)
            checked = UmSameField(group.rights[i], m_pShown->rights[j]);
        UmAppendRightRow(m_ui->m_auth_list, group.rights[i], checked);
    }
}

void UserManagerModifyUser::UpdateUserInfo(int n)
{
    if (!m_info || n < 0 || n >= UmUserCount(*m_info))
        return;
    m_pShown = &m_info->users[n];
    m_deviceFlag = m_pShown->deviceFlag;
    m_ui->m_leUser->setText(UmFieldText(m_pShown->name));
    m_ui->m_leDes->setText(UmFieldText(m_pShown->memo));
    m_ui->m_cbReuse->setChecked(m_pShown->reusable != 0);
    int group = 0;
    const int groups = UmGroupCount(*m_info);
    for (int i = 0; i < groups; ++i) {
        if (UmSameField(m_info->groups[i].name, m_pShown->group)) {
            group = i;
            // Rights are filled once below; unblocked, the change would run FillRights a second
            // time.
            const QSignalBlocker quiet(m_ui->m_cmbGroup);
            m_ui->m_cmbGroup->setCurrentIndex(i);
            break;
        }
    }
    FillRights(group);
}

void UserManagerModifyUser::slot_change_groupcombox(int n)
{
    if (!m_pShown)
        return;
    FillRights(m_ui->m_cmbGroup->itemData(n).toInt());
}

void UserManagerModifyUser::slot_change_usercombox(int n)
{
    UpdateUserInfo(m_ui->m_cmbUserName->itemData(n).toInt());
}

void UserManagerModifyUser::slot_ok()
{
    const int userIndex = m_ui->m_cmbUserName->currentData().toInt();
    // An empty box gives an invalid QVariant, which toInt turns into 0, so the current index is
    // tested as well as the range.
    if (!m_info || m_ui->m_cmbUserName->currentIndex() < 0 || userIndex < 0 ||
        userIndex >= UmUserCount(*m_info))
        return;
    const RQ_UserEntry &selected = m_info->users[userIndex];
    if (m_ui->m_leUser->text().isEmpty()) {
        m_ui->m_leUser->setFocus();
        ConfNotice(QT_TR_NOOP("Error.EmptyUserName"));
        return;
    }
    RQ_UserModify record;
    // Fields not set below go out as zero, among them the group name when no group is selected.
    std::memset(&record, 0, sizeof record);
    RQ_UserEntry &entry = record.user;
    // Texts left as read go back byte for byte, a full 32 bytes included.
    if (m_ui->m_leUser->text() == UmFieldText(selected.name))
        std::memcpy(entry.name, selected.name, kUmTextBytes);
    else
        UmSetField(entry.name, m_ui->m_leUser->text());
    if (m_ui->m_leDes->text() == UmFieldText(selected.memo))
        std::memcpy(entry.memo, selected.memo, kUmTextBytes);
    else
        UmSetField(entry.memo, m_ui->m_leDes->text());
    // An unchanged name would match the user's own entry, so the list is searched only after a
    // rename.
    if (!UmSameField(entry.name, selected.name)) {
        const int users = UmUserCount(*m_info);
        for (int i = 0; i < users; ++i) {
            if (UmSameField(entry.name, m_info->users[i].name)) {
                m_ui->m_leUser->setFocus();
                ConfNotice(QT_TR_NOOP("Error.UserExist"));
                return;
            }
        }
    }
    entry.rightCount = UmCheckedRights(m_ui->m_auth_list, entry.rights);
    if (entry.rightCount == 0) {
        ConfNotice(QT_TR_NOOP("Error.EmptyAuthority"));
        return;
    }
    // The name as read travels beside the new one, so a rename still tells which user is meant.
    std::memcpy(record.oldName, selected.name, kUmTextBytes);
    const int groupIndex = m_ui->m_cmbGroup->currentData().toInt();
    if (m_ui->m_cmbGroup->currentIndex() >= 0 && groupIndex >= 0 && groupIndex < UmGroupCount(*m_info))
        std::memcpy(entry.group, m_info->groups[groupIndex].name, kUmTextBytes);
    entry.deviceFlag = m_deviceFlag;
    entry.reusable = m_ui->m_cbReuse->isChecked() ? 1 : 0;
    const int result = UmSend(this, UM_CODE_MODIFY_USER, &record);
    ConfNotice(result >= 0 ? QT_TR_NOOP("Error.ModifyUserSuccess") : QT_TR_NOOP("Error.ModifyUserFailed"));
    accept();
}

void UserManagerModifyUser::slot_cancel() { reject(); }

} // namespace wdconf
