/*
 * Edits a PPPoE record through a form. SetCfg copies the record into m_cfg and fills the widgets
 * from it; Save writes the switch, user name and password back into m_cfg and accepts, while
 * Cancel rejects and leaves m_cfg as loaded. The other bytes, among them the address, pass through
 * m_cfg unchanged.
 */
#include "NetServicePPPOE.h"

#include "ui_NetServicePPPOE.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace wdconf {

NetServicePPPOE::NetServicePPPOE(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServicePPPOE>())
{
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServicePPPOE::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServicePPPOE::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServicePPPOE::slot_click_cancel);
}

// The record copy holds the account password, so its bytes are zeroed before the dialog's memory
// is released.
NetServicePPPOE::~NetServicePPPOE()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServicePPPOE::InitUi()
{
    setTitle(ConfTr("ConfigNet.PPPoE"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_username_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")},
                  {ui->m_ip_lb, QT_TR_NOOP("ConfigNet.IPaddr")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // The account's texts may fill their fields.
    ConfLimitToField(ui->m_username_le, kPppoeTextBytes, ConfTextEnd::MayFill);
    ConfLimitToField(ui->m_pwd_le, kPppoeTextBytes, ConfTextEnd::MayFill);
    ConfMaskEdit(ui->m_pwd_le);
}

void NetServicePPPOE::SetEnable(bool on)
{
    ui->m_username_le->setEnabled(on);
    ui->m_pwd_le->setEnabled(on);
}

// Ends with SetEnable because setChecked does not emit clicked, so the checkbox slot would not run
// and the two account fields would keep their former state.
void NetServicePPPOE::SetCfg(const RQ_NetPPPoEConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui->m_username_le, m_cfg.userName, kPppoeTextBytes);
    NsFieldShow(ui->m_pwd_le, m_cfg.password, kPppoeTextBytes);
    ui->m_ip_le->setText(NsFieldAddress(m_cfg.ipAddress.c));
    SetEnable(m_cfg.enable != 0);
}

// Both texts are stored with the same width and MayFill as the entry limits in InitUi; change them
// together. A tick is stored as 1, whatever non-zero value was read.
void NetServicePPPOE::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.userName, kPppoeTextBytes, ui->m_username_le->text(), ConfTextEnd::MayFill);
    NsFieldStore(m_cfg.password, kPppoeTextBytes, ui->m_pwd_le->text(), ConfTextEnd::MayFill);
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
