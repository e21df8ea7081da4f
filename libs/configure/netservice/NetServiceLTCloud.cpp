/*
 * Edits the second cloud service's record through a form. SetCfg copies the record into m_cfg and
 * fills the controls; OK runs SaveCfg to write enable, server and port back before accepting.
 * Cancel leaves m_cfg as it was loaded.
 */
#include "NetServiceLTCloud.h"

#include "ui_NetServiceLTCloud.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

NetServiceLTCloud::NetServiceLTCloud(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceLTCloud>())
{
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceLTCloud::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceLTCloud::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceLTCloud::slot_click_cancel);
}

NetServiceLTCloud::~NetServiceLTCloud()
{
    // The copy carries the device id and server, and is wiped before its memory is released.
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceLTCloud::InitUi()
{
    setTitle(ConfTr("ConfigNet.CloudConfig"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_server_lb, QT_TR_NOOP("ConfigNet.ServerName")},
                  {ui->m_cloudport_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    // A port outside the range is clamped when shown: 0 appears as 1, and OK stores 1.
    ui->m_spinBox_Port->setRange(1, 65535);
    ui->m_devid_lb->setText(ConfTr("ConfigNet.DeviceID"));
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_devid_le->setReadOnly(true);
    ConfLimitToField(ui->m_server_le, kCloudServerBytes);
}

// Leaves the device id alone, since it is read-only whether the service is on or off.
void NetServiceLTCloud::SetEnable(bool on)
{
    ui->m_server_le->setEnabled(on);
    ui->m_spinBox_Port->setEnabled(on);
}

void NetServiceLTCloud::SetCfg(const RQ_NetLTConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    // Setting the box from code does not emit clicked, so SetEnable is called at the end to match
    // the controls to it.
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui->m_server_le, m_cfg.serverName, kCloudServerBytes);
    ui->m_spinBox_Port->setValue(m_cfg.hostPort);
    NsFieldShow(ui->m_devid_le, m_cfg.deviceId, kCloudDeviceIdBytes);
    SetEnable(m_cfg.enable != 0);
}

// The device id is left out, so its bytes go back exactly as fetched. An unchanged server text
// also keeps its original bytes.
void NetServiceLTCloud::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverName, kCloudServerBytes, ui->m_server_le->text());
    m_cfg.hostPort = ui->m_spinBox_Port->value();
}

void NetServiceLTCloud::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServiceLTCloud::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceLTCloud::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
