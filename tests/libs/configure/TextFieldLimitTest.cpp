// Every text edit of the library whose text goes into a fixed-width field of
// a record, as one table: one byte more than the field takes, typed in Latin
// letters and in Chinese characters, and what the record then holds. The
// edit takes no more than the field takes by its record's rule (its width
// less the zero it keeps, or its whole width where a text may fill it), in
// whole characters, and the record holds what the edit shows; an edit whose
// content check refuses the text keeps the record as it was. (The Wi-Fi
// network's name is read-only: it comes from the list of networks found.)
#include "ChannelNameCfgWidget.h"
#include "camera/SVACCfgWidget.h"
#include "ConfTestHost.h"
#include "ConfTyping.h"
#include "ConfTestWindow.h"
#include "DecodeCfgWidget.h"
#include "DigiChannel.h"
#include "NetCfgWidget.h"
#include "NetService3G.h"
#include "NetServiceAlarmCenter.h"
#include "NetServiceArsp.h"
#include "NetServiceDDNS.h"
#include "NetServiceDNCloud.h"
#include "NetServiceEmail.h"
#include "NetServiceFtp.h"
#include "NetServiceLTCloud.h"
#include "NetServiceNtp.h"
#include "NetServicePPPOE.h"
#include "NetServiceWifi.h"
#include "NetServiceXMWst.h"
#include "PictureButton.h"
#include "UserManager.h"
#include "UserManagerAddGroup.h"
#include "UserManagerAddUser.h"
#include "UserManagerModifyUser.h"

#include "Configure.h"
#include "ui_ChannelNameCfgWidget.h"
#include "ui_DecodeCfgWidget.h"
#include "ui_DigiChannel.h"
#include "ui_NetCfgWidget.h"
#include "ui_NetService3G.h"
#include "ui_NetServiceAlarmCenter.h"
#include "ui_NetServiceArsp.h"
#include "ui_NetServiceDDNS.h"
#include "ui_NetServiceDNCloud.h"
#include "ui_NetServiceEmail.h"
#include "ui_NetServiceFtp.h"
#include "ui_NetServiceLTCloud.h"
#include "ui_NetServiceNtp.h"
#include "ui_NetServicePPPOE.h"
#include "ui_NetServiceWifi.h"
#include "ui_NetServiceXMWst.h"
#include "ui_SVACCfgWidget.h"
#include "ui_UserManager.h"
#include "ui_UserManagerAddGroup.h"
#include "ui_UserManagerAddUser.h"
#include "ui_UserManagerModifyUser.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// What a page or dialog kept of the typed text: the field's bytes after the
// operator's save (empty when nothing was stored), the edit's text as
// shown, and the messages it gave.
struct TfResult {
    QByteArray field;
    QString shown;
    QStringList messages;
};
using TfType = std::function<void(QLineEdit *)>;
using TfRun = std::function<TfResult(const TfType &type)>;

struct TfRow {
    const char *name;
    int width;           // the field's bytes
    int most;            // the bytes of text it takes: less its zero, or all where a text may fill it
    int maxChars;        // the form's character count, 0 when it sets none
    const char *refusal; // the content check's message for such a text, or null
    TfRun run;
};

QByteArray TfBytes(const void *record, std::size_t offset, int width)
{
    return QByteArray(static_cast<const char *>(record) + offset, width);
}

