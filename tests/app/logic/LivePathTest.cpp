// The live path end to end: the simulator's streams through the system's
// network plug-in and the build's play plug-in (a copy of the staged
// bin/SDK) into decode ports, panes, local recordings and snapshots, driven
// by messages to the live view module as the monitor handle sends them.
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "DevSimProcess.h"
#include "JoinGuard.h"
#include "LogicTestSupport.h"
#include "NewPlayer.h"
#include "WindowTokens.h"
#include "PaneLabel.h"
#include "PictureReference.h"
#include "PictureSink.h"
#include "RealPlayMdl.h"
#include "ResultCodes.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace logictest;

namespace {

// Counts the pictures each window is handed.
class CountingRenderer : public IWndRenderer
{
public:
    // Only inputData matters to these tests; the other calls do nothing, and those with a result
    // report success.
    void addWindow(_WNDINFO *) override {}
    void play(_WNDINFO *) override {}
    void pause(_WNDINFO *, int) override {}
    int stop(_WNDINFO *) override { return 0; }
    void removeWindow(_WNDINFO *) override {}
    int SetDataWidthHeight(_WNDINFO *, int, int) override { return 0; }
    int inputData(_WNDINFO *wnd, const char *, int) override
    {
        // Pictures come in while the test thread is reading the counts, so both sides take the
        // lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts[wnd->hWnd];
        return 0;
    }
    void SetDisplayRegion(_WNDINFO *, QPoint, QPoint, bool) override {}
    void RectangleRegion(_WNDINFO *, QPoint, QPoint) override {}

    size_t Count(void *widget)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A pane that never got a picture reads as 0, because the lookup creates the missing
        // entry; for that reason the method is not const.
        return m_counts[widget];
    }

private:
    std::mutex m_mutex;
    std::map<void *, size_t> m_counts;
};

// The offset keeps pane 0 from being a null handle: Pane(0) is 0x1000 and Pane(5) is 0x1005. The
// values are keys for CountingRenderer and must not reach a renderer that draws into widgets.
void *Pane(uintptr_t n)
{
    return reinterpret_cast<void *>(0x1000 + n);
}

constexpr char kSystemPlugin[] = "libKQSDK.so";

// An open's result when the device's answer did not come within the
// plug-in's wait (ExChangeErrorCode of its network time-out).
constexpr int kOpenTimedOut = -5;
// The plug-in's waits for a device's answers are fixed at a few seconds, as
// for a real device; a machine loaded with sanitizer builds beside these
// tests can starve the thread the answer comes in on for longer. Such an open
// took no port and is sent again, a few times.
constexpr int kOpenAttempts = 5;

