// The playback module against the simulator's record disk through the
// build's own plug-ins (a copy of bin/SDK): record search, playback by time
// into a decode port showing ffmpeg's pictures, downloads by file and by
// time equal to the device's files, and the answers of every request.
// Stalled downloads and failed files through the scripted plug-in and an
// injected clock.
#include "CalendarTime.h"
#include "DecodeManager.h"
#include "DevSimProcess.h"
#include "EventWait.h"
#include "LogicTestSupport.h"
#include "MediaFixtures.h"
#include "PlayBackMdl.h"
#include "PlaybackDataCenter.h"
#include "RecordingRenderer.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

using namespace logictest;

namespace {

// The root of the recordings on both sides of a comparison: the simulator serves this folder as
// its disk, and the expected bytes of the downloads are read from it.
const std::string kSimDisk = wdtest::FixturePath("simdisk");
// The id both fixtures store their device under. EveryRequestIsAnswered also uses kDevice + 1 for
// a device without a login and relies on 999 not being in the store.
constexpr int64_t kDevice = 31;
constexpr int kStagedFamily = 0;

// Seconds for a wall-clock time in the local zone. The recordings are named by wall-clock time, so
// going through the local calendar keeps the spans right whatever zone the test runs in. A time
// the calendar cannot convert gives -1.
int64_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{y, mo, d, h, mi, s}).value_or(-1);
}

