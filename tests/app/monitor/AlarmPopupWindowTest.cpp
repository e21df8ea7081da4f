// The alarm pop-up against the device simulator: a linkage opens its channel
// in the named alarm pane, calls the preset, takes a snapshot, plays the
// sound once, restarts a pane's stay and closes it when the stay is over.

#include "LiveWindow.h"

#include "AlarmLinkQueue.h"
#include "AlarmVideoDlg.h"
#include "ConfigureHandle.h"
#include "FixedText.h"
#include "MonitorHandle.h"
#include "PlayWndInfo.h"
#include "Seams.h"
#include "XMLAlarmPolicy.h"
#include "XMLAlarmSource.h"
#include "XMLAlarmType.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>

using namespace apptest;

namespace {

using apptest::WaitFor;

// The clock the expiry pass and the restarted stays read.
class AlarmTestClock : public IClock
{
public:
    // Until Set has stored a valid time this returns the system time, so a test that never sets
    // the clock runs in real time. The lock keeps a reader on another thread from seeing a
    // half-written QDateTime.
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
    // Mutable so that the const Now can lock it; it guards the time stored below.
    mutable std::mutex mutex;
    QDateTime now;
};

// Records the file of each Play call instead of making a noise, so a test can count the plays and
// compare the file name.
class AlarmTestSound : public ISoundPlayer
{
public:
    void Play(const QString &file) override { played.push_back(file); }
    std::vector<QString> played;
};

// A copy of one pane's fields, taken together under the pane's lock, so that a test can compare
// them after the lock is gone while the pane itself goes on changing.
struct PaneState {
    int state;
    int openKind;
    int64_t devId;
    int channel;
    // Seconds since the epoch; the tests take 0 to mean that the pane has not opened yet.
    int64_t openTime;
    // Seconds the pane stays after openTime.
    int stayTime;
};

class AlarmPopup : public apptest::LiveWindow
{
protected:
    // The clock and the sound player are replaced before ArrangeAndOpen, so the window finds the
    // test's versions from its start. A fatal failure in the base set-up returns here and opens
    // nothing.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        CSeams::SetClock(&clock);
        CSeams::SetSound(&sound);
        ArrangeAndOpen();
    }
    // The base tears down first, while the clock and the recorder are still installed. Both are
    // members of this fixture, so the seams must let go of their addresses before the fixture is
    // destroyed.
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
        // The linkage is built in memory and handed straight to the pop-up, so neither the device
        // nor the saved linkage file takes part. The alarm type is 1 in both the alarm and its
        // linkage. The result is the pop-up's own return value, which the tests expect to be 0.
        Alarm_Link_Info info;
        info.devId = devId;
        info.channel = 0;
        info.alarmType = 1;
        info.linkage = std::make_unique<XMLAlarmType>(1);
        info.linkage->m_capture = capture ? 1 : 0;
        // The parameter hides the fixture's recorder of the same name, so this reads the flag.
        info.linkage->m_sound = sound ? 1 : 0;
        info.linkage->addPolicy(policy);
        return Popup()->DealWithAlarmLinkResult(info);
    }
    // The window parameter is the number of an alarm pane and hides the fixture's main window.
    // Preset 0 means that no preset is called. Tests that leave out the stay rely on the default
    // of 10 when they check stayTime. The decoder fields keep their defaults, and a test that
    // needs them sets them on the returned copy.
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

    // The returned copy is filled before the lock is released, so the fields belong to one moment.
    // The number has to be that of an existing alarm pane, as the pointer is used directly.
    static PaneState Pane(int wndNo)
    {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(wndNo);
        auto lock = pane->Lock();
        return {pane->state, pane->openKind, pane->devId, pane->channel, pane->openTime, pane->stayTime};
    }
    // An open can complete after Raise has returned, so tests wait here before they read the
    // fields of a newly opened pane. The sign is a non-zero openTime, not the state.
    bool WaitForOpen(int wndNo) const
    {
        return WaitFor([&] { return Pane(wndNo).openTime != 0; }, 60000);
    }
    bool WaitForPanePicture(int wndNo) const
    {
        return WaitFor(
            [&] {
                // Grabs what the pane's widget draws and brings it to one fixed pixel format, so
                // the check for video does not depend on the format the grab happens to deliver.
                const QImage image =
                    Popup()->Container()->GetHWND(wndNo)->grab().toImage().convertToFormat(QImage::Format_RGB32);
                return ShowsVideo(image);
            },
            60000);
    }

    int TraceCount(const std::string &prefix) const
    {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a starts-with test. The blank in "LIVE " matters: without it the "LIVEEND" lines
        // would be counted as well.
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The preset numbers (word 6) of the PTZ lines.
    std::vector<std::string> PtzPresets() const
    {
        // A line such as "PTZ w5=1 w6=5" yields "5". The numbers stay text, in trace order and
        // with repeats, so the size of the result also tells how many presets were called.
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
        // The folder is read from the store at each call and not kept, so it follows the current
        // storage settings.
        storage_config_t storage;
        CDataCenter::Instance()->GetStorageConfig(storage);
        return QString(storage.PicturePath);
    }
    // Counts the plain files directly in the folder, whoever wrote them. Only a comparison with an
    // earlier count says something about a new snapshot.
    static int SnapshotCount()
    {
        return static_cast<int>(QDir(SnapshotFolder()).entryList(QDir::Files).size());
    }

    AlarmTestClock clock;
    AlarmTestSound sound;
};