class LivePath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString staged = QStringLiteral(WD_STAGED_SDK_DIR);
        if (!QFileInfo::exists(staged + QLatin1Char('/') + QLatin1String(kSystemPlugin)))
            GTEST_SKIP() << "the build has not staged the network plug-in";
        ASSERT_TRUE(m_tree.isValid());
        PinStagedLibraries(kSystemPlugin);
        // The copy has to be in place before the manager below loads the plug-ins from it.
        ASSERT_TRUE(wdtest::CopyStagedSdk(m_tree.SdkDir()));
        CSDKManager::Instance()->CreateAllSDKMoudle();
        ASSERT_NE(CSDKManager::Instance()->GetNetSDK(PluginFamily::Own), nullptr);
        // The libraries keep records they free only at the program's end, when
        // the program unloads them; here they stay loaded.
        QDirIterator loaded(m_tree.SdkDir(), QDir::Files);
        // RTLD_NOLOAD makes dlopen touch only libraries that are already loaded, and RTLD_NODELETE
        // then keeps them in memory after the plug-in manager closes them. The returned handles
        // are not needed.
        while (loaded.hasNext())
            dlopen(QFile::encodeName(loaded.next()).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

        ASSERT_TRUE(m_folders.isValid());
        // This configuration belongs to a singleton that outlives the test, so each test points it
        // at its own temporary folders.
        storage_config_t &storage = CDataCenter::Instance()->m_sysConfig.storage;
        storage.HandleRecordPath = m_folders.filePath(QStringLiteral("record"));
        storage.PicturePath = m_folders.filePath(QStringLiteral("pictures"));
        storage.HandlePackInterval = 0;
        storage.PicBMP = 0;

        m_previousRenderer = CDecodeManager::Renderer();
        CDecodeManager::SetRenderer(&m_renderer);
        ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
        // The hub asks this function for its modules by number. Only the live view module is made;
        // the others get a null pointer. The fixture keeps m_live just to call it and never
        // deletes it.
        m_hub = std::make_unique<CLogicMdl>([this](int32_t id, CLogicMdl *hub) -> CProcessBase * {
            if (id != MODULE_REAL_PLAY)
                return nullptr;
            CRealPlayMdl::Options options;
            // Time stands still unless a test changes m_elapsed, which makes the times in file
            // names exact. The module may read the clock on its own threads, hence the atomic.
            options.clock = [this] { return m_start.addSecs(m_elapsed.load()); };
            options.exceptionPeriodMs = 10;
            m_live = new CRealPlayMdl(hub, options);
            return m_live;
        });
        m_hub->SetLogicCallback(Recorder::Callback, &m_app);
    }

    void TearDown() override
    {
        // The hub goes first, while m_app and m_elapsed, which its callback and clock use, still
        // exist; as members declared after it they would otherwise be destroyed before it. The
        // decode ports go next, and the renderer they draw with is replaced last.
        m_hub.reset();
        CDecodeManager::UnInstance();
        CDecodeManager::SetRenderer(m_previousRenderer);
    }

    void Login(int64_t devId, uint16_t port, const char *name = nullptr)
    {
        AddDevice(devId, "127.0.0.1", port, 0);
        // The name is put into the device record before the login starts. Null keeps the name
        // AddDevice gave, while an empty string really sets an empty name.
        if (name)
            CDataCenter::Instance()->UpdateDevFields(devId, [&](DeviceInfoFields &f) { FixedText::Copy(f.name, name); });
        // The login runs in the background, so the test watches the device status instead of
        // waiting for an answer.
        Inner_Msg add = Message(MSG_ADD_DEVICE, LOGIC_MSG_NOTIFY, devId);
        m_hub->PushAppMsg(add);
        // A login the plug-in timed out is tried again by the relogin thread.
        ASSERT_TRUE(WaitUntil([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; },
                              std::chrono::minutes(2)));
    }

    // Sends 160 for a pane and returns the result of its notify 3, sent again
    // while it is a time-out.
    int Open(int64_t devId, int channel, void *pane, int wndNo, int videoType = 1, int streamType = 1)
    {
        // Starting with the time-out value makes the loop run at least once. Every other result
        // ends it, including 1 from OpenOnce when no notify came at all.
        int result = kOpenTimedOut;
        for (int attempt = 0; attempt < kOpenAttempts && result == kOpenTimedOut; ++attempt)
            result = OpenOnce(devId, channel, pane, wndNo, videoType, streamType);
        return result;
    }

    int OpenOnce(int64_t devId, int channel, void *pane, int wndNo, int videoType, int streamType)
    {
        // The stream type goes in param and the kind of pane in param2: 1 for an operator's pane,
        // 2 for an alarm pane, 3 for a tour pane.
        Inner_Msg open = Message(MSG_OPEN_VIDEO, LOGIC_MSG_NOTIFY, devId);
        open.channel = channel;
        open.param = streamType;
        open.param2 = videoType;
        open.handle = pane;
        open.value2 = wndNo;
        m_hub->PushAppMsg(open);
        Inner_Msg result;
        // The window number goes out in value2 and comes back in param3. Device, channel and
        // window together pick out the notify, so the result of another pane's open is not taken
        // for this one.
        if (!m_app.Take(
                [&](const Inner_Msg &m) {
                    return m.type == MSG_OPEN_VIDEO_RESULT && m.devId == devId && m.channel == channel
                        && m.param3 == wndNo;
                },
                &result))
            return 1;
        return result.param;
    }

    // Sends a request and returns its answer's result (1 when none came).
    int Request(Inner_Msg msg, Inner_Msg *answer = nullptr)
    {
        // The message is a copy, so a test can send the same one again. Each sending gets its own
        // number, by which the answer is found; the counter is atomic because the storm test sends
        // requests from a second thread.
        msg.kind = LOGIC_MSG_REQUEST;
        msg.seq = ++m_seq;
        m_hub->PushAppMsg(msg);
        Inner_Msg got;
        if (!m_app.Take(Answer(msg.seq), &got))
            return 1;
        // The answer is filled in only when one came; otherwise the caller's message stays as it
        // was.
        if (answer)
            *answer = got;
        return got.result;
    }

    int Close(int64_t devId, int channel, void *pane, int wndNo, int videoType = 1, int recording = 0)
    {
        // The fields differ from those of an open: here param is the window number and param3 the
        // kind of pane.
        Inner_Msg close = Message(MSG_CLOSE_VIDEO_BY_WND, LOGIC_MSG_REQUEST, devId);
        close.channel = channel;
        close.param = wndNo;
        close.param2 = recording;
        close.param3 = videoType;
        close.handle = pane;
        return Request(close);
    }

    static int FreePorts()
    {
        // This looks at the channels themselves and not at the table behind GetFreeDecPort, so it
        // shows whether the ports were really closed.
        int free = 0;
        for (int port = 0; port < CDecodeManager::kLivePorts; ++port)
            free += Taken(port) ? 0 : 1;
        return free;
    }
    // A live port counts as taken while its channel is open.
    static bool Taken(int port) { return CDecodeManager::Instance()->Channel(port)->IsOpened(); }

    static __CHANEL_STATUS State(int64_t devId, int channel)
    {
        // A channel without a status reads as -1 in all four fields, which cannot be confused with
        // a closed one that reads 0.
        __CHANEL_STATUS state;
        if (!CDataCenter::Instance()->GetChnStatus(CRealPlayMdl::ChannelKey(devId, channel), state))
            state = __CHANEL_STATUS{-1, -1, -1, -1};
        return state;
    }

    QStringList Files(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // Declared first and so destroyed last: the folder with the copied plug-ins outlasts the other
    // members.
    LogicTree m_tree;
    QTemporaryDir m_folders;
    CountingRenderer m_renderer;
    IWndRenderer *m_previousRenderer = nullptr;
    std::unique_ptr<CLogicMdl> m_hub;
    CRealPlayMdl *m_live = nullptr;
    Recorder m_app;
    // The first request carries number 1.
    std::atomic<uint32_t> m_seq{0};
    const QDateTime m_start{QDate(2024, 1, 31), QTime(8, 45, 1)};
    std::atomic<int64_t> m_elapsed{0};
};

} // namespace

