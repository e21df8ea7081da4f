// The remote configuration window for "dvr1" at the simulator, through the
// real host, logic and plug-in: a test-only page on the record schedule code
// fetches, saves and saves to all channels, checked through a second login;
// the operator's messages; the motion code's selector length; an operator
// without the device-management right reaching nothing; every code's record
// lent and copied back within the caller's buffer; a GUI save that waits for
// another thread's turn with timers and painting going on; and a close
// while the device hangs.

#include "LiveWindow.h"
#include "LogicBootstrap.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include "ConfTestWindow.h"
#include "LinkCoreLogin.h"

#include "ConfElasticWnd.h"
#include "DecodeCfgWidget.h"
#include "DigiChannel.h"
#include "ConfigureBase.h"
#include "ConfigureWidget.h"
#include "LeftCenterBase.h"
#include "LinkCore.h"
#include "ModalSeam.h"
#include "QonToolButton.h"
#include "../../../libs/configure/frame/TipsDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ConfigCodes.h>
#include <KQSDKRecords.h>


#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace apptest;

namespace remote_config_sim_test {

// The record schedule: one 1,360-byte entry per channel, 64 entries, carried
// as id 23 of the device by the plug-in in both directions.
constexpr int kScheduleCode = 101;
constexpr unsigned long kScheduleId = 23;
// Its sub-type on the wire, which the simulator's refusals name.
constexpr const char *kScheduleSub = "3";
constexpr size_t kScheduleEntry = 1360;
constexpr size_t kScheduleEntries = 64;
constexpr size_t kScheduleValueAt = 4;

int32_t EntryValue(const unsigned char *entry)
{
    int32_t value = 0;
    std::memcpy(&value, entry + kScheduleValueAt, sizeof value);
    return value;
}

void SetEntryValue(unsigned char *entry, int32_t value)
{
    std::memcpy(entry + kScheduleValueAt, &value, sizeof value);
}

// A page of the library's kind: a spin box bound to one number of the
// selected channel's entry; the all-channels entry edits channel 0's and
// copies it to every channel on save.
class SchedulePage : public wdconf::CConfigureBase
{
public:
    SchedulePage(QWidget *window, int) : CConfigureBase(window), m_record(kScheduleEntry * kScheduleEntries)
    {
        m_nCmd = kScheduleCode;
        m_pParam = m_record.data();
        m_spin = new QSpinBox(this);
        m_spin->setRange(INT_MIN, INT_MAX);
        verticalLayout->addWidget(m_spin);
        Bind(0);
    }
    void Select(int channel)
    {
        m_nSelChannel = channel;
        Bind(IsChannelAll() ? 0 : channel);
        SetParamToWnd();
    }
    bool SetWndToParam() override
    {
        const bool done = CConfigureBase::SetWndToParam();
        if (IsChannelAll())
            for (size_t c = 1; c < kScheduleEntries; ++c)
                std::memcpy(m_record.data() + c * kScheduleEntry, m_record.data(), kScheduleEntry);
        return done;
    }
    QSpinBox *Spin() const { return m_spin; }

private:
    void Bind(int entry)
    {
        AddCtrXType(reinterpret_cast<long>(m_spin), wdconf::XC_SPINBOX,
                    m_record.data() + kScheduleEntry * size_t(entry) + kScheduleValueAt, wdconf::XT_INT32, nullptr, 0);
    }