// A second simulated device, "dec1", registered as a decoder.
class AlarmPopupWithDecoder : public AlarmPopup
{
protected:
    void Arrange() override
    {
        simArgs.insert(simArgs.end(), {"--device", "dec1", "--type", "1", "--channels", "4"});
        // The hook runs later than Arrange, so the decoder's port is asked for then and not while
        // the simulator's arguments are still being collected.
        beforeLogin = [this] {
            AdminSetup::Device decoder{QStringLiteral("dec1"), QStringLiteral("127.0.0.1"), sim.Port("dec1"),
                                       QString::fromLatin1(DevSimProcess::kDefaultUser),
                                       QString::fromLatin1(DevSimProcess::kDefaultPassword)};
            // A failed ASSERT leaves only this lambda, which is why the lambda returns nothing;
            // the failure is still recorded for the test.
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(decoder), AdminSetup::SETUP_OK);
        };
    }
};

// The pop-up setting on, the simulator taking commands.
class AlarmPopupFromTheDevice : public AlarmPopup
{
protected:
    void Arrange() override
    {
        // Reading commands from its standard input is what lets the test raise alarms later
        // through sim.Command.
        simArgs.push_back("--control");
        simArgs.push_back("stdin");
        beforeLogin = [] {
            QSettings user(CAppPaths::UserFolder(QStringLiteral("admin"), true) + QStringLiteral("/Config.ini"),
                           QSettings::IniFormat);
            user.setValue(QStringLiteral("Alarm/PopDialog"), true);
            // Puts the setting into the file before the hook returns, so a login that follows
            // reads it as switched on.
            user.sync();
        };
    }
};

