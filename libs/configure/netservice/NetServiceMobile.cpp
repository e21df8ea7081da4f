/*
 * Edits the port record for mobile clients. SetCfg loads the record into m_cfg and the controls,
 * including hidden ones, and SaveCfg reads them all back on OK. Whether a second port exists is
 * decided by m_cfg.hostPort2 being nonzero, both when showing and when saving.
 */
#include "NetServiceMobile.h"

#include "ui_NetServiceMobile.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>
#include <cstring>

namespace wdconf {

NetServiceMobile::NetServiceMobile(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceMobile>())
{
    SetUpPlacedForm(*ui);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    setTitle(ConfTr("ConfigNet.MobileConfig"));
    // The first port's controls: filled and written back, never shown.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{ui->label_2, ui->m_enable_lb, ui->m_enable_checkbox,
                                          ui->m_hostport_lb, ui->m_spHostPort1, ui->label})
        hidden->hide();
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_hostport_lb, QT_TR_NOOP("ConfigNet.HostPort")},
                  {ui->m_lumivoraport_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_spHostPort1->setRange(1, 65535);
    // This range also clamps what SetCfg shows: a second port of 70000 appears as 65535.
    ui->m_spHostPort2->setRange(1, 65535);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceMobile::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceMobile::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceMobile::slot_click_cancel);
}

NetServiceMobile::~NetServiceMobile()
{
    // Clears the dialog's copy of the record before its memory is released.
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceMobile::SetCfg(const RQ_NetMoblieConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui->m_spHostPort1->setEnabled(m_cfg.enable != 0);
    ui->m_spHostPort1->setValue(m_cfg.hostPort1);
    const bool second = m_cfg.hostPort2 != 0;
    // The split, both labels and the spin box appear or vanish together, so no label is left
    // without its control.
    for (QWidget *control : std::initializer_list<QWidget *>{ui->m_lumivora_split, ui->m_lumivoraport_lb,
                                                             ui->m_portrange_lb, ui->m_spHostPort2})
        control->setVisible(second);
    if (second) {
        // Read unsigned: a value past the signed range shows as the lower bound.
        const uint32_t port = m_cfg.hostPort2;
        // The cast is made only for values an int can hold: 8080 stays 8080, while 3000000000 is
        // shown as 1.
        ui->m_spHostPort2->setValue(port > static_cast<uint32_t>(INT_MAX) ? 1 : static_cast<int>(port));
    }
}

void NetServiceMobile::SaveCfg()
{
    m_cfg.hostPort1 = ui->m_spHostPort1->value();
    // hostPort2 still holds the value as read. When it is 0 the spin box was never filled, and
    // storing its value would turn "no second port" into a real port number.
    if (m_cfg.hostPort2 != 0)
        m_cfg.hostPort2 = static_cast<uint32_t>(ui->m_spHostPort2->value());
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
}

void NetServiceMobile::slot_click_enable_checkbox(bool checked)
{
    // The second port does not depend on the enable flag, so its spin box is left alone.
    ui->m_spHostPort1->setEnabled(checked);
}

void NetServiceMobile::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceMobile::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
