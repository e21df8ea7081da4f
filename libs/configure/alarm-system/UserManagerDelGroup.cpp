/*
 * Shows the selected group's name and description and deletes the group on request. The combo's
 * item data is the group's index in the record, which both slots check against m_nCount before
 * use. slot_del first looks for a user in the group, then asks, then sends; a group in use leaves
 * the dialog open so that another can be picked.
 */
#include "UserManagerDelGroup.h"

#include "ui_UserManagerDelGroup.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace wdconf {

// Holds the caller's count to the groups the record has: with 3 groups read, a count of 5 becomes
// 3 and -1 becomes 0. A null record gives 0, which leaves the combo empty and the button disabled.
UserManagerDelGroup::UserManagerDelGroup(QWidget *parent, RQ_UserManagerInfo *info, int count) :
    CTitleDialog(parent),
    m_ui(std::make_unique<Ui_UserManagerDelGroup>()),
    m_info(info),
    m_nCount(info ? std::clamp(count, 0, UmGroupCount(*info)) : 0)
{
    SetUpForm(*m_ui);
    setTitle(ConfTr("ToolUser.DelGroup"));
    m_ui->m_lbGroup->setText(ConfTr("ToolUser.Group"));
    m_ui->m_lbGroupName->setText(ConfTr("ToolUser.GroupName"));
    m_ui->m_lbGroupDes->setText(ConfTr("ToolUser.Describe"));
    m_ui->m_btnDel->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
    connect(m_ui->m_btnDel, &QPushButton::clicked, this, &UserManagerDelGroup::slot_del);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &UserManagerDelGroup::slot_cancel);
    connect(m_ui->m_cmbGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerDelGroup::slot_change_groupcombox);
    for (int i = 0; i < m_nCount; ++i)
        m_ui->m_cmbGroup->addItem(UmFieldText(m_info->groups[i].name), i);
    if (m_nCount > 0)
        m_ui->m_cmbGroup->setCurrentIndex(0);
    m_ui->m_btnDel->setEnabled(m_nCount > 0);
}

UserManagerDelGroup::~UserManagerDelGroup() = default;

void UserManagerDelGroup::slot_change_groupcombox(int n)
{
    const int index = m_ui->m_cmbGroup->itemData(n).toInt();
    // itemData(-1) converts to 0, which would pass as group 0, so n is tested too.
    if (!m_info || n < 0 || index < 0 || index >= m_nCount)
        return;
    m_ui->m_lbShowName->setText(UmFieldText(m_info->groups[index].name));
    m_ui->m_lbShowDes->setText(UmFieldText(m_info->groups[index].memo));
}

void UserManagerDelGroup::slot_del()
{
    const int index = m_ui->m_cmbGroup->currentData().toInt();
    if (!m_info || m_ui->m_cmbGroup->currentIndex() < 0 || index < 0 || index >= m_nCount)
        return;
    const RQ_UserGroupEntry &group = m_info->groups[index];
    const int users = UmUserCount(*m_info);
    for (int i = 0; i < users; ++i) {
        if (UmSameField(m_info->users[i].group, group.name)) {
            ConfNotice(QT_TR_NOOP("Error.DeleteInuseGroup"));
            return;
        }
    }
    if (ConfAsk(QT_TR_NOOP("Error.SureToDeleteThisGroup"))) {
        RQ_UserGroupEntry entry;
        // UmSend takes a writable pointer, so it gets a copy of the whole entry, rights included,
        // instead of a pointer into the page's record.
        std::memcpy(&entry, &group, sizeof entry);
        const int result = UmSend(this, UM_CODE_DELETE_GROUP, &entry);
        ConfNotice(result >= 0 ? QT_TR_NOOP("Error.DeleteGroupSuccess")
                               : QT_TR_NOOP("Error.DeleteGroupFailed"));
    }
    accept();
}

void UserManagerDelGroup::slot_cancel() { reject(); }

} // namespace wdconf
