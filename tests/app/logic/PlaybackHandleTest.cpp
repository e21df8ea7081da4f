// The playback handle: the requests it sends for the page (recorded), the
// speed steps, the time bar, the handling of start and stop answers, and
// local file playback on the build's play plug-in.
#include "CalendarTime.h"
#include "DecodeManager.h"
#include "LogicTestSupport.h"
#include "MediaFixtures.h"
#include "PlayWndInfo.h"
#include "PlaybackHandle.h"
#include "RecordingRenderer.h"
#include "StoredDevice.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>

using namespace logictest;

namespace {

// The optional is unwrapped here, so a date that cannot be converted becomes -1 instead of an
// exception.
int64_t LocalSeconds(int y, int mo, int d, int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{y, mo, d, h, mi, s}).value_or(-1);
}

// The struct is zeroed first, so deviceId, channel and fileName stay zero until a test fills them
// in. The type is cut to eight bits.
RQ_RECORD_INFO Record(int64_t start, int64_t end, int type = 0, int64_t size = 0)
{
    RQ_RECORD_INFO record{};
    record.startTime = start;
    record.endTime = end;
    record.recordType = static_cast<uint8_t>(type);
    record.fileSize = size;
    return record;
}

class RecordingPage : public IPlaybackHandlePage
{
public:
    struct Status
    {
        unsigned long playId;
        int status;
        QString text;
    };
    void FlushDownLoadStatus(unsigned long playId, int status, const QString &text) override
    {
        statuses.push_back({playId, status, text});
    }
    void ResetWndBtnStatus(int wnd) override { resets.push_back(wnd); }

    std::vector<Status> statuses;
    std::vector<int> resets;
};

// The main window's send path: each message goes to send.
class SendingHost : public IPlaybackHost
{
public:
    // An empty std::function throws when called, so send has to be set before the handle can send
    // anything. SetUp does that before it passes the host on.
    void SendLogicMsg(Inner_Msg &msg) override { send(msg); }

    std::function<void(Inner_Msg &)> send;
};

class PlaybackHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        m_handle = CPlaybackHandle::Instance();
        m_host.send = [this](Inner_Msg &msg) { m_sent.push_back(msg); };
        m_handle->SetHost(&m_host);
        m_handle->SetPage(&m_page);
    }
    // The handle was given the addresses of m_host and m_page, so it is taken down here, before
    // the fixture's members are destroyed. Dropping the three singletons also keeps play ids and
    // records of one test out of the next.
    void TearDown() override
    {
        CPlaybackHandle::Uninstace();
        CPlaybackDataCenter::Uninstance();
        CDecodeManager::UnInstance();
    }

    // Window 0 in remote playback of a play id.
    CPlayWndInfo *RemoteWindow(int64_t playId, bool byTime)
    {
        // The fields are written directly, without a start call, so m_sent stays empty and the
        // data centre holds no record of this play id.
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(0);
        wnd->state = CPlayWndInfo::STATE_DEVICE_PLAYBACK;
        wnd->playId = playId;
        wnd->playByTime = byTime ? 1 : 0;
        wnd->timePlayback = byTime ? 1 : 0;
        wnd->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        return wnd;
    }
    std::vector<int32_t> SentTypes() const
    {
        std::vector<int32_t> types;
        for (const Inner_Msg &m : m_sent)
            types.push_back(m.type);
        return types;
    }

    LogicTree m_tree;
    CPlaybackHandle *m_handle = nullptr;
    RecordingPage m_page;
    SendingHost m_host;
    std::vector<Inner_Msg> m_sent;
};

} // namespace

