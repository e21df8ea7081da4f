/*
 * Runs the password change of the logged-in user from the form to the store. OK checks the old
 * password, then the two new entries, and only then writes. Each failed step shows a warning and
 * returns with the dialog still open and the typed texts in place, so the dialog is accepted only
 * after a successful SetUserPassword.
 */
#include "ChangePW.h"

#include "DataCenter.h"
#include "DialogButtonTexts.h"
#include "DialogButtonStyle.h"
#include "InitLanguage.h"
#include "controls/TipsDlg.h"
#include "UserPassword.h"
#include "ui_ChangePW.h"

#include <QLabel>
#include <QLineEdit>

ChangePW::ChangePW(QWidget *parent) : CTitleDialog(parent), m_ui(std::make_unique<Ui_ChangePW>())
{
    setObjectName(QStringLiteral("ChangePW"));
    setFixedSize(525, 355);

    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    // LockDlg sets the same limit on its field, so a password set here can also be typed there.
    for (QLineEdit *edit : {m_ui->m_originPW, m_ui->m_newPW, m_ui->m_newPW2})
        edit->setMaxLength(kMaxUserPasswordChars);
    for (QToolButton *button : {m_ui->m_OKBtn, m_ui->m_CancelBtn})
        button->setStyleSheet(DialogButtonStyleSheet(false));

    translation();
    bodyLayout()->addWidget(body);
    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &ChangePW::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &ChangePW::onCancelClicked);
}

ChangePW::~ChangePW() = default;

void ChangePW::translation()
{
    m_ui->lab_originPW->setText(Tr("Chang.originPW:"));
    m_ui->lab_newPW->setText(Tr("Chang.Password:"));
    m_ui->lab_newPW2->setText(Tr("User.Password Check"));
    m_ui->m_CancelBtn->setText(Tr("Cancel"));
    m_ui->m_OKBtn->setText(Tr("OK"));
    FitDialogButtonTexts(m_ui->m_OKBtn, m_ui->m_CancelBtn);
}

// Looks key up only now, in the current language; QT_TR_NOOP at the callers merely marks the
// literal and leaves it unchanged.
void ChangePW::Warn(const char *key)
{
    TipsDlg::Warn(nullptr, Tr(key));
}

void ChangePW::onOkClicked()
{
    CDataCenter *store = CDataCenter::Instance();
    // Checked first: a wrong old password is reported even when the new entries also differ.
    if (store->VerifyUserPassword(store->m_userName, m_ui->m_originPW->text()) != USER_PASSWORD_OK) {
        Warn(QT_TR_NOOP("Tip.The password error!"));
        return;
    }
    if (m_ui->m_newPW->text() != m_ui->m_newPW2->text()) {
        Warn(QT_TR_NOOP("Tip.Please make sure the input password is right!"));
        return;
    }
    // Reached only with equal entries, so this catches both being empty; "abc" and an empty repeat
    // already stopped above as a mismatch.
    if (m_ui->m_newPW->text().isEmpty()) {
        Warn(QT_TR_NOOP("Tip.The new password must not be empty!"));
        return;
    }
    if (store->SetUserPassword(store->m_userName, m_ui->m_newPW->text()) != USER_PASSWORD_OK) {
        Warn(QT_TR_NOOP("Tip.The password could not be saved!"));
        return;
    }
    // userinfo.xml again from the record, and the login forgets the password.
    store->SaveUserInfo2File(false);
    accept();
}

void ChangePW::onCancelClicked()
{
    reject();
}
