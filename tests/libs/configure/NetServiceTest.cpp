// The network services page over a scripted host: the list by abilities,
// the dialog flow that marks a service, Save's writes and its one message,
// and the RTSP, UPnP and NTP dialogs' cases.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "NetServiceIPFilter.h"
#include "NetServiceNtp.h"
#include "NetServiceRtsp.h"
#include "NetServiceUpnp.h"
#include "NsAbilityCases.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "frame/TipsDlg.h"
#include "ui_NetService.h"
#include "ui_NetServiceIPFilter.h"
#include "ui_NetServiceNtp.h"
#include "ui_NetServiceRtsp.h"
#include "ui_NetServiceUpnp.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace wdconf {

namespace {

// The page over the kit's host, which keeps every saved record whole and
// answers a refused read with scribbles the page must not keep.
struct NsPageFixture : ::testing::Test {
    ConfTestHost host;
    // The script runs on the dialogs the page opens and stays set until replaced. Messages and the
    // dialog count add up over a test, so a step clears or remembers them first.
    ConfModalScript modal;
    QWidget parent;
    // Declared last and so destroyed first, while the parent, the modal script and the host still
    // exist.
    std::unique_ptr<NetService> page;

    void SetUp() override
    {
        host.wholeRecords = true;
        host.refusal = ConfTestHost::Refusal::Scribbles;
        // Records are keyed by code and channel. Code 48 is the one the page below is built with,
        // and the pairs are ability index and value.
        host.records[{48, -1}] = NsAbilityTable({{0, 1}, {2, 1}, {4, 1}, {5, 1}, {11, 1}, {19, 1}, {27, 1}});
        // 412 bytes of pattern, then the enable flag at offset 0 and the port as a 4-byte integer
        // at offset 72, the two values the RTSP dialog shows.
        QByteArray rtsp = ConfPattern(412, 3, 7);
        rtsp[0] = 1;
        const int32_t port = 554;
        std::memcpy(rtsp.data() + 72, &port, 4);
        host.records[{124, -1}] = rtsp;
        QByteArray upnp = ConfPattern(16, 9, 7);
        upnp[0] = 0;
        host.records[{116, -1}] = upnp;
        QByteArray ntp = ConfPattern(216, 5, 7);
        // The 13th byte is the ending zero; without it the name would run on into the pattern.
        std::memcpy(ntp.data() + 4, "pool.example\0", 13);
        const int32_t ntpValues[] = {123};
        std::memcpy(ntp.data() + 72, ntpValues, 4);
        host.records[{121, -1}] = ntp;
        host.records[{111, -1}] = ConfPattern(516, 1, 7);
        host.records[{112, -1}] = ConfPattern(324, 2, 7);
        host.records[{113, -1}] = ConfPattern(1680, 4, 7);
        host.records[{127, -1}] = ConfPattern(68, 6, 7);
        page = std::make_unique<NetService>(&parent, 48);
        page->slot_GetDevConfig();
        // Drops the reads made during setup, so GetCodes lists just those a test causes.
        host.calls.clear();
    }
    QListWidgetItem *Entry(const char *key)
    {
        const auto found = page->Form().m_service_list->findItems(QLatin1String(key), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void Open(const char *key) { page->slot_item_dbclicked(Entry(key)); }
    void ChangeRtspPort(int port)
    {
        // The port is captured by value because the script stays in modal after this function has
        // returned.
        modal.script = [port](QDialog &d) {
            auto &rtsp = static_cast<NetServiceRtsp &>(d);
            rtsp.ui->m_spinBox_Port->setValue(port);
            rtsp.ui->m_save_btn->click();
        };
        Open("ConfigNet.RTSP");
    }
};

} // namespace

TEST_F(NsPageFixture, ListFollowsTheAbilityTable)
{
    for (const NsAbilityCase &c : kNsAbilityCases) {
        // The same page goes through all the cases, so a refresh must also remove the rows of the
        // case before.
        host.records[{48, -1}] = NsAbilityTable(c.ability);
        page->slot_refresh();
        QStringList shown;
        for (int i = 0; i < page->Form().m_service_list->count(); ++i)
            shown << page->Form().m_service_list->item(i)->text();
        EXPECT_EQ(shown, c.entries) << c.name;
    }
    // A refused read keeps the list.
    host.getResults[48] = -1;
    page->slot_refresh();
    // The number of rows the last ability case leaves; it has to change along with that case.
    EXPECT_EQ(page->Form().m_service_list->count(), 12);
    // Messages were not cleared in this test, so this also shows that the earlier refreshes raised
    // none.
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
}

TEST_F(NsPageFixture, SaveWritesEveryChangedServiceWithOneMessage)
{
    // Nothing marked: nothing written.
    page->slot_save();
    EXPECT_TRUE(host.sets.empty());
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});

