/*
 * Edits one FTP server record through a form. SetCfg copies the fetched record into m_cfg and
 * fills the controls from it; the slots then change only which controls are usable. SaveCfg, run
 * by OK just before accepting, writes the controls back into m_cfg, where the caller can read the
 * result. Cancel never calls it, so m_cfg stays as SetCfg left it.
 */
#include "NetServiceFtp.h"

#include "ui_NetServiceFtp.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"
#include "XType.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

NetServiceFtp::NetServiceFtp(QWidget *parent) : CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceFtp>())
{
    // The form is set up first because InitUi works on its widgets.
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceFtp::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceFtp::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceFtp::slot_click_cancel);
    connect(ui->m_anonymous_checkbox, &QCheckBox::clicked, this, &NetServiceFtp::slot_click_enable_anonymity);
}

NetServiceFtp::~NetServiceFtp()
{
    // The copy holds the login and password as plain text, so it is wiped before the memory is
    // given back.
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceFtp::InitUi()
{
    setTitle(ConfTr("ConfigNet.FTP"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_server_lb, QT_TR_NOOP("ConfigNet.ServerName")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.FtpHostPort")},
                  {ui->m_username_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")},
                  {ui->m_anonymous_checkbox, QT_TR_NOOP("ConfigNet.FtpAnonymous")},
                  {ui->m_filelen_lb, QT_TR_NOOP("ConfigNet.FileLength")},
                  {ui->m_dir_lb, QT_TR_NOOP("ConfigNet.FtpDirName")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // The spin box clamps to this range: a record with port 0 shows 21, and OK then stores 21.
    ui->m_spinBox_Port->setRange(21, 65535);
    for (QLineEdit *edit : {ui->m_server_le, ui->m_username_le, ui->m_pwd_le})
        ConfLimitToField(edit, kFtpTextBytes);
    ConfLimitToField(ui->m_dir_le, kFtpDirectoryBytes);
    ConfMaskEdit(ui->m_pwd_le);
}

// Takes the anonymous state from its check box, so that box must be set before this runs. The
// login edits are usable only with the service on and anonymous off.
void NetServiceFtp::SetEnable(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->m_server_le, ui->m_spinBox_Port, ui->m_username_le, ui->m_pwd_le, ui->m_anonymous_checkbox})
        control->setEnabled(on);
    if (ui->m_anonymous_checkbox->isChecked()) {
        ui->m_username_le->setEnabled(false);
        ui->m_pwd_le->setEnabled(false);
    }
    ui->m_filelen_le->setEnabled(on);
    ui->m_dir_le->setEnabled(on);
}

void NetServiceFtp::SetCfg(const RQ_FtpServerConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    // setChecked does not emit clicked, so neither slot runs here and SetEnable has to be called
    // explicitly at the end.
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui->m_anonymous_checkbox->setChecked(m_cfg.anonymous != 0);
    NsFieldShow(ui->m_server_le, m_cfg.serverName, kFtpTextBytes);
    ui->m_spinBox_Port->setValue(m_cfg.port);
    NsFieldShow(ui->m_username_le, m_cfg.userName, kFtpTextBytes);
    NsFieldShow(ui->m_pwd_le, m_cfg.password, kFtpTextBytes);
    ui->m_filelen_le->setText(QString::number(m_cfg.fileLength));
    NsFieldShow(ui->m_dir_le, m_cfg.directory, kFtpDirectoryBytes);
    SetEnable(m_cfg.enable != 0);
}

void NetServiceFtp::SaveCfg()
{
    // Any nonzero byte counts as on, and is stored as 1: a record with 2 comes back as 1.
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    m_cfg.anonymous = ui->m_anonymous_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverName, kFtpTextBytes, ui->m_server_le->text());
    m_cfg.port = ui->m_spinBox_Port->value();
    // A whole decimal number; anything else (letters after digits too) gives 0.
    bool number = false;
    // A number too large for an int fails as well, so 3000000000 is stored as 0, while " 12 "
    // gives 12.
    const int length = ui->m_filelen_le->text().trimmed().toInt(&number, 10);
    m_cfg.fileLength = number ? length : 0;
    // Kept whatever the anonymous switch says.
    NsFieldStore(m_cfg.userName, kFtpTextBytes, ui->m_username_le->text());
    NsFieldStore(m_cfg.password, kFtpTextBytes, ui->m_pwd_le->text());
    NsFieldStore(m_cfg.directory, kFtpDirectoryBytes, ui->m_dir_le->text());
}

void NetServiceFtp::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

// Needs no look at the enable box: SetEnable disables the anonymous box while the service is off,
// so a user can click it only when it is on.
void NetServiceFtp::slot_click_enable_anonymity(bool checked)
{
    ui->m_username_le->setEnabled(!checked);
    ui->m_pwd_le->setEnabled(!checked);
}

void NetServiceFtp::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceFtp::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