void TfText(char *field, std::size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

// A service dialog of one record: the record with the service on, the edit
// typed into, OK.
template <typename Dialog, typename Ui>
TfRun TfService(QLineEdit *Ui::*edit, std::size_t offset, int width,
                std::function<void(typename Dialog::Record &)> fill = {})
{
    return [=](const TfType &type) {
        ConfModalScript boxes;
        QWidget parent;
        Dialog dialog(&parent);
        typename Dialog::Record record;
        std::memset(&record, 0, sizeof record);
        reinterpret_cast<unsigned char *>(&record)[0] = 1;
        if (fill)
            fill(record);
        dialog.SetCfg(record);
        type((*dialog.ui).*edit);
        dialog.ui->m_save_btn->click();
        return TfResult{TfBytes(&dialog.m_cfg, offset, width), ((*dialog.ui).*edit)->text(), boxes.messages};
    };
}

// The dialogs of several entries: entry 0 of its kind, switched on.
template <typename Ui>
TfRun TfDdns(QLineEdit *Ui::*edit, std::size_t offset)
{
    return [=](const TfType &type) {
        ConfModalScript boxes;
        RQ_DDNSServiceFunction types;
        std::memset(&types, 0, sizeof types);
        TfText(types.typeNames[0], kNsDdnsText, "A");
        types.count = 1;
        RQ_NetDDNSConfigALL record;
        std::memset(&record, 0, sizeof record);
        TfText(record.entries[0].typeName, kNsDdnsText, "A");
        record.entries[0].enable = 1;
        NetServiceDDNS dialog(nullptr);
        dialog.SetCfg(types, record);
        type((*dialog.ui).*edit);
        dialog.ui->m_save_btn->click();
        return TfResult{TfBytes(&dialog.m_cfg.entries[0], offset, kNsDdnsText), ((*dialog.ui).*edit)->text(),
                        boxes.messages};
    };
}

template <typename Ui>
TfRun TfArsp(QLineEdit *Ui::*edit, std::size_t offset)
{
    return [=](const TfType &type) {
        ConfModalScript boxes;
        RQ_NetARSPConfigAll record;
        std::memset(&record, 0, sizeof record);
        TfText(record.entries[0].typeName, sizeof record.entries[0].typeName, "A");
        record.entries[0].enable = 1;
        NetServiceArsp dialog(nullptr);
        dialog.SetCfg(record);
        type((*dialog.ui).*edit);
        dialog.ui->m_save_btn->click();
        return TfResult{TfBytes(&dialog.m_cfg.entries[0], offset, kNsArspText), ((*dialog.ui).*edit)->text(),
                        boxes.messages};
    };
}

TfResult TfAlarmCenter(const TfType &type)
{
    ConfModalScript boxes;
    RQ_NetAlarmServerConfigAll record;
    std::memset(&record, 0, sizeof record);
    TfText(record.entries[0].protocolName, sizeof record.entries[0].protocolName, "SIA");
    record.entries[0].enable = 1;
    NetServiceAlarmCenter dialog(nullptr);
    dialog.SetCfg(record);
    type(dialog.ui->m_server_le);
    dialog.ui->m_save_btn->click();
    return TfResult{
        TfBytes(&dialog.m_cfg.entries[0], offsetof(RQ_NetAlarmServerConfig, serverName), kNsAlarmCenterText),
        dialog.ui->m_server_le->text(), boxes.messages};
}

void TfWifiAddresses(RQ_NetWifiConfig &record)
{
    record.ipAddress = {{10, 0, 0, 2}};
    record.netMask = {{255, 0, 0, 0}};
    record.gateway = {{10, 0, 0, 1}};
}

// The device's accounts: rights a and b, a group holding both, one user.
std::unique_ptr<RQ_UserManagerInfo> TfAccounts()
{
    auto info = std::make_unique<RQ_UserManagerInfo>();
    std::memset(info.get(), 0, sizeof(RQ_UserManagerInfo));
    info->rightCount = 2;
    TfText(info->rightNames[0], kUmTextBytes, "a");
    TfText(info->rightNames[1], kUmTextBytes, "b");
    info->groupCount = 1;
    TfText(info->groups[0].name, kUmTextBytes, "user");
    info->groups[0].rightCount = 2;
    TfText(info->groups[0].rights[0], kUmTextBytes, "a");
    TfText(info->groups[0].rights[1], kUmTextBytes, "b");
    info->userCount = 1;
    TfText(info->users[0].name, kUmTextBytes, "guest");
    TfText(info->users[0].group, kUmTextBytes, "user");
    info->users[0].rightCount = 1;
    TfText(info->users[0].rights[0], kUmTextBytes, "a");
    return info;
}

// An accounts dialog opened from the device users page over the host: the
// other required texts filled, the edit typed into, OK; the field of the
// command record sent.
template <typename Dialog>
TfRun TfAccount(std::function<void(UserManager &)> open, std::function<QLineEdit *(Dialog &)> edit,
                std::function<void(Dialog &)> complete, std::size_t offset)
{
    return [=](const TfType &type) {
        ConfTestHost host;
        host.wholeRecords = true;
        const auto info = TfAccounts();
        host.answers[ConfTestHost::kEveryCode] = [&info](const ConfGet &get) {
            std::memcpy(get.output, info.get(), sizeof(RQ_UserManagerInfo));
            return 0;
        };
        ConfModalScript boxes;
        QWidget parent;
        UserManager page(&parent, 130);
        page.slot_GetDevConfig(1);
        QString shown;
        boxes.script = [&](QDialog &d) {
            auto &dialog = static_cast<Dialog &>(d);
            complete(dialog);
            type(edit(dialog));
            shown = edit(dialog)->text();
            dialog.Form().m_btnOk->click();
        };
        open(page);
        return TfResult{host.sets.empty() ? QByteArray() : host.sets.back().second.mid(int(offset), kUmTextBytes),
                        shown, boxes.messages};
    };
}

// The network decode page's digital channel dialog adding a fifth device to
// channel 0: a valid address and port, the edit typed into, OK; the new
// entry's field in the page's channel.
TfRun TfDigital(QLineEdit *Ui_CDigiChannel::*edit, std::size_t offset, int width)
{
    return [=](const TfType &type) {
        ConfTestHost host;
        ConfModalScript boxes;
        ConfTestWindow window;
        host.SetSummary({{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
        host.SetAbility({0, 2, 9});
        QByteArray record(kDigiRecordBytes, '\0');
        unsigned char *block = reinterpret_cast<unsigned char *>(record.data()) + kDigiHeaderBytes;
        ConfStore<std::int32_t>(block + kDigiEnableOffset, 1);
        const std::int32_t built[3] = {2015, 1, 1};
        for (int c = 0; c < kDigiChannels; ++c)
            std::memcpy(block + c * kDigiBlockBytes + kDigiBuildTimeOffset, built, sizeof built);
        host.records[{49, -1}] = record;
        Configure_Refresh();
        auto *page = ConfOpenPage<CDecodeCfgWidget>(1, 49);
        if (!page) {
            ADD_FAILURE() << "no decode page";
            return TfResult{};
        }
        QString shown;
        boxes.answer = [&](QDialog &d) {
            auto &dialog = static_cast<CDigiChannel &>(d);
            dialog.Form().m_editISecond->setText(QStringLiteral("10.0.0.9"));
            dialog.Form().m_editchnport->setText(QStringLiteral("0"));
            type(dialog.Form().*edit);
            shown = (dialog.Form().*edit)->text();
            dialog.Form().m_btnDevSave->click();
            return dialog.result();
        };
        page->Form().m_btnsaveGrp->click();
        const unsigned char *channel = page->GetCurLocalTourChl();
        if (DigiDeviceCount(channel) == 0)
            return TfResult{QByteArray(), shown, boxes.messages};
        return TfResult{TfBytes(channel + kDigiEntriesOffset, offset, width), shown, boxes.messages};
    };
}

// The channel name page, channel 1 of a device of four local channels: the
// name typed, Save; the entry's name in the record set.
TfResult TfChannelName(const TfType &type)
{
    ConfTestHost host;
    ConfModalScript boxes;
    ConfTestWindow window{QSize(900, 600)};
    host.SetSummary({{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
    host.SetAbility({0, 3});
    host.SetDevice(42, {kOsdRecordBytes, kOsdHeaderBytes, kOsdEntryBytes, kOsdChannels},
                   QByteArray(kOsdRecordBytes, '\0'));
    Configure_Refresh();
    auto *page = ConfOpenPage<CChannelNameCfgWidget>(1, 42);
    if (!page) {
        ADD_FAILURE() << "no channel name page";
        return TfResult{};
    }
    type(page->Form().m_editName);
    page->Form().m_btnSave->click();
    const QByteArray &set = host.LastSet(42);
    return TfResult{set.isEmpty() ? QByteArray() : set.mid(kOsdHeaderBytes + kOsdNameOffset, kOsdNameBytes),
                    page->Form().m_editName->text(), boxes.messages};
}

// The SVAC page of channel 0, its password switched on: the password typed,
// Save; the password in the record set.
TfResult TfSvacPassword(const TfType &type)
{
    ConfTestHost host;
    ConfModalScript boxes;
    ConfTestWindow window{QSize(900, 700)};
    host.SetSummary({{ConfFact::Channels, 4}, {ConfFact::AlarmInputs, 4}});
    host.SetAbility({0, 5});
    QByteArray device(kSvacRecordBytes, '\0');
    device[1] = 1; // the password on
    host.SetDevice(6, {kSvacRecordBytes, 0, kSvacRecordBytes, 1}, device);
    Configure_Refresh();
    // The window makes the page as its navigation does, then fetches.
    auto *page = new CSVACCfgWidget(g_configWidget, 6);
    page->show();
    page->slot_GetDevConfig();
    // The operator presses the password button until the edit takes text
    // (after a fetch the button shows the record's state while the edit
    // still follows the state before it).
    for (int i = 0; i < 2 && !page->Form().m_edPassword->isEnabled(); ++i)
        page->Form().m_btnPassword->click();
    type(page->Form().m_edPassword);
    page->Form().m_btnSave->click();
    const QByteArray &set = host.LastSet(6);
    return TfResult{set.isEmpty() ? QByteArray() : set.mid(kSvacPasswordAt, kSvacPasswordBytes),
                    page->Form().m_edPassword->text(), boxes.messages};
}

// The network page on a fixed address: the address edit typed into, Save.
TfRun TfNetwork(QLineEdit *Ui_CNetCfgWidget::*edit, int offset)
{
    return [=](const TfType &type) {
        ConfTestHost host;
        ConfModalScript boxes;
        ConfTestWindow window{QSize(900, 700)};
        host.SetSummary({{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::AlarmOutputs, 2}});
        host.SetAbility({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        QByteArray device(kNetRecordBytes, '\0');
        std::strcpy(device.data() + kNetIp, "10.1.2.3");
        std::strcpy(device.data() + kNetMask, "255.255.0.0");
        std::strcpy(device.data() + kNetGateway, "10.1.0.1");
        host.SetDevice(41, {kNetRecordBytes, 0, kNetRecordBytes, 1}, device);
        Configure_Refresh();
        auto *page = ConfOpenPage<CNetCfgWidget>(1, 41);
        if (!page) {
            ADD_FAILURE() << "no network page";
            return TfResult{};
        }
        type(page->Form().*edit);
        page->Form().m_btnSave->click();
        const QByteArray &set = host.LastSet(41);
        return TfResult{set.isEmpty() ? QByteArray() : set.mid(offset, kNetAddressBytes),
                        (page->Form().*edit)->text(), boxes.messages};
    };
}

std::vector<TfRow> TfRows()
{
    using Ppp = NetServicePPPOE;
    using G3 = NetService3G;
    using Ftp = NetServiceFtp;
    using Mail = NetServiceEmail;
    const auto wifi = [](RQ_NetWifiConfig &record) { TfWifiAddresses(record); };
    const auto addUser = [](UserManagerAddUser &d) {
        d.Form().m_leUserName->setText(QStringLiteral("new"));
        d.Form().m_lePwd->setText(QStringLiteral("pw"));
        d.Form().m_leConfirm->setText(QStringLiteral("pw"));
    };
    const auto addGroup = [](UserManagerAddGroup &d) { d.Form().m_leGroup->setText(QStringLiteral("new")); };
    const auto modifyUser = [](UserManagerModifyUser &) {};
    const auto adding = [](UserManager &page) { page.Form().m_btnAddUser->click(); };
    const auto modifying = [](UserManager &page) { page.Form().m_btnModifyUser->click(); };
    const auto grouping = [](UserManager &page) { page.Form().m_btnAddGroup->click(); };
    return {
        {"PPPoE user", 64, 64, 0, nullptr, TfService<Ppp>(&Ui_NetServicePPPOE::m_username_le, 76, 64)},
        {"PPPoE password", 64, 64, 0, nullptr, TfService<Ppp>(&Ui_NetServicePPPOE::m_pwd_le, 140, 64)},
        {"3G access point", 64, 64, 0, nullptr, TfService<G3>(&Ui_NetService3G::m_ap_le, 8, 64)},
        {"3G number", 64, 64, 0, nullptr, TfService<G3>(&Ui_NetService3G::m_dialnum_le, 72, 64)},
        {"3G user", 64, 64, 0, nullptr, TfService<G3>(&Ui_NetService3G::m_username_le, 136, 64)},
        {"3G password", 64, 64, 0, nullptr, TfService<G3>(&Ui_NetService3G::m_pwd_le, 200, 64)},
        {"FTP server", 64, 63, 0, nullptr, TfService<Ftp>(&Ui_NetServiceFtp::m_server_le, 4, 64)},
        {"FTP user", 64, 63, 0, nullptr, TfService<Ftp>(&Ui_NetServiceFtp::m_username_le, 76, 64)},
        {"FTP password", 64, 63, 0, nullptr, TfService<Ftp>(&Ui_NetServiceFtp::m_pwd_le, 140, 64)},
        {"FTP directory", 260, 259, 0, nullptr, TfService<Ftp>(&Ui_NetServiceFtp::m_dir_le, 208, 260)},
        {"mail server", 64, 63, 0, nullptr, TfService<Mail>(&Ui_NetServiceEmail::m_mailserver_lineedit, 4, 64)},
        {"mail user", 64, 63, 0, nullptr, TfService<Mail>(&Ui_NetServiceEmail::m_ftpusername_lineedit, 76, 64)},
        {"mail password", 64, 63, 0, nullptr, TfService<Mail>(&Ui_NetServiceEmail::m_pwd_lineedit, 140, 64)},
        {"mail sender", 32, 31, 0, nullptr, TfService<Mail>(&Ui_NetServiceEmail::m_sender_lineedit, 209, 32)},
        {"mail title", 64, 63, 0, nullptr, TfService<Mail>(&Ui_NetServiceEmail::m_title_lineedit, 401, 64)},
        {"cloud ID server", 32, 31, 0, nullptr,
         TfService<NetServiceXMWst>(&Ui_NetServiceXMWst::m_domainname_le, 28, 32)},
        {"cloud service server", 32, 31, 0, nullptr,
         TfService<NetServiceDNCloud>(&Ui_NetServiceDNCloud::m_cloudserver_le, 4, 32)},
        {"second cloud server", 32, 31, 0, nullptr,
         TfService<NetServiceLTCloud>(&Ui_NetServiceLTCloud::m_server_le, 28, 32)},
        {"NTP server", kNtpServerBytes, 63, 0, nullptr,
         TfService<NetServiceNtp>(&Ui_NetServiceNtp::m_ip_le, offsetof(RQ_NetNTPConfig, serverName),
                                  kNtpServerBytes)},
        {"Wi-Fi password", kNsWifiPasswordText, 128, 0, nullptr,
         TfService<NetServiceWifi>(&Ui_NetServiceWifi::m_pwd_le, offsetof(RQ_NetWifiConfig, password),
                                   kNsWifiPasswordText, wifi)},
        {"DDNS domain", kNsDdnsText, 63, 0, nullptr,
         TfDdns(&Ui_NetServiceDDNS::m_domainname_lineedit, offsetof(RQ_NetDDNSConfig, domainName))},
        {"DDNS server", kNsDdnsText, 63, 0, nullptr,
         TfDdns(&Ui_NetServiceDDNS::m_servername_lineedit, offsetof(RQ_NetDDNSConfig, serverName))},
        {"DDNS user", kNsDdnsText, 63, 0, nullptr,
         TfDdns(&Ui_NetServiceDDNS::m_ddnsname_lineedit, offsetof(RQ_NetDDNSConfig, userName))},
        {"DDNS password", kNsDdnsText, 63, 0, nullptr,
         TfDdns(&Ui_NetServiceDDNS::m_ddnspwd_lineedit, offsetof(RQ_NetDDNSConfig, password))},
        {"ARSP server", kNsArspText, 63, 0, nullptr,
         TfArsp(&Ui_NetServiceArsp::m_hostip_le, offsetof(RQ_NetARSPConfig, serverName))},
        {"ARSP user", kNsArspText, 63, 0, nullptr,
         TfArsp(&Ui_NetServiceArsp::m_username_le, offsetof(RQ_NetARSPConfig, userName))},
        {"ARSP password", kNsArspText, 63, 0, nullptr,
         TfArsp(&Ui_NetServiceArsp::m_pwd_le, offsetof(RQ_NetARSPConfig, password))},
        {"alarm centre server", kNsAlarmCenterText, 63, 0, nullptr, TfAlarmCenter},
        {"new account name", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerAddUser>(
             adding, [](UserManagerAddUser &d) { return d.Form().m_leUserName; }, addUser,
             offsetof(RQ_UserEntry, name))},
        {"new account password", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerAddUser>(
             adding, [](UserManagerAddUser &d) { return d.Form().m_lePwd; },
             [addUser](UserManagerAddUser &d) {
                 addUser(d);
                 // The confirmation is typed the same way.
                 QObject::connect(d.Form().m_lePwd, &QLineEdit::textChanged, d.Form().m_leConfirm,
                                  &QLineEdit::setText);
             },
             offsetof(RQ_UserEntry, password))},
        {"new account memo", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerAddUser>(
             adding, [](UserManagerAddUser &d) { return d.Form().m_leDes; }, addUser, offsetof(RQ_UserEntry, memo))},
        {"account name", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerModifyUser>(
             modifying, [](UserManagerModifyUser &d) { return d.Form().m_leUser; }, modifyUser,
             offsetof(RQ_UserModify, user) + offsetof(RQ_UserEntry, name))},
        {"account memo", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerModifyUser>(
             modifying, [](UserManagerModifyUser &d) { return d.Form().m_leDes; }, modifyUser,
             offsetof(RQ_UserModify, user) + offsetof(RQ_UserEntry, memo))},
        {"new group name", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerAddGroup>(
             grouping, [](UserManagerAddGroup &d) { return d.Form().m_leGroup; }, addGroup,
             offsetof(RQ_UserGroupEntry, name))},
        {"new group memo", kUmTextBytes, 32, 0, nullptr,
         TfAccount<UserManagerAddGroup>(
             grouping, [](UserManagerAddGroup &d) { return d.Form().m_leDes; }, addGroup,
             offsetof(RQ_UserGroupEntry, memo))},
        {"digital channel name", kDigiEntryNameBytes, 31, 32, nullptr,
         TfDigital(&Ui_CDigiChannel::m_editDevName, kDigiEntryNameOffset, kDigiEntryNameBytes)},
        {"digital channel user", kDigiEntryUserBytes, 31, 30, nullptr,
         TfDigital(&Ui_CDigiChannel::m_editUser, kDigiEntryUserOffset, kDigiEntryUserBytes)},
        {"digital channel password", kDigiEntryPasswordBytes, 31, 30, nullptr,
         TfDigital(&Ui_CDigiChannel::m_editPassword, kDigiEntryPasswordOffset, kDigiEntryPasswordBytes)},
        {"digital channel address", kDigiEntryAddressBytes, 63, 64, "Error.Input IP Error",
         TfDigital(&Ui_CDigiChannel::m_editISecond, kDigiEntryAddressOffset, kDigiEntryAddressBytes)},
        {"channel name", kOsdNameBytes, 32, 0, nullptr, TfChannelName},
        {"SVAC password", kSvacPasswordBytes, 16, 0, nullptr, TfSvacPassword},
        {"network address", kNetAddressBytes, 20, 0, "Config.Net.InvalidAddress",
         TfNetwork(&Ui_CNetCfgWidget::m_editIp, kNetIp)},
        {"network mask", kNetAddressBytes, 20, 0, "Config.Net.InvalidAddress",
         TfNetwork(&Ui_CNetCfgWidget::m_editsubMask, kNetMask)},
        {"network gateway", kNetAddressBytes, 20, 0, "Config.Net.InvalidAddress",
         TfNetwork(&Ui_CNetCfgWidget::m_editmask, kNetGateway)},
    };
}

} // namespace

TEST(TextFieldLimits, OneByteMoreThanTheFieldHoldsInLatinAndInChinese)
{
    const QString wide = QString::fromUtf8("\xe7\x95\x8c"); // three bytes in UTF-8
    for (const TfRow &row : TfRows()) {
        SCOPED_TRACE(row.name);
        const int most = row.most;
        const int chars = row.maxChars > 0 ? row.maxChars : most;
        const struct {
            const char *script;
            QString typed;   // one byte more than the field takes, or more
            QString kept;    // what the edit keeps of it
        } scripts[] = {
            {"Latin", QString(most + 1, QLatin1Char('a')), QString(std::min(chars, most), QLatin1Char('a'))},
            {"Chinese", wide.repeated(most / 3 + 1), wide.repeated(std::min(chars, most / 3))},
        };
        for (const auto &s : scripts) {
            SCOPED_TRACE(s.script);
            const TfResult result = row.run([&](QLineEdit *edit) { ConfTypeEach(edit, s.typed); });
            EXPECT_EQ(result.shown, s.kept);
            if (row.refusal) {
                EXPECT_TRUE(result.field.isEmpty());
                EXPECT_TRUE(result.messages.contains(QLatin1String(row.refusal))) << result.messages.join('|').toStdString();
                continue;
            }
            const QByteArray kept = s.kept.toUtf8();
            EXPECT_EQ(result.field, kept + QByteArray(row.width - kept.size(), '\0'));
        }
    }
}

} // namespace wdconf