// A number dressed up as a widget address. It serves as the key the recording renderer files
// pictures under, and no widget exists behind it, so it must not be dereferenced.
void *BareWidget(uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

std::vector<uint8_t> FileBytes(const QString &path)
{
    return wdtest::ReadBytes(QFile::encodeName(path).toStdString());
}

// A hub with the login and playback modules over the plug-ins of a tree,
// and the messages it hands to the application.
class PlaybackRig
{
public:
    // The factory builds the playback module and returns null for other ids. The clock is copied
    // into it, but whatever the clock refers to, such as the scripted fixture's m_now, has to
    // outlive the hub.
    explicit PlaybackRig(CPlaybackSession::Clock clock = CPlaybackSession::Clock())
    {
        m_hub = std::make_unique<CLogicMdl>([clock](int32_t id, CLogicMdl *hub) -> CProcessBase * {
            return id == MODULE_PLAYBACK ? new CPlayBackMdl(hub, clock) : nullptr;
        });
        m_hub->SetLogicCallback(Recorder::Callback, &recorder);
    }
    // The callback is taken off before the hub goes, so that what the modules send while they shut
    // down is not handed to the recorder.
    ~PlaybackRig()
    {
        m_hub->SetLogicCallback(nullptr, nullptr);
        m_hub.reset();
    }

    // The cast holds because the factory above makes a CPlayBackMdl for this id. The hub owns the
    // module, so the pointer ends with the rig.
    CPlayBackMdl *Module() const { return static_cast<CPlayBackMdl *>(m_hub->Module(MODULE_PLAYBACK)); }

    // Sends a request and waits for its answer: the answer's result, or
    // -1000 when none came.
    int32_t Ask(Inner_Msg msg, Inner_Msg *answer = nullptr)
    {
        // Kind and sequence number are overwritten here, so a caller may send the same message
        // object again, as the repeated record search does.
        msg.kind = LOGIC_MSG_REQUEST;
        msg.seq = ++m_seq;
        m_hub->PushAppMsg(msg);
        Inner_Msg got;
        const uint32_t seq = msg.seq;
        // The answer is picked out by its sequence number, not by its type, so position
        // notifications that arrive in between are not mistaken for it.
        if (!recorder.Take([seq](const Inner_Msg &m) { return m.kind == LOGIC_MSG_RESPONSE && m.seq == seq; }, &got))
            return -1000;
        if (answer)
            *answer = got;
        return got.result;
    }
    // Builds a request from its parts. For playback requests the channel carries the play id or
    // query id, not a camera channel, and param the kind of play: 0 plays files, 1 plays a time
    // span, 2 downloads a file, 3 downloads a time span. The text is a download's target path. For
    // a seek, devId is the flag that has to be set and value is the point in per mille.
    int32_t Ask(int32_t type, int32_t channel, int32_t param = 0, const char *text = nullptr, int64_t devId = 0,
                int64_t value = 0)
    {
        Inner_Msg msg;
        msg.type = type;
        msg.channel = channel;
        msg.param = param;
        msg.devId = devId;
        msg.value = value;
        // The copy stops one short of the array, so a long path is cut and the last byte stays as
        // Inner_Msg's constructor left it.
        if (text)
            std::strncpy(msg.text, text, sizeof msg.text - 1);
        return Ask(msg);
    }

    // The values of the position notifications of a play id, in order.
    std::vector<int64_t> Positions(uint32_t playId) const
    {
        std::vector<int64_t> values;
        // In these notifications the channel field tells what is being reported and devId holds
        // the play id, not the id of a device.
        for (const Inner_Msg &m : recorder.Messages())
            if (m.type == MSG_PLAYBACK_RUNTIME && m.kind == LOGIC_MSG_NOTIFY && m.channel == PB_NOTIFY_POSITION
                && m.devId == playId)
                values.push_back(m.value);
        return values;
    }
    // Counts the stall reports of a play id among all messages recorded so far, so the number
    // grows over the life of the rig and a test compares totals: 1 after the first stall, 2 after
    // the second.
    size_t Stalls(uint32_t playId) const
    {
        return recorder.Count([playId](const Inner_Msg &m) {
            return m.type == MSG_PLAYBACK_RUNTIME && m.channel == PB_NOTIFY_DOWNLOAD_STALLED && m.devId == playId;
        });
    }
    // Searches the whole history and not just the newest value, so it returns at once for a value
    // reported earlier. A test that awaits a second end of the same play id therefore counts the
    // reports instead.
    bool WaitPosition(uint32_t playId, int64_t value) const
    {
        return WaitUntil([&] {
            for (int64_t v : Positions(playId))
                if (v == value)
                    return true;
            return false;
        });
    }

    // Declared before the hub, so it is destroyed after it and the hub's callback never points at
    // a dead recorder.
    Recorder recorder;

private:
    std::unique_ptr<CLogicMdl> m_hub;
    uint32_t m_seq = 0;
};

// A run-time tree whose bin/SDK is a copy of the build's (the system's
// network plug-in as family 0, the play plug-in as type 0), the 80 decode
// ports with a recording renderer, and one simulated device with the
// fixture disk, in the store and logged in.
class PlayBackMdlTest : public ::testing::Test
{
protected:
    // The steps depend on each other: the plug-ins are copied before the manager loads them, the
    // simulator runs before its port can be asked for, and the device is stored before the login
    // names it. The ASSERTs stop at the first step that fails, and the test body is then skipped.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_out.isValid());
        ASSERT_TRUE(CopyStagedSdk(m_tree)) << "the build stages bin/SDK with the system's network plug-in";
        PinStagedLibraries();
        CSDKManager::Instance()->CreateAllSDKMoudle();
        ASSERT_NE(CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(kStagedFamily)), nullptr);
        // The renderer belongs to the class and not to one instance, so it outlives this test. The
        // one found here is kept and put back in TearDown, because m_renderer dies with the
        // fixture.
        m_previousRenderer = CDecodeManager::Renderer();
        CDecodeManager::SetRenderer(&m_renderer);
        ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
        ASSERT_TRUE(m_sim.Start({"--device", "dvr1", "--channels", "4", "--disk", kSimDisk})) << m_sim.LastError();
        AddDevice(kDevice, "127.0.0.1", m_sim.Port("dvr1"), kStagedFamily);
        m_rig = std::make_unique<PlaybackRig>();
        Inner_Msg login;
        login.type = MSG_LOGIN_DEVICE;
        login.devId = kDevice;
        ASSERT_EQ(m_rig->Ask(login), 0);
        // Besides the answer 0, the login must have left a handle in the store, since that is what
        // marks the device as logged in for later requests.
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(kDevice));
        ASSERT_TRUE(device && device->loginHandle != 0);
    }
    void TearDown() override
    {
        // The hub goes first, as its sessions still use the stored play records and the decode
        // ports. The renderer is exchanged last, when no port is left that could draw with it.
        m_rig.reset();
        CPlaybackDataCenter::Uninstance();
        CDecodeManager::UnInstance();
        CDecodeManager::SetRenderer(m_previousRenderer);
    }

    // The one file channel 0 recorded around 10:00, registered to play into
    // pane `window` (its widget `widget`); not started.
    Series_Play_Info FileAroundTen(int window, void *widget)
    {
        // A minute either side of 10:00:00 touches 10.00.00-10.00.04 and stays clear of the next
        // file at 10:10:00, so exactly one record is expected.
        const int64_t ten = LocalTime(2024, 1, 1, 10, 0, 0);
        const uint32_t query = Query(0, ten - 60, ten + 60);
        Series_Play_Info info;
        RQ_Record_Result_Info found;
        // EXPECT is used because ASSERT cannot leave a function that returns a value. A failed
        // search therefore still returns a record, and callers check HasFailure() before they go
        // on.
        EXPECT_EQ(m_rig->Ask(MSG_QUERY_RECORD, static_cast<int32_t>(query)), 0);
        EXPECT_EQ(CPlaybackDataCenter::Instance()->GetQueryRecordResult(query, found), 0);
        EXPECT_EQ(found.count, 1);
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.devId = kDevice;
        info.window = window;
        info.windowToken = WindowToken::FromHandle(widget);
        if (found.records)
            info.files = *found.records;
        // A start request carries the play id and no details, so the record has to be stored
        // before the request is sent. The returned copy lets a test change it and store it again
        // under a new id.
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
        return info;
    }

    // Stores the conditions of a search and returns their id without running it. The search starts
    // when MSG_QUERY_RECORD is sent with that id in its channel field.
    uint32_t Query(int channel, int64_t begin, int64_t end)
    {
        RQ_QUERY_RECORD query{};
        query.deviceId = kDevice;
        query.channel = channel;
        query.beginTime = begin;
        query.endTime = end;
        query.maxResults = 100;
        const uint32_t id = CGlobalAppData::Instance()->NewRequestSeq();
        CPlaybackDataCenter::Instance()->AddQueryInfo(id, query);
        return id;
    }
    // Stores a time span to play or download and returns a copy of it. The play-from position
    // starts at the beginning of the span; a seek later reads it from the store.
    Time_Play_Info TimeInfo(int64_t begin, int64_t end, int window = 0, int channel = 0)
    {
        Time_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.begin = info.position = begin;
        info.end = end;
        info.devId = kDevice;
        info.channel = static_cast<uint32_t>(channel);
        info.window = window;
        // Pane and widget are tied by number: window 0 draws to 0x10 and window 2 to 0x12. The
        // downloads pass window -1, which wraps round to 0xF, a key at which no test looks for
        // pictures.
        info.windowToken = WindowToken::FromHandle(BareWidget(0x10 + static_cast<uintptr_t>(window)));
        CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
        return info;
    }

    LogicTree m_tree;
    QTemporaryDir m_out;
    RecordingRenderer m_renderer;
    IWndRenderer *m_previousRenderer = nullptr;
    DevSimProcess m_sim;
    std::unique_ptr<PlaybackRig> m_rig;
};

} // namespace

