#include "ChangeDeviceNetWidget.h"

#include "DataCenter.h"
#include "DeviceFieldLimits.h"
#include "DeviceGroupList.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "Utf8LimitValidator.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>

namespace {

constexpr int kNetIpBytes = sizeof(RQ_NET_CONFIGURE::ip) - 1;

template <typename T>
T *NetFormChild(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QGridLayout *NetFormGrid(QGroupBox *box, int horizontalSpacing)
{
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(15);
    grid->setHorizontalSpacing(horizontalSpacing);
    grid->setContentsMargins(30, 15, 30, 15);
    return grid;
}

} // namespace

CChangeDeviceNetWidget::CChangeDeviceNetWidget(QWidget *parent) : CTitleDialog(parent)
{
    std::memset(&m_netConfig, 0, sizeof m_netConfig);
    std::memset(m_loginUser, 0, sizeof m_loginUser);
    std::memset(m_loginPassword, 0, sizeof m_loginPassword);
    BuildForm();
    translate();
    bodyLayout()->addWidget(m_form);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
    comboBox_group->hide();
    m_lbGroup->hide();
    m_edUserName->setEnabled(false);
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_btnOk, m_btnCancel}) {
        button->setMinimumSize(76, 20);
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
    }
    connect(m_btnOk, &QAbstractButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnOk);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnCancel);
}

CChangeDeviceNetWidget::~CChangeDeviceNetWidget() = default;

void CChangeDeviceNetWidget::BuildForm()
{
    m_form = new QDialog(nullptr);
    m_form->setObjectName(QStringLiteral("CChangeDeviceNetWidget"));
    m_form->resize(400, 300);
    m_form->setFixedWidth(400);
    m_form->setMaximumHeight(400);
    auto *column = new QVBoxLayout(m_form);

    groupBox_3 = NetFormChild<QGroupBox>(m_form, "groupBox_3");
    QGridLayout *info = NetFormGrid(groupBox_3, 60);
    m_lbMAC = NetFormChild<QLabel>(groupBox_3, "m_lbMAC");
    m_lbMACinfo = NetFormChild<QLabel>(groupBox_3, "m_lbMACinfo");
    m_lbFAC = NetFormChild<QLabel>(groupBox_3, "m_lbFAC");
    m_lbFACinfo = NetFormChild<QLabel>(groupBox_3, "m_lbFACinfo");
    m_lbFACinfo->setText(QStringLiteral("FACinfo"));
    info->addWidget(m_lbMAC, 0, 0);
    info->addWidget(m_lbMACinfo, 0, 1);
    info->addWidget(m_lbFAC, 1, 0);
    info->addWidget(m_lbFACinfo, 1, 1);

    groupBox = NetFormChild<QGroupBox>(m_form, "groupBox");
    QGridLayout *login = NetFormGrid(groupBox, 60);
    m_lbUserName = NetFormChild<QLabel>(groupBox, "m_lbUserName");
    m_edUserName = NetFormChild<QLineEdit>(groupBox, "m_edUserName");
    m_lbPassword = NetFormChild<QLabel>(groupBox, "m_lbPassword");
    m_edPassWord = NetFormChild<QLineEdit>(groupBox, "m_edPassWord");
    m_edUserName->setMaxLength(64);
    m_edPassWord->setMaxLength(64);
    m_edPassWord->setEchoMode(QLineEdit::Password);
    wdkit::CUtf8LimitValidator::Limit(m_edUserName, devicefield::kUserBytes);
    wdkit::CUtf8LimitValidator::Limit(m_edPassWord, devicefield::kPasswordBytes);
    login->addWidget(m_lbUserName, 0, 0);
    login->addWidget(m_edUserName, 0, 1);
    login->addWidget(m_lbPassword, 1, 0);
    login->addWidget(m_edPassWord, 1, 1);

    groupBox_2 = NetFormChild<QGroupBox>(m_form, "groupBox_2");
    QGridLayout *net = NetFormGrid(groupBox_2, 50);
    m_lbIpAddr = NetFormChild<QLabel>(groupBox_2, "m_lbIpAddr");
    m_edIp = NetFormChild<QLineEdit>(groupBox_2, "m_edIp");
    m_lbGroup = NetFormChild<QLabel>(groupBox_2, "m_lbGroup");
    comboBox_group = NetFormChild<QComboBox>(groupBox_2, "comboBox_group");
    m_lbTcpPort = NetFormChild<QLabel>(groupBox_2, "m_lbTcpPort");
    m_edTCP = NetFormChild<QLineEdit>(groupBox_2, "m_edTCP");
    m_edIp->setMaxLength(20);
    wdkit::CUtf8LimitValidator::Limit(m_edIp, kNetIpBytes);
    net->addWidget(m_lbIpAddr, 0, 0);
    net->addWidget(m_edIp, 0, 1);
    net->addWidget(m_lbGroup, 1, 0);
    net->addWidget(comboBox_group, 1, 1);
    net->addWidget(m_lbTcpPort, 2, 0);
    net->addWidget(m_edTCP, 2, 1);

    widget_2 = NetFormChild<QWidget>(m_form, "widget_2");
    widget_2->setFixedHeight(30);
    auto *bar = new QHBoxLayout(widget_2);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch();
    m_btnOk = NetFormChild<CPictureButton>(widget_2, "m_btnOk");
    m_btnCancel = NetFormChild<CPictureButton>(widget_2, "m_btnCancel");
    bar->addWidget(m_btnOk);
    bar->addWidget(m_btnCancel);

    column->addWidget(groupBox_3);
    column->addWidget(groupBox);
    column->addWidget(groupBox_2);
    column->addWidget(widget_2);
}