// Takes one pane through its whole life: the first linkage opens it, a second one for the same
// channel restarts its stay, and the expiry pass closes it. The clock is left alone until the pane
// is open, so the first openTime is real time and the later steps are reckoned from it.
TEST_F(AlarmPopup, ALinkageOpensItsPaneCallsThePresetCapturesAndPlaysOnceThenExpires)
{
    // QDir takes an empty path for the working directory, so without this check the snapshot
    // counts would be those of an unrelated folder.
    ASSERT_FALSE(SnapshotFolder().isEmpty());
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
    // The preset, the snapshot and the sound may each follow later than the picture, so each one
    // is polled for instead of being read once.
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
    // The new time is 100 s after the opening and so already past the first stay of 10 s. An
    // openTime equal to it can only come from the restart.
    clock.Set(restart);
    // The second linkage names preset 5 again, so its call shows only as a growing number of PTZ
    // lines, not as a new value.
    const size_t ptzBefore = PtzPresets().size();
    ASSERT_EQ(Raise(Policy(2, 0, 5, 20), false, false), 0);
    // Read without waiting: an open pane's stay has to be restarted by the time Raise returns.
    pane = Pane(2);
    EXPECT_EQ(pane.state, CPlayWndInfo::STATE_LIVE);
    EXPECT_EQ(pane.openTime, restart.toSecsSinceEpoch());
    EXPECT_EQ(pane.stayTime, 20);
    ASSERT_TRUE(WaitFor([&] { return PtzPresets().size() > ptzBefore; }));
    EXPECT_EQ(TraceCount("LIVE "), 1);
    EXPECT_EQ(sound.played.size(), 1u) << "a linkage without sound played it";

    // Expiry: a pass at exactly the stay keeps the pane, one second more closes it.
    clock.Set(restart.addSecs(20));
    // The pass is called directly, so the result at the boundary does not hang on when a timer
    // fires. With openTime T and a stay of 20, T + 20 is still inside and T + 21 is over.
    Popup()->slot_timerOut();
    EXPECT_EQ(Pane(2).state, CPlayWndInfo::STATE_LIVE);
    clock.Set(restart.addSecs(21));
    Popup()->slot_timerOut();
    EXPECT_EQ(Pane(2).state, CPlayWndInfo::STATE_IDLE);
    // The pane is idle as soon as the pass returns, but the end of the stream reaches the
    // simulator's trace in its own time.
    EXPECT_TRUE(sim.WaitForTrace("LIVEEND", 1, 20000)) << "the device still sends";
}

// Opens two panes side by side so that each later action on one of them, or on a live pane of the
// same number, can be checked for leaving the other alone.
TEST_F(AlarmPopup, PresetZeroSendsNoPtzAndAPaneCloseButtonClosesOnlyItsPane)
{
    Popup()->show();
    ASSERT_EQ(Raise(Policy(3, 1, 0), false, false), 0);
    ASSERT_EQ(Raise(Policy(4, 2, 0), false, false), 0);
    ASSERT_TRUE(WaitForOpen(3));
    ASSERT_TRUE(WaitForOpen(4));
    EXPECT_TRUE(PtzPresets().empty());
    EXPECT_TRUE(sound.played.empty());
    // Channels outside the device's, as a hand-edited linkage file may name.
    for (int channel : {-1, 16}) {
        // The linkage as a whole is still accepted with 0; the bad channel shows only in the pane
        // staying idle.
        ASSERT_EQ(Raise(Policy(5, channel, 0), false, false), 0);
        EXPECT_EQ(Pane(5).state, CPlayWndInfo::STATE_IDLE) << channel;
    }

    Popup()->slot_OnWndBtnClicked(3, BTN_CLOSE);
    EXPECT_EQ(Pane(3).state, CPlayWndInfo::STATE_IDLE);
    EXPECT_EQ(Pane(4).state, CPlayWndInfo::STATE_LIVE);

    // Titles and messages for live panes leave the alarm panes alone.
    const auto titleOf = [&](int wndNo) {
        // The title bar and the drawing label share their pane's widget.
        QWidget *hwnd = Popup()->Container()->GetHWND(wndNo);
        // Several panes can have a label of this name, so the right one is found by its
        // grandparent holding the pane's widget. If none matches, the marker text returned below
        // equals no expected title and the check fails with a readable value.
        for (QLabel *label : Popup()->Container()->findChildren<QLabel *>(QStringLiteral("TitleLabel")))
            if (label->parentWidget()->parentWidget()->isAncestorOf(hwnd))
                return label->text();
        return QStringLiteral("<no title label>");
    };
    // The second argument selects the kind of pane: 1 an alarm pane, 0 a live pane with the same
    // number. The title is compared straight after the emit, so it has to be set within it.
    emit window->sig_SetWndTitle(4, 1, QStringLiteral("alarm title"));
    EXPECT_EQ(titleOf(4), QStringLiteral("alarm title"));
    emit window->sig_SetWndTitle(4, 0, QStringLiteral("live title"));
    EXPECT_EQ(titleOf(4), QStringLiteral("alarm title"));
    // An idle pane's picture shows a message for alarm panes only.
    const auto idlePicture = [&] { return Popup()->Container()->GetHWND(7)->grab().toImage(); };
    // Pane 7 is not opened in this test, so no video changes its picture. The live message goes
    // first and must leave the picture equal; the alarm message then proves that a message would
    // have been visible.
    const QImage before = idlePicture();
    emit window->sig_SetWndMessage(7, 0, QStringLiteral("live message"));
    EXPECT_EQ(idlePicture(), before);
    emit window->sig_SetWndMessage(7, 1, QStringLiteral("alarm message"));
    EXPECT_NE(idlePicture(), before) << "the control case: an alarm pane's message shows";
    // The dialog's own close hides it and the pane plays on.
    QToolButton *close = nullptr;
    // The panes' buttons lie inside the container, so the tool button outside it is the dialog's
    // own. The search relies on there being just one.
    for (QToolButton *button : Popup()->findChildren<QToolButton *>())
        if (!Popup()->Container()->isAncestorOf(button))
            close = button;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(Pane(4).state, CPlayWndInfo::STATE_LIVE);
    // Checked again at the end because a PTZ line may reach the trace later than the pane opens.
    EXPECT_TRUE(PtzPresets().empty());
}