TEST_F(PlayBackMdlTest, SearchesPlaysByTimeAndDownloadsTheDevicesRecordings)
{
    const int64_t ten = LocalTime(2024, 1, 1, 10, 0, 0);
    // An hour either side of ten takes in the three recordings that start at 10:00, 10:10 and
    // 10:20.
    const uint32_t query = Query(0, ten - 3600, ten + 3600);
    Inner_Msg answer;
    Inner_Msg search;
    search.type = MSG_QUERY_RECORD;
    search.channel = static_cast<int32_t>(query);
    ASSERT_EQ(m_rig->Ask(search, &answer), 0);
    EXPECT_EQ(answer.channel, 0) << "the answer's channel carries the result";
    RQ_Record_Result_Info found;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetQueryRecordResult(query, found), 0);
    ASSERT_EQ(found.count, 3);
    std::vector<std::string> names;
    // QFileInfo cuts off any folder in front, so the comparison does not depend on where the disk
    // lies.
    for (const RQ_RECORD_INFO &r : *found.records)
        names.push_back(QFileInfo(QString::fromUtf8(r.fileName)).fileName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"10.00.00-10.00.04[R][@1][0].h264", "10.10.00-10.10.04[M][@2][0].h264",
                                               "10.20.00-10.20.06[A][@3][0].h264"}));
    // A second search of the same id appends its records. The plug-in
    // refuses it (-1) while its first search's thread is still ending.
    ASSERT_TRUE(WaitUntil([&] { return m_rig->Ask(search) == 0; }));
    // The count covers both searches and the batch just the newest one: 3 + 3 = 6 records, of
    // which 3 came last.
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetQueryRecordResult(query, found), 0);
    EXPECT_EQ(found.count, 6);
    EXPECT_EQ(found.batch, 3);

    // Playback by time into window 0 shows ffmpeg's pictures of the recording.
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    ASSERT_EQ(md5.size(), 100u);
    const Time_Play_Info play = TimeInfo(ten, ten + 4);
    // Kind 1 plays a span into a pane. Sessions are kept per device and channel, so the second
    // start on the next line meets the first one's session and gets -10.
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(play.playId), 1), 0);
    EXPECT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(play.playId), 1), -10) << "the channel plays";
    EXPECT_TRUE(WaitUntil([&] { return m_renderer.PictureCount(BareWidget(0x10)) >= md5.size(); }, std::chrono::minutes(2)));
    EXPECT_TRUE(m_rig->WaitPosition(play.playId, ten + 4)) << "the end of the span";
    // Stopped before the pictures are compared, so the list is final: a picture too many would
    // show up as well as one missing.
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(play.playId), 1), 0);
    EXPECT_EQ(m_rig->Module()->SessionCount(), 0u);
    EXPECT_EQ(m_renderer.Pictures(BareWidget(0x10)), md5);
    const std::vector<int64_t> times = m_rig->Positions(play.playId);
    size_t ends = 0;
    // End markers may stand between the times and are not times themselves, so they are skipped,
    // and two values are compared only when neither is a marker. A value equal to ten + 4 counts
    // as the end of the span.
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] == CPlaybackSession::kEndValue)
            continue;
        EXPECT_GE(times[i], ten);
        EXPECT_LE(times[i], ten + 4);
        if (i > 0 && times[i - 1] != CPlaybackSession::kEndValue) {
            EXPECT_GE(times[i], times[i - 1]) << "pictures move forward";
        }
        ends += times[i] == ten + 4 ? 1 : 0;
    }
    EXPECT_EQ(ends, 1u) << "the end is reported once";

    // Download by file: the device's file, to its end.
    Series_Play_Info byFile;
    byFile.playId = CGlobalAppData::Instance()->NewRequestSeq();
    byFile.devId = kDevice;
    // The second search appended its records, so index 1 is still the first search's second file,
    // 10.10.00-10.10.04, the one whose bytes are compared below.
    byFile.files = {(*found.records)[1]};
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(byFile.playId, byFile);
    const QString fileTarget = m_out.filePath(QStringLiteral("by file.h264"));
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(byFile.playId), 2,
                         fileTarget.toUtf8().constData()), 0);
    // The end must be seen before the stop is sent, because stopping a download that still runs
    // would leave a shorter file.
    EXPECT_TRUE(m_rig->WaitPosition(byFile.playId, CPlaybackSession::kEndValue));
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(byFile.playId), 2), 0);
    EXPECT_EQ(FileBytes(fileTarget), wdtest::ReadBytes(kSimDisk + "/2024-01-01/001/10.10.00-10.10.04[M][@2][0].h264"));

    // Download by time writes the stream into the file.
    const Time_Play_Info byTime = TimeInfo(ten, ten + 4, -1, 1);
    const QString timeTarget = m_out.filePath(QStringLiteral("by time.h264"));
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(byTime.playId), 3,
                         timeTarget.toUtf8().constData()), 0);
    EXPECT_TRUE(m_rig->WaitPosition(byTime.playId, CPlaybackSession::kEndValue));
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(byTime.playId), 3), 0);
    EXPECT_EQ(FileBytes(timeTarget), wdtest::ReadBytes(kSimDisk + "/2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264"));
    // The end marker has to be the last value of both downloads, and since no value may be smaller
    // than the one before it, it must also not be below any progress value.
    for (const std::vector<int64_t> &values : {m_rig->Positions(byFile.playId), m_rig->Positions(byTime.playId)}) {
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), CPlaybackSession::kEndValue);
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_GE(values[i], values[i - 1]) << "progress never goes back";
    }
}

TEST_F(PlayBackMdlTest, PauseSpeedAndSeekReachTheDevice)
{
    const int64_t ten = LocalTime(2024, 1, 1, 10, 0, 0);
    const Time_Play_Info play = TimeInfo(ten, ten + 4);
    const auto id = static_cast<int32_t>(play.playId);
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, id, 1), 0);
    // The same request pauses and resumes: the first turns the pause on, the second turns it off,
    // and the device sees them as two different actions.
    EXPECT_EQ(m_rig->Ask(MSG_PAUSE_PLAYBACK, id, 1), 0);
    EXPECT_TRUE(m_rig->Module()->Session(kDevice, 0)->IsPaused());
    EXPECT_EQ(m_rig->Ask(MSG_PAUSE_PLAYBACK, id, 1), 0);
    EXPECT_FALSE(m_rig->Module()->Session(kDevice, 0)->IsPaused());
    // param2 chooses the direction and value the step: 1 with 2 reaches the device as fast at
    // level 2, and 0 with 1 as slow at level 1.
    Inner_Msg control;
    control.type = MSG_CONTROL_PLAYBACK;
    control.channel = id;
    control.param = 1;
    control.param2 = 1;
    control.value = 2;
    EXPECT_EQ(m_rig->Ask(control), 0);
    control.param2 = 0;
    control.value = 1;
    EXPECT_EQ(m_rig->Ask(control), 0);
    // A seek restarts the stream from the stored play-from time.
    Time_Play_Info moved = play;
    moved.position = ten + 2;
    // Stored again under the same play id, because the seek request itself carries no time: it has
    // just its flag, and the session reads the new position from the store.
    CPlaybackDataCenter::Instance()->AddTimePlayInfo(play.playId, moved);
    EXPECT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, id, 1, nullptr, 1), 0);
    // A handle that is not 0 shows that the seek left a stream running. In the device's trace it
    // appears as a stop followed by a second start.
    EXPECT_NE(m_rig->Module()->Session(kDevice, 0)->Handle(), 0);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, id, 1), 0);

    std::vector<std::string> actions;
    // Keeps the file-stream lines and joins each action with its level, so fast at level 2 reads
    // fast2 and an action without a level stands alone. The claim and end lines are left out, so
    // the expected list holds just what the requests caused.
    for (const std::string &line : m_sim.TraceLines()) {
        const std::string action = DevSimProcess::TraceField(line, "action");
        if (line.rfind("FILE", 0) == 0 && action != "claim" && action != "end")
            actions.push_back(action + DevSimProcess::TraceField(line, "level"));
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"start", "pause", "resume", "fast2", "slow1", "stop", "start",
                                                 "stop"}));
}

