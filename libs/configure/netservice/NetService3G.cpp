/*
 * Edits one wireless dial-up record in a dialog. The caller fills it with SetCfg(), which keeps a
 * private copy in m_cfg and shows it in the widgets. Save writes the widgets back into that copy
 * and accepts, after which the caller takes the record from m_cfg; Cancel leaves the copy as it
 * was set.
 */
#include "NetService3G.h"

#include "ui_NetService3G.h"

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

// Values 0 to 5, in the order the device numbers them.
const char *const k3gNetTypeKeys[k3gNetTypes] = {
    QT_TR_NOOP("ConfigNet.AUTO"),   QT_TR_NOOP("ConfigNet.TD-SCDMA"), QT_TR_NOOP("ConfigNet.WCDMA"),
    QT_TR_NOOP("ConfigNet.CDMA1X"), QT_TR_NOOP("ConfigNet.GPRS"),     QT_TR_NOOP("ConfigNet.EVDO"),
};

} // namespace

NetService3G::NetService3G(QWidget *parent) : CTitleDialog(parent), ui(std::make_unique<Ui_NetService3G>())
{
    // The form's widgets exist only after this call, so it comes before InitUi() and the
    // connections.
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    // clicked() is emitted for the user's clicks but not for setChecked(), so SetCfg() has to call
    // SetEnable() itself.
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetService3G::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetService3G::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetService3G::slot_click_cancel);
}

NetService3G::~NetService3G()
{
    // The record holds the dial-up password.
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetService3G::InitUi()
{
    setTitle(ConfTr("ConfigNet.Wireless"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_type_lb, QT_TR_NOOP("ConfigNet.Type")},
                  {ui->m_ap_lb, QT_TR_NOOP("ConfigNet.WirelessAP")},
                  {ui->m_dialnum_lb, QT_TR_NOOP("ConfigNet.WirelessDialNum")},
                  {ui->m_username_lb, QT_TR_NOOP("Config.UserName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("Config.Password")},
                  {ui->m_ip_lb, QT_TR_NOOP("ConfigNet.IPaddr")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // The address is for display only; SaveCfg() never writes it back.
    ui->m_ip_le->setReadOnly(true);
    // The dial-up texts may fill their fields.
    for (QLineEdit *edit : {ui->m_ap_le, ui->m_dialnum_le, ui->m_username_le, ui->m_pwd_le})
        ConfLimitToField(edit, k3gTextBytes, ConfTextEnd::MayFill);
    ConfMaskEdit(ui->m_pwd_le);
}

// The check box itself stays usable, so a service that is off can be switched on again. Disabled
// fields keep their texts and are still saved.
void NetService3G::SetEnable(bool on)
{
    ui->m_type_combobox->setEnabled(on);
    for (QLineEdit *edit : {ui->m_ap_le, ui->m_dialnum_le, ui->m_username_le, ui->m_pwd_le})
        edit->setEnabled(on);
}

void NetService3G::SetCfg(const RQ_Net3GConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    // Emptied first, so a second SetCfg() does not list the types twice.
    ui->m_type_combobox->clear();
    for (int value = 0; value < k3gNetTypes; ++value)
        ui->m_type_combobox->addItem(ConfTr(k3gNetTypeKeys[value]), value);
    // A type outside the list leaves the list without a selection.
    ui->m_type_combobox->setCurrentIndex(m_cfg.netType >= 0 && m_cfg.netType < k3gNetTypes ? m_cfg.netType
                                                                                           : -1);
    NsFieldShow(ui->m_ap_le, m_cfg.apName, k3gTextBytes);
    NsFieldShow(ui->m_dialnum_le, m_cfg.dialNumber, k3gTextBytes);
    NsFieldShow(ui->m_username_le, m_cfg.userName, k3gTextBytes);
    NsFieldShow(ui->m_pwd_le, m_cfg.password, k3gTextBytes);
    ui->m_ip_le->setText(NsFieldAddress(m_cfg.ipAddress.c));
    SetEnable(m_cfg.enable != 0);
}

// Overwrites only the edited fields of the copy, so the rest goes back as it was read. A type of
// 7, for example, shows as no selection (index -1) and stays 7 unless the user picks one.
void NetService3G::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    // With no type chosen the device's value goes back as read.
    if (ui->m_type_combobox->currentIndex() >= 0)
        m_cfg.netType = ui->m_type_combobox->currentIndex();
    NsFieldStore(m_cfg.apName, k3gTextBytes, ui->m_ap_le->text(), ConfTextEnd::MayFill);
    NsFieldStore(m_cfg.dialNumber, k3gTextBytes, ui->m_dialnum_le->text(), ConfTextEnd::MayFill);
    NsFieldStore(m_cfg.userName, k3gTextBytes, ui->m_username_le->text(), ConfTextEnd::MayFill);
    NsFieldStore(m_cfg.password, k3gTextBytes, ui->m_pwd_le->text(), ConfTextEnd::MayFill);
}

void NetService3G::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetService3G::slot_click_save()
{
    // The record must be complete before accept() ends the modal run, because the caller reads
    // m_cfg right after it.
    SaveCfg();
    accept();
}

void NetService3G::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
