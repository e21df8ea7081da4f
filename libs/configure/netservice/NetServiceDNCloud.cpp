/*
 * Shows and edits a single cloud service record. SetCfg copies it into m_cfg and fills the
 * controls, and the save slot writes the switch and the server back before accepting. Cancelling
 * rejects without touching m_cfg, which then still holds what SetCfg loaded.
 */
#include "NetServiceDNCloud.h"

#include "ui_NetServiceDNCloud.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

NetServiceDNCloud::NetServiceDNCloud(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceDNCloud>())
{
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceDNCloud::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceDNCloud::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceDNCloud::slot_click_cancel);
}

NetServiceDNCloud::~NetServiceDNCloud()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceDNCloud::InitUi()
{
    setTitle(ConfTr("ConfigNet.CloudConfig"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_cloudserver_lb, QT_TR_NOOP("ConfigNet.CloudServer")},
                  {ui->m_devid_lb, QT_TR_NOOP("ConfigNet.DeviceID")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_devid_le->setReadOnly(true);
    // The same size limits typing here and storing in SaveCfg: 32 bytes, the 36 at which deviceId
    // starts less the 4 of enable.
    ConfLimitToField(ui->m_cloudserver_le, kCloudServerBytes);
}

void NetServiceDNCloud::SetEnable(bool on)
{
    ui->m_cloudserver_le->setEnabled(on);
}

void NetServiceDNCloud::SetCfg(const RQ_NetDanaleConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui->m_cloudserver_le, m_cfg.cloudServer, kCloudServerBytes);
    NsFieldShow(ui->m_devid_le, m_cfg.deviceId, kCloudDeviceIdBytes);
    // setChecked does not emit clicked, so the server edit is switched here as well as in the
    // slot.
    SetEnable(m_cfg.enable != 0);
}

// The device id is left out on purpose of the write-back, so it stays as read. Any non-zero enable
// value ends up as 1.
void NetServiceDNCloud::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.cloudServer, kCloudServerBytes, ui->m_cloudserver_le->text());
}

void NetServiceDNCloud::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServiceDNCloud::slot_click_save()
{
    // Must come before accept, so that m_cfg is already up to date when the dialog reports its
    // result.
    SaveCfg();
    accept();
}

void NetServiceDNCloud::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