TEST_F(PlayBackMdlTest, AFilePlaysByNameAndByItsTimesAndRestartsOnASeek)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");

    // By name: ffmpeg's pictures, and the end only (the stream has no span),
    // told once the port has shown them all, not when the device has sent
    // them: stopping at the end cuts none off.
    Series_Play_Info info = FileAroundTen(1, BareWidget(0x11));
    // FileAroundTen reports its failures without stopping the test, so this check keeps playback
    // from starting on a record that was not found.
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 0), 0);
    EXPECT_TRUE(m_rig->WaitPosition(info.playId, CPlaybackSession::kEndValue));
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(info.playId), 0), 0);
    EXPECT_EQ(m_renderer.Pictures(BareWidget(0x11)), md5);
    EXPECT_EQ(m_rig->Positions(info.playId), std::vector<int64_t>{CPlaybackSession::kEndValue});

    // By its times: per mille of the span; a seek restarts the stream.
    info.playId = CGlobalAppData::Instance()->NewRequestSeq();
    info.byTime = 1;
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    const auto id = static_cast<int32_t>(info.playId);
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, id, 0), 0);
    EXPECT_TRUE(m_rig->WaitPosition(info.playId, CPlaybackSession::kEndValue));
    // The end has already been reported for this id, so waiting for it again would prove nothing.
    // The number of reports taken before the seek shows whether the restarted stream reports
    // anything new.
    const size_t before = m_rig->Positions(info.playId).size();
    EXPECT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, id, 0, nullptr, 1, 500), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_rig->Positions(info.playId).size() > before; }));
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, id, 0), 0);
    for (int64_t value : m_rig->Positions(info.playId))
        EXPECT_TRUE((value >= 0 && value < 1000) || value == CPlaybackSession::kEndValue) << value;
}

TEST_F(PlayBackMdlTest, MovingTheSliderOfAFilePlaybackLandsNearThatPointAndPlaysOn)
{
    // 100 pictures in 4 seconds, a key frame every 50.
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    ASSERT_EQ(md5.size(), 100u);
    const Series_Play_Info info = FileAroundTen(2, BareWidget(0x12));
    ASSERT_FALSE(HasFailure());
    const auto id = static_cast<int32_t>(info.playId);
    // Counts the end markers, since the same play id reaches its end twice: once in the first run
    // and once after the seek.
    auto ends = [&] {
        const std::vector<int64_t> values = m_rig->Positions(info.playId);
        return std::count(values.begin(), values.end(), CPlaybackSession::kEndValue);
    };
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, id, 0), 0);
    // Both the pictures and the end of the first run are awaited before the seek. The pictures
    // from index 100 on then belong to the restarted stream.
    ASSERT_TRUE(WaitUntil([&] { return m_renderer.PictureCount(BareWidget(0x12)) >= md5.size(); },
                          std::chrono::minutes(2)));
    ASSERT_TRUE(WaitUntil([&] { return ends() == 1; }));

    // The slider at 400 per mille: 1.6 s into the file.
    ASSERT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, id, 0, nullptr, 1, 400), 0);
    EXPECT_NE(m_rig->Module()->Session(kDevice, 0)->Handle(), 0) << "the stream goes on";
    EXPECT_TRUE(WaitUntil([&] {
        // The size is checked too, because the last picture of the first run is already the file's
        // last one and would meet the second condition before the seek has shown anything.
        const std::vector<std::string> shown = m_renderer.Pictures(BareWidget(0x12));
        return shown.size() > md5.size() && shown.back() == md5.back();
    }, std::chrono::minutes(2)));
    EXPECT_TRUE(WaitUntil([&] { return ends() == 2; }));
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, id, 0), 0);

    // From the chosen point's picture up to the key frame that follows it,
    // then on to the file's end.
    const std::vector<std::string> shown = m_renderer.Pictures(BareWidget(0x12));
    ASSERT_GT(shown.size(), md5.size());
    // The pictures after the first 100 should be the tail of the recording. If 55 were shown,
    // first is 100 - 55 = 45 and they must equal pictures 45 to 99.
    const std::vector<std::string> after(shown.begin() + static_cast<long>(md5.size()), shown.end());
    // Must hold before the subtraction below: with more than 100 pictures the unsigned result
    // would wrap round to a huge index.
    ASSERT_LE(after.size(), md5.size());
    const size_t first = md5.size() - after.size();
    // 400 per mille of 100 pictures is picture 40, and the next key frame is picture 50. A start
    // anywhere from 40 to 50 is accepted, which means 50 to 60 pictures after the seek.
    EXPECT_GE(first, 40u);
    EXPECT_LE(first, 50u);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), md5.begin() + static_cast<long>(first)));
}