    std::vector<unsigned char> m_record;
    QSpinBox *m_spin;
};

wdconf::CConfigureBase *MakeSchedulePage(QWidget *window, int code)
{
    return new SchedulePage(window, code);
}

// The record schedule of a channel through a second login to the simulator.
std::vector<unsigned char> ScheduleEntry(LinkCoreLogin &second, int channel)
{
    return second.Read(kScheduleId, channel, kScheduleEntry);
}

class RemoteConfigSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "4", "--control", "stdin"};
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        if (m_creatorSet)
            wdconf::ConfigureWidget::SetPageCreatorForTest(kScheduleCode, m_creator);
        LiveWindow::TearDown();
    }

    // The device takes remote searches from now on and does not answer them.
    bool HoldSearches() { return sim.Command("dvr1 hold 1700 0") && sim.WaitForTrace(" taken"); }
    // The record group's schedule button, pressed: the factory builds the page.
    SchedulePage *OpenSchedulePage()
    {
        m_creator = wdconf::ConfigureWidget::SetPageCreatorForTest(kScheduleCode, &MakeSchedulePage);
        m_creatorSet = true;
        wdconf::ConfigureWidget *frame = wdconf::g_configWidget;
        if (!frame || !frame->Group(wdconf::CConfElasticWnd::ElasticRecord))
            return nullptr;
        QTest::mousePress(frame->Group(wdconf::CConfElasticWnd::ElasticRecord)->titleWidget(), Qt::LeftButton);
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(kScheduleCode);
        if (!button)
            return nullptr;
        button->click();
        return dynamic_cast<SchedulePage *>(frame->Page(kScheduleCode));
    }
    // Configuration reads (1042) and writes (1040) that reached the
    // simulator since line `from` of its trace.
    std::vector<std::string> ConfigFrames(size_t from) const
    {
        std::vector<std::string> frames;
        const std::vector<std::string> lines = sim.TraceLines();
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].rfind("RX", 0) != 0)
                continue;
            const std::string cmd = DevSimProcess::TraceField(lines[i], "cmd");
            if (cmd == "1040" || cmd == "1042")
                frames.push_back(cmd);
        }
        return frames;
    }

    wdconf::ConfPageCreator m_creator = nullptr;
    bool m_creatorSet = false;
};

// An operator without the device-management right.
class RemoteConfigViewerSim : public RemoteConfigSim
{
protected:
    void Arrange() override
    {
        OperatorLogsIn(QStringLiteral("viewer"), (1 << RIGHT_PLAYBACK) | (1 << RIGHT_PTZ_CTRL),
                       QStringLiteral("Viewer-pass-1"));
    }
};

// The remote configuration open, its dialogs run by boxes from the start.
class RemoteConfigHostSim : public RemoteConfigSim
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RemoteConfigSim::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
        host = window->SubRemoteCfg();
    }

    ConfModalScript boxes;
    CSubRemoteCfg *host = nullptr;
};