TEST_F(LivePath, APaneShowsTheSimulatorsPicturesAndClosingFreesThePort)
{
    const std::vector<std::string> expected = ConvertedFfmpegPictures("v704.h264", 704, 576);
    ASSERT_EQ(expected.size(), 100u);
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4", "--stream",
                           wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    Login(1, sim.Port("dvr1"));
    // The pictures are to be drawn into a real widget, so the counting renderer steps aside until
    // the end of this test.
    CDecodeManager::SetRenderer(NewPlayer::Instance());
    PaneLabel pane;
    pane.awaited = QSize(704, 576);
    // As large as the pictures: the pane gets them whole.
    pane.resize(pane.awaited);

    void *window = WindowTokens::Register(&pane).Handle();
    ASSERT_EQ(Open(1, 0, window, 0), 0);
    EXPECT_TRUE(Taken(0));
    // The fields read: open, stream type 1, only the bit of the operator's pane set, and the open
    // answered.
    const __CHANEL_STATUS open = State(1, 0);
    EXPECT_EQ(std::vector<int>({open.opened, open.streamType, open.videoKinds, open.openAnswered}),
              std::vector<int>({1, 1, 1, 1}));
    // The wait runs the event loop itself, since the pane receives its pictures on this thread. 51
    // pictures are just over half of the 100 in the stream.
    const bool shown = WaitUntil([&] {
        QCoreApplication::processEvents();
        return pane.md5s.size() >= 51;
    }, std::chrono::minutes(3));
    // The pane is detached before any assertion about its pictures can end the test and destroy
    // it.
    EXPECT_EQ(Close(1, 0, window, 0), 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(shown) << pane.md5s.size() << " pictures";
    EXPECT_FALSE(Taken(0));
    int port = -1;
    EXPECT_EQ(CDecodeManager::Instance()->GetFreeDecPort(port), 0);
    EXPECT_EQ(port, 0) << "closing freed the port";
    // Closing resets the first three fields, but the mark that an open was answered stays.
    const __CHANEL_STATUS closed = State(1, 0);
    EXPECT_EQ(std::vector<int>({closed.opened, closed.streamType, closed.videoKinds, closed.openAnswered}),
              std::vector<int>({0, 0, 0, 1}));
    EXPECT_EQ(m_live->SessionCount(), 0u);
    // Every picture is ffmpeg's conversion of a picture of the looping stream,
    // in stream order. A GUI thread that falls behind is handed only the
    // newest picture, so a loaded machine may skip some.
    const auto first = std::find(expected.begin(), expected.end(), pane.md5s[0]);
    ASSERT_NE(first, expected.end()) << "the first picture is not one of ffmpeg's";
    size_t at = static_cast<size_t>(first - expected.begin());
    for (size_t i = 1; i < pane.md5s.size(); ++i) {
        size_t step = 1;
        // The stream loops, so the search wraps around. From picture 98 to picture 1 takes step 3,
        // as (98 + 3) % 100 is 1. A step of 100 means that the picture was not found among the
        // other 99.
        while (step < expected.size() && expected[(at + step) % expected.size()] != pane.md5s[i])
            ++step;
        ASSERT_LT(step, expected.size()) << "picture " << i << " is not one of ffmpeg's, or out of order";
        at = (at + step) % expected.size();
    }
    EXPECT_TRUE(sim.WaitForTrace("reason=stop")) << "the device stream was stopped";
    CDecodeManager::SetRenderer(&m_renderer);
}

TEST_F(LivePath, SixtyFourPanesTakeEveryLivePortAndAFurtherOpenFails)
{
    DevSimProcess sim;
    // The smallest and slowest streams: the test is about ports, and 64
    // fuller streams starve a sanitizer build's device answers on a loaded
    // machine (the full sizes and rates are the live-wall benchmark's).
    const std::string stream = wdtest::FixturePath("v176_5fps_B.frm");
    // The first device has exactly as many channels as there are live ports; the second supplies
    // the stream for one open too many.
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "64", "--stream", stream, "--device", "dvr2",
                           "--channels", "1", "--stream", stream}))
        << sim.LastError();
    Login(1, sim.Port("dvr1"));
    Login(2, sim.Port("dvr2"));
    for (int channel = 0; channel < 64; ++channel)
        ASSERT_EQ(Open(1, channel, Pane(channel), channel), 0) << channel;
    for (int port = 0; port < 64; ++port)
        EXPECT_TRUE(Taken(port)) << port;
    // This open is refused for want of a port, although device 2 is online and nothing else is
    // open on it.
    EXPECT_EQ(Open(2, 0, Pane(64), 0), -1) << "no free live port";
    EXPECT_EQ(m_renderer.Count(Pane(64)), 0u);

    // A second pane on a running stream: an operator's pane once, tour panes
    // any number of times; closing one of two panes keeps the stream.
    ASSERT_TRUE(WaitUntil([&] { return m_renderer.Count(Pane(5)) > 0; }));
    // The stream already has an operator's pane, so a second one gets -14. Two tour panes are
    // accepted, while a second alarm pane is refused like the operator's.
    EXPECT_EQ(Open(1, 5, Pane(100), 9), -14);
    EXPECT_EQ(Open(1, 5, Pane(101), 9, 3), 0);
    EXPECT_EQ(Open(1, 5, Pane(102), 10, 3), 0);
    EXPECT_EQ(Open(1, 5, Pane(103), 11, 2), 0);
    EXPECT_EQ(Open(1, 5, Pane(104), 12, 2), -14);
    // Each kind has one bit: 1 for the operator, 2 for the alarm and 4 for tours, together 7. Two
    // tour panes share a bit.
    EXPECT_EQ(State(1, 5).videoKinds, 7);
    // The added panes get pictures from the port that is already open; there is no free one they
    // could have used.
    ASSERT_TRUE(WaitUntil([&] { return m_renderer.Count(Pane(101)) > 0 && m_renderer.Count(Pane(103)) > 0; }));
    EXPECT_EQ(Close(1, 5, Pane(103), 11, 2), 0);
    // 7 without the alarm bit 2 leaves 5.
    EXPECT_EQ(State(1, 5).videoKinds, 5) << "only the alarm pane's bit goes";
    EXPECT_TRUE(Taken(5));

    // One request closes all 64 channels of the device with every pane on them.
    Inner_Msg device = Message(MSG_CLOSE_VIDEO_BY_DEV, LOGIC_MSG_REQUEST, 1);
    EXPECT_EQ(Request(device), 0);
    EXPECT_EQ(FreePorts(), 64);
    // All bits set is the same as -1, the value State also gives for a channel without a status.
    EXPECT_EQ(static_cast<uint32_t>(State(1, 5).videoKinds), 0xFFFFFFFFu);
    // This is the open that failed before, so the refusal left nothing behind that blocks it.
    EXPECT_EQ(Open(2, 0, Pane(64), 0), 0) << "the ports are free again";
}