TEST_F(PlayBackMdlTest, EveryRequestIsAnswered)
{
    const int64_t ten = LocalTime(2024, 1, 1, 10, 0, 0);
    AddDevice(kDevice + 1, "127.0.0.1", 1, kStagedFamily); // never logged in
    // Stored by hand because Query() always asks for kDevice, and this search must name the device
    // without a login.
    const uint32_t offline = [&] {
        RQ_QUERY_RECORD query{};
        query.deviceId = kDevice + 1;
        query.maxResults = 1;
        const uint32_t id = CGlobalAppData::Instance()->NewRequestSeq();
        CPlaybackDataCenter::Instance()->AddQueryInfo(id, query);
        return id;
    }();
    // TimeInfo() stores the span for kDevice. The device is then changed to one the store does not
    // know, and the record is stored again so that the start request finds the changed one.
    Time_Play_Info gone = TimeInfo(ten, ten + 4, 1, 2);
    gone.devId = 999;
    CPlaybackDataCenter::Instance()->AddTimePlayInfo(gone.playId, gone);
    // A valid record on a channel where nothing plays yet. It gives the stop, pause, seek and
    // speed rows a stored play id, so their -1 comes from the missing session, and it is really
    // played after the table.
    const Time_Play_Info idle = TimeInfo(ten, ten + 4, 2, 0);
    // A number drawn and stored nowhere, so a lookup under it must fail both as a query id and as
    // a play id.
    const auto none = static_cast<int32_t>(CGlobalAppData::Instance()->NewRequestSeq());

    struct Case
    {
        const char *what;
        int32_t type;
        int32_t channel;
        int32_t param;
        int64_t devId;
        int32_t result;
    };
    // The channel column holds a query id or play id and the param column the kind of play, where
    // 4 is outside the 0 to 3 in use. The seek row sets its flag to 1 in devId, so it fails for
    // want of a session and not for want of the flag. A device missing from the store has its own
    // answer, -7.
    const Case cases[] = {
        {"search of an unknown query id", MSG_QUERY_RECORD, none, 0, 0, -1},
        {"search on a device not logged in", MSG_QUERY_RECORD, static_cast<int32_t>(offline), 0, 0, -1},
        {"start of an unknown time kind", MSG_START_PLAYBACK, static_cast<int32_t>(idle.playId), 4, 0, -1},
        {"start of a play id not stored", MSG_START_PLAYBACK, none, 1, 0, -1},
        {"start on a device not in the store", MSG_START_PLAYBACK, static_cast<int32_t>(gone.playId), 1, 0, -7},
        {"stop of a play id not stored", MSG_STOP_PLAYBACK, none, 1, 0, -1},
        {"stop of a channel not playing", MSG_STOP_PLAYBACK, static_cast<int32_t>(idle.playId), 1, 0, -1},
        {"pause of a channel not playing", MSG_PAUSE_PLAYBACK, static_cast<int32_t>(idle.playId), 1, 0, -1},
        {"seek of a channel not playing", MSG_SEEK_PLAYBACK, static_cast<int32_t>(idle.playId), 1, 1, -1},
        {"speed of a channel not playing", MSG_CONTROL_PLAYBACK, static_cast<int32_t>(idle.playId), 1, 0, -1},
        {"an unhandled type", 499, 0, 0, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m_rig->Ask(c.type, c.channel, c.param, nullptr, c.devId), c.result) << c.what;

    // A playing channel: a seek without its flag fails, the search's park is gone.
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(idle.playId), 1), 0);
    // The channel plays now, so the flag 0 is the one thing left that can make this seek fail.
    EXPECT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, static_cast<int32_t>(idle.playId), 1, nullptr, 0), -1);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(idle.playId), 1), 0);
    EXPECT_EQ(m_rig->Module()->ParkedCount(), 0u);

    // A download by time whose file cannot be made is refused.
    const Time_Play_Info download = TimeInfo(ten, ten + 4, -1, 1);
    const QString nowhere = m_out.filePath(QStringLiteral("no/such/folder/x.h264"));
    EXPECT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(download.playId), 3, nowhere.toUtf8().constData()),
              -1);
}

namespace {

// The scripted plug-in (no network) as family 5, with one logged-in device;
// the streams' clock is the test's.
class ScriptedPlayback : public ::testing::Test
{
protected:
    // A play request for one file of the device into pane `window`, not yet
    // registered (its file has no size and no times until a test gives them).
    static Series_Play_Info OneFileRequest(int window)
    {
        Series_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.devId = kDevice;
        info.window = window;
        info.files.resize(1);
        return info;
    }

    void SetUp() override
    {
        // The names in the SDK folder must match the catalogue written below. The play plug-in is
        // always copied to the same name, whichever file PlayPlugin() gives, so a derived fixture
        // can exchange it without a catalogue of its own.
        ASSERT_TRUE(m_tree.AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so")));
        ASSERT_TRUE(QFile::copy(PlayPlugin(), m_tree.SdkDir() + QStringLiteral("/libPlayApiDeck.so")));
        ASSERT_TRUE(m_tree.WriteCatalogue(CatalogueXml({{"libscripted.so", 5, 0}}, {{"libPlayApiDeck.so", 0, 0}})));
        PinStagedLibraries();
        CSDKManager::Instance()->CreateAllSDKMoudle();
        ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
        // Opens the same path the manager has loaded, so the control functions reach the state of
        // the plug-in that the sessions are using.
        m_controls = std::make_unique<PluginControls>(m_tree.SdkDir() + QStringLiteral("/libscripted.so"));
        ASSERT_TRUE(m_controls->isValid());
        AddDevice(kDevice, "127.0.0.1", 1, 5);
        // No login request is sent here: a handle other than 0 in the store is enough for the
        // module to treat the device as logged in.
        CDataCenter::Instance()->UpdateDevFields(kDevice, [](DeviceInfoFields &f) { f.loginHandle = 77; });
        // The clock reads m_now through an atomic because a stream's thread may look at it while
        // the test moves it. The lambda holds this fixture, so TearDown drops the rig while the
        // fixture is still whole.
        m_rig = std::make_unique<PlaybackRig>([this] { return m_now.load(); });
    }
    void TearDown() override
    {
        m_rig.reset();
        m_controls.reset();
        CPlaybackDataCenter::Uninstance();
        CDecodeManager::UnInstance();
    }

    // The play plug-in of the decode ports: the build's.
    virtual QString PlayPlugin() const { return QStringLiteral(WD_STAGED_SDK_DIR "/libPlayApiDeck.so"); }

    // The stream of the device's channel 0 looks at the clock again and has
    // handed over what it reports.
    void Advance(int64_t seconds)
    {
        // The time is moved before the poke, so the look that Poke() brings about already sees the
        // new time. A session must be running on channel 0; without one the ASSERT leaves this
        // helper, but not the test that called it.
        m_now += seconds;
        CPlaybackSession *session = m_rig->Module()->Session(kDevice, 0);
        ASSERT_NE(session, nullptr);
        session->Poke();
    }
    void Position(unsigned long total, unsigned long done)
    {
        // The type given to Get must match the function in the plug-in, since a symbol looked up
        // by name carries no signature that could be checked.
        m_controls->Get<void (*)(unsigned long, unsigned long)>("WdTest_Position")(total, done);
    }
    uint32_t StartFileDownload(const QString &target)
    {
        // The single file record keeps its default values, and the session runs on channel 0,
        // where Advance() looks for it. The caller has to stop the download before it starts
        // another one on that channel.
        Series_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.devId = kDevice;
        info.files.resize(1);
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
        EXPECT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 2, target.toUtf8().constData()),
                  0);
        return info.playId;
    }