TEST_F(RemoteConfigSim, ATestPageFetchesSavesAndSavesAllChannelsWithItsMessages)
{
    LinkCoreLogin second(WD_LINKCORE_LIB, sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    // Channel 2's entry carries a number of its own; the rest stays as read.
    std::vector<unsigned char> seeded = ScheduleEntry(second, 2);
    SetEntryValue(seeded.data(), 4242);
    ASSERT_TRUE(second.Write(kScheduleId, 2, seeded));
    const int32_t channel3 = EntryValue(ScheduleEntry(second, 3).data());

    ConfModalScript boxes;
    ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
    SchedulePage *page = OpenSchedulePage();
    ASSERT_NE(page, nullptr);
    // The factory's fetch read every channel.
    EXPECT_TRUE(page->IsLoaded());
    EXPECT_EQ(page->ChannelCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(page->ChannelLoaded()[c], 1) << c;
    page->Select(2);
    EXPECT_EQ(page->Spin()->value(), 4242);

    // One channel saved: only its entry changes at the device.
    page->Spin()->setValue(777);
    page->slot_SetDevConfig();
    EXPECT_EQ(EntryValue(ScheduleEntry(second, 2).data()), 777);
    EXPECT_EQ(EntryValue(ScheduleEntry(second, 3).data()), channel3);

    // A fresh read of the one channel shows what the device holds.
    ASSERT_TRUE(second.Write(kScheduleId, 2, [&] {
        std::vector<unsigned char> e = ScheduleEntry(second, 2);
        SetEntryValue(e.data(), 31337);
        return e;
    }()));
    page->slot_GetDevConfig();
    EXPECT_EQ(page->Spin()->value(), 31337);

    // All channels: every entry takes the value.
    page->Select(page->ChannelCount());
    page->Spin()->setValue(555);
    page->slot_SetDevConfig();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(EntryValue(ScheduleEntry(second, c).data()), 555) << c;

    // Refused writes and reads: the operator is told, the device keeps its record.
    ASSERT_TRUE(sim.Command(std::string("dvr1 refuse 1040 ") + kScheduleSub));
    page->Spin()->setValue(1);
    page->slot_SetDevConfig();
    ASSERT_TRUE(sim.Command(std::string("dvr1 lift 1040 ") + kScheduleSub));
    ASSERT_TRUE(sim.Command(std::string("dvr1 refuse 1042 ") + kScheduleSub));
    page->slot_GetDevConfig();
    ASSERT_TRUE(sim.Command("dvr1 lift all"));
    EXPECT_EQ(EntryValue(ScheduleEntry(second, 0).data()), 555);
    EXPECT_EQ(boxes.messages,
              (QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess")),
                           ui::TestText(QStringLiteral("Error.SaveSuccess")),
                           ui::TestText(QStringLiteral("Error.SetConfigFail")),
                           ui::TestText(QStringLiteral("Config.tip.Get param error!"))}));
}

// The motion code's length goes on as 0: the plug-in takes it as the
// selector of the first detection set (sub-type 4 of the configuration read;
// the second set is 5), as the simulator's refusals show.
TEST_F(RemoteConfigHostSim, MotionCodeReachesThePluginWithLengthZero)
{
    const CSubRemoteCfg::RecordRow *row = CSubRemoteCfg::FindRecordRow(62, 1);
    ASSERT_NE(row, nullptr);
    std::vector<unsigned char> record(row->outBytes, 0xEE);
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 5"));
    const size_t from = sim.TraceLines().size();
    EXPECT_EQ(window->SubRemoteCfg()->GetParamConfigure(62, 1, nullptr, record.data(), 0), 0);
    EXPECT_FALSE(ConfigFrames(from).empty());
    int32_t channel = -1, set = -1;
    std::memcpy(&channel, record.data(), sizeof channel);
    std::memcpy(&set, record.data() + 8, sizeof set);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(set, 0);

    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 4"));
    EXPECT_EQ(window->SubRemoteCfg()->GetParamConfigure(62, 1, nullptr, record.data(), 0), -1);
}

// An operator without the device-management right: the host's callbacks
// refuse every code, and no configuration frame reaches the device.
TEST_F(RemoteConfigViewerSim, WithoutTheDeviceRightNothingReachesTheSimulator)
{
    ASSERT_FALSE(CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE));
    const size_t from = sim.TraceLines().size();
    CSubRemoteCfg host(window.get());
    host.SetCurDevID(static_cast<unsigned long>(devId));
    std::vector<unsigned char> record(192);
    EXPECT_EQ(host.GetParamConfigure(47, -1, nullptr, record.data(), 0), -1);
    EXPECT_EQ(host.SetParamConfigure(47, -1, record.data(), 0), -1);
    EXPECT_EQ(host.GetParamConfigure(0, -1, nullptr, record.data(), 0), -1);
    // A request the host let through would have waited for the device's
    // answer, so its frame would be in the trace by now.
    EXPECT_TRUE(ConfigFrames(from).empty());
}

// One exchange of the host with a caller's record: the code, the channel,
// the record the page lends (ConfigCodes.h, as the pages take it), the
// length it names, its input, whether it is written back too, and whether
// the plug-in refuses the fetch itself, without asking the simulator's
// device (which lacks what it names).
struct GuardRow {
    long code;
    int channel;
    size_t bytes;
    unsigned long length;
    size_t inBytes;
    bool write;
    bool refused = false;
};

constexpr size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;