TEST_F(AlarmPopup, ALoggedOutDeviceIsLoggedInFirst)
{
    CMonitorHandle::Instance()->LoginOutDevice(devId);
    // The logout completes later, so the test waits for the login handle to drop to 0. A device
    // that cannot be fetched counts as not ready and keeps the wait going.
    ASSERT_TRUE(WaitFor([&] {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        return device && device->loginHandle == 0;
    }));
    Popup()->show();
    ASSERT_EQ(Raise(Policy(1, 0, 0), false, false), 0);
    // Read straight after Raise, before the test waits for anything, so an idle pane here means
    // that the open was put off and not refused.
    EXPECT_EQ(Pane(1).state, CPlayWndInfo::STATE_IDLE) << "the pane filled before the login";
    ASSERT_TRUE(WaitForOpen(1)) << "the parked open did not resume after the login";
    // The stay comes from the policy, so this shows that the policy's values survived the wait for
    // the login.
    EXPECT_EQ(Pane(1).stayTime, 10);
    EXPECT_TRUE(WaitForPanePicture(1));
}

// The title keys and record types of the alarm types, and a snapshot name
// built from outside texts that stays inside the snapshot folder.
TEST_F(AlarmPopup, AlarmTypesMapToTitleKeysAndRecordTypesAndSnapshotNamesStayInTheirFolder)
{
    // The two record columns are the results of RecordTypeOf with 11 and with 0 as its second
    // argument, which is the value returned for an unknown type. Types 7 and -1 therefore give 11
    // and 0. Type 0 gives 11 in both, and only the second column proves that it has a record type
    // of its own.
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
        // A std::string must not be built from a null pointer, so a missing key is compared as an
        // empty text.
        EXPECT_EQ(key ? std::string(key) : std::string(), c.key ? std::string(c.key) : std::string());
        EXPECT_EQ(CAlarmVideoDlg::RecordTypeOf(c.alarmType, 11), c.openRecord);
        EXPECT_EQ(CAlarmVideoDlg::RecordTypeOf(c.alarmType, 0), c.captureRecord);
    }

    const QString folder = QDir(SnapshotFolder()).absolutePath();
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The policy's channel 2 appears as 3 in the name: channels count from 0 in the code and from
    // 1 in file names.
    const QString plain = Popup()->GetCaptureName(QStringLiteral("A"), QStringLiteral("B"), Policy(0, 2, 0), time);
    EXPECT_EQ(plain, folder + QStringLiteral("/A[dvr1][3_20260304050607]B.bmp"));
    // A device the store does not have leaves its part empty; one without a
    // name shows its address.
    XMLAlarmPolicy unknown = Policy(0, 2, 0);
    unknown.m_deviceId = static_cast<uint64_t>(devId) + 1000;
    EXPECT_EQ(Popup()->GetCaptureName(QStringLiteral("A"), QStringLiteral("B"), unknown, time),
              folder + QStringLiteral("/A[][3_20260304050607]B.bmp"));
    ASSERT_EQ(CDataCenter::Instance()->UpdateDevFields(devId, [](DeviceInfoFields &f) { FixedText::Copy(f.name, ""); }),
              0);
    EXPECT_EQ(Popup()->GetCaptureName(QStringLiteral("A"), QStringLiteral("B"), Policy(0, 2, 0), time),
              folder + QStringLiteral("/A[127.0.0.1][3_20260304050607]B.bmp"));
    const QString hostile =
        Popup()->GetCaptureName(QStringLiteral("../../x"), QStringLiteral("/etc/y"), Policy(0, 0, 0), time);
    ASSERT_FALSE(hostile.isEmpty());
    EXPECT_TRUE(hostile.startsWith(folder + QLatin1Char('/'))) << hostile.toStdString();
    // With no slash after the folder the name is a single entry in it, so dots left over from the
    // outside text cannot climb out.
    EXPECT_FALSE(hostile.mid(folder.size() + 1).contains(QLatin1Char('/'))) << hostile.toStdString();
}

