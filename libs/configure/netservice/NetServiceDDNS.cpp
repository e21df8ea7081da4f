#include "NetServiceDDNS.h"

#include "MultiLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

namespace {

QByteArray DdnsName(const char *field)
{
    const void *zero = std::memchr(field, 0, kNsDdnsText);
    return QByteArray(field, zero ? static_cast<int>(static_cast<const char *>(zero) - field) : kNsDdnsText);
}

int DdnsTypeCount(int32_t count)
{
    return count < 0 ? 0 : count > kNsDdnsTypes ? kNsDdnsTypes : count;
}

} // namespace

void Ui_NetServiceDDNS::setupUi(QWidget *NetServiceDDNS)
{
    NetServiceDDNS->setObjectName(QStringLiteral("NetServiceDDNS"));
    NetServiceDDNS->resize(393, 380);
    widget = new QWidget(NetServiceDDNS);
    widget->setObjectName(QStringLiteral("widget"));
    auto make = [&](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto *grid = new QGridLayout;
    m_dnstype_lb = make(new QLabel(widget), "m_dnstype_lb");
    m_ddnstype_combobox = make(new QComboBox(widget), "m_ddnstype_combobox");
    m_ddnstype_combobox->setMinimumWidth(100);
    m_enable_lb = make(new QLabel(widget), "m_enable_lb");
    m_enable_checkbox = make(new QCheckBox(widget), "m_enable_checkbox");
    m_domain_lb = make(new QLabel(widget), "m_domain_lb");
    m_domainname_lineedit = make(new QLineEdit(widget), "m_domainname_lineedit");
    m_ddnsname_lb = make(new QLabel(widget), "m_ddnsname_lb");
    m_ddnsname_lineedit = make(new QLineEdit(widget), "m_ddnsname_lineedit");
    m_pwd_lb = make(new QLabel(widget), "m_pwd_lb");
    m_ddnspwd_lineedit = make(new QLineEdit(widget), "m_ddnspwd_lineedit");
    m_servername_lb = make(new QLabel(widget), "m_servername_lb");
    m_servername_lineedit = make(new QLineEdit(widget), "m_servername_lineedit");
    m_port_lb = make(new QLabel(widget), "m_port_lb");
    m_serverport_lineedit = make(new QLineEdit(widget), "m_serverport_lineedit");
    m_serverport_lineedit->setInputMethodHints(Qt::ImhDigitsOnly);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {m_dnstype_lb, m_ddnstype_combobox},     {m_enable_lb, m_enable_checkbox},
        {m_domain_lb, m_domainname_lineedit},    {m_ddnsname_lb, m_ddnsname_lineedit},
        {m_pwd_lb, m_ddnspwd_lineedit},          {m_servername_lb, m_servername_lineedit},
        {m_port_lb, m_serverport_lineedit},
    };
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(r.first, row, 0);
        grid->addWidget(r.second, row, 1);
        ++row;
    }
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

NetServiceDDNS::NetServiceDDNS(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    m_selector.Bind(ui.m_ddnstype_combobox, [this](int position) { UpdateDDNSType(position); },
                    [this](int position) { SaveConfig(position); });
    InitUi();
    std::memset(&m_functions, 0, sizeof m_functions);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    // Never shown; they carry the entry's server name and port through.
    ui.m_servername_lineedit->hide();
    ui.m_serverport_lineedit->hide();
    ui.m_servername_lb->hide();
    ui.m_port_lb->hide();
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceDDNS::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceDDNS::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceDDNS::slot_click_cancel);
    connect(ui.m_ddnstype_combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceDDNS::slot_change_typecombox);
}

