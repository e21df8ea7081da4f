/*
 * Shows a UPnP record and lets the user change its switch alone. SetCfg copies the record into
 * m_cfg and fills the form; Save writes the switch back to m_cfg and accepts, Cancel rejects. The
 * three port fields are read-only.
 */
#include "NetServiceUpnp.h"

#include "ui_NetServiceUpnp.h"

#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace wdconf {

NetServiceUpnp::NetServiceUpnp(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceUpnp>())
{
    SetUpForm(*ui);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    InitUi();
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceUpnp::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceUpnp::slot_click_cancel);
}

NetServiceUpnp::~NetServiceUpnp() = default;

void NetServiceUpnp::InitUi()
{
    setTitle(ConfTr("ConfigNet.UPNP"));
    ui->m_httpport_le->setReadOnly(true);
    ui->m_tcpport_le->setReadOnly(true);
    ui->m_mobileport_le->setReadOnly(true);
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_upnptip_lb, QT_TR_NOOP("ConfigNet.UPNPTip")},
                  {ui->m_httpport_lb, QT_TR_NOOP("ConfigNet.HttpPort")},
                  {ui->m_tcpport_lb, QT_TR_NOOP("ConfigNet.TcpPort")},
                  {ui->m_mobileport_lb, QT_TR_NOOP("ConfigNet.MobilePort")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
}

// The ports count only while state is non-zero. With state 0 and httpPort 8080 the field shows 0,
// yet m_cfg still holds 8080, so the display never alters the record.
void NetServiceUpnp::SetCfg(const RQ_NetUPNPConfig &record)
{
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    const bool reported = m_cfg.state != 0;
    ui->m_httpport_le->setText(QString::number(reported ? m_cfg.httpPort : 0));
    ui->m_tcpport_le->setText(QString::number(reported ? m_cfg.tcpPort : 0));
    ui->m_mobileport_le->setText(QString::number(reported ? m_cfg.mobilePort : 0));
}

// Leaves state and the ports as SetCfg copied them; reading them back from the form would replace
// hidden ports with the zeros on display.
void NetServiceUpnp::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
}

void NetServiceUpnp::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceUpnp::slot_click_cancel() { reject(); }

} // namespace wdconf