// A second simulated device serves as the TV-wall decoder: a policy naming
// it (even for a pane number without a pane) links the source channel to the
// decoder's channel, read back from the decoder; a policy with decoder 0
// leaves the decoder's channels alone.
TEST_F(AlarmPopupWithDecoder, ADecoderPolicyLinksTheSourceIntoTheDecodersChannelAndDecoderZeroLinksNothing)
{
    CDataCenter *store = CDataCenter::Instance();
    // 0 stands for not found, which the check after the walk rules out.
    int64_t decoderId = 0;
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo()))
        if (std::strcmp(device->name, "dec1") == 0)
            decoderId = device->id;
    ASSERT_NE(decoderId, 0);
    ASSERT_NE(decoderId, devId);
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(decoderId) == DEV_STATUS_ONLINE; }, 60000));

    // Source channel 3 goes to decoder channel 2. The two numbers differ so that a mix-up would
    // show in the record read back.
    XMLAlarmPolicy linked = Policy(9, 3, 0);
    linked.m_decoder = static_cast<uint64_t>(decoderId);
    linked.m_decoderChannel = 2;
    XMLAlarmPolicy unlinked = Policy(0, 1, 0);
    // A decoder channel without a decoder: the number alone must link nothing. This policy is
    // raised first, so channel 1 is checked after the later link has already arrived.
    unlinked.m_decoderChannel = 1;
    ASSERT_EQ(Raise(unlinked, false, false), 0);
    ASSERT_EQ(Raise(linked, false, false), 0);

    // The decoder's whole digital-channel record, as the configuration page reads it.
    constexpr size_t kHeader = 8, kEntry = 8592, kRemote = 112;
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    const auto entryOf = [&](int channel) { return record->bytes + kHeader + kEntry * static_cast<size_t>(channel); };
    const auto remoteEnabled = [&](int channel) {
        int32_t enable = 0;
        // Copied out because a value inside a plain byte array need not be aligned for an int32_t.
        std::memcpy(&enable, entryOf(channel) + kRemote, sizeof enable);
        return enable;
    };
    CConfigureHandle *config = CConfigureHandle::Instance();
    // The direct connection runs the lambda on whichever thread emits the signal, so the results
    // are atomics. The count is raised last, with release order; a test thread that sees it grow
    // also sees the matching readOk.
    std::atomic<int> answers{0};
    std::atomic<bool> readOk{false};
    const QMetaObject::Connection answered = QObject::connect(
        config, &CConfigureHandle::updateDigiChTourCfg, config,
        [&](bool ok) {
            readOk.store(ok);
            answers.fetch_add(1, std::memory_order_release);
        },
        Qt::DirectConnection);
    bool linkedSeen = false;
    // The link reaches the decoder some time after Raise, so the record is read again until
    // channel 2 is enabled, 50 times at most.
    for (int attempt = 0; attempt < 50 && !linkedSeen; ++attempt) {
        // Taken before the request, so an answer that arrives at once is not missed.
        const int before = answers.load(std::memory_order_acquire);
        // Cleared before each read, so an enabled channel can only come from the current answer.
        std::memset(record.get(), 0, sizeof *record);
        config->getDigiChTour(static_cast<unsigned long>(decoderId), static_cast<unsigned long>(-1), record.get());
        ASSERT_TRUE(WaitFor([&] { return answers.load(std::memory_order_acquire) > before; }));
        ASSERT_TRUE(readOk.load());
        linkedSeen = remoteEnabled(2) == 1;
    }
    QObject::disconnect(answered);
    ASSERT_TRUE(linkedSeen) << "the decoder's channel 2 names no source";
    const unsigned char *remote = entryOf(2) + kRemote;
    EXPECT_STREQ(reinterpret_cast<const char *>(remote + 36), "127.0.0.1");
    int64_t port = 0, channel = -1;
    // The source is identified by address, port and channel together. The port is that of "dvr1",
    // and the channel is the policy's 3, still counted from 0.
    std::memcpy(&port, remote + 104, sizeof port);
    std::memcpy(&channel, remote + 184, sizeof channel);
    EXPECT_EQ(port, sim.Port("dvr1"));
    EXPECT_EQ(channel, 3);
    for (int other : {0, 1, 3})
        EXPECT_EQ(remoteEnabled(other), 0) << other;
    EXPECT_TRUE(WaitForOpen(0)) << "the policy without a decoder opened no pane";
}

