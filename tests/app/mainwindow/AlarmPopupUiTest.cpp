// The alarm pop-up against the device simulator: a linkage opens its channel
// in the named alarm pane, calls the preset, takes a snapshot, plays the
// sound once, restarts a pane's stay and closes it when the stay is over.

#include "LiveWindow.h"

#include "AlarmLinkQueue.h"
#include "AlarmVideoDlg.h"
#include "MonitorHandle.h"
#include "PlayWndInfo.h"
#include "Seams.h"
#include "XMLAlarmPolicy.h"
#include "XMLAlarmType.h"

#include <QDir>
#include <QToolButton>

#include <mutex>
#include <sstream>

namespace {

using apptest::WaitFor;

// The clock the expiry pass and the restarted stays read.
class AlarmTestClock : public IClock
{
public:
    // Gives the real time until a test calls Set with a valid time; from then on the clock stands
    // still at that time until the next Set.
    QDateTime Now() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return now.isValid() ? now : QDateTime::currentDateTime();
    }
    void Set(const QDateTime &time)
    {
        std::lock_guard<std::mutex> lock(mutex);
        now = time;
    }
    mutable std::mutex mutex;
    QDateTime now;
};

// Records the file names instead of playing them, so a test can count the plays and compare the
// file.
class AlarmTestSound : public ISoundPlayer
{
public:
    void Play(const QString &file) override { played.push_back(file); }
    std::vector<QString> played;
};

// A copy of a pane's fields, so that a test can compare them without holding the pane's lock.
struct PaneState {
    int state;
    int openKind;
    int64_t devId;
    int channel;
    int64_t openTime;
    int stayTime;
};

class AlarmPopup : public apptest::LiveWindow
{
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        CSeams::SetClock(&clock);
        CSeams::SetSound(&sound);
    }
    // The base tears down first, while the seams still point at the clock and the sound; the
    // pointers are then cleared before these fixture members are destroyed.
    void TearDown() override
    {
        LiveWindow::TearDown();
        CSeams::SetClock(nullptr);
        CSeams::SetSound(nullptr);
    }

    CAlarmVideoDlg *Popup() const { return window->AlarmVideoDlg(); }

    // One motion alarm of channel 0 linked to one channel of the device.
    int Raise(const XMLAlarmPolicy &policy, bool capture, bool sound)
    {
        Alarm_Link_Info info;
        info.devId = devId;
        info.channel = 0;
        info.alarmType = 1;
        info.linkage = std::make_unique<XMLAlarmType>(1);
        info.linkage->m_capture = capture ? 1 : 0;
        info.linkage->m_sound = sound ? 1 : 0;
        info.linkage->addPolicy(policy);
        // A result of 0 does not mean that a pane opened: the tests below also get 0 for a channel
        // the device lacks and for a device that is logged out. They look at the pane itself.
        return Popup()->DealWithAlarmLinkResult(info);
    }
    // The window is the pane's index and the channel counts from 0. The stay is in seconds, and a
    // preset of 0 means that no preset is called.
    XMLAlarmPolicy Policy(int window, int channel, int preset, int stay = 10) const
    {
        XMLAlarmPolicy policy;
        policy.m_deviceId = static_cast<uint64_t>(devId);
        policy.m_channel = static_cast<int16_t>(channel);
        policy.m_preset = static_cast<int16_t>(preset);
        policy.m_window = static_cast<int16_t>(window);
        policy.m_stayTime = stay;
        return policy;
    }

    static PaneState Pane(int wndNo)
    {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(wndNo);
        // The lock is held until the returned copy is built, so its fields belong together.
        auto lock = pane->Lock();
        return {pane->state, pane->openKind, pane->devId, pane->channel, pane->openTime, pane->stayTime};
    }
    bool WaitForOpen(int wndNo) const
    {
        // A nonzero open time marks a pane as opened. It stays set while the pane plays, so this
        // cannot be used to wait for a second linkage on the same pane.
        return WaitFor([&] { return Pane(wndNo).openTime != 0; }, 60000);
    }
    bool WaitForPanePicture(int wndNo) const
    {
        return WaitFor(
            [&] {
                const QImage image =
                    Popup()->Container()->GetHWND(wndNo)->grab().toImage().convertToFormat(QImage::Format_RGB32);
                return ShowsVideo(image);
            },
            60000);
    }

    int TraceCount(const std::string &prefix) const
    {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The preset numbers (word 6) of the PTZ lines.
    std::vector<std::string> PtzPresets() const
    {
        std::vector<std::string> presets;
        for (const std::string &line : sim.TraceLines()) {
            if (line.rfind("PTZ ", 0) != 0)
                continue;
            std::istringstream words(line);
            std::string word;
            while (words >> word)
                if (word.rfind("w6=", 0) == 0)
                    presets.push_back(word.substr(3));
        }
        return presets;
    }
    static QString SnapshotFolder()
    {
        storage_config_t storage;
        CDataCenter::Instance()->GetStorageConfig(storage);
        return QString(storage.PicturePath);
    }
    static int SnapshotCount()
    {
        return static_cast<int>(QDir(SnapshotFolder()).entryList(QDir::Files).size());
    }

    AlarmTestClock clock;
    AlarmTestSound sound;
};

