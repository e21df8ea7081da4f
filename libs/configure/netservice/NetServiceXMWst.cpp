/*
 * Edits a service record made of a switch, a server domain name and a port, and shows its device
 * ID. SetCfg copies the record into m_cfg and fills the form; Save writes the three editable
 * values back and accepts, while Cancel leaves m_cfg as loaded.
 */
#include "NetServiceXMWst.h"

#include "ui_NetServiceXMWst.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

NetServiceXMWst::NetServiceXMWst(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceXMWst>())
{
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceXMWst::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceXMWst::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceXMWst::slot_click_cancel);
}

// Zeroes the record copy before the dialog's memory goes.
NetServiceXMWst::~NetServiceXMWst()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceXMWst::InitUi()
{
    setTitle(ConfTr("ConfigNet.QRNELL"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_domainname_lb, QT_TR_NOOP("ConfigNet.ServerDomainName")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    // Must come before SetCfg sets the port, since the spin box clamps to its range: 8000 would
    // become 99 under the QSpinBox default, and 0 becomes 1 under this one.
    ui->m_spPort->setRange(1, 65535);
    ui->m_devid_lb->setText(ConfTr("ConfigNet.DeviceID"));
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_devid_le->setReadOnly(true);
    // No MayFill is passed here or in SaveCfg; the limit and the store must keep the same width
    // and text ending.
    ConfLimitToField(ui->m_domainname_le, kCloudServerBytes);
}

void NetServiceXMWst::SetEnable(bool on)
{
    ui->m_domainname_le->setEnabled(on);
    ui->m_spPort->setEnabled(on);
}

// Calls SetEnable itself, as setChecked emits no clicked signal and the server and port fields
// would otherwise not follow the loaded switch.
void NetServiceXMWst::SetCfg(const RQ_NetXMWSTConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui->m_domainname_le, m_cfg.serverDomainName, kCloudServerBytes);
    ui->m_spPort->setValue(m_cfg.hostPort);
    NsFieldShow(ui->m_devid_le, m_cfg.deviceId, kCloudDeviceIdBytes);
    SetEnable(m_cfg.enable != 0);
}

// The device ID is not read back from the form, so its bytes stay as loaded.
void NetServiceXMWst::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverDomainName, kCloudServerBytes, ui->m_domainname_le->text());
    m_cfg.hostPort = ui->m_spPort->value();
}

void NetServiceXMWst::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServiceXMWst::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceXMWst::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
