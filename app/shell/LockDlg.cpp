/*
 * Keeps a modal dialog up until the store confirms the logged-in user's password. OK and the
 * Return key lead to the same check, and its accept() is the one way out: reject() is empty,
 * Escape is swallowed, and a close event is refused until the result is Accepted.
 */
#include "LockDlg.h"

#include "DataCenter.h"
#include "DialogButtonTexts.h"
#include "DialogButtonStyle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "controls/TipsDlg.h"
#include "UserPassword.h"
#include "ui_LockDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

LockDlg::LockDlg(QWidget *parent) : CTitleDialog(parent), m_ui(std::make_unique<Ui_LockDlg>())
{
    setObjectName(QStringLiteral("LockDlg"));
    resize(430, 148);
    // Equal minimum and maximum heights fix the height at 148, while the width may vary from 425
    // to 525.
    setMinimumSize(425, 148);
    setMaximumSize(525, 148);

    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    m_ui->Edit_Input->setMaxLength(kMaxUserPasswordChars);
    for (QToolButton *button : {m_ui->m_OKBtn, m_ui->m_CancelBtn})
        button->setStyleSheet(DialogButtonStyleSheet(false));

    translation();
    ShowCloseBtn(false);
    // The form still contains Cancel, so it is hidden but stays translated and connected; a click
    // would end in the empty reject().
    m_ui->m_CancelBtn->hide();
    bodyLayout()->addWidget(body);
    // The #widget selector keeps the top line and background off child widgets with other names.
    body->setStyleSheet(QStringLiteral("QWidget#widget{border:1px;\tborder-top:1px solid rgb(176, 176, 176);%1}")
                            .arg(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                                             CAppSkin::kOemStyleFile)));
    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &LockDlg::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &LockDlg::onCancelClicked);
    // The OK button is a QToolButton, which QDialog does not treat as a default button, so Return
    // needs its own connection.
    connect(m_ui->Edit_Input, &QLineEdit::returnPressed, this, &LockDlg::onOkClicked);
}

LockDlg::~LockDlg() = default;

void LockDlg::translation()
{
    m_ui->Text_Tips->setText(Tr("LockScreen"));
    m_ui->m_CancelBtn->setText(Tr("Cancel"));
    m_ui->m_OKBtn->setText(Tr("OK"));
    FitDialogButtonTexts(m_ui->m_OKBtn, m_ui->m_CancelBtn);
}

void LockDlg::onOkClicked()
{
    CDataCenter *store = CDataCenter::Instance();
    // An empty entry goes through the same check; after a failure the dialog stays locked and the
    // typed text remains.
    if (store->VerifyUserPassword(store->m_userName, m_ui->Edit_Input->text()) == USER_PASSWORD_OK) {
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
    // Dropped before the base class sees it, as QDialog answers Escape with reject().
    if (event->key() == Qt::Key_Escape)
        return;
    CTitleDialog::keyPressEvent(event);
}

void LockDlg::closeEvent(QCloseEvent *event)
{
    // accept() sets the result first, so a close that follows it passes, while one asked for by
    // the window system is ignored.
    if (result() != QDialog::Accepted)
        event->ignore();
}
