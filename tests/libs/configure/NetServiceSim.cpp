// The network services page against the simulator through the real plug-in:
// records seeded and read back through a second login, each dialog edited,
// one Save, and every byte the dialogs do not show unchanged at the device.
#include "NetServiceIPFilter.h"
#include "NetServiceNtp.h"
#include "NetServiceRtsp.h"
#include "NetServiceUpnp.h"
#include "NsDeviceFixture.h"
#include "ui_NetService.h"
#include "ui_NetServiceIPFilter.h"
#include "ui_NetServiceNtp.h"
#include "ui_NetServiceRtsp.h"
#include "ui_NetServiceUpnp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>
#include <string>

namespace wdconf {

namespace {

// Seeds four records at the simulated device before the page opens and keeps the seeded copies as
// members. The test builds its expected records from these copies by changing just the edited
// fields, so a seed byte changed here carries over to the final comparison.
class NetServiceSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper ends just that helper; this wrapper makes SetUp stop
        // too, instead of going on without a page.
        ASSERT_NO_FATAL_FAILURE(StartPage());

        // The pattern gives known values also to the bytes the dialogs do not show, so the memcmp
        // at the end reveals a stray write anywhere in the record.
        rtsp = ConfPatternRecord<RQ_NetRTSPConfig>(1, 13);
        rtsp.enable = 1;
        rtsp.port = 554;
        upnp = ConfPatternRecord<RQ_NetUPNPConfig>(2, 13);
        upnp.enable = 0;
        upnp.state = 1;
        ntp = ConfPatternRecord<RQ_NetNTPConfig>(3, 13);
        ntp.enable = 1;
        // strcpy stores 13 bytes here, the name and its zero; the pattern would stay behind them,
        // while the expected record has zeros there.
        std::memset(ntp.serverName, 0, sizeof ntp.serverName);
        std::strcpy(ntp.serverName, "pool.example");
        ntp.port = 123;
        ntp.updatePeriod = 60;
        ntp.timeZone = 13;
        // Zeros instead of a pattern, because an all-zero address is a free slot and a patterned
        // list would look full when the test adds an address.
        std::memset(&filter, 0, sizeof filter);
        filter.enable = 1;
        filter.reserved[0] = 0x42;
        // Slots 0 and 1 of the banned list stay free, so the added address is expected in slot 0
        // and this one must not move.
        filter.bannedIp[2] = {{10, 1, 2, 3}};
        filter.trustIp[5] = {{172, 16, 0, 1}};
        ASSERT_NO_FATAL_FAILURE(Seed(124, rtsp));
        ASSERT_NO_FATAL_FAILURE(Seed(116, upnp));
        ASSERT_NO_FATAL_FAILURE(Seed(121, ntp));
        ASSERT_NO_FATAL_FAILURE(Seed(111, filter));
        OpenPage();
    }
    // Writes of configuration records of one size the simulator received
    // (the frame's length is the record behind a 12-byte preamble).
    int WritesOf(size_t recordBytes)
    {
        // A 216-byte NTP record gives " len=228". The text is compared with the end of the line,
        // so a length such as 2280 does not match.
        const std::string length = " len=" + std::to_string(recordBytes + 12);
        int n = 0;
        // The size test must come before compare: on a line shorter than the suffix the unsigned
        // subtraction would wrap and compare would throw.
        for (const std::string &line : kqtest::TraceOf(sim, "RX"))
            n += line.find("cmd=1040 ") != std::string::npos && line.size() >= length.size() &&
                 line.compare(line.size() - length.size(), length.size(), length) == 0;
        return n;
    }

    RQ_NetRTSPConfig rtsp;
    RQ_NetUPNPConfig upnp;
    RQ_NetNTPConfig ntp;
    RQ_NetIPFilterCfg filter;
};

} // namespace