void CChangeDeviceNetWidget::translate()
{
    setTitle(Tr(m_addingMode ? QT_TR_NOOP("Dev.add new device")
                             : QT_TR_NOOP("Dev.change Net information of device")));
    groupBox_3->setTitle(Tr("Dev.Device info"));
    groupBox->setTitle(Tr("Dev.Login Info"));
    groupBox_2->setTitle(Tr(m_addingMode ? QT_TR_NOOP("Dev.Device Group") : QT_TR_NOOP("Dev.Net Info")));
    m_lbMAC->setText(Tr("Dev.Device MAC:"));
    m_lbFAC->setText(Tr("Dev.Model:"));
    m_lbUserName->setText(Tr("Dev.User name:"));
    m_lbPassword->setText(Tr("Dev.PassWord:"));
    m_lbIpAddr->setText(Tr("Dev.IP:"));
    m_lbTcpPort->setText(Tr("Dev.Device port:"));
    if (m_addingMode)
        m_lbGroup->setText(Tr("Dev.Group Name:"));
    m_btnOk->setText(Tr("OK"));
    m_btnCancel->setText(Tr("Cancel"));
}

void CChangeDeviceNetWidget::SetInfo(_DEVICE_INFO *info)
{
    if (!info)
        return;
    const QByteArray address = FixedText::Get(info->address);
    // A longer address would be cut into something that is not an address.
    const bool fits = address.size() <= kNetIpBytes;
    FixedText::Copy(m_netConfig.ip, fits ? address : QByteArray());
    m_netConfig.tcpPort = static_cast<int32_t>(info->port);
    FixedText::Copy(m_loginUser, FixedText::Get(info->userName));
    FixedText::Copy(m_loginPassword, FixedText::Get(info->password));
    m_edUserName->setText(QString::fromUtf8(FixedText::Get(m_loginUser)));
    m_edPassWord->setText(QString::fromUtf8(FixedText::Get(m_loginPassword)));
    m_lbMACinfo->setText(QString::fromUtf8(FixedText::Get(info->mac)));
    _SDK_ENABEL family;
    if (CDataCenter::Instance()->GetSDKFacInfo(info->vendor, family) == 0)
        m_lbFACinfo->setText(Tr(FixedText::Get(family.label).constData()));
    m_edIp->setText(fits ? QString::fromUtf8(address) : QString());
    m_edTCP->setText(QString::number(info->port));
}

void CChangeDeviceNetWidget::SetforAddPage(long rootGroupId)
{
    m_addingMode = true;
    groupBox_2->setTitle(Tr("Dev.Device Group"));
    m_lbGroup->setText(Tr("Dev.Group Name:"));
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_lbIpAddr, m_lbTcpPort, m_edTCP, m_edIp, groupBox_3})
        widget->hide();
    comboBox_group->show();
    m_lbGroup->show();
    m_edUserName->setEnabled(true);
    InitGroupCombox(rootGroupId, comboBox_group, true);
    comboBox_group->setCurrentIndex(comboBox_group->count() > 0 ? 0 : -1);
    setTitle(Tr("Dev.add new device"));
}

void CChangeDeviceNetWidget::InitGroupCombox(long groupId, QComboBox *list, bool clear)
{
    FillDeviceGroupList(groupId, list, clear);
}

void CChangeDeviceNetWidget::slot_onbtnOk()
{
    FixedText::Copy(m_loginUser, m_edUserName->text().toUtf8());
    FixedText::Copy(m_loginPassword, m_edPassWord->text().toUtf8());
    FixedText::Copy(m_netConfig.ip, m_edIp->text().toUtf8());
    const int index = comboBox_group->currentIndex();
    m_groupId = index < 0 ? 0 : comboBox_group->itemData(index).toLongLong();
    bool isNumber = false;
    const int port = m_edTCP->text().toInt(&isNumber);
    m_netConfig.tcpPort = isNumber ? port : 0;
    accept();
}

void CChangeDeviceNetWidget::slot_onbtnCancel()
{
    reject();
}