    LogicTree m_tree;
    QTemporaryDir m_out;
    std::atomic<int64_t> m_now{1700000000};
    std::unique_ptr<PluginControls> m_controls;
    std::unique_ptr<PlaybackRig> m_rig;
};

} // namespace

TEST_F(ScriptedPlayback, AStalledDownloadIsReportedOncePerStall)
{
    struct Case
    {
        unsigned long done; // of 1,000
        bool finished;      // reported as finished rather than stalled
    };
    // A download that stands still at 500 of 1,000 is a stall. At 950 the same silence is taken as
    // the end, so the end marker is expected and no stall report.
    for (const Case &c : {Case{500, false}, Case{950, true}}) {
        SCOPED_TRACE(c.done);
        const uint32_t id = StartFileDownload(m_out.filePath(QStringLiteral("f.h264")));
        Position(1000, c.done);
        // The position must have been taken in before the clock moves, so that the silence is
        // measured from this data.
        ASSERT_TRUE(m_rig->WaitPosition(id, static_cast<int64_t>(c.done)));
        // Two steps up to the limit: the first stops one second short of kStallSeconds, the second
        // reaches it.
        Advance(CPlaybackSession::kStallSeconds - 1);
        Advance(1);
        if (c.finished) {
            EXPECT_TRUE(m_rig->WaitPosition(id, CPlaybackSession::kEndValue));
        } else {
            EXPECT_TRUE(WaitUntil([&] { return m_rig->Stalls(id) == 1; }));
        }
        // The thread looks again and again: still one report of this stall.
        Advance(CPlaybackSession::kStallSeconds);
        Advance(1);
        EXPECT_EQ(m_rig->Stalls(id), c.finished ? 0u : 1u);
        EXPECT_EQ(m_rig->Positions(id).back(), c.finished ? CPlaybackSession::kEndValue : int64_t(c.done));
        if (!c.finished) {
            // Data again, then a new stall: reported again.
            Position(1000, 600);
            // Going from 500 to 600 ended the first stall, so another full period of silence
            // counts as a new one and brings the total to 2.
            Advance(CPlaybackSession::kStallSeconds);
            EXPECT_TRUE(WaitUntil([&] { return m_rig->Stalls(id) == 2; }));
        }
        EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(id), 2), 0);
    }
}

TEST_F(ScriptedPlayback, DownloadProgressIsThePerMilleDoneAndAThousandWhenAllIsDone)
{
    const uint32_t id = StartFileDownload(m_out.filePath(QStringLiteral("f.h264")));
    struct Case
    {
        unsigned long total, done;
        int64_t value;
    };
    // The value is done * 1000 / total, rounded down and held at 1000: 1 of 3 gives 333, 2 of 3
    // gives 666, and 2500 of 1000 stays at 1000.
    for (const Case &c : {Case{3, 1, 333}, Case{3, 2, 666}, Case{1000, 1000, 1000}, Case{1000, 2500, 1000}}) {
        SCOPED_TRACE(c.done);
        Position(c.total, c.done);
        EXPECT_TRUE(m_rig->WaitPosition(id, c.value));
    }
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(id), 2), 0);
}

TEST_F(ScriptedPlayback, ADownloadWhoseFileFailsReportsNoProgress)
{
    // The plug-in's own write failed.
    const uint32_t id = StartFileDownload(m_out.filePath(QStringLiteral("f.h264")));
    Position(1000, 100);
    ASSERT_TRUE(m_rig->WaitPosition(id, 100));
    // A value this close to the largest unsigned long is a signal and no amount of data. It must
    // come out as a stall report and not as a position.
    Position(1000, ~0UL - 1);
    EXPECT_TRUE(WaitUntil([&] { return m_rig->Stalls(id) == 1; }));
    // After the failure neither ordinary progress nor the largest value may be reported: the
    // positions stay at the single 100, without a 300 or an end marker, and the stall is not told
    // a second time.
    Position(1000, 300);
    Position(1000, ~0UL);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(id), 2), 0);
    EXPECT_EQ(m_rig->Positions(id), std::vector<int64_t>{100});
    EXPECT_EQ(m_rig->Stalls(id), 1u);
}

TEST_F(ScriptedPlayback, SeekingAFileAsksForItsShareOfTheFileSizeOrOfItsTimes)
{
    Series_Play_Info info = OneFileRequest(1);
    // Played by name, the file is sought by an offset in bytes, so the size is needed: 500 per
    // mille of 10,000,000 is 5,000,000.
    info.files[0].fileSize = 10000000;
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    const auto id = static_cast<int32_t>(info.playId);
    auto lastSeek = m_controls->Get<long (*)()>("WdTest_LastSeek");
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, id, 0), 0);
    EXPECT_EQ(lastSeek(), -1) << "a stream from its beginning needs no seek";
    EXPECT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, id, 0, nullptr, 1, 500), 0);
    EXPECT_EQ(lastSeek(), 5000000);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, id, 0), 0);

    // Played by its times, the same seek starts the stream at the middle of them.
    info.playId = CGlobalAppData::Instance()->NewRequestSeq();
    // Now the seek is worked out from the file's times, and a new stream is started there instead
    // of moving the old one: 1000 + (2000 - 1000) * 500 / 1000 = 1500.
    info.byTime = 1;
    info.files[0].startTime = 1000;
    info.files[0].endTime = 2000;
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    auto lastStart = m_controls->Get<long (*)()>("WdTest_LastStart");
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 0), 0);
    EXPECT_EQ(lastStart(), 1000);
    EXPECT_EQ(m_rig->Ask(MSG_SEEK_PLAYBACK, static_cast<int32_t>(info.playId), 0, nullptr, 1, 500), 0);
    EXPECT_EQ(lastStart(), 1500);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(info.playId), 0), 0);
    // The seek by times started a second stream, so a count of 0 shows that the stream it replaced
    // was closed as well.
    EXPECT_EQ(m_controls->Get<int (*)()>("WdTest_StreamCount")(), 0);
}

