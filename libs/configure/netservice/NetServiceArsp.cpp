#include "NetServiceArsp.h"

#include "NetServiceFields.h"

#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

void Ui_NetServiceArsp::setupUi(QWidget *NetServiceArsp)
{
    widget = NsFormWidget(NetServiceArsp, "NetServiceArsp", 361, 396);
    m_type_lb = ConfMake<QLabel>(widget, "m_type_lb");
    m_type_combobox = ConfMake<QComboBox>(widget, "m_type_combobox");
    auto *typeRow = new QGridLayout;
    typeRow->addWidget(m_type_lb, 0, 0);
    typeRow->addWidget(m_type_combobox, 0, 1);
    m_enable_lb = ConfMake<QLabel>(widget, "m_enable_lb");
    m_enable_checkbox = ConfMake<QCheckBox>(widget, "m_enable_checkbox");
    m_hostip_lb = ConfMake<QLabel>(widget, "m_hostip_lb");
    m_hostip_le = ConfMake<QLineEdit>(widget, "m_hostip_le");
    m_hostport_lb = ConfMake<QLabel>(widget, "m_hostport_lb");
    m_spTcpPort = ConfMake<QSpinBox>(widget, "m_spTcpPort");
    label = ConfNamed(new QLabel(QStringLiteral("[1-65535]"), widget), "label");
    m_httpport_lb = ConfMake<QLabel>(widget, "m_httpport_lb");
    // As high as the form has it, but not cut to 50 pixels wide: the
    // translated label would lose letters.
    m_httpport_lb->setMaximumHeight(20);
    m_spHttpPort = ConfMake<QSpinBox>(widget, "m_spHttpPort");
    label_2 = ConfNamed(new QLabel(QStringLiteral("[1-65535]"), widget), "label_2");
    m_interval_lb = ConfMake<QLabel>(widget, "m_interval_lb");
    m_interval_le = ConfMake<QLineEdit>(widget, "m_interval_le");
    m_usernam_lb = ConfMake<QLabel>(widget, "m_usernam_lb");
    m_username_le = ConfMake<QLineEdit>(widget, "m_username_le");
    m_pwd_lb = ConfMake<QLabel>(widget, "m_pwd_lb");
    m_pwd_le = ConfMake<QLineEdit>(widget, "m_pwd_le");
    auto *grid = new QGridLayout;
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    grid->addWidget(m_hostip_lb, 1, 0);
    grid->addWidget(m_hostip_le, 1, 1, 1, 3);
    grid->addWidget(m_hostport_lb, 2, 0);
    grid->addWidget(m_spTcpPort, 2, 1);
    grid->addWidget(label, 2, 2);
    grid->addWidget(m_httpport_lb, 3, 0);
    grid->addWidget(m_spHttpPort, 3, 1);
    grid->addWidget(label_2, 3, 2);
    grid->addWidget(m_interval_lb, 4, 0);
    grid->addWidget(m_interval_le, 4, 1);
    grid->addWidget(m_usernam_lb, 5, 0);
    grid->addWidget(m_username_le, 5, 1);
    grid->addWidget(m_pwd_lb, 6, 0);
    grid->addWidget(m_pwd_le, 6, 1);
    auto *buttons = NsFormButtons(widget, m_save_btn, m_cancel_btn);
    auto *column = new QVBoxLayout(widget);
    column->addLayout(typeRow);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
}

NetServiceArsp::NetServiceArsp(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    m_selector.Bind(ui.m_type_combobox, [this](int entry) { UpdateArspType(entry); },
                    [this](int entry) { SaveConfig(entry); });
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceArsp::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceArsp::slot_click_cancel);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceArsp::slot_click_enable_checkbox);
    connect(ui.m_type_combobox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceArsp::slot_change_typecombox);
}

NetServiceArsp::~NetServiceArsp()
{
    ui.m_pwd_le->clear();
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceArsp::InitUi()
{
    setTitle(ConfTr("ConfigNet.ARSPConfig"));
    NsFormTexts({{ui.m_type_lb, QT_TR_NOOP("ConfigNet.ArspType")},
                 {ui.m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                 {ui.m_hostip_lb, QT_TR_NOOP("ConfigNet.HostIP")},
                 {ui.m_hostport_lb, QT_TR_NOOP("ConfigNet.TcpPort")},
                 {ui.m_httpport_lb, QT_TR_NOOP("ConfigNet.HttpPort")},
                 {ui.m_interval_lb, QT_TR_NOOP("ConfigNet.UpdateInterval")},
                 {ui.m_usernam_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                 {ui.m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")}});
    NsFormButtonTexts(ui.m_save_btn, ui.m_cancel_btn);
    ui.m_spTcpPort->setRange(1, 65535);
    ui.m_spHttpPort->setRange(1, 65535);
    ConfMaskEdit(ui.m_pwd_le);
    for (QLineEdit *edit : {ui.m_hostip_le, ui.m_username_le, ui.m_pwd_le})
        ConfLimitToField(edit, kNsArspText);
}

void NetServiceArsp::SetCfg(const RQ_NetARSPConfigAll &record)
{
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
    m_selector.SetUp(choices);
}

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
    ui.m_enable_checkbox->setChecked(e->enable != 0);
    ui.m_hostip_le->setText(ConfFieldText(e->serverName, kNsArspText));
    ui.m_spTcpPort->setValue(e->tcpPort);
    ui.m_spHttpPort->setValue(e->httpPort);
    ui.m_interval_le->setText(QString::number(e->interval));
    ui.m_username_le->setText(ConfFieldText(e->userName, kNsArspText));
    ui.m_pwd_le->setText(ConfFieldText(e->password, kNsArspText));
    SetEnable(e->enable != 0);
}

void NetServiceArsp::SaveConfig(int entry)
{
    RQ_NetARSPConfig *e = EntryOf(entry);
    if (!e)
        return;
    e->enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    e->tcpPort = ui.m_spTcpPort->value();
    e->httpPort = ui.m_spHttpPort->value();
    bool ok = false;
    const int interval = ui.m_interval_le->text().toInt(&ok);
    e->interval = ok ? interval : 0;
    NsFieldStore(e->serverName, kNsArspText, ui.m_hostip_le->text());
    NsFieldStore(e->userName, kNsArspText, ui.m_username_le->text());
    NsFieldStore(e->password, kNsArspText, ui.m_pwd_le->text());
}

void NetServiceArsp::SetEnable(bool on)
{
    ui.m_hostip_le->setEnabled(on);
    ui.m_spTcpPort->setEnabled(on);
    ui.m_spHttpPort->setEnabled(on);
    ui.m_interval_le->setEnabled(on);
    ui.m_username_le->setEnabled(on);
    ui.m_pwd_le->setEnabled(on);
}

void NetServiceArsp::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

void NetServiceArsp::slot_change_typecombox(int index) { m_selector.Switch(index); }

void NetServiceArsp::slot_click_save()
{
    m_selector.SaveCurrent();
    accept();
}

void NetServiceArsp::slot_click_cancel() { reject(); }

} // namespace wdconf