    // RTSP alone asks for a reboot.
    ChangeRtspPort(8554);
    EXPECT_TRUE(page->Changed(19));
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(host.SetCodes(), std::vector<long>{124});
    EXPECT_EQ(modal.messages, QStringList{"ConfigNet.NeedReboot"});

    // NTP from both entries is one service, written once.
    modal.script = [](QDialog &d) {
        static_cast<NetServiceNtp &>(d).ui->m_interval_le->setText(QStringLiteral("30"));
        static_cast<NetServiceNtp &>(d).ui->m_save_btn->click();
    };
    // Opened through the other entry, yet marked as index 5 and named ConfigNet.NtpConfig in the
    // failure message below.
    Open("ConfigNet.MulticastConfig");
    EXPECT_TRUE(page->Changed(5));
    modal.script = [](QDialog &d) {
        static_cast<NetServiceUpnp &>(d).ui->m_enable_checkbox->setChecked(true);
        static_cast<NetServiceUpnp &>(d).ui->m_save_btn->click();
    };
    Open("ConfigNet.UPNP");

    // Writes refused: every changed service named in order, flags kept.
    for (int round = 0; round < 2; ++round) {
        // Nothing is edited between the rounds: the second one writes the same three services
        // because a refused Save leaves their marks.
        host.sets.clear();
        modal.messages.clear();
        host.setResult = -1;
        page->slot_save();
        // The order is that of the ability indexes 5, 11 and 19, not of the codes or the edits.
        // RTSP is still among them although it was saved before, as a successful Save keeps the
        // marks too. The first refusal does not stop the rest.
        EXPECT_EQ(host.SetCodes(), (std::vector<long>{121, 116, 124})) << round;
        EXPECT_EQ(modal.messages, QStringList{"Error.SetConfigFailConfigNet.NtpConfig,ConfigNet.UPNP,ConfigNet.RTSP"})
            << round;
    }
    host.sets.clear();
    modal.messages.clear();
    host.setResult = 0;
    page->slot_save();
    EXPECT_EQ(host.SetCodes(), (std::vector<long>{121, 116, 124}));
    EXPECT_EQ(modal.messages, QStringList{"ConfigNet.NeedReboot"});

    // A Refresh forgets the marks.
    host.sets.clear();
    page->slot_refresh();
    modal.messages.clear();
    page->slot_save();
    EXPECT_TRUE(host.sets.empty());
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});
}

TEST_F(NsPageFixture, OnlyAnAcceptedChangeMarksAService)
{
    std::vector<NsDialogWay> cases = NsRtspUnchangedWays();
    cases.push_back({"toggled twice", [](QDialog &d) {
                         // OK is pressed here, but enable went from 1 to 0 and back, so the
                         // accepted record equals the one read and must not count as a change.
                         auto &rtsp = static_cast<NetServiceRtsp &>(d);
                         rtsp.ui->m_enable_checkbox->click();
                         rtsp.ui->m_enable_checkbox->click();
                         rtsp.ui->m_save_btn->click();
                     }});
    for (const auto &c : cases) {
        modal.script = c.script;
        Open("ConfigNet.RTSP");
        EXPECT_FALSE(page->Changed(19)) << c.name;
    }
    // Dialogs shut by their close button mark nothing.
    modal.script = [](QDialog &d) { static_cast<CTitleDialog &>(d).slot_Closewindow(); };
    Open("ConfigNet.IPSetting");
    Open("ConfigNet.DDNS");
    Open("ConfigNet.QRNELL");
    // Each opening reads afresh: four times 124 for the RTSP cases, 111 for the IP filter, both
    // 112 and 113 for DDNS and 127 for the last entry.
    EXPECT_EQ(host.GetCodes(), (std::vector<long>{124, 124, 124, 124, 111, 112, 113, 127}));
    for (int index : {0, 2, 27})
        EXPECT_FALSE(page->Changed(index));

    // A refused read: the message, no dialog, the marked record kept.
    ChangeRtspPort(1000);
    // A copy of the edited record. The host scribbles into the output of a refused read, so the
    // page must not read straight into this buffer.
    const std::vector<unsigned char> marked = page->Buffer(NS_BUF_RTSP);
    const int dialogs = modal.dialogs;
    modal.messages.clear();
    host.getResults[124] = -1;
    Open("ConfigNet.RTSP");
    EXPECT_EQ(modal.dialogs, dialogs);
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    EXPECT_EQ(page->Buffer(NS_BUF_RTSP), marked);
    host.sets.clear();
    page->slot_save();
    ASSERT_EQ(host.sets.size(), 1u);
    EXPECT_EQ(host.sets[0].second, QByteArray(reinterpret_cast<const char *>(marked.data()), 412));

    // DDNS: the second read refused.
    modal.messages.clear();
    // 112 is still answered, so the first half of the DDNS data arrives and the dialog must stay
    // closed all the same.
    host.getResults[113] = -1;
    Open("ConfigNet.DDNS");
    EXPECT_EQ(modal.dialogs, dialogs);
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
}