// Alarms raised at the simulator, with the linkages an operator saves for
// their sources and the pop-up setting on, open the linked channels in the
// pop-up's panes and show the pop-up: a motion alarm of a video channel and
// an alarm input's alarm.
TEST_F(AlarmPopupFromTheDevice, AlarmsRaisedAtTheDeviceOpenTheirLinkedPanesThroughTheLinkage)
{
    struct Case {
        int sourceKind; // 0 video channel, 1 alarm input
        int alarmType;  // 1 motion, 0 alarm input
        const char *command; // wire kind 4 motion, 1 alarm input; state 0 raises
        int window;
        int channel;
    };
    // The wire and the linkage number the alarms differently: motion is 4 in the command but type
    // 1 in the linkage, and an alarm input is 1 in the command but type 0. Each case has its own
    // pane, so the second cannot pass on the pane that the first one opened.
    const Case cases[] = {{0, 1, "dvr1 alarm 0 4 0", 6, 1}, {1, 0, "dvr1 alarm 0 1 0", 7, 2}};
    {
        CDataCenter *store = CDataCenter::Instance();
        // Held while the linkages are added and saved, so other users of the lock see them
        // complete. The inner block gives it up before the first alarm is raised.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        for (const Case &c : cases) {
            XMLAlarmSource *source = store->m_alarmLink.addSource(static_cast<uint64_t>(devId), 0, c.sourceKind);
            ASSERT_NE(source, nullptr);
            XMLAlarmType *type = source->addAlarmType(static_cast<short>(c.alarmType));
            ASSERT_NE(type, nullptr);
            // A stay of 30 differs from the default of 10, so finding it in the pane later proves
            // that this policy was the one used.
            ASSERT_EQ(type->addPolicy(Policy(c.window, c.channel, 0, 30)), 0);
        }
        ASSERT_EQ(store->SaveAlarmXmlInfo(), 0);
    }
    // This test never shows the pop-up itself, so its being visible after the first alarm is the
    // alarm's doing.
    ASSERT_FALSE(Popup()->isVisible());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(sim.Command(c.command));
        ASSERT_TRUE(WaitForOpen(c.window)) << "the alarm did not open its linked pane";
        const PaneState pane = Pane(c.window);
        EXPECT_EQ(pane.devId, devId);
        EXPECT_EQ(pane.channel, c.channel);
        EXPECT_EQ(pane.stayTime, 30);
        EXPECT_EQ(pane.openKind, CPlayWndInfo::OPEN_BY_ALARM);
        EXPECT_TRUE(Popup()->isVisible());
        EXPECT_TRUE(WaitForPanePicture(c.window)) << "the linked pane shows no video";
    }
}
} // namespace