// One page session in which each step relies on the marks left by the one before: edit and save,
// refused save, repeated save, refused read, refresh.
TEST_F(NetServiceSim, EditedServicesReachTheDeviceWithEveryOtherByteUnchanged)
{
    // The simulator offers every listed service but the cloud ones of entry 27.
    QStringList entries;
    for (int i = 0; i < page->Form().m_service_list->count(); ++i)
        entries << page->Form().m_service_list->item(i)->text();
    EXPECT_EQ(entries, (QStringList{"ConfigNet.IPSetting", "ConfigNet.DDNS", "ConfigNet.EmailConfig",
                                    "ConfigNet.MulticastConfig", "ConfigNet.NtpConfig", "ConfigNet.PPPoE",
                                    "ConfigNet.ARSPConfig", "ConfigNet.Wireless", "ConfigNet.MobileConfig",
                                    "ConfigNet.UPNP", "ConfigNet.FTP", "ConfigNet.Wifi", "ConfigNet.AlarmCenter",
                                    "ConfigNet.RTSP", "ConfigNet.CloudConfig"}));

    // The script runs while the dialog is open, and its cast relies on this key opening the RTSP
    // dialog. OK hands the port to the page; the device gets it at Save.
    Open("ConfigNet.RTSP", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceRtsp &>(d);
        EXPECT_EQ(dialog.ui->m_spinBox_Port->value(), 554);
        dialog.ui->m_spinBox_Port->setValue(8554);
        dialog.ui->m_save_btn->click();
    });
    Open("ConfigNet.UPNP", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceUpnp &>(d);
        EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked());
        dialog.ui->m_enable_checkbox->setChecked(true);
        dialog.ui->m_save_btn->click();
    });
    // This entry opens the same NTP dialog as ConfigNet.NtpConfig. Its edit is not what gets
    // saved: the next opening reads the device again and still finds pool.example.
    Open("ConfigNet.MulticastConfig", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceNtp &>(d);
        EXPECT_EQ(dialog.ui->m_ip_le->text(), "pool.example");
        dialog.ui->m_ip_le->setText(QStringLiteral("ntp.example"));
        dialog.ui->m_save_btn->click();
    });
    Open("ConfigNet.NtpConfig", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceNtp &>(d);
        EXPECT_EQ(dialog.ui->m_ip_le->text(), "pool.example") << "read again from the device";
        dialog.ui->m_ip_le->setText(QStringLiteral("ntp.example"));
        dialog.ui->m_interval_le->setText(QStringLiteral("30"));
        dialog.ui->m_timezone_combobox->setCurrentIndex(20);
        dialog.ui->m_save_btn->click();
    });
    Open("ConfigNet.IPSetting", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceIPFilter &>(d);
        dialog.ui->m_iplineEdit->setText(QStringLiteral("192.168.5.5"));
        dialog.ui->m_addip_btn->click();
        dialog.ui->m_save_btn->click();
    });
    // The marks of the IP filter, NTP, UPnP and RTSP; both NTP entries share index 5.
    for (int index : {0, 5, 11, 19})
        EXPECT_TRUE(page->Changed(index)) << index;

    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"ConfigNet.NeedReboot"});
    // The trace is written as frames arrive: wait for the lines, then count.
    ASSERT_TRUE(sim.WaitForTrace(" len=" + std::to_string(sizeof(RQ_NetNTPConfig) + 12), 2));
    EXPECT_EQ(WritesOf(sizeof(RQ_NetNTPConfig)), 1 + 1) << "NTP written once by Save, after its seed";

    RQ_NetRTSPConfig rtspWant = rtsp;
    rtspWant.port = 8554;
    RQ_NetUPNPConfig upnpWant = upnp;
    upnpWant.enable = 1;
    RQ_NetNTPConfig ntpWant = ntp;
    std::memset(ntpWant.serverName, 0, sizeof ntpWant.serverName);
    std::strcpy(ntpWant.serverName, "ntp.example");
    ntpWant.updatePeriod = 30;
    ntpWant.timeZone = 20;
    RQ_NetIPFilterCfg filterWant = filter;
    filterWant.bannedIp[0] = {{192, 168, 5, 5}};
    const RQ_NetRTSPConfig rtspGot = ReadBack<RQ_NetRTSPConfig>(124);
    const RQ_NetUPNPConfig upnpGot = ReadBack<RQ_NetUPNPConfig>(116);
    const RQ_NetNTPConfig ntpGot = ReadBack<RQ_NetNTPConfig>(121);
    const RQ_NetIPFilterCfg filterGot = ReadBack<RQ_NetIPFilterCfg>(111);
    EXPECT_EQ(std::memcmp(&rtspGot, &rtspWant, sizeof rtspWant), 0);
    EXPECT_EQ(std::memcmp(&upnpGot, &upnpWant, sizeof upnpWant), 0);
    EXPECT_EQ(std::memcmp(&ntpGot, &ntpWant, sizeof ntpWant), 0);
    EXPECT_EQ(std::memcmp(&filterGot, &filterWant, sizeof filterWant), 0);

    // Writes refused: the failed services named in index order, flags kept,
    // and once lifted a second Save writes them again.
    Control("refuse 1040 51");
    Control("refuse 1040 70");
    modal.messages.clear();
    // No dialog was opened since the last Save, so this one has something to write because marks
    // outlive a successful Save. The message names just the refused services.
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SetConfigFailConfigNet.UPNP,ConfigNet.RTSP"});
    Control("lift all");
    // A baseline, since the seed and the earlier Saves have already left writes of this size in
    // the trace.
    const int rtspWrites = WritesOf(sizeof(RQ_NetRTSPConfig));
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"ConfigNet.NeedReboot"});
    ASSERT_TRUE(sim.WaitForTrace(" len=" + std::to_string(sizeof(RQ_NetRTSPConfig) + 12), rtspWrites + 1));
    EXPECT_EQ(WritesOf(sizeof(RQ_NetRTSPConfig)), rtspWrites + 1);

    // A refused read: the message, no dialog, nothing written after it.
    Control("refuse 1042 70");
    const int dialogs = modal.dialogs;
    modal.messages.clear();
    Open("ConfigNet.RTSP", nullptr);
    EXPECT_EQ(modal.dialogs, dialogs);
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    page->slot_refresh();
    // Counted after the Refresh, so the comparison covers just the Save that follows.
    const int writes = kqtest::CountTrace(sim, "RX", "cmd=1040 ");
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", "cmd=1040 "), writes) << "a Refresh forgets the marks";
}

} // namespace wdconf
