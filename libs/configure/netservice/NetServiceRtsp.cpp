#include "NetServiceRtsp.h"

#include "NetServiceFields.h"

#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

void Ui_NetServiceRtsp::setupUi(QWidget *NetServiceRtsp)
{
    widget = NsFormWidget(NetServiceRtsp, "NetServiceRtsp", 309, 206);
    auto *grid = new QGridLayout;
    m_enable_lb = ConfMake<QLabel>(widget, "m_enable_lb");
    m_enable_checkbox = ConfMake<QCheckBox>(widget, "m_enable_checkbox");
    m_port_lb = ConfMake<QLabel>(widget, "m_port_lb");
    m_spinBox_Port = ConfMake<QSpinBox>(widget, "m_spinBox_Port");
    label = ConfNamed(new QLabel(QStringLiteral("[1-65535]"), widget), "label");
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    grid->addWidget(m_port_lb, 1, 0);
    grid->addWidget(m_spinBox_Port, 1, 1);
    grid->addWidget(label, 1, 2);
    NsFormColumn(widget, grid, NsFormButtons(widget, m_save_btn, m_cancel_btn));
}

NetServiceRtsp::NetServiceRtsp(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    InitUi();
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceRtsp::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceRtsp::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceRtsp::slot_click_cancel);
}

NetServiceRtsp::~NetServiceRtsp() = default;

void NetServiceRtsp::InitUi()
{
    setTitle(ConfTr("ConfigNet.RTSP"));
    NsFormTexts(
        {{ui.m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")}, {ui.m_port_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    NsFormButtonTexts(ui.m_save_btn, ui.m_cancel_btn);
    ui.m_spinBox_Port->setRange(1, 65535);
}

void NetServiceRtsp::SetCfg(const RQ_NetRTSPConfig &record)
{
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui.m_spinBox_Port->setEnabled(m_cfg.enable != 0);
    ui.m_spinBox_Port->setValue(m_cfg.port);
}

void NetServiceRtsp::SaveCfg()
{
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    m_cfg.port = ui.m_spinBox_Port->value();
}

void NetServiceRtsp::slot_click_enable_checkbox(bool checked) { ui.m_spinBox_Port->setEnabled(checked); }

void NetServiceRtsp::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceRtsp::slot_click_cancel() { reject(); }

} // namespace wdconf
