/*
 * Shows the device's users in a table and opens the dialogs for users, groups and passwords. A
 * read lands in m_read through m_pParam; UpdatePages moves it to m_info, on which the table, the
 * delete step and the dialogs work. UmSend lets a widget below the page send a change by climbing
 * its parents to the page. After an accepted dialog or a successful delete the list is read again,
 * so the table follows the device and not local edits.
 */
#include "UserManager.h"

#include "ui_UserManager.h"

#include "ModalSeam.h"
#include "frame/MultiLanguage.h"
#include "PageHelpers.h"
#include "UserManagerAddGroup.h"
#include "UserManagerAddUser.h"
#include "UserManagerDelGroup.h"
#include "UserManagerModifyPwd.h"
#include "UserManagerModifyUser.h"

#include <QPushButton>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

// Sets up no records and connects no button; the null checks on m_info in the other methods cover
// this form.
UserManager::UserManager(QWidget *parent) : CConfigureBase(parent), m_ui(std::make_unique<Ui_UserManager>())
{
    m_ui->setupUi(this);
}

UserManager::UserManager(QWidget *parent, int code) :
    CConfigureBase(parent),
    m_ui(std::make_unique<Ui_UserManager>()),
    m_read(new RQ_UserManagerInfo),
    m_info(new RQ_UserManagerInfo)
{
    m_ui->setupUi(this);
    m_nCmd = code;
    std::memset(m_read.get(), 0, sizeof(RQ_UserManagerInfo));
    std::memset(m_info.get(), 0, sizeof(RQ_UserManagerInfo));
    // The read buffer is m_read and not m_info, so the data behind the table changes only in
    // UpdatePages.
    m_pParam = m_read.get();
    InitUi();
    connect(m_ui->m_btnModifyUser, &QPushButton::clicked, this, &UserManager::slot_modify_user);
    connect(m_ui->m_btnModifyGroup, &QPushButton::clicked, this, &UserManager::slot_modify_group);
    connect(m_ui->m_btnModifyPwd, &QPushButton::clicked, this, &UserManager::slot_modify_pwd);
    connect(m_ui->m_btnAddUser, &QPushButton::clicked, this, &UserManager::slot_add_user);
    connect(m_ui->m_btnAddGroup, &QPushButton::clicked, this, &UserManager::slot_add_group);
    connect(m_ui->m_btnDelUser, &QPushButton::clicked, this, &UserManager::slot_del_user);
    connect(m_ui->m_btnDelGroup, &QPushButton::clicked, this, &UserManager::slot_del_group);
    connect(m_ui->m_btnRefresh, &QPushButton::clicked, this, &UserManager::slot_refresh);
}

UserManager::~UserManager()
{
    // The read holds the device's password digests.
    if (m_read)
        UmWipe(m_read.get(), sizeof(RQ_UserManagerInfo));
    if (m_info)
        UmWipe(m_info.get(), sizeof(RQ_UserManagerInfo));
}

void UserManager::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("ToolUser.UserManager"));
    UmSetupTable(m_ui->m_userinfo_list,
                 {QLatin1String(QT_TR_NOOP("ToolUser.No")), QLatin1String(QT_TR_NOOP("ToolUser.User")),
                  QLatin1String(QT_TR_NOOP("ToolUser.Group"))});
    ConfSetTexts({
        {m_ui->m_btnModifyUser, QT_TR_NOOP("ToolUser.ModifyUser")},
        {m_ui->m_btnModifyGroup, QT_TR_NOOP("ToolUser.ModifyGroup")},
        {m_ui->m_btnModifyPwd, QT_TR_NOOP("ToolUser.ModifyPwd")},
        {m_ui->m_btnAddUser, QT_TR_NOOP("ToolUser.AddUser")},
        {m_ui->m_btnAddGroup, QT_TR_NOOP("ToolUser.AddGroup")},
        {m_ui->m_btnDelUser, QT_TR_NOOP("ToolUser.DelUser")},
        {m_ui->m_btnDelGroup, QT_TR_NOOP("ToolUser.DelGroup")},
        {m_ui->m_btnRefresh, QT_TR_NOOP("ToolUser.Refresh")},
    });
    verticalLayout->addWidget(m_ui->widget);
}