TEST_F(PlaybackHandleTest, SpeedStepsFollowTheTable)
{
    // A step returns true only if the window has a decode port, so the channels must exist before
    // the first step.
    ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
    CPlayWndInfo *wnd = RemoteWindow(41, true);
    struct Step
    {
        bool faster;
        int speed;      // after the step
        int direction;  // of the 407 sent; -1 none sent
        int steps;
    };
    // Each step halves or doubles the speed, between 128 and 8192. The message carries the
    // distance from 1024 as a count of steps: 256 is 1024 halved twice, so direction 0 and 2
    // steps, while 8192 is 1024 doubled three times, so direction 1 and 3 steps. Going back up
    // from 128 to 256 still gives direction 0, because the direction tells the side of 1024 and
    // not which button was pressed. At 1024 itself it is direction 1 with 0 steps.
    const Step steps[] = {
        {false, 512, 0, 1}, {false, 256, 0, 2}, {false, 128, 0, 3}, {false, 128, -1, 0}, {true, 256, 0, 2},
        {true, 512, 0, 1},  {true, 1024, 1, 0}, {true, 2048, 1, 1}, {true, 4096, 1, 2},  {true, 8192, 1, 3},
        {true, 8192, -1, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.speed);
        m_sent.clear();
        const bool done = s.faster ? m_handle->QuickPlayback(0) : m_handle->SlowPlayback(0);
        EXPECT_EQ(done, s.direction >= 0) << "the port exists for every step taken";
        EXPECT_EQ(wnd->speed, s.speed);
        // A step past either end of the range fails, leaves the speed alone and sends nothing; the
        // rows with -1 stand for all three.
        ASSERT_EQ(m_sent.size(), s.direction >= 0 ? 1u : 0u);
        if (s.direction < 0)
            continue;
        EXPECT_EQ(m_sent[0].type, MSG_CONTROL_PLAYBACK);
        EXPECT_EQ(m_sent[0].channel, 41);
        EXPECT_EQ(m_sent[0].param, 1) << "by time";
        EXPECT_EQ(m_sent[0].param2, s.direction);
        EXPECT_EQ(m_sent[0].value, s.steps);
    }
    // A paused window keeps its speed.
    wnd->streamOpen = CPlayWndInfo::STREAM_PAUSED;
    // The speed is 8192 at this point, so a slower step would have room to go to 4096. The refusal
    // therefore comes from the pause and not from the end of the range.
    m_sent.clear();
    EXPECT_FALSE(m_handle->SlowPlayback(0));
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(PlaybackHandleTest, TheTimeBarColoursEachRecordsSecondsOfTheDay)
{
    auto records = std::make_shared<std::vector<RQ_RECORD_INFO>>();
    // This record runs over midnight. 23:00 is second 23 * 3600 = 82800 of the day, and its colour
    // is expected up to second 86398, with nothing carried over to the start of the bar.
    records->push_back(Record(LocalSeconds(2024, 1, 1, 23, 0, 0), LocalSeconds(2024, 1, 2, 1, 0, 0), 1));
    records->push_back(Record(LocalSeconds(2024, 1, 1, 10, 0, 0), LocalSeconds(2024, 1, 1, 10, 0, 10), 2));
    records->push_back(Record(LocalSeconds(2024, 1, 1, 12, 0, 0), LocalSeconds(2024, 1, 1, 12, 0, 5), 9));
    // This one lies inside the type 2 record and comes later in the list, so it paints over it. It
    // lasts from 10:00:05 to 10:00:06 and the end is not included: only second 36005 changes
    // colour, and 36006 shows the earlier record again.
    records->push_back(Record(LocalSeconds(2024, 1, 1, 10, 0, 5), LocalSeconds(2024, 1, 1, 10, 0, 6), 4));
    RQ_Record_Result_Info result;
    result.count = static_cast<int32_t>(records->size());
    result.records = records;
    // AssemblColor writes only the seconds that a record covers. The background is filled in
    // beforehand, so an untouched second can be recognised by it.
    std::vector<uint32_t> bar(CPlayWndInfo::kSecondsPerDay, 0x80808080u);
    CPlaybackHandle::AssemblColor(bar.data(), result);

    struct Second
    {
        int second;
        uint32_t colour;
    };
    const Second seconds[] = {
        {82799, 0x80808080u}, {82800, 0xFFFF0000u}, {86398, 0xFFFF0000u}, {86399, 0x80808080u},
        {36000, 0xFFFFFF00u}, {36004, 0xFFFFFF00u}, {36005, 0xFF0000FFu}, {36006, 0xFFFFFF00u},
        {36009, 0xFFFFFF00u}, {36010, 0x80808080u}, {43200, 0xFF00FF00u}, {43205, 0x80808080u},
    };
    for (const Second &s : seconds)
        EXPECT_EQ(bar[static_cast<size_t>(s.second)], s.colour) << s.second;
    // The total is 3599, the seconds 82800 to 86398. Counting over the whole bar also catches
    // colour at places the table does not sample, such as the hour after midnight wrapped round to
    // second 0.
    EXPECT_EQ(std::count(bar.begin(), bar.end(), 0xFFFF0000u), 86399 - 82800);
}

TEST_F(PlaybackHandleTest, ATimePlaybackIsAskedForAndAFailedStartUndone)
{
    wdtest::StoredDevice device(9);
    // Channel 2, asked for below, is under this bound of 4, which is why the window's belowBound
    // is expected to be 1.
    device.Info().channelBound = 4;
    device.Store();
    auto records = std::make_shared<std::vector<RQ_RECORD_INFO>>();
    records->push_back(Record(LocalSeconds(2024, 1, 1, 10, 0, 0), LocalSeconds(2024, 1, 1, 11, 0, 0), 1));
    (*records)[0].deviceId = 9;
    (*records)[0].channel = 2;
    RQ_Record_Result_Info result;
    result.records = records;
    // The result has to be stored before the start, because the window's bar is coloured from it.
    // Its record carries the same device 9 and channel 2 as the playback.
    CPlaybackDataCenter::Instance()->AddQueryRecordResult(3, result);
    CGlobalAppData::Instance()->activePlaybackWnd = 1;
    // No window has the number -1, so a 1 at the end proves that the signal was emitted. A lambda
    // connected without a receiver runs directly in the emitting thread and needs no event loop.
    int activated = -1;
    QObject::connect(m_handle, &CPlaybackHandle::sig_activeWnd, [&](int wnd) { activated = wnd; });

    Time_Play_Info info;
    info.devId = 9;
    info.channel = 2;
    info.window = 1;
    info.begin = info.position = LocalSeconds(2024, 1, 1, 10, 0, 0);
    info.end = LocalSeconds(2024, 1, 1, 11, 0, 0);
    // The start writes the new play id into info, and every later lookup in this test uses it.
    ASSERT_TRUE(m_handle->StartNetTimePlayback(info, true));
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].type, MSG_START_PLAYBACK);
    EXPECT_EQ(m_sent[0].channel, static_cast<int32_t>(info.playId));
    EXPECT_EQ(m_sent[0].param, 1);
    EXPECT_EQ(m_sent[0].param2, 1);
    EXPECT_EQ(m_handle->TimePlaybackCount(), 1);
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(1);
    EXPECT_EQ(wnd->state, CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    EXPECT_EQ(wnd->playId, info.playId);
    // The window, the count and the stored record are all taken when the request goes out, before
    // the device has answered. This is why a failed answer has to give back each of them.
    EXPECT_EQ(wnd->awaitStart, 1);
    EXPECT_EQ(wnd->belowBound, 1);
    ASSERT_TRUE(wnd->secondColors);
    // 10:00 is second 36000, the first one the record covers; the second before it keeps the
    // background.
    EXPECT_EQ(wnd->secondColors[36000], 0xFFFF0000u);
    EXPECT_EQ(wnd->secondColors[35999], 0x80808080u);
    Time_Play_Info stored;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetTimePlayInfo(info.playId, stored), 0);

    Inner_Msg request = m_sent[0];
    Inner_Msg answer = request;
    answer.kind = LOGIC_MSG_RESPONSE;
    answer.result = -1;
    m_handle->OnLogicMsgAck(request, answer);
    EXPECT_EQ(wnd->state, CPlayWndInfo::STATE_IDLE);
    EXPECT_EQ(m_handle->TimePlaybackCount(), 0);
    EXPECT_EQ(CPlaybackDataCenter::Instance()->GetTimePlayInfo(info.playId, stored), -1);
    EXPECT_EQ(activated, 1);
}