TEST_F(LivePath, ARecordingSplitsAtThePackIntervalAndPlaysBack)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "2", "--stream", wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    Login(1, sim.Port("dvr1"), "Gate");
    ASSERT_EQ(Open(1, 1, Pane(1), 1), 0);
    Inner_Msg start = Message(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, 1);
    // Channels count from 0 in messages but from 1 in file names, so channel 1 gives "Gate_2"
    // below.
    start.channel = 1;
    EXPECT_EQ(Request(start), 0);
    // The key is device and channel, joined by a colon.
    EXPECT_TRUE(CDataCenter::Instance()->GetLocalRecord("1:1"));
    // The second start is refused and does not disturb the running recording, whose single file is
    // checked next.
    EXPECT_EQ(Request(start), -1) << "already recording";
    const QString folder = CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath;
    EXPECT_EQ(Files(folder), QStringList{QStringLiteral("00_Gate_2_20240131_084501.h264")});
    // The first file must hold enough of the stream before it is split, as the end of this test
    // plays ten pictures from it.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(folder + QStringLiteral("/00_Gate_2_20240131_084501.h264")).size() > 150000; }));

    // Not yet due, then due: the file splits with its notify and a new file starts.
    m_elapsed = 1799;
    m_live->WakeRecordCheck();
    m_elapsed = 1800;
    m_live->WakeRecordCheck();
    Inner_Msg split;
    ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_LOCAL_RECORD_STOP; }, &split));
    // The notify's param tells why a file ended: 0 for a stop on request, 1 for a split, 2 for a
    // full disk and 3 for a broken stream.
    EXPECT_EQ(split.param, 1);
    EXPECT_STREQ(split.text, "00_Gate_2_20240131_084501.h264");
    // The text field holds two strings, the file name at its start and the folder from byte 256.
    EXPECT_EQ(QString::fromUtf8(split.text + 256), folder);
    // value is the time the file was started and value2 the time it ended, in seconds since the
    // epoch.
    EXPECT_EQ(split.value, m_start.toSecsSinceEpoch());
    EXPECT_GE(split.value2, split.value + 1800);
    // The next file starts in the same check, after the notify.
    const QStringList both = {QStringLiteral("00_Gate_2_20240131_084501.h264"),
                              QStringLiteral("00_Gate_2_20240131_091501.h264")};
    EXPECT_TRUE(WaitUntil([&] { return Files(folder) == both; })) << Files(folder).join(' ').toStdString();

    Inner_Msg stop = Message(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST, 1);
    stop.channel = 1;
    EXPECT_EQ(Request(stop), 0);
    Inner_Msg stopped;
    ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_LOCAL_RECORD_STOP; }, &stopped));
    EXPECT_EQ(stopped.param, 0);
    // The stop reports the second file; the first one already had its notify at the split.
    EXPECT_STREQ(stopped.text, "00_Gate_2_20240131_091501.h264");
    EXPECT_EQ(Request(stop), -1) << "not recording";
    EXPECT_EQ(Close(1, 1, Pane(1), 1), 0);

    // The first file plays back through the play plug-in on a playback port.
    QByteArray path = QFile::encodeName(folder + QStringLiteral("/00_Gate_2_20240131_084501.h264"));
    // Port 64 is the first one after the live ports, so playback does not take a port from a
    // camera.
    CDecodeChannel *playback = CDecodeManager::Instance()->Channel(64);
    playback->AddHWnd(Pane(200), nullptr);
    ASSERT_TRUE(playback->OpenFile(0, 0, path.data()));
    ASSERT_TRUE(playback->StartPreview(nullptr));
    // The result is kept in a flag so that the preview is stopped and the file closed before the
    // test can fail.
    const bool played = WaitUntil([&] { return m_renderer.Count(Pane(200)) >= 10; }, std::chrono::minutes(2));
    playback->StopPreview(0, true);
    playback->CloseFile(0);
    EXPECT_TRUE(played) << m_renderer.Count(Pane(200)) << " pictures";
}

