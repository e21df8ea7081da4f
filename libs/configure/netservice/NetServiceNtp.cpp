/*
 * Edits the time server record: server, port, time zone and update interval. SetCfg copies the
 * record into m_cfg and fills the controls, and OK runs SaveCfg to convert them back before
 * accepting. Values the controls cannot represent are handled on the way: an unknown zone is kept,
 * and an unusable interval is replaced by one within limits.
 */
#include "NetServiceNtp.h"

#include "ui_NetServiceNtp.h"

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

namespace {

// Values 0 to 31, in the order the device numbers them.
const char *const kNtpZoneKeys[kNtpZoneCount] = {
    QT_TR_NOOP("GMT+00:00"), QT_TR_NOOP("GMT+01:00"), QT_TR_NOOP("GMT+02:00"), QT_TR_NOOP("GMT+03:00"),
    QT_TR_NOOP("GMT+03:30"), QT_TR_NOOP("GMT+04:00"), QT_TR_NOOP("GMT+04:30"), QT_TR_NOOP("GMT+05:00"),
    QT_TR_NOOP("GMT+05:30"), QT_TR_NOOP("GMT+05:45"), QT_TR_NOOP("GMT+06:00"), QT_TR_NOOP("GMT+06:30"),
    QT_TR_NOOP("GMT+07:00"), QT_TR_NOOP("GMT+08:00"), QT_TR_NOOP("GMT+09:00"), QT_TR_NOOP("GMT+09:30"),
    QT_TR_NOOP("GMT+10:00"), QT_TR_NOOP("GMT+11:00"), QT_TR_NOOP("GMT+12:00"), QT_TR_NOOP("GMT+13:00"),
    QT_TR_NOOP("GMT-01:00"), QT_TR_NOOP("GMT-02:00"), QT_TR_NOOP("GMT-03:00"), QT_TR_NOOP("GMT-04:00"),
    QT_TR_NOOP("GMT-05:00"), QT_TR_NOOP("GMT-06:00"), QT_TR_NOOP("GMT-07:00"), QT_TR_NOOP("GMT-08:00"),
    QT_TR_NOOP("GMT-09:00"), QT_TR_NOOP("GMT-10:00"), QT_TR_NOOP("GMT-11:00"), QT_TR_NOOP("GMT-12:00"),
};

} // namespace

NetServiceNtp::NetServiceNtp(QWidget *parent) : CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceNtp>())
{
    // Comes before InitUi, which works on the form's widgets.
    SetUpForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceNtp::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceNtp::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceNtp::slot_click_cancel);
}

NetServiceNtp::~NetServiceNtp() = default;

void NetServiceNtp::InitUi()
{
    setTitle(ConfTr("ConfigNet.NtpConfig"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_ip_lb, QT_TR_NOOP("ConfigNet.HostIP")},
                  {ui->m_port_lb, QT_TR_NOOP("ConfigNet.HostPort")},
                  {ui->m_timezone_lb, QT_TR_NOOP("ConfigNet.TimeZone")},
                  {ui->m_interval_lb, QT_TR_NOOP("ConfigNet.UpdateInterval")},
                  {ui->m_interval_unit, QT_TR_NOOP("OneClick.Min")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    // Ports outside the range are clamped when shown, so 0 appears as 1 and is saved as 1.
    ui->m_spinBox_Port->setRange(1, 65535);
    ConfLimitToField(ui->m_ip_le, kNtpServerBytes);
    ui->m_timezone_combobox->clear();
    // The list index is the device's zone value, so SetCfg and SaveCfg use it without a lookup:
    // index 13 is GMT+08:00. Sorting or inserting entries here would change what is stored.
    for (int i = 0; i < kNtpZoneCount; ++i)
        ui->m_timezone_combobox->addItem(ConfTr(kNtpZoneKeys[i]), i);
    ui->m_timezone_combobox->setCurrentIndex(0);
}

// Called from SetCfg as well as from the check box's slot, because setChecked does not emit
// clicked.
void NetServiceNtp::EnableInputs(bool on)
{
    ui->m_ip_le->setEnabled(on);
    ui->m_spinBox_Port->setEnabled(on);
    ui->m_timezone_combobox->setEnabled(on);
    ui->m_interval_le->setEnabled(on);
}

void NetServiceNtp::SetCfg(const RQ_NetNTPConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    // The length is bounded by the field size, so a name that fills the whole field without a
    // closing zero is not read past its end.
    ui->m_ip_le->setText(
        QString::fromUtf8(m_cfg.serverName, static_cast<int>(strnlen(m_cfg.serverName, kNtpServerBytes))));
    ui->m_spinBox_Port->setValue(m_cfg.port);
    ui->m_interval_le->setText(QString::number(m_cfg.updatePeriod));
    // An index of -1 leaves the box with nothing chosen. A zone of 40, for example, shows blank
    // instead of passing for one of the 32 known zones.
    ui->m_timezone_combobox->setCurrentIndex(
        m_cfg.timeZone >= 0 && m_cfg.timeZone < kNtpZoneCount ? m_cfg.timeZone : -1);
    EnableInputs(m_cfg.enable != 0);
}

// Updates m_cfg in place, so whatever the form does not cover goes back as fetched.
void NetServiceNtp::SaveCfg()
{
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    const QString server = ui->m_ip_le->text();
    // A server as read goes back byte for byte.
    NsFieldStore(m_cfg.serverName, kNtpServerBytes, server);
    m_cfg.port = ui->m_spinBox_Port->value();
    // A zone outside the list stays as read while none is chosen.
    if (ui->m_timezone_combobox->currentIndex() >= 0)
        m_cfg.timeZone = ui->m_timezone_combobox->currentIndex();
    bool ok = false;
    // Parsed wider than the field, so that a number too large for 32 bits can be detected before
    // it is narrowed.
    const long long interval = ui->m_interval_le->text().toLongLong(&ok);
    const bool fits = ok && interval >= INT32_MIN && interval <= INT32_MAX;
    // The result is always 1 to 65535: "30" gives 30, "0", "-5" and "abc" give 1, and "70000"
    // gives 65535. A number beyond 32 bits counts as unreadable, so "3000000000" gives 1, not
    // 65535.
    m_cfg.updatePeriod = !fits || interval <= 0 ? 1 : interval >= 65536 ? 65535 : static_cast<int32_t>(interval);
}

void NetServiceNtp::slot_click_enable_checkbox(bool checked) { EnableInputs(checked); }

void NetServiceNtp::slot_click_save()
{
    SaveCfg();
    accept();
}

// SaveCfg has not run at this point, so m_cfg still holds the record as loaded.
void NetServiceNtp::slot_click_cancel() { reject(); }

} // namespace wdconf
