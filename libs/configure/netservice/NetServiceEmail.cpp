/*
 * Edits the device's e-mail settings, with the fixed receiver slots shown as one line of addresses
 * separated by semicolons. SetCfg copies the record into m_cfg, fills the controls and joins the
 * used slots. The save slot splits the line again, checks every part and only then writes to m_cfg
 * and accepts. A refused line therefore leaves m_cfg unchanged and the dialog open, and cancelling
 * does not write to it either.
 */
#include "NetServiceEmail.h"

#include "ui_NetServiceEmail.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

namespace wdconf {

namespace {

// The text of a free receiver slot.
const char kEmailFreeSlot[] = "none";

} // namespace

NetServiceEmail::NetServiceEmail(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceEmail>())
{
    SetUpPlacedForm(*ui);
    InitUi();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceEmail::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceEmail::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceEmail::slot_click_cancel);
}

NetServiceEmail::~NetServiceEmail()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceEmail::InitUi()
{
    setTitle(ConfTr("ConfigNet.EmailConfig"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_server_lb, QT_TR_NOOP("ConfigNet.MailServer")},
                  {ui->m_hostport_lb, QT_TR_NOOP("ConfigNet.HostPort")},
                  {ui->m_ftpusername_lb, QT_TR_NOOP("ConfigNet.FtpUserName")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")},
                  {ui->m_sender_lb, QT_TR_NOOP("ConfigNet.Mailsender")},
                  {ui->m_receiver_lb, QT_TR_NOOP("ConfigNet.Receiver")},
                  {ui->m_title_lb, QT_TR_NOOP("ConfigNet.Title")},
                  {ui->m_needssl_lb, QT_TR_NOOP("ConfigNet.MailSSL")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_spHostPort->setRange(1, 65535);
    // The receiver edit gets no limit here because it holds several addresses; slot_click_save
    // checks the length of each part instead.
    for (QLineEdit *edit :
         {ui->m_mailserver_lineedit, ui->m_ftpusername_lineedit, ui->m_pwd_lineedit, ui->m_title_lineedit})
        ConfLimitToField(edit, kEmailTextBytes);
    ConfLimitToField(ui->m_sender_lineedit, kEmailAddressBytes);
    ConfMaskEdit(ui->m_pwd_lineedit);
}

void NetServiceEmail::SetEnable(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->m_mailserver_lineedit, ui->m_spHostPort, ui->m_needssl_checkbox, ui->m_ftpusername_lineedit,
             ui->m_pwd_lineedit, ui->m_sender_lineedit, ui->m_receiver_lineedit, ui->m_title_lineedit})
        control->setEnabled(on);
}

void NetServiceEmail::SetCfg(const RQ_NetEmailConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    // Needed on loading, because setChecked does not emit clicked and the slot would not run.
    SetEnable(m_cfg.enable != 0);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    NsFieldShow(ui->m_mailserver_lineedit, m_cfg.serverName, kEmailTextBytes);
    NsFieldShow(ui->m_ftpusername_lineedit, m_cfg.userName, kEmailTextBytes);
    NsFieldShow(ui->m_pwd_lineedit, m_cfg.password, kEmailTextBytes);
    NsFieldShow(ui->m_title_lineedit, m_cfg.title, kEmailTextBytes);
    ui->m_spHostPort->setValue(m_cfg.port);
    NsFieldShow(ui->m_sender_lineedit, m_cfg.sender, kEmailAddressBytes);
    ui->m_needssl_checkbox->setChecked(m_cfg.useSsl != 0);
    QString line;
    // Free slots are dropped, so the rest move up: slots "a", "none", "b" show as "a;b;" and are
    // saved to the first two slots. An empty slot is not a free one here; it adds a bare semicolon
    // and so keeps its place.
    for (const char *slot : m_cfg.receivers) {
        const QString address = ConfFieldText(slot, kEmailAddressBytes);
        if (address == QLatin1String(kEmailFreeSlot))
            continue;
        line += address + QLatin1Char(';');
    }
    ui->m_receiver_lineedit->setText(line);
    // The line is longer than its box: show its start.
    ui->m_receiver_lineedit->setCursorPosition(0);
}

void NetServiceEmail::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

void NetServiceEmail::slot_click_save()
{
    // Parts keep their places: an empty part leaves its slot free.
    const QStringList parts = ui->m_receiver_lineedit->text().split(QLatin1Char(';'));
    // Checks the whole line before the first write to m_cfg, so a bad part cannot leave the record
    // half updated.
    for (int i = 0; i < parts.size(); ++i) {
        // Empty parts past the last slot are allowed, because SetCfg ends the line with a
        // semicolon. With all slots in use, splitting gives one part more than there are slots,
        // and that part is empty.
        if (i >= kEmailReceivers && !parts[i].isEmpty()) {
            ConfNotice(QT_TR_NOOP("ConfigNet.ReceiverTooMany"));
            ui->m_receiver_lineedit->setFocus();
            return;
        }
        // Counts UTF-8 bytes, not characters, and keeps one byte of the field for the terminator.
        // A letter such as "é" takes two.
        if (parts[i].toUtf8().size() > kEmailAddressBytes - 1) {
            ConfNotice(QT_TR_NOOP("ConfigNet.ReceiverTooLong"));
            ui->m_receiver_lineedit->setFocus();
            return;
        }
    }
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.serverName, kEmailTextBytes, ui->m_mailserver_lineedit->text());
    NsFieldStore(m_cfg.userName, kEmailTextBytes, ui->m_ftpusername_lineedit->text());
    NsFieldStore(m_cfg.password, kEmailTextBytes, ui->m_pwd_lineedit->text());
    NsFieldStore(m_cfg.title, kEmailTextBytes, ui->m_title_lineedit->text());
    m_cfg.port = ui->m_spHostPort->value();
    NsFieldStore(m_cfg.sender, kEmailAddressBytes, ui->m_sender_lineedit->text());
    m_cfg.useSsl = ui->m_needssl_checkbox->isChecked() ? 1 : 0;
    // Runs over all slots, not just the parts, so that addresses the user removed are overwritten.
    // For "a;;b" the slots become "a", "none", "b", and those after them "none". Parts are not
    // trimmed, so a space after a semicolon is stored with the address.
    for (int i = 0; i < kEmailReceivers; ++i) {
        const QString part = i < parts.size() ? parts[i] : QString();
        NsFieldStore(m_cfg.receivers[i], kEmailAddressBytes,
                     part.isEmpty() ? QString::fromLatin1(kEmailFreeSlot) : part);
    }
    accept();
}

void NetServiceEmail::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