TEST_F(LivePath, AFullDiskWithoutOverwritingStopsTheRecording)
{
    const QString disk = m_folders.filePath(QStringLiteral("disk"));
    // The mount needs an existing folder to sit on.
    QDir().mkpath(disk);
    // Mounting needs rights an ordinary user lacks, so the test is skipped there. The 3 MB limit
    // lets the recording fill the disk within the wait.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount
    {
        QByteArray path;
        // The guard runs when the test body ends, before TearDown stops the module. A lazy unmount
        // succeeds even if a file there is still open, and it frees the folder for removal along
        // with m_folders.
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    // This replaces the record folder from SetUp and must come before the recording starts.
    CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath = disk;
    CDataCenter::Instance()->m_sysConfig.storage.isCover = false;

    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "1", "--stream",
                           wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    Login(1, sim.Port("dvr1"));
    ASSERT_EQ(Open(1, 0, Pane(0), 0), 0);
    Inner_Msg start = Message(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, 1);
    EXPECT_EQ(Request(start), 0);
    // Each check looks again; the recording fills the disk.
    Inner_Msg stopped;
    // Each round wakes the check and then waits up to 100 ms for the notify, so the recording has
    // time to grow between two checks.
    const bool ended = WaitUntil([&] {
        m_live->WakeRecordCheck();
        return m_app.Take([](const Inner_Msg &m) { return m.type == MSG_LOCAL_RECORD_STOP; }, &stopped,
                          std::chrono::milliseconds(100));
    }, std::chrono::minutes(2));
    // The stream is closed before the outcome is asserted, so a failure does not leave it running.
    EXPECT_EQ(Close(1, 0, Pane(0), 0), 0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(stopped.param, 2);
    EXPECT_TRUE(WaitUntil([&] { return !m_live->RecordCheckRunning(); })) << "the check ends with the recording";
}

TEST_F(LivePath, SnapshotsAndRecordingsOfAnyDeviceNameStayInTheirFolder)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "1", "--stream", wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    // A snapshot shows a device without a name by its address; a recording
    // by the name it has.
    const struct
    {
        int64_t devId;
        const char *name;
        const char *part;
        const char *recordPart;
    } cases[] = {
        {1, "Gate", "Gate", "Gate"},
        {2, "../../x", "______x", "______x"},
        {3, "a/b\x01..c", "a_b___c", "a_b___c"},
        {4, "", "127.0.0.1", ""},
    };
    const QString pictures = CDataCenter::Instance()->m_sysConfig.storage.PicturePath;
    const QString records = CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All four device records log in to the same simulated device; only their numbers and
        // names differ.
        Login(c.devId, sim.Port("dvr1"), c.name);
        ASSERT_EQ(Open(c.devId, 0, Pane(c.devId), 0), 0);
        // A snapshot needs a decoded picture, so the test waits for the first one.
        ASSERT_TRUE(WaitUntil([&] { return m_renderer.Count(Pane(c.devId)) > 0; }));
        // Format 0 saves a JPEG and 1 a bitmap. The clock stands still, so the two names differ
        // only in their ending.
        for (int format : {0, 1}) {
            Inner_Msg capture = Message(MSG_CAPTURE_PICTURE, LOGIC_MSG_NOTIFY, c.devId);
            capture.param = 14;
            capture.value = format;
            m_hub->PushAppMsg(capture);
            Inner_Msg shot;
            ASSERT_TRUE(m_app.Take(Notify(MSG_CAPTURE_RESULT, c.devId), &shot));
            EXPECT_EQ(shot.result, 0);
            // Channel 0 appears as 1 in the name, as it does for recordings.
            const QString name = QStringLiteral("[RealCapture][%1_1]20240131_084501%2")
                                     .arg(QLatin1String(c.part), format == 0 ? QStringLiteral(".jpg")
                                                                              : QStringLiteral(".bmp"));
            EXPECT_EQ(QString::fromUtf8(shot.text), pictures + QLatin1Char('/') + name);
            EXPECT_TRUE(QFileInfo(pictures + QLatin1Char('/') + name).size() > 0);
        }
        Inner_Msg start = Message(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, c.devId);
        EXPECT_EQ(Request(start), 0);
        // There is no wait here: by the time the start is answered, the file already exists.
        EXPECT_TRUE(
            QFileInfo::exists(records + QStringLiteral("/00_%1_1_20240131_084501.h264").arg(QLatin1String(c.recordPart))));
        // The last argument is 1 because a recording is still running on this channel.
        EXPECT_EQ(Close(c.devId, 0, Pane(c.devId), 0, 1, 1), 0);
    }
    // Nothing was written anywhere but the two folders.
    QDirIterator all(m_folders.path(), QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString dir = QFileInfo(all.next()).absolutePath();
        EXPECT_TRUE(dir == pictures || dir == records) << dir.toStdString();
    }
    QFileInfo jpeg(pictures + QStringLiteral("/[RealCapture][Gate_1]20240131_084501.jpg"));
    QFile file(jpeg.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A JPEG file begins with the bytes FF D8 and a bitmap with the letters BM, so the content is
    // checked as well as the ending.
    EXPECT_TRUE(file.read(2) == QByteArray("\xff\xd8", 2)) << "a JPEG";
    QFile bmp(pictures + QStringLiteral("/[RealCapture][Gate_1]20240131_084501.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
}

// A channel that streams nothing has no picture to save: the snapshot says
// so instead of failing silently, and writes no file.
TEST_F(LivePath, ASnapshotBeforeAnyPictureSaysThereIsNone)
{
    DevSimProcess sim;
    // Without a stream argument the device accepts the open but sends no pictures, so the open
    // below still returns 0.
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "1"})) << sim.LastError();
    Login(1, sim.Port("dvr1"));
    ASSERT_EQ(Open(1, 0, Pane(0), 0), 0);
    Inner_Msg capture = Message(MSG_CAPTURE_PICTURE, LOGIC_MSG_NOTIFY, 1);
    capture.param = 14;
    m_hub->PushAppMsg(capture);
    Inner_Msg shot;
    ASSERT_TRUE(m_app.Take(Notify(MSG_CAPTURE_RESULT, 1), &shot));
    // A failed snapshot is reported through the same notify as a good one, with the reason in
    // result.
    EXPECT_EQ(shot.result, kCaptureNoPicture);
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(shot.text)));
    EXPECT_EQ(Close(1, 0, Pane(0), 0), 0);
}

