/*
 * Edits the device's ARSP entries through one set of controls, switched by a type combo box.
 * SetCfg copies the record into m_cfg, notes the name of each used entry under its index in
 * m_names and hands the same pairs to the selector. UpdateArspType and SaveConfig then move values
 * between the controls and the entry that EntryOf finds for an index. Since EntryOf depends on
 * m_names, neither of them does anything before SetCfg has run.
 */
#include "NetServiceArsp.h"

#include "ui_NetServiceArsp.h"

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

NetServiceArsp::NetServiceArsp(QWidget *parent) :
    NsEntryDialog(parent), ui(std::make_unique<Ui_NetServiceArsp>())
{
    SetUpForm(*ui);
    m_selector.Bind(
        ui->m_type_combobox, [this](int entry) { UpdateArspType(entry); },
        [this](int entry) { SaveConfig(entry); });
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceArsp::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceArsp::slot_click_cancel);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceArsp::slot_click_enable_checkbox);
    connect(ui->m_type_combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceArsp::slot_change_typecombox);
}

// Defined here because deleting the unique_ptr's object needs the complete Ui_NetServiceArsp,
// which the header only forward-declares. Members are destroyed after this body, so the password
// edit can still be reached through ui.
NetServiceArsp::~NetServiceArsp()
{
    ui->m_pwd_le->clear();
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceArsp::InitUi()
{
    setTitle(ConfTr("ConfigNet.ARSPConfig"));
    ConfSetTexts({{ui->m_type_lb, QT_TR_NOOP("ConfigNet.ArspType")},
                  {ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_hostip_lb, QT_TR_NOOP("ConfigNet.HostIP")},
                  {ui->m_hostport_lb, QT_TR_NOOP("ConfigNet.TcpPort")},
                  {ui->m_httpport_lb, QT_TR_NOOP("ConfigNet.HttpPort")},
                  {ui->m_interval_lb, QT_TR_NOOP("ConfigNet.UpdateInterval")},
                  {ui->m_usernam_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_spTcpPort->setRange(1, 65535);
    ui->m_spHttpPort->setRange(1, 65535);
    ConfMaskEdit(ui->m_pwd_le);
    for (QLineEdit *edit : {ui->m_hostip_le, ui->m_username_le, ui->m_pwd_le})
        ConfLimitToField(edit, kNsArspText);
}

void NetServiceArsp::SetCfg(const RQ_NetARSPConfigAll &record)
{
    // Names left from an earlier record would let EntryOf accept indexes that the new one does not
    // offer.
    m_names.clear();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    std::vector<NsEntrySelector::Choice> choices;
    for (int k = 0; k < kNsArspEntries; ++k) {
        const QByteArray name = ConfFieldBytes(m_cfg.entries[k].typeName, kNsArspTypeText);
        // Only the exact text marks a free slot.
        if (name == "None")
            continue;
        choices.push_back({QString::fromUtf8(name), k});
        m_names[k] = name;
    }
    // Comes after the loop so that m_names is complete before the selector can ask for an entry.
    m_selector.SetUp(choices);
}

// Goes from index to name to entry, comparing bytes exactly. If entries 1 and 3 carry the same
// name, both are listed and both lead to entry 1. Null means the index was not offered.
RQ_NetARSPConfig *NetServiceArsp::EntryOf(int entry)
{
    const auto name = m_names.find(entry);
    if (name == m_names.end())
        return nullptr;
    for (RQ_NetARSPConfig &e : m_cfg.entries)
        if (ConfFieldBytes(e.typeName, kNsArspTypeText) == name->second)
            return &e;
    return nullptr;
}

void NetServiceArsp::UpdateArspType(int entry)
{
    const RQ_NetARSPConfig *e = EntryOf(entry);
    if (!e)
        return;
    ui->m_enable_checkbox->setChecked(e->enable != 0);
    ui->m_hostip_le->setText(ConfFieldText(e->serverName, kNsArspText));
    ui->m_spTcpPort->setValue(e->tcpPort);
    ui->m_spHttpPort->setValue(e->httpPort);
    ui->m_interval_le->setText(QString::number(e->interval));
    ui->m_username_le->setText(ConfFieldText(e->userName, kNsArspText));
    ui->m_pwd_le->setText(ConfFieldText(e->password, kNsArspText));
    // Called directly because setChecked does not emit clicked, so the slot would not bring the
    // other controls into line.
    SetEnable(e->enable != 0);
}

void NetServiceArsp::SaveConfig(int entry)
{
    RQ_NetARSPConfig *e = EntryOf(entry);
    if (!e)
        return;
    e->enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    e->tcpPort = ui->m_spTcpPort->value();
    e->httpPort = ui->m_spHttpPort->value();
    // The interval is free text: "30" gives 30, while empty text, letters or a number too large
    // for int make toInt fail and store 0.
    bool ok = false;
    const int interval = ui->m_interval_le->text().toInt(&ok);
    e->interval = ok ? interval : 0;
    NsFieldStore(e->serverName, kNsArspText, ui->m_hostip_le->text());
    NsFieldStore(e->userName, kNsArspText, ui->m_username_le->text());
    NsFieldStore(e->password, kNsArspText, ui->m_pwd_le->text());
}

void NetServiceArsp::SetEnable(bool on)
{
    ui->m_hostip_le->setEnabled(on);
    ui->m_spTcpPort->setEnabled(on);
    ui->m_spHttpPort->setEnabled(on);
    ui->m_interval_le->setEnabled(on);
    ui->m_username_le->setEnabled(on);
    ui->m_pwd_le->setEnabled(on);
}

void NetServiceArsp::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

} // namespace wdconf
