#include "NetServiceXMWst.h"

#include "NetServiceFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

void Ui_NetServiceXMWst::setupUi(QWidget *NetServiceXMWst)
{
    NetServiceXMWst->setObjectName(QStringLiteral("NetServiceXMWst"));
    NetServiceXMWst->resize(366, 303);
    widget = new QWidget(NetServiceXMWst);
    widget->setObjectName(QStringLiteral("widget"));
    auto make = [&](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_enable_lb = make(new QLabel(widget), "m_enable_lb");
    m_enable_checkbox = make(new QCheckBox(widget), "m_enable_checkbox");
    m_domainname_lb = make(new QLabel(widget), "m_domainname_lb");
    m_domainname_le = make(new QLineEdit(widget), "m_domainname_le");
    m_port_lb = make(new QLabel(widget), "m_port_lb");
    m_spPort = make(new QSpinBox(widget), "m_spPort");
    m_spPort->setMinimumSize(80, 20);
    label = make(new QLabel(QStringLiteral("[1-65535]"), widget), "label");
    m_devid_lb = make(new QLabel(widget), "m_devid_lb");
    m_devid_le = make(new QLineEdit(widget), "m_devid_le");
    auto *grid = new QGridLayout;
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    grid->addWidget(m_domainname_lb, 1, 0);
    grid->addWidget(m_domainname_le, 1, 1, 1, 2);
    grid->addWidget(m_port_lb, 2, 0);
    grid->addWidget(m_spPort, 2, 1);
    grid->addWidget(label, 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    grid->addWidget(m_devid_lb, 3, 0);
    grid->addWidget(m_devid_le, 3, 1, 1, 2);
    m_save_btn = make(new QPushButton(QStringLiteral("OK"), widget), "m_save_btn");
    m_cancel_btn = make(new QPushButton(QStringLiteral("Cancel"), widget), "m_cancel_btn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save_btn);
    buttons->addWidget(m_cancel_btn);
    auto *column = new QVBoxLayout(widget);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
}

NetServiceXMWst::NetServiceXMWst(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceXMWst::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceXMWst::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceXMWst::slot_click_cancel);
}

NetServiceXMWst::~NetServiceXMWst()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceXMWst::InitUi()
{
    setTitle(NsFieldTr(QT_TR_NOOP("ConfigNet.QRNELL")));
    ui.m_enable_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.Enable")));
    ui.m_domainname_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.ServerDomainName")));
    ui.m_port_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.HostPort")));
    ui.m_spPort->setRange(1, 65535);
    ui.m_devid_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.DeviceID")));
    ui.m_save_btn->setText(NsFieldTr(QT_TR_NOOP("OK")));
    ui.m_cancel_btn->setText(NsFieldTr(QT_TR_NOOP("Cancel")));
    ui.m_devid_le->setReadOnly(true);
    NsFieldLimit(ui.m_domainname_le, kCloudServerBytes);
}

void NetServiceXMWst::SetEnable(bool on)
{
    ui.m_domainname_le->setEnabled(on);
    ui.m_spPort->setEnabled(on);
}

void NetServiceXMWst::SetCfg(const RQ_NetXMWSTConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui.m_domainname_le, m_cfg.serverDomainName, kCloudServerBytes);
    ui.m_spPort->setValue(m_cfg.hostPort);
    NsFieldShow(ui.m_devid_le, m_cfg.deviceId, kCloudDeviceIdBytes);
    SetEnable(m_cfg.enable != 0);
}

void NetServiceXMWst::SaveCfg()
{
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverDomainName, kCloudServerBytes, ui.m_domainname_le->text());
    m_cfg.hostPort = ui.m_spPort->value();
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