TEST_F(LivePath, OpensFailWithoutARecordOrWhileTheDeviceIsOffline)
{
    // The device gets a record but no login, so it stays offline.
    AddDevice(7, "127.0.0.1", 1, 0);
    // A device without a record gives -7 and one that is offline gives -3. Both are refused before
    // a session is made, as the count shows.
    EXPECT_EQ(Open(99, 0, Pane(0), 0), -7);
    EXPECT_EQ(Open(7, 0, Pane(0), 0), -3);
    EXPECT_EQ(m_live->SessionCount(), 0u);
    Inner_Msg close = Message(MSG_CLOSE_VIDEO_BY_CAMERA, LOGIC_MSG_REQUEST, 7);
    EXPECT_EQ(Request(close), -1);
    Inner_Msg device = Message(MSG_CLOSE_VIDEO_BY_DEV, LOGIC_MSG_REQUEST, 7);
    EXPECT_EQ(Request(device), -1) << "no session at all";
    // The colour request is answered even though the device is offline: all four values are then
    // 64, and the sound volume below is 0.
    Inner_Msg colour = Message(MSG_GET_COLOR, LOGIC_MSG_NOTIFY, 7);
    m_hub->PushAppMsg(colour);
    Inner_Msg values;
    ASSERT_TRUE(m_app.Take(Notify(MSG_COLOR_VALUE, 7), &values));
    EXPECT_EQ(std::vector<int64_t>({values.param, values.param2, values.param3, values.value}),
              std::vector<int64_t>({64, 64, 64, 64}));
    Inner_Msg voice = Message(MSG_GET_VOICE, LOGIC_MSG_NOTIFY, 7);
    m_hub->PushAppMsg(voice);
    ASSERT_TRUE(m_app.Take(Notify(MSG_AUDIO_VOICE, 7), &values));
    EXPECT_EQ(values.param, 0);
}