namespace {

// The play plug-in that keeps the records of its play parameters.
class PlayParamPlayback : public ScriptedPlayback
{
protected:
    // SetUp() asks for this file and copies it under the usual play plug-in name, so the ports
    // load it without knowing the difference.
    QString PlayPlugin() const override { return PluginFile("wdtest_playsdk_param"); }
};

} // namespace

TEST_F(PlayParamPlayback, TheDisplaySettingsOfAFilePlaybackReachThePortAsTheirRecords)
{
    Series_Play_Info info = OneFileRequest(2);
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    const auto id = static_cast<int32_t>(info.playId);
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, id, 0), 0);
    PluginControls play(m_tree.SdkDir() + QStringLiteral("/libPlayApiDeck.so"));
    // Copies the last record of the given kind into the buffer and returns how many of that kind
    // have been set, so 0 means that none has arrived.
    auto lastParam = play.Get<int (*)(long, unsigned char *, unsigned long)>("WdTest_LastParam");
    auto answer = play.Get<void (*)(int)>("WdTest_SetParamAnswer");
    ASSERT_TRUE(lastParam && answer);
    unsigned char showType[16];
    unsigned char block[1040];

    // Nothing stored for the window: nothing to apply.
    EXPECT_EQ(m_rig->Ask(MSG_PLAYBACK_CHANGE_SHOW_TYPE, id, 0), 0);
    EXPECT_EQ(lastParam(10, showType, sizeof showType), 0);

    struct Case
    {
        int32_t stored;   // the display type as the settings hold it
        bool flag;
        int pluginAnswer;
        int64_t displayType; // the first word of the kind-10 record
        int32_t result;
    };
    // A stored 2 becomes display type 1 and a stored 3 becomes 2; 0, 1 and the unknown 7 all
    // become 0. In the last row the plug-in refuses, so the request fails, although both records
    // have still been handed to it.
    const Case cases[] = {
        {0, false, 1, 0, 0}, {2, false, 1, 1, 0}, {3, true, 1, 2, 0}, {1, false, 1, 0, 0}, {7, true, 1, 0, 0},
        {2, false, 0, 1, -1}, // the plug-in refuses the change
    };
    int calls = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The text is filled with a repeating alphabet that holds no zero byte, so text shifted or
        // cut short in the record differs from the expected block.
        __SVACPLAYBACK_DECODESET settings;
        for (size_t i = 0; i < sizeof settings.text; ++i)
            settings.text[i] = static_cast<char>('a' + i % 26);
        settings.flag = c.flag ? 1 : 0;
        settings.showType = c.stored;
        // The settings are stored by pane number, not by play id, so the number must be that of
        // the pane the file plays in.
        CPlaybackDataCenter::Instance()->AddChannelSVACDecodeTye(info.window, settings);
        answer(c.pluginAnswer);
        EXPECT_EQ(m_rig->Ask(MSG_PLAYBACK_CHANGE_SHOW_TYPE, id, 0), c.result);
        ++calls;
        // Each change sets one record of kind 10 and one of kind 11, so both counts rise by one
        // per row, the refused row included.
        ASSERT_EQ(lastParam(10, showType, sizeof showType), calls);
        ASSERT_EQ(lastParam(11, block, sizeof block), calls);

        int64_t words[2];
        std::memcpy(words, showType, sizeof words);
        EXPECT_EQ(words[0], c.displayType);
        EXPECT_EQ(words[1], 0);
        // The text from byte 12, its byte 16 set by the flag; zeros around it.
        std::vector<unsigned char> expected(sizeof block, 0);
        // The text's byte 16 lands at 12 + 16 = 28. With the flag it is overwritten by 1; without
        // it the text's own letter stays there, 'a' + 16, which is 'q'.
        std::memcpy(expected.data() + 12, settings.text, sizeof settings.text);
        if (c.flag)
            expected[12 + 16] = 1;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block));
    }
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, id, 0), 0);
}

TEST_F(ScriptedPlayback, ADownloadedPictureIsOfferedByItsAbsolutePath)
{
    // The opener may be called on a thread of the logic, so the list of paths is guarded by a
    // mutex.
    std::mutex mutex;
    std::vector<QString> offered;
    // The opener is shared by all sessions and refers to this test's locals, so it is taken back
    // at the end, before they go out of scope.
    CPlaybackSession::SetPictureOpener([&](const QString &path) {
        std::lock_guard<std::mutex> lock(mutex);
        offered.push_back(path);
    });
    struct Case
    {
        const char *name;
        QByteArray content;
        bool picture;  // the record is a picture record
        bool offered;
    };
    // Both the record's mark and the content decide, not the file name: a.jpg starts with a JPEG
    // signature and b.bmp with a bitmap's BM, c.jpg is text despite its name, and d.jpg has the
    // right bytes but its record is not marked as a picture.
    const Case cases[] = {
        {"a.jpg", QByteArray("\xFF\xD8\xFF\xE0 jfif"), true, true},
        {"b.bmp", QByteArray("BM6 bitmap"), true, true},
        {"c.jpg", QByteArray("<html> not a picture"), true, false},
        {"d.jpg", QByteArray("\xFF\xD8\xFF\xE0 jfif"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = m_out.filePath(QString::fromLatin1(c.name));
        {
            // The scope closes the file before the download starts, so the content is on disk by
            // the time it is looked at.
            QFile file(target); // what the plug-in wrote
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        Series_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.devId = kDevice;
        info.files.resize(1);
        info.picture = c.picture ? 1 : 0;
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
        // Relative to the working folder, as a page may give it.
        const QString relative = QDir::current().relativeFilePath(target);
        ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 2, relative.toUtf8().constData()),
                  0);
        ASSERT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(info.playId), 2), 0);
        std::lock_guard<std::mutex> lock(mutex);
        // Read right after the stop's answer and without a wait, so the offer has to be made
        // before the stop is answered. It must carry the absolute path although the request gave a
        // relative one.
        EXPECT_EQ(offered, c.offered ? std::vector<QString>{QFileInfo(target).absoluteFilePath()}
                                     : std::vector<QString>{});
        offered.clear();
    }
    CPlaybackSession::SetPictureOpener(nullptr);
}