TEST_F(PlaybackHandleTest, AFailedDownloadDeletesOnlyAFileItWouldHaveMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("kept.h264"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.h264"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the operator's");
    }
    struct Case
    {
        QString path;
        bool kind3;
        int32_t result;
        int status;
        bool remains;
    };
    // The order of the rows matters, since the last two share a path. The second row's failure
    // removes fresh.h264, so the third again starts without a file, and there the success leaves
    // it in place. In the first row the file was there before the download began, so a failure
    // must not delete it. Result -10 is reported to the page as status 4, -1 as status 0 and
    // success as status 1.
    const Case cases[] = {
        {existing, true, -1, 0, true},
        {fresh, false, -10, 4, false},
        {fresh, true, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_sent.clear();
        m_page.statuses.clear();
        Time_Play_Info byTime;
        Series_Play_Info byFile;
        const QByteArray path = c.path.toUtf8();
        // A download by time goes out with param 3 and one by file with param 2. Each keeps its
        // record in a different store, so the lookup below has to make the same choice.
        ASSERT_TRUE(c.kind3 ? m_handle->StartNetTimeDownLoad(byTime, path.constData())
                            : m_handle->StartNetSeriesDownLoad(byFile, path.constData()));
        ASSERT_EQ(m_sent.size(), 1u);
        EXPECT_EQ(m_sent[0].param, c.kind3 ? 3 : 2);
        EXPECT_STREQ(m_sent[0].text, path.constData());
        {
            // The module made the file before it failed.
            QFile file(c.path);
            // Append mode creates the file if it is missing and leaves the contents of an existing
            // one alone, so the same step serves every row.
            ASSERT_TRUE(file.open(QIODevice::Append));
        }
        Inner_Msg answer = m_sent[0];
        answer.result = c.result;
        m_handle->OnLogicMsgAck(m_sent[0], answer);
        // One answer gives exactly one status line, under the play id that the request carried in
        // its channel field.
        ASSERT_EQ(m_page.statuses.size(), 1u);
        EXPECT_EQ(m_page.statuses[0].playId, static_cast<unsigned long>(m_sent[0].channel));
        EXPECT_EQ(m_page.statuses[0].status, c.status);
        EXPECT_EQ(QFile::exists(c.path), c.remains);
        Time_Play_Info t;
        Series_Play_Info s;
        const int stored = c.kind3 ? CPlaybackDataCenter::Instance()->GetTimePlayInfo(m_sent[0].channel, t)
                                   : CPlaybackDataCenter::Instance()->GetSerielPlayInfo(m_sent[0].channel, s);
        EXPECT_EQ(stored, c.result == 0 ? 0 : -1) << "a failed download's record is removed";
    }
}