// Needs a fresh read in m_read, since it wipes that buffer after copying: a second call with no
// read between would replace m_info with the wiped contents. m_info is overwritten in place, so
// pointers to it stay valid.
void UserManager::UpdatePages()
{
    if (!m_info)
        return;
    std::memcpy(m_info.get(), m_read.get(), sizeof(RQ_UserManagerInfo));
    // One copy of the device's digests is enough.
    UmWipe(m_read.get(), sizeof(RQ_UserManagerInfo));
    QTableWidget *table = m_ui->m_userinfo_list;
    table->clearContents();
    table->setRowCount(0);
    const int users = UmUserCount(*m_info);
    // Row i shows users[i], and slot_del_user relies on that to turn the selected row into a user,
    // so the rows must stay in this order.
    for (int i = 0; i < users; ++i) {
        const RQ_UserEntry &user = m_info->users[i];
        table->insertRow(i);
        const QString cells[3] = {QString::number(i + 1), UmFieldText(user.name), UmFieldText(user.group)};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            table->setItem(i, column, item);
        }
    }
}

// Runs the dialog modally. A result of 1, the value of QDialog::Accepted, means the device's users
// may have changed, so they are read again; another result leaves the page as it is.
void UserManager::RunDialog(QDialog &dialog)
{
    if (!m_info)
        return;
    if (ConfModalRunner().Exec(dialog) == 1)
        slot_GetDevConfig(1);
}

void UserManager::slot_refresh() { slot_GetDevConfig(1); }

void UserManager::slot_del_group()
{
    if (!m_info)
        return;
    UserManagerDelGroup dialog(this, m_info.get(), UmGroupCount(*m_info));
    RunDialog(dialog);
}

void UserManager::slot_del_user()
{
    if (!m_info)
        return;
    const int row = m_ui->m_userinfo_list->currentRow();
    if (row < 0) {
        ConfNotice(QT_TR_NOOP("Error.SelectOneUser"));
        return;
    }
    if (row + 1 > UmUserCount(*m_info))
        return;
    // The entry is sent from a local copy, which is wiped straight after the send whatever the
    // result, because it is a full user record.
    RQ_UserEntry entry;
    std::memcpy(&entry, &m_info->users[row], sizeof entry);
    const int result = UmSend(this, UM_CODE_DELETE_USER, &entry);
    UmWipe(&entry, sizeof entry);
    if (result >= 0) {
        slot_GetDevConfig(1);
        ConfNotice(QT_TR_NOOP("Error.DeleteUserSuccess"));
    } else {
        ConfNotice(QT_TR_NOOP("Error.DeleteUserFailed"));
    }
}

void UserManager::slot_add_group()
{
    if (!m_info)
        return;
    // The last argument tells adding, 0, from modifying, 1; slot_modify_group opens the same
    // dialog class with 1.
    UserManagerAddGroup dialog(this, m_info.get(), 0);
    RunDialog(dialog);
}

void UserManager::slot_modify_group()
{
    if (!m_info)
        return;
    UserManagerAddGroup dialog(this, m_info.get(), 1);
    RunDialog(dialog);
}

void UserManager::slot_add_user()
{
    if (!m_info)
        return;
    UserManagerAddUser dialog(this, m_info.get());
    RunDialog(dialog);
}

void UserManager::slot_modify_user()
{
    if (!m_info)
        return;
    UserManagerModifyUser dialog(this, m_info.get());
    RunDialog(dialog);
}

void UserManager::slot_modify_pwd()
{
    if (!m_info)
        return;
    UserManagerModifyPwd dialog(this, m_info.get());
    RunDialog(dialog);
}

int UserManager::SendChange(long code, void *record)
{
    return SaveRecord(code, -1, record, 0, UM_CODE_READ);
}

// Starts at the given widget itself, so it works from the page, as in slot_del_user, and from a
// dialog whose parent is the page. With no page on the way up nothing is sent and -1 comes back,
// which a caller testing for a negative result takes as a failure.
int UmSend(QWidget *from, long code, void *record)
{
    for (QWidget *widget = from; widget; widget = widget->parentWidget())
        if (auto *page = qobject_cast<UserManager *>(widget))
            return page->SendChange(code, record);
    return -1;
}

CConfigureBase *CreateUserManagerPage(QWidget *window, int code)
{
    return new UserManager(window, code);
}

} // namespace wdconf
