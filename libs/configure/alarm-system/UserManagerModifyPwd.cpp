/*
 * Changes a user's password by digest: the record sent holds the user's name and the old and new
 * digests, not the plain texts. slot_ok digests the typed old password and compares it with the
 * digest read from the device, so a wrong one is refused here without a command. The new password
 * must then be non-empty and equal its confirmation before UmSend gets the record. A refused entry
 * keeps the dialog open; after a send it closes, whatever the result.
 */
#include "UserManagerModifyPwd.h"

#include "ui_UserManagerModifyPwd.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace wdconf {

namespace {

// The digest field as the device keeps it: 8 characters, then zeros.
void UmPwdDigestField(char *field, const QString &password)
{
    // MD5Encrypt writes only 8 of the 32 bytes and slot_ok compares all 32, so the rest must be
    // zero.
    std::memset(field, 0, kUmTextBytes);
    // A password may fill its field; the digest reads it up to a zero.
    char plain[kUmTextBytes + 1] = {};
    UmSetField(plain, password);
    MD5Encrypt(reinterpret_cast<signed char *>(field), reinterpret_cast<unsigned char *>(plain));
    UmWipe(plain, sizeof plain);
}

} // namespace

UserManagerModifyPwd::UserManagerModifyPwd(QWidget *parent, RQ_UserManagerInfo *info) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_UserManagerModifyPwd>()), m_info(info)
{
    SetUpForm(*m_ui);
    setTitle(ConfTr("ToolUser.ModifyPwd"));
    m_ui->m_lbUser->setText(ConfTr("ToolUser.UserName"));
    m_ui->m_lbOldPwd->setText(ConfTr("ToolUser.OldPwd"));
    m_ui->m_lbNewPwd->setText(ConfTr("ToolUser.NewPwd"));
    m_ui->m_lbNewPwdConfirm->setText(ConfTr("ToolUser.ConfirmPwd"));
    m_ui->m_btnOk->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
    UmSetupEdit(m_ui->m_leOldPwd, true);
    UmSetupEdit(m_ui->m_leNewPwd, true);
    UmSetupEdit(m_ui->m_leNewPwdConfirm, true);
    connect(m_ui->m_btnOk, &QPushButton::clicked, this, &UserManagerModifyPwd::slot_ok);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &UserManagerModifyPwd::slot_cancel);
    if (m_info) {
        const int users = UmUserCount(*m_info);
        for (int i = 0; i < users; ++i)
            m_ui->m_cmbUserName->addItem(UmFieldText(m_info->users[i].name), i);
        m_ui->m_cmbUserName->setCurrentIndex(0);
    }
    m_ui->m_btnOk->setEnabled(m_ui->m_cmbUserName->count() > 0);
}

UserManagerModifyPwd::~UserManagerModifyPwd() = default;

void UserManagerModifyPwd::slot_ok()
{
    const int index = m_ui->m_cmbUserName->currentData().toInt();
    // currentData of an empty combo converts to 0, so the current index is tested as well.
    if (!m_info || m_ui->m_cmbUserName->currentIndex() < 0 || index < 0 || index >= UmUserCount(*m_info))
        return;
    const RQ_UserEntry &user = m_info->users[index];
    RQ_PasswordChange record;
    std::memset(&record, 0, sizeof record);
    UmPwdDigestField(record.oldDigest, m_ui->m_leOldPwd->text());
    // Compares the whole width, unlike UmSameField, which stops at the first zero.
    const bool oldMatches = std::memcmp(record.oldDigest, user.password, kUmTextBytes) == 0;
    if (!oldMatches) {
        // The record already holds a digest of what was typed, so this and each later return wipes
        // it first.
        UmWipe(&record, sizeof record);
        m_ui->m_leOldPwd->setFocus();
        ConfNotice(QT_TR_NOOP("Error.OldPwdError"));
        return;
    }
    if (m_ui->m_leNewPwd->text().isEmpty()) {
        UmWipe(&record, sizeof record);
        m_ui->m_leNewPwd->setFocus();
        ConfNotice(QT_TR_NOOP("Error.EmptyPwd"));
        return;
    }
    if (m_ui->m_leNewPwd->text() != m_ui->m_leNewPwdConfirm->text()) {
        UmWipe(&record, sizeof record);
        m_ui->m_leNewPwdConfirm->setFocus();
        ConfNotice(QT_TR_NOOP("Error.PwdNotSame"));
        return;
    }
    // Raw bytes, so the name sent is exactly the one read.
    std::memcpy(record.name, user.name, kUmTextBytes);
    std::memcpy(record.oldDigest, user.password, kUmTextBytes);
    UmPwdDigestField(record.newDigest, m_ui->m_leNewPwd->text());
    const int result = UmSend(this, UM_CODE_CHANGE_PASSWORD, &record);
    // Wiped before the notice, so the record no longer holds the digests while the result is
    // reported.
    UmWipe(&record, sizeof record);
    ConfNotice(result >= 0 ? QT_TR_NOOP("Error.ModifyPwdSuccess") : QT_TR_NOOP("Error.ModifyPwdFailed"));
    accept();
}

void UserManagerModifyPwd::slot_cancel() { reject(); }

} // namespace wdconf