TEST_F(PlaybackHandleTest, StoppingAFileWithoutCloseAsksForTheNextOne)
{
    Series_Play_Info info;
    info.devId = 9;
    info.window = 0;
    info.files = {Record(100, 200, 1, 10), Record(300, 400, 2, 20)};
    ASSERT_TRUE(m_handle->StartNetSeriesPlayback(info));
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(0);
    EXPECT_EQ(wnd->fileValue2, 10);
    // Any speed other than the normal one will do here; it lets the check below see that moving to
    // the next file resets it.
    wnd->speed = 4096;
    m_sent.clear();
    // With false for close, the stop also moves the playback on: file index 0 gives way to index 1
    // and a start follows under the same play id. The stop must go out before the start.
    ASSERT_TRUE(m_handle->StopNetPlaybackSeries(info.playId, false, -1, 0, false));
    EXPECT_EQ(SentTypes(), (std::vector<int32_t>{MSG_STOP_PLAYBACK, MSG_START_PLAYBACK}));
    EXPECT_EQ(m_sent[0].devId, 0) << "not closed";
    EXPECT_EQ(m_sent[0].value2, 0);
    EXPECT_EQ(m_sent[0].param3, -1);
    EXPECT_EQ(m_sent[1].channel, static_cast<int32_t>(info.playId));
    EXPECT_EQ(m_sent[1].devId, 1);
    Series_Play_Info stored;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(info.playId, stored), 0);
    EXPECT_EQ(stored.currentFile, 1);
    EXPECT_EQ(wnd->speed, CPlayWndInfo::kNormalSpeed);
    // The window now shows the second record's size and start time, 20 and 300, in place of the
    // first one's.
    EXPECT_EQ(wnd->fileValue2, 20);
    EXPECT_EQ(wnd->beginTime, 300);
    // Its stop answer keeps the record; a close removes it.
    Inner_Msg answer = m_sent[0];
    m_handle->OnLogicMsgAck(m_sent[0], answer);
    EXPECT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(info.playId, stored), 0);
    EXPECT_EQ(m_page.resets, (std::vector<int>{0, -1}));
    m_sent.clear();
    ASSERT_TRUE(m_handle->ClosePlaybackByWnd(0));
    ASSERT_EQ(SentTypes(), (std::vector<int32_t>{MSG_STOP_PLAYBACK}));
    // In a stop message devId carries the close flag and not a device: the playback is of device
    // 9, yet the value is 1 here and was 0 for the stop that moved on.
    EXPECT_EQ(m_sent[0].devId, 1);
    // The window is idle as soon as the close is asked for, before its stop has been answered.
    EXPECT_EQ(wnd->state, CPlayWndInfo::STATE_IDLE);
    answer = m_sent[0];
    m_handle->OnLogicMsgAck(m_sent[0], answer);
    EXPECT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(info.playId, stored), -1);
}

