/*
 * Fills one dialog from the page's record and turns its contents into a single add or modify
 * command. The constructor lists the device's rights as checked rows and, in modify mode, loads
 * group 0 into the edits. Later picks run through slot_change_groupcombox, which reloads the texts
 * and has UpdateAuthority and CheckRight set the check marks. slot_ok validates, builds the record
 * on the stack, sends it with UmSend and accepts; a failed validation leaves the dialog open with
 * the input intact.
 */
#include "UserManagerAddGroup.h"

#include "ui_UserManagerAddGroup.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

UserManagerAddGroup::UserManagerAddGroup(QWidget *parent, RQ_UserManagerInfo *info, int mode) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_UserManagerAddGroup>()), m_info(info), m_nMode(mode)
{
    SetUpForm(*m_ui);
    setTitle(ConfTr("ToolUser.AddGroup"));
    m_ui->m_lbGroupName->setText(ConfTr("ToolUser.GroupName"));
    m_ui->m_lbGroup->setText(ConfTr("ToolUser.Group"));
    m_ui->m_lbDes->setText(ConfTr("ToolUser.Describe"));
    m_ui->m_btnOk->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
    UmSetupEdit(m_ui->m_leGroup, false);
    UmSetupEdit(m_ui->m_leDes, false);
    UmSetupTable(m_ui->m_auth_list,
                 {QLatin1String(QT_TR_NOOP("ToolUser.No")), QLatin1String(QT_TR_NOOP("ToolUser.Authority"))});
    if (m_nMode == 0) {
        m_ui->m_lbGroupName->hide();
        m_ui->m_cmbName->hide();
    }
    connect(m_ui->m_btnOk, &QPushButton::clicked, this, &UserManagerAddGroup::slot_ok);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &UserManagerAddGroup::slot_cancel);
    // Connected before the names are added: the first addItem makes item 0 current and emits 0,
    // which the slot ignores because m_nLastIndex starts at 0. The edits therefore stay empty in
    // add mode, and modify mode has to load group 0 itself further down.
    connect(m_ui->m_cmbName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerAddGroup::slot_change_groupcombox);
    if (m_info) {
        const int rights = UmRightCount(*m_info);
        for (int i = 0; i < rights; ++i)
            UmAppendRightRow(m_ui->m_auth_list, m_info->rightNames[i], true);
        const int groups = UmGroupCount(*m_info);
        for (int i = 0; i < groups; ++i)
            m_ui->m_cmbName->addItem(UmFieldText(m_info->groups[i].name), i);
        m_ui->m_cmbName->setCurrentIndex(0);
        if (m_nMode == 1 && groups > 0) {
            m_ui->m_leGroup->setText(UmFieldText(m_info->groups[0].name));
            m_ui->m_leDes->setText(UmFieldText(m_info->groups[0].memo));
            UpdateAuthority(0);
        }
    }
    // Modify acts on the selected group.
    m_ui->m_btnOk->setEnabled(m_nMode == 0 || m_ui->m_cmbName->count() > 0);
}

UserManagerAddGroup::~UserManagerAddGroup() = default;

// Scans as many of the group's rights as UmEntryRightCount admits. A null name, a null record or
// an n outside the groups read gives false, so UpdateAuthority unchecks every row for such an n.
bool UserManagerAddGroup::CheckRight(char const *name, int n)
{
    if (!m_info || !name || n < 0 || n >= UmGroupCount(*m_info))
        return false;
    const RQ_UserGroupEntry &group = m_info->groups[n];
    const int count = UmEntryRightCount(group.rightCount);
    for (int i = 0; i < count; ++i)
        if (UmSameField(group.rights[i], name))
            return true;
    return false;
}

