/*
 * Edits the RTSP switch and port. SetCfg loads the record into m_cfg and the form, the checkbox
 * greys the port out or brings it back, and Save puts both values into m_cfg before accepting.
 * Cancel leaves m_cfg as loaded, and the reserved bytes are kept in either case.
 */
#include "NetServiceRtsp.h"

#include "ui_NetServiceRtsp.h"

#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

NetServiceRtsp::NetServiceRtsp(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceRtsp>())
{
    SetUpForm(*ui);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    InitUi();
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceRtsp::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceRtsp::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceRtsp::slot_click_cancel);
}

NetServiceRtsp::~NetServiceRtsp() = default;

void NetServiceRtsp::InitUi()
{
    setTitle(ConfTr("ConfigNet.RTSP"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // The range has to be set before SetCfg calls setValue, because a spin box clamps to its range
    // and QSpinBox starts with 0 to 99: a port of 554 would show as 99. With this range a port of
    // 0 shows as 1.
    ui->m_spinBox_Port->setRange(1, 65535);
}

void NetServiceRtsp::SetCfg(const RQ_NetRTSPConfig &record)
{
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui->m_spinBox_Port->setEnabled(m_cfg.enable != 0);
    ui->m_spinBox_Port->setValue(m_cfg.port);
}

void NetServiceRtsp::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    m_cfg.port = ui->m_spinBox_Port->value();
}

void NetServiceRtsp::slot_click_enable_checkbox(bool checked)
{
    ui->m_spinBox_Port->setEnabled(checked);
}

void NetServiceRtsp::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceRtsp::slot_click_cancel() { reject(); }

} // namespace wdconf