NetServiceDDNS::~NetServiceDDNS()
{
    ui.m_ddnspwd_lineedit->clear();
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceDDNS::InitUi()
{
    setTitle(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.DDNS")));
    ui.m_dnstype_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.DDNSType")));
    ui.m_enable_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.Enable")));
    ui.m_domain_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.DomainName")));
    ui.m_ddnsname_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.DDNSName")));
    ui.m_pwd_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.Passwd")));
    ui.m_servername_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.ServerName")));
    ui.m_port_lb->setText(CMultiLanguage::ConvertString(QStringLiteral("ConfigNet.DDNSServerPort")));
    ui.m_save_btn->setText(CMultiLanguage::ConvertString(QStringLiteral("OK")));
    ui.m_cancel_btn->setText(CMultiLanguage::ConvertString(QStringLiteral("Cancel")));
    NsFieldMask(ui.m_ddnspwd_lineedit);
    for (QLineEdit *edit : {ui.m_domainname_lineedit, ui.m_ddnsname_lineedit, ui.m_ddnspwd_lineedit,
                            ui.m_servername_lineedit})
        NsFieldLimit(edit, kNsDdnsText);
}

void NetServiceDDNS::SetCfg(const RQ_DDNSServiceFunction &functions, const RQ_NetDDNSConfigALL &record)
{
    std::memcpy(&m_functions, &functions, sizeof m_functions);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    std::vector<NsEntrySelector::Choice> choices;
    for (int t = 0; t < DdnsTypeCount(m_functions.count); ++t)
        choices.push_back({NsFieldText(m_functions.typeNames[t], kNsDdnsText), t});
    m_selector.SetUp(choices);
}

RQ_NetDDNSConfig *NetServiceDDNS::EntryOf(int position)
{
    if (position < 0 || position >= kNsDdnsTypes)
        return nullptr;
    const QByteArray name = DdnsName(m_functions.typeNames[position]);
    for (RQ_NetDDNSConfig &entry : m_cfg.entries)
        if (DdnsName(entry.typeName) == name)
            return &entry;
    return nullptr;
}

void NetServiceDDNS::UpdateDDNSType(int position)
{
    const RQ_NetDDNSConfig *entry = EntryOf(position);
    ui.m_enable_checkbox->setEnabled(entry != nullptr);
    if (!entry) {
        ui.m_enable_checkbox->setChecked(false);
        for (QLineEdit *edit : {ui.m_domainname_lineedit, ui.m_ddnsname_lineedit, ui.m_ddnspwd_lineedit,
                                ui.m_servername_lineedit, ui.m_serverport_lineedit})
            edit->clear();
        SetEnable(false);
        return;
    }
    ui.m_enable_checkbox->setChecked(entry->enable != 0);
    ui.m_domainname_lineedit->setText(NsFieldText(entry->domainName, kNsDdnsText));
    ui.m_servername_lineedit->setText(NsFieldText(entry->serverName, kNsDdnsText));
    ui.m_ddnsname_lineedit->setText(NsFieldText(entry->userName, kNsDdnsText));
    ui.m_ddnspwd_lineedit->setText(NsFieldText(entry->password, kNsDdnsText));
    ui.m_serverport_lineedit->setText(QString::number(entry->port));
    SetEnable(entry->enable != 0);
}

void NetServiceDDNS::SaveConfig(int position)
{
    RQ_NetDDNSConfig *entry = EntryOf(position);
    if (!entry)
        return;
    entry->enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(entry->domainName, kNsDdnsText, ui.m_domainname_lineedit->text());
    NsFieldStore(entry->serverName, kNsDdnsText, ui.m_servername_lineedit->text());
    NsFieldStore(entry->userName, kNsDdnsText, ui.m_ddnsname_lineedit->text());
    NsFieldStore(entry->password, kNsDdnsText, ui.m_ddnspwd_lineedit->text());
    bool ok = false;
    const int port = ui.m_serverport_lineedit->text().toInt(&ok);
    entry->port = ok ? port : 0;
}

void NetServiceDDNS::SetEnable(bool on)
{
    for (QLineEdit *edit : {ui.m_domainname_lineedit, ui.m_ddnsname_lineedit, ui.m_ddnspwd_lineedit,
                            ui.m_servername_lineedit, ui.m_serverport_lineedit})
        edit->setEnabled(on);
}

void NetServiceDDNS::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

void NetServiceDDNS::slot_change_typecombox(int index) { m_selector.Switch(index); }

void NetServiceDDNS::slot_click_save()
{
    m_selector.SaveCurrent();
    accept();
}

void NetServiceDDNS::slot_click_cancel() { reject(); }

} // namespace wdconf
