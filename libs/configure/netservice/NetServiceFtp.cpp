#include "NetServiceFtp.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"
#include "XType.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

void Ui_NetServiceFtp::setupUi(QWidget *NetServiceFtp)
{
    widget = NsFormWidget(NetServiceFtp, "NetServiceFtp", 398, 296);
    m_enable_lb = ConfMake<QLabel>(widget, "m_enable_lb");
    m_enable_checkbox = ConfMake<QCheckBox>(widget, "m_enable_checkbox");
    m_server_lb = ConfMake<QLabel>(widget, "m_server_lb");
    m_server_le = ConfMake<QLineEdit>(widget, "m_server_le");
    m_port_lb = ConfMake<QLabel>(widget, "m_port_lb");
    m_spinBox_Port = ConfMake<QSpinBox>(widget, "m_spinBox_Port");
    label_2 = ConfNamed(new QLabel(QStringLiteral("[21-65535]"), widget), "label_2");
    m_username_lb = ConfMake<QLabel>(widget, "m_username_lb");
    m_username_le = ConfMake<QLineEdit>(widget, "m_username_le");
    m_pwd_lb = ConfMake<QLabel>(widget, "m_pwd_lb");
    m_pwd_le = ConfMake<QLineEdit>(widget, "m_pwd_le");
    m_anonymous_checkbox = ConfMake<QCheckBox>(widget, "m_anonymous_checkbox");
    m_filelen_lb = ConfMake<QLabel>(widget, "m_filelen_lb");
    m_filelen_le = ConfMake<QLineEdit>(widget, "m_filelen_le");
    label = ConfNamed(new QLabel(QStringLiteral("M"), widget), "label");
    m_dir_lb = ConfMake<QLabel>(widget, "m_dir_lb");
    m_dir_le = ConfMake<QLineEdit>(widget, "m_dir_le");
    auto *grid = new QGridLayout;
    grid->addWidget(m_enable_lb, 0, 0);
    grid->addWidget(m_enable_checkbox, 0, 2);
    grid->addWidget(m_server_lb, 1, 0);
    grid->addWidget(m_server_le, 1, 2, 1, 2);
    grid->addWidget(m_port_lb, 2, 0);
    grid->addWidget(m_spinBox_Port, 2, 2);
    grid->addWidget(label_2, 2, 3);
    grid->setRowMinimumHeight(3, 6);
    grid->addWidget(m_username_lb, 4, 0);
    grid->addWidget(m_username_le, 4, 2);
    grid->addWidget(m_pwd_lb, 5, 0);
    grid->addWidget(m_pwd_le, 5, 2);
    grid->addWidget(m_anonymous_checkbox, 5, 3);
    grid->addWidget(m_filelen_lb, 6, 0);
    grid->addWidget(m_filelen_le, 6, 2);
    grid->addWidget(label, 6, 3);
    grid->addWidget(m_dir_lb, 7, 0);
    grid->addWidget(m_dir_le, 7, 2, 1, 2);
    NsFormColumn(widget, grid, NsFormButtons(widget, m_save_btn, m_cancel_btn));
}

NetServiceFtp::NetServiceFtp(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    contentLayout()->addWidget(ui.widget);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceFtp::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceFtp::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceFtp::slot_click_cancel);
    connect(ui.m_anonymous_checkbox, &QCheckBox::clicked, this, &NetServiceFtp::slot_click_enable_anonymity);
}

NetServiceFtp::~NetServiceFtp()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceFtp::InitUi()
{
    setTitle(ConfTr(QT_TR_NOOP("ConfigNet.FTP")));
    NsFormTexts({{ui.m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                 {ui.m_server_lb, QT_TR_NOOP("ConfigNet.ServerName")},
                 {ui.m_port_lb, QT_TR_NOOP("ConfigNet.FtpHostPort")},
                 {ui.m_username_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                 {ui.m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")}});
    ui.m_anonymous_checkbox->setText(ConfTr(QT_TR_NOOP("ConfigNet.FtpAnonymous")));
    NsFormTexts({{ui.m_filelen_lb, QT_TR_NOOP("ConfigNet.FileLength")},
                 {ui.m_dir_lb, QT_TR_NOOP("ConfigNet.FtpDirName")}});
    NsFormButtonTexts(ui.m_save_btn, ui.m_cancel_btn);
    ui.m_spinBox_Port->setRange(21, 65535);
    for (QLineEdit *edit : {ui.m_server_le, ui.m_username_le, ui.m_pwd_le})
        ConfLimitToField(edit, kFtpTextBytes);
    ConfLimitToField(ui.m_dir_le, kFtpDirectoryBytes);
    ConfMaskEdit(ui.m_pwd_le);
}

void NetServiceFtp::SetEnable(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui.m_server_le, ui.m_spinBox_Port, ui.m_username_le, ui.m_pwd_le, ui.m_anonymous_checkbox})
        control->setEnabled(on);
    if (ui.m_anonymous_checkbox->isChecked()) {
        ui.m_username_le->setEnabled(false);
        ui.m_pwd_le->setEnabled(false);
    }
    ui.m_filelen_le->setEnabled(on);
    ui.m_dir_le->setEnabled(on);
}

void NetServiceFtp::SetCfg(const RQ_FtpServerConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui.m_anonymous_checkbox->setChecked(m_cfg.anonymous != 0);
    NsFieldShow(ui.m_server_le, m_cfg.serverName, kFtpTextBytes);
    ui.m_spinBox_Port->setValue(m_cfg.port);
    NsFieldShow(ui.m_username_le, m_cfg.userName, kFtpTextBytes);
    NsFieldShow(ui.m_pwd_le, m_cfg.password, kFtpTextBytes);
    ui.m_filelen_le->setText(QString::number(m_cfg.fileLength));
    NsFieldShow(ui.m_dir_le, m_cfg.directory, kFtpDirectoryBytes);
    SetEnable(m_cfg.enable != 0);
}

void NetServiceFtp::SaveCfg()
{
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
    m_cfg.anonymous = ui.m_anonymous_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverName, kFtpTextBytes, ui.m_server_le->text());
    m_cfg.port = ui.m_spinBox_Port->value();
    // A whole decimal number; anything else (letters after digits too) gives 0.
    bool number = false;
    const int length = ui.m_filelen_le->text().trimmed().toInt(&number, 10);
    m_cfg.fileLength = number ? length : 0;
    // Kept whatever the anonymous switch says.
    NsFieldStore(m_cfg.userName, kFtpTextBytes, ui.m_username_le->text());
    NsFieldStore(m_cfg.password, kFtpTextBytes, ui.m_pwd_le->text());
    NsFieldStore(m_cfg.directory, kFtpDirectoryBytes, ui.m_dir_le->text());
}

void NetServiceFtp::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServiceFtp::slot_click_enable_anonymity(bool checked)
{
    ui.m_username_le->setEnabled(!checked);
    ui.m_pwd_le->setEnabled(!checked);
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
