#include "GroupAddDialog.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "Utf8LimitValidator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CGroupAddDialog::CGroupAddDialog(QWidget *parent) : CTitleDialog(parent)
{
    setTitle(Tr("Dev.Add Group"));
    resize(250, 129);

    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("CGroupAddDialog"));
    form->setStyleSheet(QStringLiteral("#CGroupAddDialog{background:rgba(0,0,0,0)}"));
    auto *layout = new QVBoxLayout(form);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto *nameRow = new QHBoxLayout;
    m_lbGroupName = new QLabel(form);
    m_lbGroupName->setObjectName(QStringLiteral("m_lbGroupName"));
    m_edGroupName = new QLineEdit(form);
    m_edGroupName->setObjectName(QStringLiteral("m_edGroupName"));
    wdkit::CUtf8LimitValidator::Limit(m_edGroupName, kMaxNameBytes);
    nameRow->addWidget(m_lbGroupName);
    nameRow->addWidget(m_edGroupName);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    m_btnOK = new CPictureButton(form);
    m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
    m_btnCancel = new CPictureButton(form);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    buttonRow->addStretch();
    buttonRow->addWidget(m_btnOK);
    buttonRow->addWidget(m_btnCancel);
    layout->addLayout(buttonRow);

    m_lbGroupName->setText(Tr("Dev.Group Name"));
    m_btnOK->setText(Tr("OK"));
    m_btnCancel->setText(Tr("Cancel"));
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_btnOK, m_btnCancel}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
        button->setFixedSize(80, 24);
    }
    bodyLayout()->addWidget(form);

    connect(m_btnOK, &QAbstractButton::clicked, this, &CGroupAddDialog::slot_btnOk);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &CGroupAddDialog::slot_btnCancel);
}

void CGroupAddDialog::slot_btnOk()
{
    m_groupName = m_edGroupName->text();
    accept();
}

void CGroupAddDialog::slot_btnCancel()
{
    reject();
}
