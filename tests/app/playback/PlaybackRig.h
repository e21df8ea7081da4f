#pragma once

// The playback page against the simulator: the staged plug-ins in the test's
// tree, the logic started as the main window starts it (its playback module
// on a test clock), the playback handle sending through the application's
// one send path, and what the message thread hands the playback page passed
// on to the page.

#include "AppMsgDispatch.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "DevSimProcess.h"
#include "EventWait.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicBootstrap.h"
#include "LogicMsg.h"
#include "MediaFixtures.h"
#include "PlayBackDlg.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SdkStaging.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pbtest {

inline const std::string kSimDisk = wdtest::FixturePath("simdisk");

// Processes events until done() holds or the deadline passes.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    return wdtest::RunEventsUntil(done, timeoutMs);
}

inline std::vector<uint8_t> FileBytes(const QString &path)
{
    return wdtest::ReadBytes(QFile::encodeName(path).toStdString());
}

class PlaybackRig : public IPlaybackHost, private IPlaybackPageReceiver
{
public:
    struct Options
    {
        int family = 0;
        int recordFormat = 0;
        std::vector<std::string> simArgs; // device options of dvr1
        QString downloadFolder;           // empty: a folder of the test
    };

    explicit PlaybackRig(const Options &options) : m_options(options) {}
    ~PlaybackRig() { Close(); }

    // Everything up to a page whose device dvr1 (id kDevice) is logged in.
    void Open()
    {
        ASSERT_TRUE(wdtest::StageSdk(m_options.family));
        ASSERT_TRUE(CDataCenter::Instance()->SetUser(QStringLiteral("admin")));
        folder = m_options.downloadFolder.isEmpty() ? ui::TreeFile(QStringLiteral("downloads"))
                                                    : m_options.downloadFolder;
        {
            QSettings global(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
            global.setValue(QStringLiteral("Storyage/RecordType"), m_options.recordFormat);
            QDir().mkpath(CAppPaths::UserFolder(QStringLiteral("admin")));
            QSettings user(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/Config.ini"),
                           QSettings::IniFormat);
            user.setValue(QStringLiteral("Storage/RemoteRecordPath"), folder);
        }
        CDataCenter::Instance()->initSettings();
        m_now = static_cast<int64_t>(std::time(nullptr));
        // Started before the store holds a device, so that none logs in on
        // its own: the device logs in on the rig's request below. Neither
        // decode ports nor a renderer: the page plays nothing here.
        CLogicBootstrap::Steps steps;
        steps.createDecodeChannels = [] {};
        steps.createRenderer = [] {};
        steps.destroyDecodeChannels = [] {};
        steps.playbackClock = [this] { return m_now.load(); };
        steps.stopWaitMs = -1;
        m_logic = std::make_unique<CLogicBootstrap>(m_dispatch, nullptr, std::move(steps));
        ASSERT_NE(m_logic->Start(), nullptr);
        std::vector<std::string> args = {"--control", "stdin", "--device", "dvr1", "--channels", "4",
                                         "--disk", kSimDisk};
        args.insert(args.end(), m_options.simArgs.begin(), m_options.simArgs.end());
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
        AddDevice(kDevice, "dvr1", "127.0.0.1", sim.Port("dvr1"));
        page = std::make_unique<CPlayBackDlg>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_page = page.get();
        }
        m_dispatch.SetPlaybackPage(this);
        CPlaybackHandle *handle = CPlaybackHandle::Instance();
        handle->SetPage(page.get());
        handle->SetHost(this);
        ASSERT_TRUE(Login(kDevice));
    }