// Follows one pane through its whole life: opened by a linkage, restarted by a second one for the
// same channel, then closed by the expiry pass. The later steps build on the open time, the trace
// counts and the sound count that the first linkage left.
TEST_F(AlarmPopup, ALinkageOpensItsPaneCallsThePresetCapturesAndPlaysOnceThenExpires)
{
    Open();
    // A fatal assertion inside Open returns only from Open, so the test has to stop itself here.
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(SnapshotFolder().isEmpty());
    // The folder may already hold files, so the check further down looks for growth over this
    // count.
    const int snapshots = SnapshotCount();
    Popup()->show();

    ASSERT_EQ(Raise(Policy(2, 0, 5), true, true), 0);
    ASSERT_TRUE(WaitForOpen(2)) << "the alarm pane did not open";
    PaneState pane = Pane(2);
    EXPECT_EQ(pane.state, CPlayWndInfo::STATE_LIVE);
    EXPECT_EQ(pane.openKind, CPlayWndInfo::OPEN_BY_ALARM);
    EXPECT_EQ(pane.devId, devId);
    EXPECT_EQ(pane.stayTime, 10);
    for (int other : {0, 1, 3, 8})
        EXPECT_EQ(Pane(other).state, CPlayWndInfo::STATE_IDLE) << other;
    EXPECT_TRUE(WaitForPanePicture(2)) << "the alarm pane shows no video";
    // The command reaches the simulator some time after Raise returned, so its trace is polled.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> presets = PtzPresets();
        return std::find(presets.begin(), presets.end(), "5") != presets.end();
    })) << "preset 5 was not called";
    EXPECT_TRUE(WaitFor([&] { return SnapshotCount() > snapshots; }, 30000)) << "no snapshot in " << SnapshotFolder().toStdString();
    ASSERT_TRUE(WaitFor([&] { return sound.played.size() == 1; }));
    EXPECT_EQ(sound.played[0], CAlarmVideoDlg::SoundFile());
    EXPECT_EQ(TraceCount("LIVE "), 1);

    // The same channel again: the stay restarts from the clock, nothing reopens.
    const QDateTime restart = QDateTime::fromSecsSinceEpoch(pane.openTime + 100);
    // At this time the first stay of 10 seconds is long over, 100 seconds after the opening. The
    // linkage is raised directly afterwards, with no event processing in between, so that it finds
    // the pane still open.
    clock.Set(restart);
    // The first linkage already left a preset 5 in the trace, so only a higher count proves the
    // second call.
    const size_t ptzBefore = PtzPresets().size();
    ASSERT_EQ(Raise(Policy(2, 0, 5, 20), false, false), 0);
    pane = Pane(2);
    EXPECT_EQ(pane.state, CPlayWndInfo::STATE_LIVE);
    EXPECT_EQ(pane.openTime, restart.toSecsSinceEpoch());
    EXPECT_EQ(pane.stayTime, 20);
    ASSERT_TRUE(WaitFor([&] { return PtzPresets().size() > ptzBefore; }));
    EXPECT_EQ(TraceCount("LIVE "), 1);
    EXPECT_EQ(sound.played.size(), 1u) << "a linkage without sound played it";

    // Expiry: a pass at exactly the stay keeps the pane, one second more closes it.
    clock.Set(restart.addSecs(20));
    // The pass is called directly rather than waited for. With a stay of 20, 20 elapsed seconds
    // are not yet past it, while 21 are.
    Popup()->slot_timerOut();
    EXPECT_EQ(Pane(2).state, CPlayWndInfo::STATE_LIVE);
    clock.Set(restart.addSecs(21));
    Popup()->slot_timerOut();
    EXPECT_EQ(Pane(2).state, CPlayWndInfo::STATE_IDLE);
    EXPECT_TRUE(sim.WaitForTrace("LIVEEND", 1, 20000)) << "the device still sends";
}

