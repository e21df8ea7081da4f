#include "NetServiceUpnp.h"

#include "NetServiceFields.h"

#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace wdconf {

void Ui_NetServiceUpnp::setupUi(QWidget *NetServiceUpnp)
{
    widget = NsFormWidget(NetServiceUpnp, "NetServiceUpnp", 422, 248);
    auto *outer = new QGridLayout(widget);
    auto *grid = new QGridLayout;
    const struct {
        QLabel **label;
        const char *labelName;
        QLineEdit **edit;
        const char *editName;
    } rows[] = {
        {&m_httpport_lb, "m_httpport_lb", &m_httpport_le, "m_httpport_le"},
        {&m_tcpport_lb, "m_tcpport_lb", &m_tcpport_le, "m_tcpport_le"},
        {&m_mobileport_lb, "m_mobileport_lb", &m_mobileport_le, "m_mobileport_le"},
    };
    m_enable_lb = ConfMake<QLabel>(widget, "m_enable_lb");
    m_enable_checkbox = ConfMake<QCheckBox>(widget, "m_enable_checkbox");
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    int row = 1;
    for (const auto &r : rows) {
        *r.label = ConfMake<QLabel>(widget, r.labelName);
        *r.edit = ConfMake<QLineEdit>(widget, r.editName);
        grid->addWidget(*r.label, row, 0);
        grid->addWidget(*r.edit, row, 1);
        ++row;
    }
    outer->addLayout(grid, 1, 0);
    m_upnptip_lb = ConfMake<QLabel>(widget, "m_upnptip_lb");
    m_upnptip_lb->setWordWrap(true);
    outer->addWidget(m_upnptip_lb, 2, 0);
    outer->addLayout(NsFormButtons(widget, m_save_btn, m_cancel_btn), 3, 0);
}

NetServiceUpnp::NetServiceUpnp(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    InitUi();
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceUpnp::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceUpnp::slot_click_cancel);
}

NetServiceUpnp::~NetServiceUpnp() = default;

void NetServiceUpnp::InitUi()
{
    setTitle(ConfTr("ConfigNet.UPNP"));
    ui.m_httpport_le->setReadOnly(true);
    ui.m_tcpport_le->setReadOnly(true);
    ui.m_mobileport_le->setReadOnly(true);
    NsFormTexts({{ui.m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                 {ui.m_upnptip_lb, QT_TR_NOOP("ConfigNet.UPNPTip")},
                 {ui.m_httpport_lb, QT_TR_NOOP("ConfigNet.HttpPort")},
                 {ui.m_tcpport_lb, QT_TR_NOOP("ConfigNet.TcpPort")},
                 {ui.m_mobileport_lb, QT_TR_NOOP("ConfigNet.MobilePort")}});
    NsFormButtonTexts(ui.m_save_btn, ui.m_cancel_btn);
}

void NetServiceUpnp::SetCfg(const RQ_NetUPNPConfig &record)
{
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    const bool reported = m_cfg.state != 0;
    ui.m_httpport_le->setText(QString::number(reported ? m_cfg.httpPort : 0));
    ui.m_tcpport_le->setText(QString::number(reported ? m_cfg.tcpPort : 0));
    ui.m_mobileport_le->setText(QString::number(reported ? m_cfg.mobilePort : 0));
}

void NetServiceUpnp::SaveCfg() { m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0; }

void NetServiceUpnp::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceUpnp::slot_click_cancel() { reject(); }

} // namespace wdconf