    void Close()
    {
        if (!m_logic)
            return;
        CPlaybackHandle::Instance()->SetPage(nullptr);
        m_dispatch.SetPlaybackPage(nullptr);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_page = nullptr;
        }
        page.reset();
        CPlaybackHandle::Instance()->SetHost(nullptr);
        m_logic.reset();
        CPlaybackHandle::Uninstace();
        CPlaybackDataCenter::Uninstance();
    }

    static void AddDevice(int64_t id, const char *name, const char *address, int port, int vendor = 0)
    {
        wdtest::StoredDevice(id).Address(address).Name(name).Account("admin", "123456").Port(port).Vendor(vendor).Channels(4).Store();
    }

    void SetVendor(int64_t id, int vendor) const
    {
        CDataCenter *store = CDataCenter::Instance();
        const CDeviceRef stored(store->GetDevcInfo(id));
        ASSERT_TRUE(stored);
        _DEVICE_INFO info = *stored.get();
        info.vendor = vendor;
        ASSERT_EQ(store->EditDevInfo(info.id, &info), 0);
    }

    bool Login(int64_t id)
    {
        SetVendor(id, m_options.family);
        Inner_Msg login;
        login.type = MSG_LOGIN_DEVICE;
        login.kind = LOGIC_MSG_REQUEST;
        login.devId = id;
        Send(login);
        return WaitFor([id] {
            const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(id));
            return device && device->loginHandle != 0;
        });
    }

    // The records of a search of one channel (11: pictures) over a span.
    std::vector<RQ_RECORD_INFO> Search(int channel, int64_t from, int64_t to, int recordType = 0)
    {
        RQ_QUERY_RECORD query{};
        query.deviceId = kDevice;
        query.channel = channel;
        query.beginTime = from;
        query.endTime = to;
        query.recordType = recordType;
        query.maxResults = 100;
        const uint32_t id = CGlobalAppData::Instance()->NewRequestSeq();
        CPlaybackDataCenter::Instance()->AddQueryInfo(id, query);
        Inner_Msg msg;
        msg.type = MSG_QUERY_RECORD;
        msg.kind = LOGIC_MSG_REQUEST;
        msg.channel = static_cast<int32_t>(id);
        const uint32_t seq = Send(msg);
        EXPECT_TRUE(WaitFor([&] { return Answered(seq); }));
        RQ_Record_Result_Info found;
        std::vector<RQ_RECORD_INFO> records;
        if (CPlaybackDataCenter::Instance()->GetQueryRecordResult(id, found) == 0 && found.records)
            records = *found.records;
        return records;
    }

    // The test clock moves on and the download's stream looks at it.
    void Advance(int64_t seconds, int channel)
    {
        m_now += seconds;
        CLogicBootstrap::WakePlaybackStream(kDevice, channel);
    }

    // The page gets a notification as from the message thread.
    void Notify(Inner_Msg msg)
    {
        msg.kind = LOGIC_MSG_NOTIFY;
        page->OnLogicMsgNotify(msg);
    }

    // Answers to the requests hold picks wait here, as a busy message thread
    // would keep them, until ReleaseHeld hands them to the page in order.
    void HoldAnswers(std::function<bool(const Inner_Msg &request)> hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = std::move(hold);
    }
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.size();
    }
    void ReleaseHeld()
    {
        std::vector<std::pair<Inner_Msg, Inner_Msg>> held;
        CPlayBackDlg *page;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hold = nullptr;
            held.swap(m_held);
            page = m_page;
        }
        for (auto &answer : held)
            if (page)
                page->OnLogicMsgAck(answer.first, answer.second);
    }

    size_t TraceCount(const std::string &needle) const
    {
        size_t n = 0;
        for (const std::string &line : sim.TraceLines())
            n += line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

    static constexpr int64_t kDevice = 31;
    DevSimProcess sim;
    std::unique_ptr<CPlayBackDlg> page;
    QString folder;

private:
    void SendLogicMsg(Inner_Msg &msg) override { Send(msg); }
    uint32_t Send(Inner_Msg &msg)
    {
        m_dispatch.SendLogicMsg(msg);
        return msg.seq;
    }
    bool Answered(uint32_t seq)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answered.count(seq) != 0;
    }
    // The message thread.
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answered.insert(response.seq);
        // The rig's own record searches are no search of the page's panel:
        // the page would drop their results as superseded.
        if (!m_page || request.type == MSG_QUERY_RECORD)
            return;
        if (m_hold && m_hold(request))
            m_held.emplace_back(request, response);
        else
            m_page->OnLogicMsgAck(request, response);
    }
    void OnLogicMsgNotify(Inner_Msg &msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_page)
            m_page->OnLogicMsgNotify(msg);
    }
    void SetWndMessage(int pane, const QString &text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_page)
            m_page->SetWndMessage(pane, text);
    }

    Options m_options;
    std::atomic<int64_t> m_now{0};
    CAppMsgDispatch m_dispatch;
    std::unique_ptr<CLogicBootstrap> m_logic;
    std::mutex m_mutex;
    CPlayBackDlg *m_page = nullptr;
    std::set<uint32_t> m_answered;
    std::function<bool(const Inner_Msg &)> m_hold;
    std::vector<std::pair<Inner_Msg, Inner_Msg>> m_held;
};

} // namespace pbtest