const GuardRow kGuardRows[] = {
    {CFG_SVAC, 0, sizeof(RQ_CFG_SVAC), 0, 0, false, true},
    {CFG_CAMERA_IMAGE, -1, sizeof(RQ_CFG_CAMERA_IMAGE), 0, 0, false, true},
    {CFG_VERSION, -1, sizeof(RQ_CFG_VERSION), 0, 0, false},
    {CFG_DEVICE_LOG, -1, sizeof(RQ_CFG_LOG_PAGE), 0, sizeof(RQ_CFG_LOG_QUERY), false},
    {CFG_NETWORK, -1, sizeof(RQ_NET_CONFIGURE), 0, 0, true},
    {CFG_CHANNEL_TITLES, 1, sizeof(RQ_CFG_TITLES), 0, 0, true},
    {CFG_PTZ_PORTS, -1, sizeof(RQ_CFG_SERIAL_PORTS), 0, 0, true},
    {CFG_RS485_PORTS, -1, sizeof(RQ_CFG_SERIAL_PORTS), 0, 0, true},
    {CFG_PTZ_PROTOCOLS, -1, sizeof(RQ_CFG_PROTOCOL_LIST), 0, 0, false},
    {CFG_RS485_PROTOCOLS, -1, sizeof(RQ_CFG_PROTOCOL_LIST), 0, 0, false},
    {CFG_GENERAL, -1, sizeof(RQ_CFG_GENERAL), 0, 0, false},
    // The network services page's list and the PTZ page's wider buffer.
    {CFG_SERVICE_ABILITY, -1, sizeof(RQ_CFG_SERVICE_ABILITY), sizeof(RQ_CFG_SERVICE_ABILITY), 0, false},
    {CFG_SERVICE_ABILITY, -1, sizeof(RQ_CFG_SERVICE_ABILITY_WIDE), sizeof(RQ_CFG_SERVICE_ABILITY_WIDE), 0, false},
    {CFG_DIGITAL_CHANNELS, -1, sizeof(RQ_CFG_DIGITAL_CHANNELS), 0, 0, true},
    {CFG_ENCODE, 2, sizeof(RQ_CFG_ENCODE), 0, 0, true},
    {CFG_ENCODE_FORMAT, 0, sizeof(RQ_CFG_ENCODE_FORMAT), 0, 0, false, true},
    {CFG_REMOTE_SEARCH, -1, sizeof(RQ_CFG_REMOTE_SEARCH), 0, 0, false},
    {CFG_ALARM_INPUTS, -1, sizeof(RQ_CFG_ALARMIN), 0, 0, true},
    {CFG_DETECTION, 1, sizeof(RQ_CFG_DETECTION), 0, 0, true},
    {CFG_RECORD_SCHEDULE, -1, sizeof(RQ_CFG_RECORD_SCHEDULE), 0, 0, true},
    {CFG_ABILITY, 0, sizeof(RQ_CFG_DEVICE_ABILITY), 0, 0, false},
    {CFG_ABILITY, 1, sizeof(RQ_CFG_CAMERA_ABILITY), 0, 0, false, true},
    {CFG_ABILITY, 2, sizeof(RQ_CFG_ENCODE_ABILITY), 0, 0, false},
    {CFG_IP_FILTER, -1, sizeof(RQ_CFG_IP_FILTER), 0, 0, true},
    {CFG_DDNS_FUNCTIONS, -1, sizeof(RQ_CFG_DDNS_FUNCTIONS), 0, 0, false},
    {CFG_DDNS, -1, sizeof(RQ_CFG_DDNS), 0, 0, true},
    {CFG_EMAIL, -1, sizeof(RQ_CFG_EMAIL), 0, 0, true},
    {CFG_ARSP, -1, sizeof(RQ_CFG_ARSP), 0, 0, true},
    {CFG_UPNP, -1, sizeof(RQ_CFG_UPNP), 0, 0, true},
    {CFG_MOBILE, -1, sizeof(RQ_CFG_MOBILE), 0, 0, true},
    {CFG_DIALUP, -1, sizeof(RQ_CFG_DIALUP), 0, 0, true},
    {CFG_WIFI, -1, sizeof(RQ_CFG_WIFI), 0, 0, true},
    {CFG_WIFI_SEARCH, -1, sizeof(RQ_CFG_WIFI_SEARCH), 0, 0, false},
    {CFG_NTP, -1, sizeof(RQ_CFG_NTP), 0, 0, true},
    {CFG_PPPOE, -1, sizeof(RQ_CFG_PPPOE), 0, 0, true},
    {CFG_MULTICAST, -1, sizeof(RQ_CFG_MULTICAST), 0, 0, true},
    {CFG_RTSP, -1, sizeof(RQ_CFG_RTSP), 0, 0, true},
    {CFG_FTP, -1, sizeof(RQ_CFG_FTP), 0, 0, true},
    {CFG_ALARM_CENTER, -1, sizeof(RQ_CFG_ALARM_CENTER), 0, 0, true},
    {CFG_CLOUD_ID, -1, sizeof(RQ_CFG_CLOUD_ID), 0, 0, true},
    {CFG_CLOUD_SERVICE, -1, sizeof(RQ_CFG_CLOUD_SERVICE), 0, 0, true},
    {CFG_SECOND_CLOUD, -1, sizeof(RQ_CFG_SECOND_CLOUD), 0, 0, true},
    {CFG_USERS, -1, sizeof(RQ_CFG_USERS), 0, 0, false},
    {CFG_DISKS, -1, sizeof(RQ_CFG_DISKS), 0, 0, false},
};