TEST(NetServiceDialogs, RtspUpnpAndNtpCases)
{
    // The dialogs are driven here without a page: SetCfg fills the widgets, a click on OK leaves
    // the result in m_cfg, and memcmp covers the fields not shown as well.
    QWidget parent;
    // RTSP: the port clamps into 1-65535; the spin box follows the box.
    const struct {
        // A flag of 3 counts as on, like 1. The port shown is also the port stored: 0 and -5
        // become 1 and 70000 becomes 65535, though the test never edits it.
        uint8_t enable;
        int32_t port;
        bool spinEnabled;
        int32_t shown;
    } rtspCases[] = {{0, 554, false, 554}, {1, 0, true, 1}, {3, 70000, true, 65535}, {1, -5, true, 1}};
    for (const auto &c : rtspCases) {
        RQ_NetRTSPConfig record;
        std::memset(&record, 0x5A, sizeof record);
        record.enable = c.enable;
        record.port = c.port;
        NetServiceRtsp dialog(&parent);
        dialog.SetCfg(record);
        EXPECT_EQ(dialog.ui->m_spinBox_Port->isEnabled(), c.spinEnabled) << c.port;
        EXPECT_EQ(dialog.ui->m_spinBox_Port->value(), c.shown) << c.port;
        // One click turns the flag round, so the stored value is the opposite of the one read: 3
        // is stored as 0, and 0 as 1.
        dialog.ui->m_enable_checkbox->click();
        EXPECT_EQ(dialog.ui->m_spinBox_Port->isEnabled(), !c.spinEnabled) << c.port;
        dialog.ui->m_save_btn->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        RQ_NetRTSPConfig expected = record;
        expected.enable = c.spinEnabled ? 0 : 1;
        expected.port = c.shown;
        EXPECT_EQ(std::memcmp(&dialog.m_cfg, &expected, sizeof expected), 0) << c.port;
    }

    // UPnP: state 0 shows zeros; only enable goes back changed.
    for (uint8_t state : {0, 1}) {
        RQ_NetUPNPConfig record = {0, state, {7, 8}, 80, 34567, 34599};
        NetServiceUpnp dialog(&parent);
        dialog.SetCfg(record);
        EXPECT_EQ(dialog.ui->m_httpport_le->text(), state ? "80" : "0");
        EXPECT_EQ(dialog.ui->m_mobileport_le->text(), state ? "34599" : "0");
        EXPECT_TRUE(dialog.ui->m_tcpport_le->isReadOnly());
        dialog.ui->m_enable_checkbox->setChecked(true);
        dialog.ui->m_save_btn->click();
        // Also with state 0, where the fields show 0, the record must keep 80, 34567 and 34599:
        // the shown texts are not stored.
        record.enable = 1;
        EXPECT_EQ(std::memcmp(&dialog.m_cfg, &record, sizeof record), 0);
    }

    // NTP: the interval clamps, a zone outside the list goes back as read.
    const struct {
        // Text that is no number in int range gives 1, so 99999999999 ends at 1, while 2147483647
        // still fits an int and is cut to 65535.
        const char *interval;
        int32_t stored;
    } intervals[] = {{"0", 1}, {"-3", 1}, {"abc", 1}, {"", 1}, {"99999999999", 1},
                     {"65536", 65535}, {"2147483647", 65535}, {"60", 60}};
    for (const auto &c : intervals) {
        RQ_NetNTPConfig record;
        std::memset(&record, 0x33, sizeof record);
        std::memset(record.serverName, 0, sizeof record.serverName);
        std::strcpy(record.serverName, "time.example");
        // Three odd values at once: 2 ticks the box and is stored as 1, port 0 is raised to 1, and
        // zone 40 lies outside the 32 entries, so none is selected and 40 is stored again.
        record.enable = 2;
        record.port = 0;
        record.timeZone = 40;
        NetServiceNtp dialog(&parent);
        dialog.SetCfg(record);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_timezone_combobox->currentIndex(), -1);
        EXPECT_EQ(dialog.ui->m_timezone_combobox->count(), 32);
        dialog.ui->m_interval_le->setText(QLatin1String(c.interval));
        dialog.ui->m_save_btn->click();
        RQ_NetNTPConfig expected = record;
        expected.enable = 1;
        expected.port = 1;
        expected.updatePeriod = c.stored;
        EXPECT_EQ(std::memcmp(&dialog.m_cfg, &expected, sizeof expected), 0) << c.interval;
    }
    // The server takes at most 63 bytes; a chosen zone is stored.
    RQ_NetNTPConfig record = {};
    record.timeZone = 13;
    NetServiceNtp dialog(&parent);
    dialog.SetCfg(record);
    EXPECT_FALSE(dialog.ui->m_ip_le->isEnabled());
    EXPECT_EQ(dialog.ui->m_timezone_combobox->currentText(), "GMT+08:00");
    QString server = QString(70, QLatin1Char('s'));
    int pos = 0;
    EXPECT_EQ(dialog.ui->m_ip_le->validator()->validate(server, pos), QValidator::Invalid);
    // 63 bytes fill the 64-byte field up to its ending zero.
    dialog.ui->m_ip_le->setText(QString(63, QLatin1Char('s')));
    dialog.ui->m_timezone_combobox->setCurrentIndex(31);
    dialog.ui->m_save_btn->click();
    EXPECT_EQ(QByteArray(dialog.m_cfg.serverName, 64), QByteArray(63, 's') + QByteArray(1, '\0'));
    EXPECT_EQ(dialog.m_cfg.timeZone, 31);
}