TEST_F(LivePath, AVideoExceptionClosesTheStreamAndEndsItsRecording)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "1", "--stream", wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    Login(1, sim.Port("dvr1"));
    ASSERT_EQ(Open(1, 0, Pane(0), 0), 0);
    Inner_Msg start = Message(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, 1);
    EXPECT_EQ(Request(start), 0);
    // Exceptions are matched to their stream by the play handle, and 0 stands for no handle.
    const long handle = m_live->PlayHandle(1, 0);
    ASSERT_NE(handle, 0);
    const unsigned long user = m_live->CallbackUser();
    // The first three calls must be dropped: two have codes that do not count and the third a
    // handle that belongs to no stream. They come before the real one, so a wrongly accepted call
    // would be seen in the count below.
    CRealPlayMdl::VideoExceptionCallback(handle, 7, user);
    CRealPlayMdl::VideoExceptionCallback(handle, 9, user);
    CRealPlayMdl::VideoExceptionCallback(handle + 1, 3, user);
    CRealPlayMdl::VideoExceptionCallback(handle, 3, user);
    Inner_Msg broken;
    ASSERT_TRUE(m_app.Take(Notify(MSG_VIDEO_EXCEPTION, 1), &broken));
    EXPECT_EQ(broken.param, -1);
    EXPECT_EQ(broken.value, 0);
    // The notify carries 1 in channel, although the pane was opened on channel 0.
    EXPECT_EQ(broken.channel, 1);
    Inner_Msg ended;
    ASSERT_TRUE(m_app.Take(Notify(MSG_LOCAL_RECORD_STOP, 1), &ended));
    EXPECT_EQ(ended.param, 3) << "the recording ends with the stream";
    // The notify was already taken above and is still counted, so 1 means that there was no second
    // one.
    EXPECT_EQ(m_app.Count(Notify(MSG_VIDEO_EXCEPTION, 1)), 1u) << "other codes and handles are dropped";
    EXPECT_FALSE(Taken(0));
    // The handle is gone together with the port, so a late exception for it has no stream to
    // match.
    EXPECT_EQ(m_live->PlayHandle(1, 0), 0);
    EXPECT_EQ(State(1, 0).opened, 0);
    EXPECT_EQ(Open(1, 0, Pane(0), 0), 0) << "the session opens again";
}