bool GuardsAre(const std::vector<unsigned char> &buffer, unsigned char value)
{
    const auto intact = [value](auto first, auto last) {
        return std::all_of(first, last, [value](unsigned char b) { return b == value; });
    };
    return intact(buffer.begin(), buffer.begin() + kGuardBytes) && intact(buffer.end() - kGuardBytes, buffer.end());
}

void SetGuards(std::vector<unsigned char> &buffer, unsigned char value)
{
    std::fill(buffer.begin(), buffer.begin() + kGuardBytes, value);
    std::fill(buffer.end() - kGuardBytes, buffer.end(), value);
}

// Every code's fetch, and its save where a page saves it, through the real
// host with guard bytes around the caller's record. The guards change while
// the request waits, as the page's other members may in a queued call: a
// host that copies back more than the record writes their old value again.
// The device reads each request only after that change, so that it falls
// inside the wait however loaded the machine. A save lends a record
// allocated at its exact size, so that a host reading past it shows under
// the address sanitizer.
TEST_F(RemoteConfigHostSim, EveryCodesRecordStaysWithinTheCallersRecord)
{
    for (const GuardRow &row : kGuardRows) {
        SCOPED_TRACE("code " + std::to_string(row.code) + " channel " + std::to_string(row.channel) + ", " +
                     std::to_string(row.bytes) + " bytes");
        std::vector<unsigned char> record(kGuardBytes + row.bytes + kGuardBytes, 0);
        SetGuards(record, kGuard);
        std::vector<unsigned char> input(kGuardBytes + row.inBytes + kGuardBytes, 0);
        SetGuards(input, kGuard);
        ASSERT_TRUE(sim.CommandTaken("dvr1 stop-reading"));
        unsigned char guard = kGuard;
        bool waiting = true;
        bool changedWhileWaiting = false;
        QTimer::singleShot(0, [&] {
            guard = static_cast<unsigned char>(~kGuard);
            SetGuards(record, guard);
            changedWhileWaiting = waiting;
            sim.Command("dvr1 behave");
        });
        const int read = host->GetParamConfigure(row.code, row.channel, row.inBytes ? input.data() + kGuardBytes : nullptr,
                                                 record.data() + kGuardBytes, row.length);
        waiting = false;
        EXPECT_EQ(read, row.refused ? -1 : 0);
        // A refusal may be back before the wait's loop first spins.
        if (!row.refused) {
            EXPECT_TRUE(changedWhileWaiting);
        }
        EXPECT_TRUE(GuardsAre(record, guard));
        EXPECT_TRUE(GuardsAre(input, kGuard));
        // After a refusal the change and the lift come now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard != kGuard; }, 30000));
        if (!row.write)
            continue;
        auto exact = std::make_unique<unsigned char[]>(row.bytes);
        std::memcpy(exact.get(), record.data() + kGuardBytes, row.bytes);
        EXPECT_EQ(host->SetParamConfigure(row.code, row.channel, exact.get(), row.length), 0);
        EXPECT_EQ(std::memcmp(exact.get(), record.data() + kGuardBytes, row.bytes), 0) << "a save changes no byte";
    }
}

// A widget that counts its paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// The line of the simulator's trace that holds needle, searched from the
// end; -1 when none.
long LastTraceLine(const DevSimProcess &sim, const std::string &needle)
{
    const std::vector<std::string> lines = sim.TraceLines();
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].find(needle) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

