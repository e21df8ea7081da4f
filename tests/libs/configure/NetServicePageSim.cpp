// The network services page against the simulator through the real plug-in:
// the list follows the device's ability block, swapped at run time, and only
// a change the operator accepts is ever written.
#include "NetServiceIPFilter.h"
#include "NetServiceRtsp.h"
#include "NsAbilityCases.h"
#include "NsDeviceFixture.h"
#include "ui_NetService.h"
#include "ui_NetServiceIPFilter.h"
#include "ui_NetServiceRtsp.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace wdconf {

namespace {

// The device's 252-byte ability block; the page's table is its bytes 60 to
// 187, one 32-bit entry per service index. The bytes around it are set so
// that a page reading outside the table would show it.
constexpr int kAbilityBlockBytes = 252;
constexpr int kAbilityTableAt = 60;

QByteArray AbilityBlock(const std::map<int, int32_t> &entries)
{
    QByteArray block(kAbilityBlockBytes, '\x01');
    std::memset(block.data() + kAbilityTableAt, 0, 128);
    for (const auto &e : entries)
        std::memcpy(block.data() + kAbilityTableAt + 4 * e.first, &e.second, 4);
    return block;
}

// No second login: the tests seed through the page's own, and the page is
// read only when a test asks.
class NetServicePageSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        StartSim();
        ASSERT_TRUE(files.isValid());
        page = std::make_unique<NetService>(&parent, 48);
    }
    // From now on the simulator answers the ability read with this table.
    void Offer(const std::map<int, int32_t> &entries)
    {
        const QString path = files.filePath(QStringLiteral("ability%1.bin").arg(++written));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(AbilityBlock(entries)), kAbilityBlockBytes);
        file.close();
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 ability 0 " + path.toStdString()));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << "the simulator refused its ability block";
    }
    QStringList Shown() const
    {
        QStringList shown;
        for (int i = 0; i < page->Form().m_service_list->count(); ++i)
            shown << page->Form().m_service_list->item(i)->text();
        return shown;
    }

    QTemporaryDir files;
    int written = 0;
};

} // namespace

TEST_F(NetServicePageSim, ListFollowsTheDevicesAbilityTable)
{
    for (const NsAbilityCase &c : kNsAbilityCases) {
        ASSERT_NO_FATAL_FAILURE(Offer(c.ability));
        const int reads = kqtest::CountTrace(sim, "RX", " cmd=1360 ");
        page->Form().m_btnRefresh->click();
        EXPECT_GT(kqtest::CountTrace(sim, "RX", " cmd=1360 "), reads)
            << c.name << ": the page read the device";
        EXPECT_EQ(Shown(), c.entries) << c.name;
    }
    EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(QLatin1Char('\n')).toStdString();
}

// Cancel, the close button and an OK that changes nothing mark nothing, so
// Save writes nothing to the device; a service other than RTSP saved needs
// no reboot.
TEST_F(NetServicePageSim, OnlyAnAcceptedChangeIsWritten)
{
    RQ_NetRTSPConfig rtsp;
    std::memset(&rtsp, 0x21, sizeof rtsp);
    rtsp.enable = 1;
    rtsp.port = 554;
    ASSERT_TRUE(KQRv_SetDevConfig(login, 124, -1, &rtsp, 0, false));
    page->Form().m_btnRefresh->click();
    const auto rtspItems =
        page->Form().m_service_list->findItems(QStringLiteral("ConfigNet.RTSP"), Qt::MatchExactly);
    ASSERT_FALSE(rtspItems.isEmpty());
    const int writes = kqtest::CountTrace(sim, "RX", " cmd=1040 ");

    const std::vector<NsDialogWay> cases = NsRtspUnchangedWays();
    for (const auto &c : cases) {
        bool shown = false;
        modal.script = [&](QDialog &d) {
            shown = static_cast<NetServiceRtsp &>(d).ui->m_spinBox_Port->value() == 554;
            c.script(d);
        };
        page->slot_item_dbclicked(rtspItems.first());
        EXPECT_TRUE(shown) << c.name << ": the dialog shows the device's record";
        EXPECT_FALSE(page->Changed(19)) << c.name;
        modal.messages.clear();
        page->Form().m_btnSave->click();
        EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"}) << c.name;
    }
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", " cmd=1040 "), writes) << "nothing written";

    RQ_NetIPFilterCfg filter;
    std::memset(&filter, 0, sizeof filter);
    filter.enable = 1;
    ASSERT_TRUE(KQRv_SetDevConfig(login, 111, -1, &filter, 0, false));
    const auto filterItems =
        page->Form().m_service_list->findItems(QStringLiteral("ConfigNet.IPSetting"), Qt::MatchExactly);
    ASSERT_FALSE(filterItems.isEmpty());
    modal.script = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceIPFilter &>(d);
        dialog.ui->m_iplineEdit->setText(QStringLiteral("192.168.7.7"));
        dialog.ui->m_addip_btn->click();
        dialog.ui->m_save_btn->click();
    };
    page->slot_item_dbclicked(filterItems.first());
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});
    std::memset(&filter, 0, sizeof filter);
    ASSERT_TRUE(KQRv_GetDevConfig(login, 111, -1, nullptr, &filter, 0, 0, false));
    const RQ_CFG_IPAddress added = {{192, 168, 7, 7}};
    EXPECT_EQ(std::memcmp(&filter.bannedIp[0], &added, sizeof added), 0);
}

} // namespace wdconf