TEST_F(PlaybackHandleTest, LocalFilesPlayOneAfterTheOther)
{
    // The libraries have to be in the tree before CreateAllSDKMoudle is called.
    ASSERT_TRUE(CopyStagedSdk(m_tree));
    PinStagedLibraries();
    CSDKManager::Instance()->CreateAllSDKMoudle();
    RecordingRenderer renderer;
    IWndRenderer *previous = CDecodeManager::Renderer();
    CDecodeManager::SetRenderer(&renderer);
    ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));

    Series_Play_Info info;
    info.local = 1;
    info.window = 2;
    // The handle is invented and must not be used as a real widget. The recording renderer only
    // uses it as a key, under which the pictures are counted at the end.
    info.windowToken = WindowToken::FromHandle(reinterpret_cast<void *>(uintptr_t(0x42)));
    for (const char *name : {"v704_alaw_A.frm", "v704_alaw_B.frm"}) {
        RQ_RECORD_INFO record{};
        // The record was zeroed and the copy stops one byte short, so the name is terminated even
        // if a long path is cut.
        std::strncpy(record.fileName, wdtest::FixturePath(name).c_str(), sizeof record.fileName - 1);
        info.files.push_back(record);
    }
    ASSERT_TRUE(m_handle->StartLocSeriesPlayback(info, true));
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(2);
    EXPECT_EQ(wnd->state, CPlayWndInfo::STATE_FILE_PLAYBACK);
    const int64_t playId = wnd->playId;
    Series_Play_Info stored;
    // The first file's end starts the second; the second's end leaves the window idle.
    const bool second = WaitUntil([&] {
        // The test thread runs no event loop while it waits, so queued events and signals are
        // delivered from here on each try.
        QCoreApplication::processEvents();
        return CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(playId), stored) == 0
            && stored.currentFile == 1 && wnd->state == CPlayWndInfo::STATE_FILE_PLAYBACK;
    }, std::chrono::minutes(2));
    // If the second file never started, this wait is skipped instead of using up another two
    // minutes.
    const bool idle = second && WaitUntil([&] {
        QCoreApplication::processEvents();
        return wnd->state == CPlayWndInfo::STATE_IDLE;
    }, std::chrono::minutes(2));
    // The clean-up comes before the assertions, because a failed ASSERT returns at once and would
    // leave the decode manager pointing at a renderer that dies with this function. The channels
    // go first, while that renderer still exists, and then the previous one is put back.
    m_handle->ClosePlaybackByWnd(2);
    CDecodeManager::UnInstance();
    CDecodeManager::SetRenderer(previous);
    ASSERT_TRUE(second);
    ASSERT_TRUE(idle);
    EXPECT_GE(renderer.PictureCount(info.windowToken.Handle()), 200u) << "both files were shown";
    // The pair 2, -1 appears twice, once for each of the two files.
    EXPECT_EQ(m_page.resets, (std::vector<int>{2, -1, 2, -1}));
}

