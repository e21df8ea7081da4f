/*
 * Builds a small form with one name field and two buttons, and hands the text over through
 * GroupName() once OK was pressed.
 */
#include "GroupAddDialog.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "Utf8LimitValidator.h"
#include "ui_GroupAddDialog.h"

#include <QLabel>
#include <QLineEdit>

CGroupAddDialog::CGroupAddDialog(QWidget *parent) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_CGroupAddDialog>())
{
    setTitle(Tr("Dev.Add Group"));
    resize(250, 129);

    auto *form = new QWidget(this);
    m_ui->setupUi(form);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_edGroupName, kMaxNameBytes);

    m_ui->m_lbGroupName->setText(Tr("Dev.Group Name"));
    m_ui->m_btnOK->setText(Tr("OK"));
    m_ui->m_btnCancel->setText(Tr("Cancel"));
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_ui->m_btnOK, m_ui->m_btnCancel}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
        button->setFixedSize(80, 24);
    }
    bodyLayout()->addWidget(form);

    connect(m_ui->m_btnOK, &QAbstractButton::clicked, this, &CGroupAddDialog::slot_btnOk);
    connect(m_ui->m_btnCancel, &QAbstractButton::clicked, this, &CGroupAddDialog::slot_btnCancel);
}

// Defined here, where Ui_CGroupAddDialog is a complete type; the unique_ptr can't delete it from
// the header's forward declaration.
CGroupAddDialog::~CGroupAddDialog() = default;

void CGroupAddDialog::slot_btnOk()
{
    // Stored before accept() ends the dialog's loop, so the caller can read it right after exec().
    // An empty name is let through.
    m_groupName = m_ui->m_edGroupName->text();
    accept();
}

void CGroupAddDialog::slot_btnCancel()
{
    reject();
}
