#include "UserManagerDelGroup.h"

#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace wdconf {

void Ui_UserManagerDelGroup::setupUi(QWidget *UserManagerDelGroup)
{
    UserManagerDelGroup->setObjectName(QStringLiteral("UserManagerDelGroup"));
    widget = new QWidget(UserManagerDelGroup);
    gridLayout = new QGridLayout(widget);
    m_lbGroup = new QLabel(widget);
    m_cmbGroup = new QComboBox(widget);
    m_lbGroupName = new QLabel(widget);
    m_lbShowName = new QLabel(widget);
    m_lbGroupDes = new QLabel(widget);
    m_lbShowDes = new QLabel(widget);
    m_btnDel = new QPushButton(widget);
    m_btnCancel = new QPushButton(widget);
    m_lbGroup->setObjectName(QStringLiteral("m_lbGroup"));
    m_cmbGroup->setObjectName(QStringLiteral("m_cmbGroup"));
    m_lbGroupName->setObjectName(QStringLiteral("m_lbGroupName"));
    m_lbShowName->setObjectName(QStringLiteral("m_lbShowName"));
    m_lbGroupDes->setObjectName(QStringLiteral("m_lbGroupDes"));
    m_lbShowDes->setObjectName(QStringLiteral("m_lbShowDes"));
    m_btnDel->setObjectName(QStringLiteral("m_btnDel"));
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    gridLayout->addWidget(m_lbGroup, 0, 0);
    gridLayout->addWidget(m_cmbGroup, 0, 1);
    gridLayout->addWidget(m_lbGroupName, 1, 0);
    gridLayout->addWidget(m_lbShowName, 1, 1);
    gridLayout->addWidget(m_lbGroupDes, 2, 0);
    gridLayout->addWidget(m_lbShowDes, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnDel);
    buttons->addWidget(m_btnCancel);
    gridLayout->addLayout(buttons, 3, 0, 1, 2);
}

UserManagerDelGroup::UserManagerDelGroup(QWidget *parent, RQ_UserManagerInfo *info, int count)
    : CTitleDialog(parent), m_info(info), m_nCount(info ? std::clamp(count, 0, UmGroupCount(*info)) : 0)
{
    m_ui.setupUi(this);
    contentLayout()->addWidget(m_ui.widget);
    setTitle(ConfTr("ToolUser.DelGroup"));
    m_ui.m_lbGroup->setText(ConfTr("ToolUser.Group"));
    m_ui.m_lbGroupName->setText(ConfTr("ToolUser.GroupName"));
    m_ui.m_lbGroupDes->setText(ConfTr("ToolUser.Describe"));
    m_ui.m_btnDel->setText(ConfTr("OK"));
    m_ui.m_btnCancel->setText(ConfTr("Cancel"));
    connect(m_ui.m_btnDel, &QPushButton::clicked, this, &UserManagerDelGroup::slot_del);
    connect(m_ui.m_btnCancel, &QPushButton::clicked, this, &UserManagerDelGroup::slot_cancel);
    connect(m_ui.m_cmbGroup, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UserManagerDelGroup::slot_change_groupcombox);
    for (int i = 0; i < m_nCount; ++i)
        m_ui.m_cmbGroup->addItem(UmFieldText(m_info->groups[i].name), i);
    if (m_nCount > 0)
        m_ui.m_cmbGroup->setCurrentIndex(0);
    m_ui.m_btnDel->setEnabled(m_nCount > 0);
}

UserManagerDelGroup::~UserManagerDelGroup() = default;

void UserManagerDelGroup::slot_change_groupcombox(int n)
{
    const int index = m_ui.m_cmbGroup->itemData(n).toInt();
    if (!m_info || n < 0 || index < 0 || index >= m_nCount)
        return;
    m_ui.m_lbShowName->setText(UmFieldText(m_info->groups[index].name));
    m_ui.m_lbShowDes->setText(UmFieldText(m_info->groups[index].memo));
}

void UserManagerDelGroup::slot_del()
{
    const int index = m_ui.m_cmbGroup->currentData().toInt();
    if (!m_info || m_ui.m_cmbGroup->currentIndex() < 0 || index < 0 || index >= m_nCount)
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
        std::memcpy(&entry, &group, sizeof entry);
        const int result = UmSend(this, UM_CODE_DELETE_GROUP, &entry);
        ConfNotice(result >= 0 ? QT_TR_NOOP("Error.DeleteGroupSuccess")
                               : QT_TR_NOOP("Error.DeleteGroupFailed"));
    }
    accept();
}

void UserManagerDelGroup::slot_cancel() { reject(); }

} // namespace wdconf