// Two partner panes stopped at once on two threads, as the message thread
// and the page may: each stop writes its partner's fields too, and each
// close resets both, so neither may touch the other's fields without the
// other's lock, nor take the two locks in an order that deadlocks (the
// thread sanitizer build reports both).
TEST_F(PlaybackHandleTest, PartnerPanesStoppedTogetherKeepEachOthersFieldsWhole)
{
    constexpr int kFiles = 64;
    std::mutex sentMutex;
    size_t sent = 0;
    // This replaces the fixture's recorder, whose vector has no lock and could not take messages
    // from two threads at once.
    m_host.send = [&](Inner_Msg &) {
        std::lock_guard<std::mutex> lock(sentMutex);
        ++sent;
    };
    // Which thread gets ahead is a matter of chance, so the race is run many times with freshly
    // started panes.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int64_t playIds[2] = {};
        CPlayWndInfo *panes[2] = {};
        for (int pane = 0; pane < 2; ++pane) {
            Series_Play_Info info;
            info.devId = 9;
            info.window = pane;
            for (int f = 0; f < kFiles; ++f)
                info.files.push_back(Record(100 * f, 100 * f + 50, 1, f));
            ASSERT_TRUE(m_handle->StartNetSeriesPlayback(info));
            playIds[pane] = info.playId;
            panes[pane] = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
        }
        // The panes are linked only after both have started. Each lock lasts for one pass of the
        // loop, so the two are not held together here.
        for (int pane = 0; pane < 2; ++pane) {
            auto lock = panes[pane]->Lock();
            panes[pane]->partner = panes[1 - pane];
        }
        std::atomic<int> ready{0};
        auto stopper = [&](int pane) {
            ready.fetch_add(1);
            // Each thread spins until the other has arrived, so the stops overlap instead of
            // running one after the other.
            while (ready.load() < 2) {
            }
            // Every file in turn, then the close.
            for (int f = 1; f < kFiles; ++f)
                m_handle->StopNetPlaybackSeries(playIds[pane], false, -1, 0, false);
            // The 63 stops before this one have moved the pane from file 0 to file 63, the last of
            // 64. Only the close is left, and it resets the partner too, which may still be in the
            // middle of its own files.
            m_handle->StopNetPlaybackSeries(playIds[pane], true, -1, 0, false);
        };
        {
            // The inner block bounds the lives of both threads, so the checks after it do not run
            // alongside the stops.
            ScopedThread first([&] { stopper(0); });
            ScopedThread second([&] { stopper(1); });
        }
        for (CPlayWndInfo *pane : panes) {
            auto lock = pane->Lock();
            EXPECT_EQ(pane->state, CPlayWndInfo::STATE_IDLE);
            // Either close may come last, and both links must be gone whichever it was; the next
            // round sets them anew.
            EXPECT_EQ(pane->partner, nullptr);
        }
    }
    // The number of messages depends on how the threads interleave, so only their presence is
    // checked.
    EXPECT_GT(sent, 0u);
}
