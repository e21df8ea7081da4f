// The network services page against the simulator through the real plug-in:
// records seeded and read back through a second login, each dialog edited,
// one Save, and every byte the dialogs do not show unchanged at the device.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "NetServiceIPFilter.h"
#include "NetServiceNtp.h"
#include "NetServiceRtsp.h"
#include "NetServiceUpnp.h"
#include "TipsDlg.h"

#include "KqDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace wdconf {

namespace {

int64_t g_servicesLogin = 0;

int ServicesGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    return KQRv_GetDevConfig(g_servicesLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

int ServicesSet(long code, int channel, void *record, unsigned long, unsigned long length)
{
    return KQRv_SetDevConfig(g_servicesLogin, code, channel, record, length, false) ? 0 : -1;
}

struct ServicesModal : IConfModalRunner {
    QStringList messages;
    std::function<void(QDialog &)> script;
    int dialogs = 0;
    ServicesModal() { SetConfModalRunner(this); }
    ~ServicesModal() override { SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<TipsDlg *>(&dialog)) {
            messages << box->TextLabel()->text();
            return 1;
        }
        ++dialogs;
        dialog.setResult(-1);
        dialog.show();
        if (script)
            script(dialog);
        return dialog.isVisible() ? -1 : dialog.result();
    }
};

template <typename Record>
Record ServicesPattern(unsigned char seed)
{
    Record record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 13);
    return record;
}

class NetServiceSim : public kqtest::KqDeviceTest {
protected:
    void SetUp() override
    {
        Start({}, {"--control", "stdin"});
        g_servicesLogin = login;
        ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&ServicesGet),
                                         reinterpret_cast<void *>(&ServicesSet), 1);
        check = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &checkInfo, 0);
        ASSERT_NE(check, 0);

        rtsp = ServicesPattern<RQ_NetRTSPConfig>(1);
        rtsp.enable = 1;
        rtsp.port = 554;
        upnp = ServicesPattern<RQ_NetUPNPConfig>(2);
        upnp.enable = 0;
        upnp.state = 1;
        ntp = ServicesPattern<RQ_NetNTPConfig>(3);
        ntp.enable = 1;
        std::memset(ntp.serverName, 0, sizeof ntp.serverName);
        std::strcpy(ntp.serverName, "pool.example");
        ntp.port = 123;
        ntp.updatePeriod = 60;
        ntp.timeZone = 13;
        std::memset(&filter, 0, sizeof filter);
        filter.enable = 1;
        filter.reserved[0] = 0x42;
        filter.bannedIp[2] = {{10, 1, 2, 3}};
        filter.trustIp[5] = {{172, 16, 0, 1}};
        ASSERT_TRUE(Seed(124, &rtsp));
        ASSERT_TRUE(Seed(116, &upnp));
        ASSERT_TRUE(Seed(121, &ntp));
        ASSERT_TRUE(Seed(111, &filter));

        page = std::make_unique<NetService>(&parent, 48);
        page->slot_GetDevConfig();
        ASSERT_EQ(page->LastResult(), 0);
    }
    void TearDown() override
    {
        page.reset();
        ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
        KQRv_Logout(check);
        KqDeviceTest::TearDown();
    }
    bool Seed(long code, void *record) { return KQRv_SetDevConfig(check, code, -1, record, 0, false); }
    template <typename Record>
    Record ReadBack(long code)
    {
        Record record;
        std::memset(&record, 0, sizeof record);
        EXPECT_TRUE(KQRv_GetDevConfig(check, code, -1, nullptr, &record, 0, 0, false));
        return record;
    }
    void Open(const char *key, std::function<void(QDialog &)> script)
    {
        const auto found = page->Form().m_service_list->findItems(QLatin1String(key), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << key;
        modal.script = std::move(script);
        page->slot_item_dbclicked(found.first());
    }
    void Control(const std::string &line)
    {
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 " + line));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << line;
    }
    // Writes of configuration records of one size the simulator received
    // (the frame's length is the record behind a 12-byte preamble).
    int WritesOf(size_t recordBytes)
    {
        const std::string length = " len=" + std::to_string(recordBytes + 12);
        int n = 0;
        for (const std::string &line : kqtest::TraceOf(sim, "RX"))
            n += line.find("cmd=1040 ") != std::string::npos && line.size() >= length.size() &&
                 line.compare(line.size() - length.size(), length.size(), length) == 0;
        return n;
    }

    int64_t check = 0;
    _Out_DevInfo checkInfo{};
    QWidget parent;
    ServicesModal modal;
    std::unique_ptr<NetService> page;
    RQ_NetRTSPConfig rtsp;
    RQ_NetUPNPConfig upnp;
    RQ_NetNTPConfig ntp;
    RQ_NetIPFilterCfg filter;
};

} // namespace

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

    Open("ConfigNet.RTSP", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceRtsp &>(d);
        EXPECT_EQ(dialog.ui.m_spinBox_Port->value(), 554);
        dialog.ui.m_spinBox_Port->setValue(8554);
        dialog.ui.m_save_btn->click();
    });
    Open("ConfigNet.UPNP", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceUpnp &>(d);
        EXPECT_FALSE(dialog.ui.m_enable_checkbox->isChecked());
        dialog.ui.m_enable_checkbox->setChecked(true);
        dialog.ui.m_save_btn->click();
    });
    Open("ConfigNet.MulticastConfig", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceNtp &>(d);
        EXPECT_EQ(dialog.ui.m_ip_le->text(), "pool.example");
        dialog.ui.m_ip_le->setText(QStringLiteral("ntp.example"));
        dialog.ui.m_save_btn->click();
    });
    Open("ConfigNet.NtpConfig", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceNtp &>(d);
        EXPECT_EQ(dialog.ui.m_ip_le->text(), "pool.example") << "read again from the device";
        dialog.ui.m_ip_le->setText(QStringLiteral("ntp.example"));
        dialog.ui.m_interval_le->setText(QStringLiteral("30"));
        dialog.ui.m_timezone_combobox->setCurrentIndex(20);
        dialog.ui.m_save_btn->click();
    });
    Open("ConfigNet.IPSetting", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceIPFilter &>(d);
        dialog.ui.m_iplineEdit->setText(QStringLiteral("192.168.5.5"));
        dialog.ui.m_addip_btn->click();
        dialog.ui.m_save_btn->click();
    });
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
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SetConfigFailConfigNet.UPNP,ConfigNet.RTSP"});
    Control("lift all");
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
    const int writes = kqtest::CountTrace(sim, "RX", "cmd=1040 ");
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", "cmd=1040 "), writes) << "a Refresh forgets the marks";
}

} // namespace wdconf