void UserManagerAddGroup::UpdateAuthority(int n)
{
    for (int row = 0; row < m_ui->m_auth_list->rowCount(); ++row) {
        QTableWidgetItem *item = m_ui->m_auth_list->item(row, 0);
        // The row keeps its name trimmed at the first zero, while UmSameField may read 32 bytes,
        // so the name is copied into a zeroed field. A 5-byte name becomes 5 bytes and 27 zeros; a
        // 32-byte name has no zero, and the comparison ends at the width.
        char raw[kUmTextBytes] = {};
        const QByteArray bytes = item->data(Qt::UserRole).toByteArray().left(kUmTextBytes);
        std::memcpy(raw, bytes.constData(), static_cast<size_t>(bytes.size()));
        item->setCheckState(CheckRight(raw, n) ? Qt::Checked : Qt::Unchecked);
    }
}

void UserManagerAddGroup::slot_change_groupcombox(int n)
{
    if (!m_info || n < 0 || n == m_nLastIndex || n >= UmGroupCount(*m_info))
        return;
    m_nLastIndex = n;
    m_ui->m_leGroup->setText(UmFieldText(m_info->groups[n].name));
    m_ui->m_leDes->setText(UmFieldText(m_info->groups[n].memo));
    UpdateAuthority(n);
}

void UserManagerAddGroup::slot_ok()
{
    if (m_ui->m_leGroup->text().isEmpty()) {
        m_ui->m_leGroup->setFocus();
        ConfNotice(QT_TR_NOOP("Error.EmptyGroupName"));
        return;
    }
    const RQ_UserGroupEntry *selected = nullptr;
    if (m_nMode == 1) {
        // The item's data is its index into groups. With nothing selected, currentData converts to
        // 0, a plausible index, so currentIndex is tested as well.
        const int index = m_ui->m_cmbName->currentData().toInt();
        if (!m_info || m_ui->m_cmbName->currentIndex() < 0 || index < 0 || index >= UmGroupCount(*m_info))
            return;
        selected = &m_info->groups[index];
    }

    RQ_GroupModify record;
    std::memset(&record, 0, sizeof record);
    RQ_UserGroupEntry &entry = record.group;
    // Texts left as read go back byte for byte, a full 32 bytes included.
    if (selected && m_ui->m_leGroup->text() == UmFieldText(selected->name))
        std::memcpy(entry.name, selected->name, kUmTextBytes);
    else
        UmSetField(entry.name, m_ui->m_leGroup->text());
    if (selected && m_ui->m_leDes->text() == UmFieldText(selected->memo))
        std::memcpy(entry.memo, selected->memo, kUmTextBytes);
    else
        UmSetField(entry.memo, m_ui->m_leDes->text());

    // Only a changed name is looked up; an unchanged one would find the group itself and be
    // refused.
    if (selected && !UmSameField(entry.name, selected->name)) {
        const int groups = UmGroupCount(*m_info);
        for (int i = 0; i < groups; ++i) {
            if (UmSameField(entry.name, m_info->groups[i].name)) {
                ConfNotice(QT_TR_NOOP("Error.GroupExist"));
                return;
            }
        }
    }

    // Rights slots past the count keep the zeros of the memset above.
    entry.rightCount = UmCheckedRights(m_ui->m_auth_list, entry.rights);
    if (entry.rightCount == 0) {
        ConfNotice(QT_TR_NOOP("Error.EmptyAuthority"));
        return;
    }

    // Modify sends the whole record, whose oldName carries the name as read beside the new one;
    // add sends the group entry alone.
    if (m_nMode == 1) {
        std::memcpy(record.oldName, selected->name, kUmTextBytes);
        const int result = UmSend(this, UM_CODE_MODIFY_GROUP, &record);
        ConfNotice(result >= 0 ? QT_TR_NOOP("Error.ModifyGroupSuccess")
                               : QT_TR_NOOP("Error.ModifyGroupFailed"));
    } else {
        const int result = UmSend(this, UM_CODE_ADD_GROUP, &entry);
        ConfNotice(result >= 0 ? QT_TR_NOOP("Error.AddGroupSuccess") : QT_TR_NOOP("Error.AddGroupFailed"));
    }
    accept();
}

void UserManagerAddGroup::slot_cancel() { reject(); }

} // namespace wdconf