// Two panes are opened from two channels, so that closing one can be seen to leave the other
// alone. The preset check is repeated at the end, to cover the closing steps too.
TEST_F(AlarmPopup, PresetZeroSendsNoPtzAndAPaneCloseButtonClosesOnlyItsPane)
{
    Open();
    if (HasFatalFailure())
        return;
    Popup()->show();
    ASSERT_EQ(Raise(Policy(3, 1, 0), false, false), 0);
    ASSERT_EQ(Raise(Policy(4, 2, 0), false, false), 0);
    ASSERT_TRUE(WaitForOpen(3));
    ASSERT_TRUE(WaitForOpen(4));
    EXPECT_TRUE(PtzPresets().empty());
    EXPECT_TRUE(sound.played.empty());
    // Channels outside the device's, as a hand-edited linkage file may name.
    for (int channel : {-1, 16}) {
        // The call still succeeds for such a channel; what counts is that pane 5 stays idle.
        ASSERT_EQ(Raise(Policy(5, channel, 0), false, false), 0);
        EXPECT_EQ(Pane(5).state, CPlayWndInfo::STATE_IDLE) << channel;
    }

    Popup()->slot_OnWndBtnClicked(3, BTN_CLOSE);
    EXPECT_EQ(Pane(3).state, CPlayWndInfo::STATE_IDLE);
    EXPECT_EQ(Pane(4).state, CPlayWndInfo::STATE_LIVE);

    // Titles and messages for live panes leave the alarm panes alone; the
    // dialog's own close hides it and the pane plays on.
    emit window->sig_SetWndTitle(4, 0, QStringLiteral("live title"));
    QToolButton *close = nullptr;
    // Buttons inside the pane container belong to the panes and are skipped. Of the others the
    // last one found is clicked, so another tool button on the dialog's frame could change which
    // one that is.
    for (QToolButton *button : Popup()->findChildren<QToolButton *>())
        if (!Popup()->Container()->isAncestorOf(button))
            close = button;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(Pane(4).state, CPlayWndInfo::STATE_LIVE);
    EXPECT_TRUE(PtzPresets().empty());
}

TEST_F(AlarmPopup, ALoggedOutDeviceIsLoggedInFirst)
{
    Open();
    if (HasFatalFailure())
        return;
    CMonitorHandle::Instance()->LoginOutDevice(devId);
    // The login handle falls to 0 only some time after the logout call. Raising the alarm earlier
    // could find the device still logged in and miss the parked open.
    ASSERT_TRUE(WaitFor([&] {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        return device && device->loginHandle == 0;
    }));
    Popup()->show();
    ASSERT_EQ(Raise(Policy(1, 0, 0), false, false), 0);
    // Checked before any events are processed, so a pane filled here would have been filled by
    // Raise itself.
    EXPECT_EQ(Pane(1).state, CPlayWndInfo::STATE_IDLE) << "the pane filled before the login";
    ASSERT_TRUE(WaitForOpen(1)) << "the parked open did not resume after the login";
    // The stay of the policy has to survive the wait for the login.
    EXPECT_EQ(Pane(1).stayTime, 10);
    EXPECT_TRUE(WaitForPanePicture(1));
}

// The title keys and record types of the alarm types, and a snapshot name
// built from outside texts that stays inside the snapshot folder.
TEST_F(AlarmPopup, AlarmTypesMapToTitleKeysAndRecordTypesAndSnapshotNamesStayInTheirFolder)
{
    // The two record columns are the answers of RecordTypeOf for a second argument of 11 and of 0.
    // A known type ignores that argument: type 1 gives 12 both times. An unknown type such as 7
    // hands it back, giving 11 and 0.
    struct Case {
        int alarmType;
        const char *key;
        int openRecord;
        int captureRecord;
    };
    const Case cases[] = {{0, "Alarm.AlarmSensor", 11, 11}, {1, "Alarm.Motion", 12, 12},
                          {2, "Alarm.Shelter", 16, 16},     {3, "Alarm.Lost", 15, 15},
                          {7, nullptr, 11, 0},              {-1, nullptr, 11, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alarmType);
        const char *key = CAlarmVideoDlg::AlarmTypeKey(c.alarmType);
        // A null key is turned into an empty text on both sides, since a std::string must not be
        // built from a null pointer.
        EXPECT_EQ(key ? std::string(key) : std::string(), c.key ? std::string(c.key) : std::string());
        EXPECT_EQ(CAlarmVideoDlg::RecordTypeOf(c.alarmType, 11), c.openRecord);
        EXPECT_EQ(CAlarmVideoDlg::RecordTypeOf(c.alarmType, 0), c.captureRecord);
    }

    Open();
    if (HasFatalFailure())
        return;
    const QString folder = QDir(SnapshotFolder()).absolutePath();
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The name shows the channel counted from 1, so channel 2 appears as 3, followed by the time
    // as year to second without separators.
    const QString plain = Popup()->GetCaptureName(QStringLiteral("A"), QStringLiteral("B"), Policy(0, 2, 0), time);
    EXPECT_EQ(plain, folder + QStringLiteral("/A[dvr1][3_20260304050607]B.bmp"));
    const QString hostile =
        Popup()->GetCaptureName(QStringLiteral("../../x"), QStringLiteral("/etc/y"), Policy(0, 0, 0), time);
    ASSERT_FALSE(hostile.isEmpty());
    EXPECT_TRUE(hostile.startsWith(folder + QLatin1Char('/'))) << hostile.toStdString();
    // Skips the folder and its slash; any further slash in the rest would mean that the texts had
    // added a path step of their own.
    EXPECT_FALSE(hostile.mid(folder.size() + 1).contains(QLatin1Char('/'))) << hostile.toStdString();
}

} // namespace
