/*
 * Lets the user edit the alarm-centre entries of one device record through a single set of
 * controls. SetCfg copies the record into m_cfg and offers the entries in use to the selector,
 * which is given UpdateAlarmCenterType to fill the controls and SaveConfig to store them. Both
 * methods take the entry's index in the record, and edits land in m_cfg. Fields that have no
 * control here keep the values SetCfg copied in.
 */
#include "NetServiceAlarmCenter.h"

#include "ui_NetServiceAlarmCenter.h"

#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

// The save, cancel and combo slots connected here are not declared in this class; they come from
// the NsEntryDialog base.
NetServiceAlarmCenter::NetServiceAlarmCenter(QWidget *parent) :
    NsEntryDialog(parent), ui(std::make_unique<Ui_NetServiceAlarmCenter>())
{
    SetUpForm(*ui);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    m_selector.Bind(
        ui->m_protocol_combobox, [this](int entry) { UpdateAlarmCenterType(entry); },
        [this](int entry) { SaveConfig(entry); });
    InitUi();
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this,
            &NetServiceAlarmCenter::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceAlarmCenter::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceAlarmCenter::slot_click_cancel);
    connect(ui->m_protocol_combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceAlarmCenter::slot_change_typecombox);
}

// The copy holds the entries' account passwords.
NetServiceAlarmCenter::~NetServiceAlarmCenter() { NsWipe(&m_cfg, sizeof m_cfg); }

void NetServiceAlarmCenter::InitUi()
{
    setTitle(ConfTr("ConfigNet.AlarmCenter"));
    ConfSetTexts({{ui->m_protocoltype_lb, QT_TR_NOOP("ConfigNet.Prototype")},
                  {ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_server_lb, QT_TR_NOOP("ConfigNet.ServerName")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.FtpHostPort")},
                  {ui->m_alarmreport_lb, QT_TR_NOOP("ConfigNet.AlarmReport")},
                  {ui->m_logreport_lb, QT_TR_NOOP("ConfigNet.LogReport")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // QSpinBox clamps setValue to its range, so a record port of 0 is shown as 1 and SaveConfig
    // then stores 1.
    ui->m_spinBox_Port->setRange(1, 65535);
    ConfLimitToField(ui->m_server_le, kNsAlarmCenterText);
}

void NetServiceAlarmCenter::SetCfg(const RQ_NetAlarmServerConfigAll &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    std::vector<NsEntrySelector::Choice> choices;
    for (int k = 0; k < kNsAlarmCenterEntries; ++k) {
        const QString name = ConfFieldText(m_cfg.entries[k].protocolName, kNsAlarmCenterProtocolText);
        // Only the exact text marks a free slot.
        if (name == QLatin1String("NONE"))
            continue;
        // The number kept with the name is the index in the record, not the row in the list. With
        // "NONE" in entry 1 and other names in 0 and 2, the second choice still carries 2.
        choices.push_back({name, k});
    }
    m_selector.SetUp(choices);
}

void NetServiceAlarmCenter::UpdateAlarmCenterType(int entry)
{
    // An index outside the array leaves the controls as they are.
    if (entry < 0 || entry >= kNsAlarmCenterEntries)
        return;
    const RQ_NetAlarmServerConfig &e = m_cfg.entries[entry];
    // setChecked does not emit clicked, so slot_click_enable_checkbox does not run when an entry
    // is loaded.
    ui->m_enable_checkbox->setChecked(e.enable != 0);
    ui->m_alarmreport_checkbox->setChecked(e.alarmReport != 0);
    ui->m_logreport_checkbox->setChecked(e.logReport != 0);
    ui->m_server_le->setText(ConfFieldText(e.serverName, kNsAlarmCenterText));
    ui->m_spinBox_Port->setValue(e.port);
}

void NetServiceAlarmCenter::SaveConfig(int entry)
{
    if (entry < 0 || entry >= kNsAlarmCenterEntries)
        return;
    RQ_NetAlarmServerConfig &e = m_cfg.entries[entry];
    e.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    e.logReport = ui->m_logreport_checkbox->isChecked() ? 1 : 0;
    e.alarmReport = ui->m_alarmreport_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(e.serverName, kNsAlarmCenterText, ui->m_server_le->text());
    e.port = ui->m_spinBox_Port->value();
}

void NetServiceAlarmCenter::slot_click_enable_checkbox(bool checked)
{
    ui->m_server_le->setEnabled(checked);
    ui->m_spinBox_Port->setEnabled(checked);
    ui->m_alarmreport_checkbox->setEnabled(checked);
    ui->m_logreport_checkbox->setEnabled(checked);
}

} // namespace wdconf
