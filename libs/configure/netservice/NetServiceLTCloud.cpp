#include "NetServiceLTCloud.h"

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

void Ui_NetServiceLTCloud::setupUi(QWidget *NetServiceLTCloud)
{
    NetServiceLTCloud->setObjectName(QStringLiteral("NetServiceLTCloud"));
    NetServiceLTCloud->resize(432, 295);
    widget = new QWidget(NetServiceLTCloud);
    widget->setObjectName(QStringLiteral("widget"));
    auto make = [&](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_enable_lb = make(new QLabel(widget), "m_enable_lb");
    m_enable_checkbox = make(new QCheckBox(widget), "m_enable_checkbox");
    m_server_lb = make(new QLabel(widget), "m_server_lb");
    m_server_le = make(new QLineEdit(widget), "m_server_le");
    m_cloudport_lb = make(new QLabel(widget), "m_cloudport_lb");
    m_spinBox_Port = make(new QSpinBox(widget), "m_spinBox_Port");
    m_spinBox_Port->setMinimumSize(20, 20);
    label = make(new QLabel(QStringLiteral("[1-65535]"), widget), "label");
    m_devid_lb = make(new QLabel(widget), "m_devid_lb");
    m_devid_le = make(new QLineEdit(widget), "m_devid_le");
    auto *grid = new QGridLayout;
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    grid->addWidget(m_server_lb, 1, 0);
    grid->addWidget(m_server_le, 1, 1, 1, 2);
    grid->addWidget(m_cloudport_lb, 2, 0);
    grid->addWidget(m_spinBox_Port, 2, 1);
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

NetServiceLTCloud::NetServiceLTCloud(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceLTCloud::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceLTCloud::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceLTCloud::slot_click_cancel);
}

NetServiceLTCloud::~NetServiceLTCloud()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceLTCloud::InitUi()
{
    setTitle(NsFieldTr(QT_TR_NOOP("ConfigNet.CloudConfig")));
    ui.m_enable_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.Enable")));
    ui.m_server_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.ServerName")));
    ui.m_cloudport_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.HostPort")));
    ui.m_spinBox_Port->setRange(1, 65535);
    ui.m_devid_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.DeviceID")));
    ui.m_save_btn->setText(NsFieldTr(QT_TR_NOOP("OK")));
    ui.m_cancel_btn->setText(NsFieldTr(QT_TR_NOOP("Cancel")));
    ui.m_devid_le->setReadOnly(true);
    NsFieldLimit(ui.m_server_le, kCloudServerBytes);
}

void NetServiceLTCloud::SetEnable(bool on)
{
    ui.m_server_le->setEnabled(on);
    ui.m_spinBox_Port->setEnabled(on);
}

void NetServiceLTCloud::SetCfg(const RQ_NetLTConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui.m_server_le, m_cfg.serverName, kCloudServerBytes);
    ui.m_spinBox_Port->setValue(m_cfg.hostPort);
    NsFieldShow(ui.m_devid_le, m_cfg.deviceId, kCloudDeviceIdBytes);
    SetEnable(m_cfg.enable != 0);
}

void NetServiceLTCloud::SaveCfg()
{
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverName, kCloudServerBytes, ui.m_server_le->text());
    m_cfg.hostPort = ui.m_spinBox_Port->value();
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
