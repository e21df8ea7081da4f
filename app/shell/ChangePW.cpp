#include "ChangePW.h"

#include "DataCenter.h"
#include "DialogButtonRow.h"
#include "InitLanguage.h"
#include "controls/TipsDlg.h"
#include "UserPassword.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChangePW::ChangePW(QWidget *parent) : CTitleDialog(parent)
{
    setObjectName(QStringLiteral("ChangePW"));
    setFixedSize(525, 355);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    body->setFixedWidth(525);
    body->setMinimumHeight(335);
    auto *fields = new QWidget(body);
    fields->setObjectName(QStringLiteral("layoutWidget"));
    fields->setGeometry(20, 70, 488, 126);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    const char *labelNames[] = {"lab_originPW", "lab_newPW", "lab_newPW2"};
    const char *editNames[] = {"m_originPW", "m_newPW", "m_newPW2"};
    QLineEdit *edits[3];
    for (int row = 0; row < 3; ++row) {
        m_labels[row] = new QLabel(fields);
        m_labels[row]->setObjectName(QString::fromLatin1(labelNames[row]));
        m_labels[row]->setMinimumSize(100, 20);
        m_labels[row]->setMaximumSize(300, 20);
        edits[row] = new QLineEdit(fields);
        edits[row]->setObjectName(QString::fromLatin1(editNames[row]));
        edits[row]->setFixedWidth(151);
        edits[row]->setEchoMode(QLineEdit::Password);
        edits[row]->setMaxLength(kMaxUserPasswordChars);
        grid->addWidget(m_labels[row], row, 0);
        grid->addWidget(edits[row], row, 1);
    }
    m_originPW = edits[0];
    m_newPW = edits[1];
    m_newPW2 = edits[2];

    AddDialogButtonRow(body, QRect(10, 260, 441, 36), m_OKBtn, m_CancelBtn);
    setTabOrder(m_originPW, m_newPW);
    setTabOrder(m_newPW, m_newPW2);
    setTabOrder(m_newPW2, m_OKBtn);
    setTabOrder(m_OKBtn, m_CancelBtn);

    translation();
    bodyLayout()->addWidget(body);
    connect(m_OKBtn, &QToolButton::clicked, this, &ChangePW::onOkClicked);
    connect(m_CancelBtn, &QToolButton::clicked, this, &ChangePW::onCancelClicked);
}

void ChangePW::translation()
{
    m_labels[0]->setText(Tr("Chang.originPW:"));
    m_labels[1]->setText(Tr("Chang.Password:"));
    m_labels[2]->setText(Tr("User.Password Check"));
    m_CancelBtn->setText(Tr("Cancel"));
    m_OKBtn->setText(Tr("OK"));
    FitDialogButtonTexts(m_OKBtn, m_CancelBtn);
}

void ChangePW::Warn(const char *key)
{
    TipsDlg::Warn(nullptr, Tr(key));
}

void ChangePW::onOkClicked()
{
    CDataCenter *store = CDataCenter::Instance();
    if (store->VerifyUserPassword(store->m_userName, m_originPW->text()) != USER_PASSWORD_OK) {
        Warn(QT_TR_NOOP("Tip.The password error!"));
        return;
    }
    if (m_newPW->text() != m_newPW2->text()) {
        Warn(QT_TR_NOOP("Tip.Please make sure the input password is right!"));
        return;
    }
    if (m_newPW->text().isEmpty()) {
        Warn(QT_TR_NOOP("Tip.The new password must not be empty!"));
        return;
    }
    if (store->SetUserPassword(store->m_userName, m_newPW->text()) != USER_PASSWORD_OK) {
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