// Another thread's request holds the turn while the device does not answer
// it. A save on the GUI thread meanwhile waits with its timers firing and
// its window painting: its timer is what lets the device answer, so the
// save's own write reaches the device only after that.
TEST_F(RemoteConfigHostSim, AGuiSaveWaitsForAnotherThreadsTurnWithTimersAndPaintingGoingOn)
{
    SchedulePage *page = OpenSchedulePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(HoldSearches());
    int workerResult = 1;
    std::thread worker([&] {
        std::vector<unsigned char> found(sizeof(RQ_CFG_REMOTE_SEARCH));
        workerResult = host->GetParamConfigure(CFG_REMOTE_SEARCH, -1, nullptr, found.data(), 0);
    });
    ASSERT_TRUE(sim.WaitForTrace("HELD t_ms="));

    PaintCounter painted;
    painted.resize(60, 40);
    ASSERT_TRUE(ui::ShowAt(painted));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        painted.update();
        if (ticks == 3)
            sim.Command("dvr1 lift 1700 0");
    });
    timer.start();
    const int paintsBefore = painted.paints;
    boxes.messages.clear();
    page->Spin()->setValue(4321);
    page->slot_SetDevConfig();
    const int ticksDuring = ticks;
    const int paintsDuring = painted.paints - paintsBefore;
    timer.stop();
    worker.join();

    EXPECT_GE(ticksDuring, 3);
    EXPECT_GT(paintsDuring, 0);
    EXPECT_EQ(workerResult, 0) << "the device answered the search once the GUI's timer lifted it";
    const QString saved = ui::TestText(QStringLiteral("Error.SaveSuccess"));
    const QString busy = ui::TestText(QStringLiteral("Config.tip.The device is busy, try again"));
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0] == saved || boxes.messages[0] == busy) << boxes.messages[0].toStdString();
    if (boxes.messages[0] == saved) {
        EXPECT_GT(LastTraceLine(sim, "cmd=1040 "), LastTraceLine(sim, "COMMAND t_ms="))
            << "the save was sent before the search it waited for was answered";
    }
}

// The program closes while the GUI thread waits for a device that never
// answers: the wait ends as the application leaves its event loop, not when
// the logic gives up on the device; the close logs the device out, which
// ends the logic's wait in the plug-in, so that no thread of the logic is
// left running.
TEST_F(RemoteConfigHostSim, ClosingWhileTheDeviceHangsEndsTheWaitAndTheLogicsThreadWithIt)
{
    ASSERT_TRUE(HoldSearches());
    host->m_calls.Take();

    int result = 1;
    QTimer::singleShot(0, [&] {
        std::vector<unsigned char> found(sizeof(RQ_CFG_REMOTE_SEARCH));
        result = host->GetParamConfigure(CFG_REMOTE_SEARCH, -1, nullptr, found.data(), 0);
    });
    // Inside that wait: once the device holds the request, the window closes
    // as the window manager closes it.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (LastTraceLine(sim, "HELD t_ms=") < 0)
            return;
        closer.stop();
        window->close();
    });
    closer.start();
    // A close that never comes ends the loop all the same, and fails.
    bool stuck = false;
    QTimer::singleShot(120000, [&] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    QCoreApplication::exec();
    ASSERT_FALSE(stuck) << "the window did not close";

    EXPECT_EQ(result, -1);
    EXPECT_EQ(host->m_calls.Take(), QStringList{}) << "the wait lasted until the logic answered";
    window.reset();
    EXPECT_EQ(CLogicBootstrap::ThreadsLeftRunning(), 0) << "the configuration module's thread is in the plug-in";
    EXPECT_GE(LastTraceLine(sim, "CLOSE t_ms="), 0) << "the device's connection stays open";
}

// A hybrid recorder with digital channels, built late enough to search for
// cameras.
class DecodeSearchSim : public RemoteConfigHostSim
{
protected:
    void Arrange() override
    {
        for (const char *arg : {"--digital", "2", "--type", "3", "--build-date", "2015-01-01", "--remote-devices", "2"})
            simArgs.push_back(arg);
    }
};

// Closing the digital channel dialog stops its search: the search thread's
// wait at the host ends at once, while the recorder has not answered and
// the logic is still at work on the request.
TEST_F(DecodeSearchSim, TheSearchStopsWithItsDialog)
{
    ConfModalScript &dialogs = boxes;
    wdconf::g_configWidget->slot_CfgBtnClicked(CFG_DIGITAL_CHANNELS);
    auto *page = qobject_cast<wdconf::CDecodeCfgWidget *>(wdconf::g_configWidget->ShownPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(HoldSearches());
    bool held = false;
    dialogs.script = [&](QDialog &dialog) {
        if (auto *search = dialog.findChild<QAbstractButton *>(QStringLiteral("m_btnSearch"))) {
            host->m_calls.Take();
            search->click();
            held = sim.WaitForTrace("HELD t_ms=");
        }
        dialog.hide();
    };
    page->slot_AddChannel();
    ASSERT_TRUE(held);
    EXPECT_TRUE(WaitFor([] { return wdconf::DigiSearchesRunning() == 0; }, 60000));
    EXPECT_EQ(host->m_calls.Take(), QStringList{}) << "the search waited for the logic's answer";
    ASSERT_TRUE(sim.Command("dvr1 lift 1700 0"));
}

} // namespace remote_config_sim_test