TEST_F(LivePath, AnOpenCloseStormWhileTheSimulatorDropsItsConnections)
{
    DevSimProcess sim;
    // The arguments are kept because the same device is started again after each drop.
    const std::vector<std::string> args = {"--device", "dvr1", "--channels", "16", "--stream",
                                           wdtest::FixturePath("v704_alaw_B.frm")};
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    const uint16_t port = sim.Port("dvr1");
    Login(1, port);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> threads;
    // The results are ignored on purpose: opens and closes may fail while the device is away, and
    // the test is about the ports left at the end.
    threads.emplace_back([&] {
        while (!stop) {
            for (int pane = 0; pane < 16; ++pane)
                Open(1, pane, Pane(pane), pane);
            for (int pane = 0; pane < 16; ++pane)
                Close(1, pane, Pane(pane), pane);
            ++rounds;
        }
    });
    // If an assertion ends the test early, the guard sets the flag and joins the thread;
    // destroying a running std::thread would end the program. It is declared after the flag and
    // the thread list it refers to, so it is destroyed before them.
    CJoinGuard guard(threads, [&] { stop = true; });
    // The simulator goes and comes back while panes open and close.
    std::vector<std::string> again = args;
    // The restarted simulator must listen on the port of the first run, because the device record
    // still points there.
    again.insert(again.end(), {"--port", std::to_string(port)});
    for (int drop = 0; drop < 3; ++drop) {
        // Waiting for one more finished round makes sure that panes were opened and closed since
        // the last drop.
        const int seen = rounds;
        WaitUntil([&] { return rounds > seen; });
        // SIGKILL gives the simulator no chance to close its connections in order. The message
        // after it tells the module that the device is lost.
        sim.Kill(SIGKILL);
        Inner_Msg broken = Message(MSG_DEVICE_BROKEN, LOGIC_MSG_NOTIFY, 1);
        m_hub->PushAppMsg(broken);
        ASSERT_TRUE(sim.Start(again)) << sim.LastError();
    }
    // The thread has to end before the last close, or it could open ports again while they are
    // counted.
    guard.JoinAll();
    Inner_Msg device = Message(MSG_CLOSE_VIDEO_BY_DEV, LOGIC_MSG_REQUEST, 1);
    // The result does not matter, as the request gives -1 when the storm left no session to close.
    Request(device);
    EXPECT_EQ(FreePorts(), 64) << "every port is free after the storm";
}

