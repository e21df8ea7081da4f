/*
 * Runs one dialog in two modes: editing a device's address, port and login, or entering a login
 * and a group for adding. The constructor sets up the editing form; SetInfo fills it from a device
 * record, and SetforAddPage switches it to adding. OK copies the fields into the member buffers
 * before accepting, while Cancel leaves those buffers as they were.
 */
#include "ChangeDeviceNetWidget.h"

#include "DataCenter.h"
#include "DeviceFieldLimits.h"
#include "DeviceGroupList.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "Utf8LimitValidator.h"
#include "ui_ChangeDeviceNetWidget.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

namespace {

// One byte of the field is left for the terminator.
constexpr int kNetIpBytes = sizeof(RQ_NET_CONFIGURE::ip) - 1;

} // namespace

CChangeDeviceNetWidget::CChangeDeviceNetWidget(QWidget *parent) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_CChangeDeviceNetWidget>())
{
    // Cleared so that the buffers read as empty text and port 0 until SetInfo or OK fills them.
    std::memset(&m_netConfig, 0, sizeof m_netConfig);
    std::memset(m_loginUser, 0, sizeof m_loginUser);
    std::memset(m_loginPassword, 0, sizeof m_loginPassword);
    // The form is a dialog of its own inside the title dialog's body.
    auto *form = new QDialog(nullptr);
    // form starts without a parent; adding it to the body layout below gives it one, which then
    // deletes it.
    m_ui->setupUi(form);
    // The limits are given in bytes, because OK stores the text as UTF-8 in fixed byte fields,
    // where "é" takes two.
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_edUserName, devicefield::kUserBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_edPassWord, devicefield::kPasswordBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_edIp, kNetIpBytes);
    translate();
    bodyLayout()->addWidget(form);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
    m_ui->comboBox_group->hide();
    m_ui->m_lbGroup->hide();
    // The user name cannot be changed while editing; SetforAddPage enables it.
    m_ui->m_edUserName->setEnabled(false);
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_ui->m_btnOk, m_ui->m_btnCancel}) {
        button->setMinimumSize(76, 20);
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
    }
    connect(m_ui->m_btnOk, &QAbstractButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnOk);
    connect(m_ui->m_btnCancel, &QAbstractButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnCancel);
}

CChangeDeviceNetWidget::~CChangeDeviceNetWidget() = default;

void CChangeDeviceNetWidget::translate()
{
    // The mode picks the wording, so a translation made after SetforAddPage keeps the adding
    // titles.
    setTitle(Tr(m_addingMode ? QT_TR_NOOP("Dev.add new device")
                             : QT_TR_NOOP("Dev.change Net information of device")));
    m_ui->groupBox_3->setTitle(Tr("Dev.Device info"));
    m_ui->groupBox->setTitle(Tr("Dev.Login Info"));
    m_ui->groupBox_2->setTitle(
        Tr(m_addingMode ? QT_TR_NOOP("Dev.Device Group") : QT_TR_NOOP("Dev.Net Info")));
    m_ui->m_lbMAC->setText(Tr("Dev.Device MAC:"));
    m_ui->m_lbFAC->setText(Tr("Dev.Model:"));
    m_ui->m_lbUserName->setText(Tr("Dev.User name:"));
    m_ui->m_lbPassword->setText(Tr("Dev.PassWord:"));
    m_ui->m_lbIpAddr->setText(Tr("Dev.IP:"));
    m_ui->m_lbTcpPort->setText(Tr("Dev.Device port:"));
    if (m_addingMode)
        m_ui->m_lbGroup->setText(Tr("Dev.Group Name:"));
    m_ui->m_btnOk->setText(Tr("OK"));
    m_ui->m_btnCancel->setText(Tr("Cancel"));
}

void CChangeDeviceNetWidget::SetInfo(_DEVICE_INFO *info)
{
    if (!info)
        return;
    const QByteArray address = FixedText::Get(info->address);
    // A longer address would be cut into something that is not an address.
    const bool fits = address.size() <= kNetIpBytes;
    // An address that is too long leaves both the stored field and the edit box empty.
    FixedText::Copy(m_netConfig.ip, fits ? address : QByteArray());
    m_netConfig.tcpPort = static_cast<int32_t>(info->port);
    FixedText::Copy(m_loginUser, FixedText::Get(info->userName));
    FixedText::Copy(m_loginPassword, FixedText::Get(info->password));
    // Shows the stored copies rather than info's own fields, so the user sees what the buffers
    // hold.
    m_ui->m_edUserName->setText(QString::fromUtf8(FixedText::Get(m_loginUser)));
    m_ui->m_edPassWord->setText(QString::fromUtf8(FixedText::Get(m_loginPassword)));
    m_ui->m_lbMACinfo->setText(QString::fromUtf8(FixedText::Get(info->mac)));
    _SDK_ENABEL family;
    // Only a result of 0 sets the model label; otherwise it keeps its earlier text.
    if (CDataCenter::Instance()->GetSDKFacInfo(info->vendor, family) == 0)
        m_ui->m_lbFACinfo->setText(Tr(FixedText::Get(family.label).constData()));
    m_ui->m_edIp->setText(fits ? QString::fromUtf8(address) : QString());
    m_ui->m_edTCP->setText(QString::number(info->port));
}

void CChangeDeviceNetWidget::SetforAddPage(long rootGroupId)
{
    m_addingMode = true;
    m_ui->groupBox_2->setTitle(Tr("Dev.Device Group"));
    m_ui->m_lbGroup->setText(Tr("Dev.Group Name:"));
    // These are hidden, not removed: slot_onbtnOk still reads the address and port boxes in this
    // mode.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_ui->m_lbIpAddr, m_ui->m_lbTcpPort,
                                                            m_ui->m_edTCP, m_ui->m_edIp, m_ui->groupBox_3})
        widget->hide();
    m_ui->comboBox_group->show();
    m_ui->m_lbGroup->show();
    m_ui->m_edUserName->setEnabled(true);
    InitGroupCombox(rootGroupId, m_ui->comboBox_group, true);
    // Picks the first group; an empty list gives -1, which slot_onbtnOk turns into group 0.
    m_ui->comboBox_group->setCurrentIndex(m_ui->comboBox_group->count() > 0 ? 0 : -1);
    setTitle(Tr("Dev.add new device"));
}

void CChangeDeviceNetWidget::InitGroupCombox(long groupId, QComboBox *list, bool clear)
{
    FillDeviceGroupList(groupId, list, clear);
}

void CChangeDeviceNetWidget::slot_onbtnOk()
{
    FixedText::Copy(m_loginUser, m_ui->m_edUserName->text().toUtf8());
    FixedText::Copy(m_loginPassword, m_ui->m_edPassWord->text().toUtf8());
    FixedText::Copy(m_netConfig.ip, m_ui->m_edIp->text().toUtf8());
    const int index = m_ui->comboBox_group->currentIndex();
    m_groupId = index < 0 ? 0 : m_ui->comboBox_group->itemData(index).toLongLong();
    bool isNumber = false;
    // "8000" gives 8000; an empty box or "80a" fails to parse and gives 0.
    const int port = m_ui->m_edTCP->text().toInt(&isNumber);
    m_netConfig.tcpPort = isNumber ? port : 0;
    // Comes last, since accept() closes the dialog and whoever waits for it may read the members
    // at once.
    accept();
}

void CChangeDeviceNetWidget::slot_onbtnCancel()
{
    reject();
}
