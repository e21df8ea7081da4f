#include "LockDlg.h"

#include "DataCenter.h"
#include "DialogButtonRow.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "controls/TipsDlg.h"
#include "UserPassword.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

LockDlg::LockDlg(QWidget *parent) : CTitleDialog(parent)
{
    setObjectName(QStringLiteral("LockDlg"));
    resize(430, 148);
    setMinimumSize(425, 148);
    setMaximumSize(525, 148);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    body->setFixedSize(425, 125);
    auto *fields = new QWidget(body);
    fields->setObjectName(QStringLiteral("layoutWidget"));
    fields->setGeometry(30, 20, 371, 31);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    m_tips = new QLabel(fields);
    m_tips->setObjectName(QStringLiteral("Text_Tips"));
    m_tips->setMinimumSize(100, 20);
    m_tips->setMaximumSize(150, 20);
    m_input = new QLineEdit(fields);
    m_input->setObjectName(QStringLiteral("Edit_Input"));
    m_input->setFixedWidth(151);
    m_input->setMaxLength(kMaxUserPasswordChars);
    m_input->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_tips, 0, 0);
    grid->addWidget(m_input, 0, 1);

    AddDialogButtonRow(body, QRect(30, 70, 371, 36), m_OKBtn, m_CancelBtn);

    translation();
    ShowCloseBtn(false);
    m_CancelBtn->hide();
    bodyLayout()->addWidget(body);
    body->setStyleSheet(QStringLiteral("QWidget#widget{border:1px;\tborder-top:1px solid rgb(176, 176, 176);%1}")
                            .arg(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                                             CAppSkin::kOemStyleFile)));
    connect(m_OKBtn, &QToolButton::clicked, this, &LockDlg::onOkClicked);
    connect(m_CancelBtn, &QToolButton::clicked, this, &LockDlg::onCancelClicked);
    connect(m_input, &QLineEdit::returnPressed, this, &LockDlg::onOkClicked);
}

void LockDlg::translation()
{
    m_tips->setText(Tr("LockScreen"));
    m_CancelBtn->setText(Tr("Cancel"));
    m_OKBtn->setText(Tr("OK"));
    FitDialogButtonTexts(m_OKBtn, m_CancelBtn);
}

void LockDlg::onOkClicked()
{
    CDataCenter *store = CDataCenter::Instance();
    if (store->VerifyUserPassword(store->m_userName, m_input->text()) == USER_PASSWORD_OK) {
        accept();
        return;
    }
    TipsDlg::Warn(nullptr, Tr("Tip.The password error!"));
}

void LockDlg::onCancelClicked()
{
    reject();
}

void LockDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    CTitleDialog::keyPressEvent(event);
}

void LockDlg::closeEvent(QCloseEvent *event)
{
    if (result() != QDialog::Accepted)
        event->ignore();
}
