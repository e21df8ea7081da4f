#include "NetServicePPPOE.h"

#include "NetServiceFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

void Ui_NetServicePPPOE::setupUi(QWidget *NetServicePPPOE)
{
    NetServicePPPOE->setObjectName(QStringLiteral("NetServicePPPOE"));
    NetServicePPPOE->resize(390, 320);
    widget = new QWidget(NetServicePPPOE);
    widget->setObjectName(QStringLiteral("widget"));
    auto make = [&](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_enable_lb = make(new QLabel(widget), "m_enable_lb");
    m_enable_checkbox = make(new QCheckBox(widget), "m_enable_checkbox");
    m_username_lb = make(new QLabel(widget), "m_username_lb");
    m_username_le = make(new QLineEdit(widget), "m_username_le");
    m_pwd_lb = make(new QLabel(widget), "m_pwd_lb");
    m_pwd_le = make(new QLineEdit(widget), "m_pwd_le");
    m_ip_lb = make(new QLabel(widget), "m_ip_lb");
    m_ip_le = make(new QLineEdit(widget), "m_ip_le");
    m_ip_le->setReadOnly(true);
    auto *grid = new QGridLayout;
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 1);
    grid->addWidget(m_username_lb, 1, 0);
    grid->addWidget(m_username_le, 1, 1);
    grid->addWidget(m_pwd_lb, 2, 0);
    grid->addWidget(m_pwd_le, 2, 1);
    grid->addWidget(m_ip_lb, 3, 0);
    grid->addWidget(m_ip_le, 3, 1);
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

NetServicePPPOE::NetServicePPPOE(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServicePPPOE::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServicePPPOE::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServicePPPOE::slot_click_cancel);
}

NetServicePPPOE::~NetServicePPPOE()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServicePPPOE::InitUi()
{
    setTitle(NsFieldTr(QT_TR_NOOP("ConfigNet.PPPoE")));
    ui.m_enable_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.Enable")));
    ui.m_username_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.FtpUserName")));
    ui.m_pwd_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.Passwd")));
    ui.m_ip_lb->setText(NsFieldTr(QT_TR_NOOP("ConfigNet.IPaddr")));
    ui.m_save_btn->setText(NsFieldTr(QT_TR_NOOP("OK")));
    ui.m_cancel_btn->setText(NsFieldTr(QT_TR_NOOP("Cancel")));
    NsFieldLimit(ui.m_username_le, kPppoeTextBytes);
    NsFieldLimit(ui.m_pwd_le, kPppoeTextBytes);
    NsFieldMask(ui.m_pwd_le);
}

void NetServicePPPOE::SetEnable(bool on)
{
    ui.m_username_le->setEnabled(on);
    ui.m_pwd_le->setEnabled(on);
}

void NetServicePPPOE::SetCfg(const RQ_NetPPPoEConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui.m_username_le, m_cfg.userName, kPppoeTextBytes);
    NsFieldShow(ui.m_pwd_le, m_cfg.password, kPppoeTextBytes);
    ui.m_ip_le->setText(NsFieldAddress(m_cfg.ipAddress.c));
    SetEnable(m_cfg.enable != 0);
}

void NetServicePPPOE::SaveCfg()
{
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.userName, kPppoeTextBytes, ui.m_username_le->text());
    NsFieldStore(m_cfg.password, kPppoeTextBytes, ui.m_pwd_le->text());
}

void NetServicePPPOE::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServicePPPOE::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServicePPPOE::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