namespace {

QStringList IpRows(NetServiceIPFilter &dialog)
{
    QStringList rows;
    for (int r = 0; r < dialog.ui->m_ip_list->rowCount(); ++r)
        rows << dialog.ui->m_ip_list->item(r, 0)->text() + QLatin1Char(' ') +
                dialog.ui->m_ip_list->item(r, 1)->text();
    return rows;
}

// Adds to the list chosen in m_restrict_comboBox; a refused text stays in the field.
void IpAdd(NetServiceIPFilter &dialog, const QString &text)
{
    dialog.ui->m_iplineEdit->setText(text);
    dialog.ui->m_addip_btn->click();
}

} // namespace

TEST(NetServiceDialogs, IpFilterAddsRefusesAndDeletesByCheckBox)
{
    ConfModalScript modal;
    QWidget parent;
    RQ_NetIPFilterCfg record;
    std::memset(&record, 0, sizeof record);
    record.enable = 2;
    record.reserved[1] = 0x77;
    // Slots with gaps between them: the rows are numbered 1 and 2 by position, not by slot.
    record.bannedIp[3] = {{10, 0, 0, 1}};
    record.bannedIp[9] = {{10, 0, 0, 2}};
    record.trustIp[0] = {{172, 16, 0, 9}};
    NetServiceIPFilter dialog(&parent);
    dialog.SetCfg(record);
    EXPECT_TRUE(dialog.ui->m_enable_checkBox->isChecked());
    EXPECT_EQ(IpRows(dialog), (QStringList{"1 10.0.0.1", "2 10.0.0.2"}));

    // Each refusal: its message, nothing added to either list.
    const struct {
        const char *text;
        const char *message;
    } refusals[] = {
        {"256.1.1.1", "Error.Input IP Error"},   {"1.2.3", "Error.Input IP Error"},
        {"1.2.3.4.5", "Error.Input IP Error"},   {" 1.2.3.4", "Error.Input IP Error"},
        {"1.2.3.4 ", "Error.Input IP Error"},    {"", "Error.Input IP Error"},
        {"1.2.3.4\n", "Error.Input IP Error"},
        {"0.0.0.0", "Error.Input IP Error"},     {"000.00.0.000", "Error.Input IP Error"},
        {"10.0.0.1", "Error.IP Exist In BlackList"}, {"172.16.0.9", "Error.IP Exist In WhiteList"},
    };
    for (const auto &r : refusals) {
        modal.messages.clear();
        const RQ_NetIPFilterCfg before = dialog.m_cfg;
        IpAdd(dialog, QLatin1String(r.text));
        EXPECT_EQ(modal.messages, QStringList{QLatin1String(r.message)}) << r.text;
        EXPECT_EQ(std::memcmp(&before, &dialog.m_cfg, sizeof before), 0) << r.text;
        EXPECT_EQ(dialog.ui->m_iplineEdit->text(), QLatin1String(r.text));
    }
    // Leading zeros are taken; the row shows the text as typed until a rebuild.
    modal.messages.clear();
    // Groups with leading zeros are read as decimal, so 010 is 10 and not octal 8.
    IpAdd(dialog, QStringLiteral("192.168.001.010"));
    EXPECT_TRUE(modal.messages.isEmpty());
    EXPECT_EQ(IpRows(dialog).last(), "3 192.168.001.010");
    const RQ_CFG_IPAddress added = {{192, 168, 1, 10}};
    EXPECT_EQ(std::memcmp(&dialog.m_cfg.bannedIp[0], &added, 4), 0);
    // The new address took slot 0, the first free one, though its row came last. Switching lists
    // and back rebuilds the rows from slots 0, 3 and 9, which moves it to the top and drops its
    // zeros.
    dialog.ui->m_restrict_comboBox->setCurrentIndex(1);
    dialog.ui->m_restrict_comboBox->setCurrentIndex(0);
    EXPECT_EQ(IpRows(dialog), (QStringList{"1 192.168.1.10", "2 10.0.0.1", "3 10.0.0.2"}));

    // Only checked rows go; selection alone deletes nothing; a list switch drops marks.
    dialog.ui->m_ip_list->selectAll();
    dialog.ui->m_deletebtn->click();
    EXPECT_EQ(IpRows(dialog).size(), 3);
    dialog.ui->m_ip_list->item(1, 0)->setCheckState(Qt::Checked);
    dialog.ui->m_restrict_comboBox->setCurrentIndex(1);
    dialog.ui->m_restrict_comboBox->setCurrentIndex(0);
    dialog.ui->m_deletebtn->click();
    EXPECT_EQ(IpRows(dialog).size(), 3);
    dialog.ui->m_ip_list->item(1, 0)->setCheckState(Qt::Checked);
    dialog.ui->m_deletebtn->click();
    EXPECT_EQ(IpRows(dialog), (QStringList{"1 192.168.1.10", "2 10.0.0.2"}));
    EXPECT_EQ(std::memcmp(&dialog.m_cfg.bannedIp[3], "\0\0\0\0", 4), 0);

    // The 65th address of a list is refused; the other list still takes one.
    for (int i = 0; i < 64; ++i)
        if (i != 0 && i != 9)
            dialog.InsertIp(0x01000000u | static_cast<unsigned long>(i + 1) << 8 | 11u, 0);
    modal.messages.clear();
    IpAdd(dialog, QStringLiteral("11.200.0.1"));
    EXPECT_EQ(modal.messages, QStringList{"Error.ExceedMaxIPList"});
    dialog.ui->m_restrict_comboBox->setCurrentIndex(1);
    modal.messages.clear();
    IpAdd(dialog, QStringLiteral("11.200.0.1"));
    EXPECT_TRUE(modal.messages.isEmpty());
    // The value holds the groups from the lowest byte up: 0B is 11, C8 is 200, then 0 and 1.
    EXPECT_TRUE(dialog.FindTrustIp(0x0100C80Bu));

    // Unchecking the box keeps both lists; the bytes not shown stay as read.
    dialog.ui->m_enable_checkBox->click();
    EXPECT_FALSE(dialog.ui->m_addip_btn->isEnabled());
    // The flag changes in m_cfg at the click on the box, before OK is pressed.
    EXPECT_EQ(dialog.m_cfg.enable, 0);
    EXPECT_EQ(dialog.m_cfg.reserved[1], 0x77);
    dialog.ui->m_save_btn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace wdconf
