/*
 * Edits the device's DDNS settings, using two records that are joined by type name. The function
 * record says which types are offered and in what order, and the settings record holds the values.
 * SetCfg copies both and gives the selector one choice per supported type, numbered by its
 * position among the names. UpdateDDNSType and SaveConfig translate that position with EntryOf and
 * move values between the controls and the matching entry in m_cfg.
 */
#include "NetServiceDDNS.h"

#include "ui_NetServiceDDNS.h"

#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace wdconf {

namespace {

// Keeps the count from the record within the typeNames array, so the loop in SetCfg cannot run
// past it: -1 becomes 0, 3 stays 3 and 9 becomes 5.
int DdnsTypeCount(int32_t count)
{
    return count < 0 ? 0 : count > kNsDdnsTypes ? kNsDdnsTypes : count;
}

} // namespace

NetServiceDDNS::NetServiceDDNS(QWidget *parent) :
    NsEntryDialog(parent), ui(std::make_unique<Ui_NetServiceDDNS>())
{
    SetUpForm(*ui);
    m_selector.Bind(
        ui->m_ddnstype_combobox, [this](int position) { UpdateDDNSType(position); },
        [this](int position) { SaveConfig(position); });
    InitUi();
    std::memset(&m_functions, 0, sizeof m_functions);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    // Never shown; they carry the entry's server name and port through.
    ui->m_servername_lineedit->hide();
    ui->m_serverport_lineedit->hide();
    ui->m_servername_lb->hide();
    ui->m_port_lb->hide();
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceDDNS::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceDDNS::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceDDNS::slot_click_cancel);
    connect(ui->m_ddnstype_combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceDDNS::slot_change_typecombox);
}

// Only m_cfg is wiped, as it holds the passwords; m_functions has just a count and type names. The
// edit is still alive here because ui is destroyed after this body.
NetServiceDDNS::~NetServiceDDNS()
{
    ui->m_ddnspwd_lineedit->clear();
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceDDNS::InitUi()
{
    setTitle(ConfTr("ConfigNet.DDNS"));
    ConfSetTexts({{ui->m_dnstype_lb, QT_TR_NOOP("ConfigNet.DDNSType")},
                  {ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_domain_lb, QT_TR_NOOP("ConfigNet.DomainName")},
                  {ui->m_ddnsname_lb, QT_TR_NOOP("ConfigNet.DDNSName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")},
                  {ui->m_servername_lb, QT_TR_NOOP("ConfigNet.ServerName")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.DDNSServerPort")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ConfMaskEdit(ui->m_ddnspwd_lineedit);
    for (QLineEdit *edit : {ui->m_domainname_lineedit, ui->m_ddnsname_lineedit, ui->m_ddnspwd_lineedit,
                            ui->m_servername_lineedit})
        ConfLimitToField(edit, kNsDdnsText);
}

void NetServiceDDNS::SetCfg(const RQ_DDNSServiceFunction &functions, const RQ_NetDDNSConfigALL &record)
{
    // Kept for as long as the dialog lives, because EntryOf looks up the type name again on each
    // call.
    std::memcpy(&m_functions, &functions, sizeof m_functions);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    std::vector<NsEntrySelector::Choice> choices;
    for (int t = 0; t < DdnsTypeCount(m_functions.count); ++t)
        choices.push_back({ConfFieldText(m_functions.typeNames[t], kNsDdnsText), t});
    m_selector.SetUp(choices);
}

// The two records need not share an order. If the supported names are "A", "B" and the settings
// entries start with "B", position 1 leads to entry 0. With duplicate type names the first entry
// wins.
RQ_NetDDNSConfig *NetServiceDDNS::EntryOf(int position)
{
    if (position < 0 || position >= kNsDdnsTypes)
        return nullptr;
    const QByteArray name = ConfFieldBytes(m_functions.typeNames[position], kNsDdnsText);
    for (RQ_NetDDNSConfig &entry : m_cfg.entries)
        if (ConfFieldBytes(entry.typeName, kNsDdnsText) == name)
            return &entry;
    return nullptr;
}

void NetServiceDDNS::UpdateDDNSType(int position)
{
    const RQ_NetDDNSConfig *entry = EntryOf(position);
    // Set on both paths, so the box works again when the user moves from a type without an entry
    // to one that has it.
    ui->m_enable_checkbox->setEnabled(entry != nullptr);
    if (!entry) {
        ui->m_enable_checkbox->setChecked(false);
        for (QLineEdit *edit : {ui->m_domainname_lineedit, ui->m_ddnsname_lineedit, ui->m_ddnspwd_lineedit,
                                ui->m_servername_lineedit, ui->m_serverport_lineedit})
            edit->clear();
        SetEnable(false);
        return;
    }
    ui->m_enable_checkbox->setChecked(entry->enable != 0);
    ui->m_domainname_lineedit->setText(ConfFieldText(entry->domainName, kNsDdnsText));
    ui->m_servername_lineedit->setText(ConfFieldText(entry->serverName, kNsDdnsText));
    ui->m_ddnsname_lineedit->setText(ConfFieldText(entry->userName, kNsDdnsText));
    ui->m_ddnspwd_lineedit->setText(ConfFieldText(entry->password, kNsDdnsText));
    // Plain text carries the port without a range limit, so values a port spin box would clamp,
    // such as 0, return unchanged through toInt in SaveConfig.
    ui->m_serverport_lineedit->setText(QString::number(entry->port));
    SetEnable(entry->enable != 0);
}

// Writes whatever the controls hold, the hidden server name and port included. UpdateDDNSType must
// therefore have filled them for the same position first, or another type's values would go into
// this entry.
void NetServiceDDNS::SaveConfig(int position)
{
    RQ_NetDDNSConfig *entry = EntryOf(position);
    if (!entry)
        return;
    entry->enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(entry->domainName, kNsDdnsText, ui->m_domainname_lineedit->text());
    NsFieldStore(entry->serverName, kNsDdnsText, ui->m_servername_lineedit->text());
    NsFieldStore(entry->userName, kNsDdnsText, ui->m_ddnsname_lineedit->text());
    NsFieldStore(entry->password, kNsDdnsText, ui->m_ddnspwd_lineedit->text());
    bool ok = false;
    const int port = ui->m_serverport_lineedit->text().toInt(&ok);
    entry->port = ok ? port : 0;
}

// Leaves the enable box itself alone, since the user needs it to switch the entry back on.
void NetServiceDDNS::SetEnable(bool on)
{
    for (QLineEdit *edit : {ui->m_domainname_lineedit, ui->m_ddnsname_lineedit, ui->m_ddnspwd_lineedit,
                            ui->m_servername_lineedit, ui->m_serverport_lineedit})
        edit->setEnabled(on);
}

void NetServiceDDNS::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

} // namespace wdconf