namespace {

// The logic's log lines while alive.
class LogicLines
{
public:
    // Qt has one message handler for the whole process. The earlier one is kept here and put back
    // when the object goes.
    LogicLines() { m_before = qInstallMessageHandler(&LogicLines::Keep); }
    ~LogicLines() { qInstallMessageHandler(m_before); }
    LogicLines(const LogicLines &) = delete;
    LogicLines &operator=(const LogicLines &) = delete;

    static QStringList Lines()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.clear();
    }

private:
    // Lines of other categories are dropped and not passed on to the earlier handler, so nothing
    // is printed while the object lives. The handler is a plain function that any logging thread
    // may enter, which is why the lines are static and behind a mutex.
    static void Keep(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && std::strcmp(context.category, "wd.logic") == 0) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines << text;
        }
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_before = nullptr;
};

// A desktop that takes every file it is asked to open (Qt's own hook for a
// scheme's handler).
class TakingDesktop : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by the name of its slot, so Open has to remain a slot with exactly this
    // name. The registration holds for the whole process until the destructor undoes it.
    TakingDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TakingDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList taken;
public slots:
    void Open(const QUrl &url) { taken << url.toLocalFile(); }
};

} // namespace

// With no page to offer it to, a downloaded picture goes to the desktop, and
// one it does not open (Qt's offscreen platform opens none) is written to the
// log with its path; one it takes is not.
TEST_F(ScriptedPlayback, WithNoPageAPictureTheDesktopDoesNotOpenIsWrittenToTheLog)
{
    CPlaybackSession::SetPictureOpener(nullptr);
    LogicLines lines;
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the desktop takes it" : "the desktop does not open it");
        // Lives for one round: its destructor removes the handler at the end of the first, so the
        // second round asks a desktop that opens nothing.
        std::unique_ptr<TakingDesktop> desktop(takes ? new TakingDesktop : nullptr);
        // The lines are static and would otherwise carry over from the round before.
        LogicLines::Clear();
        const QString target =
            m_out.filePath(takes ? QStringLiteral("taken.jpg") : QStringLiteral("refused.jpg"));
        {
            QFile file(target); // what the plug-in wrote
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\xFF\xD8\xFF\xE0 jfif"));
        }
        Series_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.devId = kDevice;
        info.files.resize(1);
        info.picture = 1;
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
        ASSERT_EQ(
            m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 2, target.toUtf8().constData()),
            0);
        ASSERT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(info.playId), 2), 0);
        const QString told =
            QStringLiteral("playback: the desktop could not open the downloaded picture ") + target;
        if (takes) {
            // This thread's events have to run while it waits, because the desktop is asked
            // through them and not directly by the stop request.
            ASSERT_TRUE(wdtest::RunEventsUntil([&] { return !desktop->taken.isEmpty(); }, 30000))
                << "not offered";
            // Delivers what is still queued before checking that the line is absent, so that a
            // late report would be caught here.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(desktop->taken, QStringList{target});
            EXPECT_FALSE(LogicLines::Lines().contains(told)) << LogicLines::Lines().join('\n').toStdString();
        } else {
            EXPECT_TRUE(wdtest::RunEventsUntil([&] { return LogicLines::Lines().contains(told); }, 30000))
                << LogicLines::Lines().join('\n').toStdString();
            QCoreApplication::sendPostedEvents();
            // The line must be there once: the wait is over at the first one, and the queue has
            // been emptied since, so a repeated report would be counted.
            EXPECT_EQ(LogicLines::Lines().count(told), 1);
        }
    }
}

TEST_F(ScriptedPlayback, EveryDownloadStopsItsPluginStream)
{
    const uint32_t byFile = StartFileDownload(m_out.filePath(QStringLiteral("f.h264")));
    Time_Play_Info info;
    info.playId = CGlobalAppData::Instance()->NewRequestSeq();
    info.devId = kDevice;
    // The other channel, because the file download already holds channel 0 of this device. Both
    // downloads run side by side, which is why two streams are counted below.
    info.channel = 1;
    info.begin = info.position = 1000;
    info.end = 2000;
    CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
    ASSERT_EQ(m_rig->Ask(MSG_START_PLAYBACK, static_cast<int32_t>(info.playId), 3,
                         m_out.filePath(QStringLiteral("t.h264")).toUtf8().constData()),
              0);
    auto streams = m_controls->Get<int (*)()>("WdTest_StreamCount");
    EXPECT_EQ(streams(), 2);
    // Each stop names the kind its download was started with, 3 for the span and 2 for the file,
    // and the plug-in must be left without an open stream.
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(info.playId), 3), 0);
    EXPECT_EQ(m_rig->Ask(MSG_STOP_PLAYBACK, static_cast<int32_t>(byFile), 2), 0);
    EXPECT_EQ(streams(), 0);
}

TEST_F(ScriptedPlayback, ARecordSearchThePluginCannotRunIsAnswered)
{
    RQ_QUERY_RECORD query{};
    query.deviceId = kDevice;
    query.maxResults = 1;
    CPlaybackDataCenter::Instance()->AddQueryInfo(5, query);
    // The answer has to come even though no search result ever will, and the request must not stay
    // parked waiting for one.
    EXPECT_EQ(m_rig->Ask(MSG_QUERY_RECORD, 5), -1);
    EXPECT_EQ(m_rig->Module()->ParkedCount(), 0u);
}

#include "PlayBackMdlTest.moc"
