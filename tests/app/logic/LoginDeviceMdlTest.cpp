#include "LoginDeviceMdl.h"

#include "LogicTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace logictest;

namespace {

constexpr int kScriptedFamily = 1;

// The login module over the scripted plug-in, inside a hub whose application
// callback records everything.
class LoginModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_tree.AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so")));
        ASSERT_TRUE(m_tree.WriteCatalogue(CatalogueXml({{"libscripted.so", kScriptedFamily, 1}}, {})));
        CSDKManager::Instance()->CreateAllSDKMoudle();
        m_controls = std::make_unique<PluginControls>(
            QFileInfo(m_tree.SdkDir() + QStringLiteral("/libscripted.so")).canonicalFilePath());
        ASSERT_TRUE(m_controls->isValid());
        Control<void (*)()>("WdTest_Reset")();
    }

    void TearDown() override
    {
        if (m_controls && m_controls->isValid())
            Control<void (*)(LoginHook, void *)>("WdTest_SetLoginHook")(nullptr, nullptr);
        m_hub.reset();
        m_controls.reset();
    }

    // What the plug-in does at a step of a login (0 in its login once the
    // handle is made, 1 the names read, 2 the talk formats read), on the
    // login's thread.
    using LoginHook = void (*)(int, long, void *);
    // An empty hook: none.
    void OnLoginStep(std::function<void(int step, long handle)> hook)
    {
        const auto set = Control<void (*)(LoginHook, void *)>("WdTest_SetLoginHook");
        set(nullptr, nullptr);
        m_loginHook = std::move(hook);
        if (m_loginHook)
            set([](int step, long handle, void *user) { (*static_cast<std::function<void(int, long)> *>(user))(step, handle); },
                &m_loginHook);
    }
    // Logs a device queued for relogin in, by the relogin thread or a turn
    // of the test's, whichever comes first.
    void ReloggedIn(int64_t devId)
    {
        ASSERT_TRUE(WaitUntil([&] {
            return !m_login->ReloginQueue().empty() || CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE;
        }));
        m_login->ReloginOnce();
        ASSERT_TRUE(WaitUntil([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; }));
    }
    // Breaks an online device's login and answers as the application does:
    // the device goes to the relogin queue.
    void Broken(int64_t devId)
    {
        const int64_t handle = Handle(devId);
        Control<void (*)(long)>("WdTest_Disconnect")(static_cast<long>(handle));
        ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, devId)));
        SendNotify(MSG_LOGOUT_DEVICE, devId, handle, CLoginDeviceMdl::kBrokenLoginFamily);
    }
    void Alarm(int64_t handle, int type, int channel, bool on)
    {
        unsigned char state[32] = {};
        state[channel] = on ? 1 : 0;
        Control<void (*)(long, long, unsigned char *, unsigned long)>("WdTest_Alarm")(static_cast<long>(handle), type,
                                                                                     state, 32);
    }
    static std::function<bool(const Inner_Msg &)> Alarms(int64_t devId, int channel, int type, int start)
    {
        return [=](const Inner_Msg &m) {
            return m.type == MSG_ALARM && m.devId == devId && m.channel == channel && m.param == type
                && m.param2 == start;
        };
    }

    // Starts the hub; the relogin thread turns once an hour unless a test
    // says otherwise, so turns are the test's to make.
    void StartHub(int reloginPeriodMs = 3600 * 1000, std::function<void()> beforeAlarmReport = {})
    {
        CLoginDeviceMdl::Options options;
        options.beforeAlarmReport = std::move(beforeAlarmReport);
        options.reloginPeriodMs = reloginPeriodMs;
        options.alarmDealPeriodMs = 20;
        options.nowSeconds = [this] { return m_now.load(); };
        m_hub = std::make_unique<CLogicMdl>([this, options](int32_t id, CLogicMdl *hub) -> CProcessBase * {
            if (id != MODULE_LOGIN_DEVICE)
                return nullptr;
            m_login = new CLoginDeviceMdl(hub, options);
            return m_login;
        });
        m_hub->SetLogicCallback(&Recorder::Callback, &m_app);
    }

    template <class Fn>
    Fn Control(const char *name)
    {
        Fn fn = m_controls->Get<Fn>(name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    void Device(const char *address, int port, bool accept, int channels = 4, int alarmInputs = 2)
    {
        Control<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")(address, port, accept ? 1 : 0,
                                                                                   channels, alarmInputs, 1);
    }
    int Attempts(const char *address, int port)
    {
        return Control<int (*)(const char *, int)>("WdTest_Attempts")(address, port);
    }

    void SendNotify(int32_t type, int64_t devId, int64_t value = 0, int param = 0)
    {
        Inner_Msg msg = Message(type, LOGIC_MSG_NOTIFY, devId);
        msg.value = value;
        msg.param = param;
        m_hub->PushAppMsg(msg);
    }
    // Sends a 202 and returns its answer's result (-100 when none came).
    int Login(int64_t devId, uint32_t parkKey = 0)
    {
        Inner_Msg msg = Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, devId, ++m_seq);
        msg.parkKey = parkKey;
        m_hub->PushAppMsg(msg);
        Inner_Msg answer;
        if (!m_app.Take(Answer(m_seq), &answer))
            return -100;
        EXPECT_EQ(answer.parkKey, parkKey);
        return answer.result;
    }
    // Adds a device and logs it in (by the relogin thread or a login
    // request, whichever comes first); what that sent is taken.
    void LoggedIn(int64_t devId, const char *address, int port)
    {
        Device(address, port, true);
        AddDevice(devId, address, port, kScriptedFamily);
        SendNotify(MSG_ADD_DEVICE, devId);
        const int result = Login(devId);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, devId)));
        ASSERT_EQ(CDataCenter::Instance()->GetDevStatus(devId), DEV_STATUS_ONLINE);
        Settle();
        m_app.TakeAll();
    }
    int64_t Handle(int64_t devId)
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        return device ? device->loginHandle : -1;
    }
    // Waits until the login module has handled everything queued so far.
    void Settle()
    {
        ASSERT_TRUE(WaitUntil([&] { return m_hub->QueuedCount() == 0 && m_login->QueuedCount() == 0; }));
        Login(999999); // answered after everything before it
    }

    LogicTree m_tree;
    std::unique_ptr<PluginControls> m_controls;
    std::unique_ptr<CLogicMdl> m_hub;
    CLoginDeviceMdl *m_login = nullptr;
    Recorder m_app;
    std::atomic<int64_t> m_now{1700000000};
    uint32_t m_seq = 0;
    std::function<void(int, long)> m_loginHook;
};

} // namespace

TEST_F(LoginModuleTest, AnAddedDeviceLogsInAndTheStoreHoldsWhatItReported)
{
    StartHub();
    Device("10.0.0.1", 8000, true, 8, 3);
    AddDevice(1, "10.0.0.1", 8000, kScriptedFamily, "s3cret");
    SendNotify(MSG_ADD_DEVICE, 1);
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1)));

    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(1));
    ASSERT_TRUE(device);
    EXPECT_NE(device->loginHandle, 0);
    EXPECT_EQ(device->channelCount, 8);
    EXPECT_EQ(device->alarmInputs, 3);
    EXPECT_EQ(device->alarmOutputs, 1);
    EXPECT_EQ(device->channelBound, 8);
    EXPECT_EQ(device->loginExtra, 7);
    EXPECT_EQ(store->GetDevStatus(1), DEV_STATUS_ONLINE);
    EXPECT_EQ(store->GetDevChannelName(1, 0), QStringLiteral("Cam 1"));
    EXPECT_EQ(store->GetDevChannelName(1, 7), QStringLiteral("Cam 8"));
    RQ_TALKFORMAT_LIST formats{};
    ASSERT_EQ(store->GetDevAccTalkFormat(1, formats), 0);
    EXPECT_EQ(formats.count, RQ_TALKFORMAT_MAX) << "a count beyond the list is cut to it";
    EXPECT_EQ(formats.formats[0].sampleRate, 8000);
    char password[64] = {};
    Control<void (*)(const char *, int, char *, int)>("WdTest_LastPassword")("10.0.0.1", 8000, password, 64);
    EXPECT_STREQ(password, "s3cret");
    EXPECT_TRUE(m_login->ReloginQueue().empty());
    EXPECT_TRUE(m_login->HasAlarmState(1));

    // Online: answered at once with 1, then its status.
    EXPECT_EQ(Login(1, 17), 1);
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1)));
    EXPECT_EQ(Attempts("10.0.0.1", 8000), 1);
}

TEST_F(LoginModuleTest, LoginRequestsAnswerByWhereTheDeviceStands)
{
    StartHub();
    Device("10.0.0.2", 8000, false);
    AddDevice(2, "10.0.0.2", 8000, kScriptedFamily);
    SendNotify(MSG_ADD_DEVICE, 2);
    ASSERT_TRUE(WaitUntil([&] { return Attempts("10.0.0.2", 8000) == 1; }));
    Settle();
    ASSERT_EQ(m_login->ReloginQueue().size(), 1u);

    // Queued and refused: the answer says the device is still being retried,
    // and it is back in the queue with tries and tick advanced.
    EXPECT_EQ(Login(2), LOGIN_RESULT_RETRYING);
    std::vector<ReLoginDev> queue = m_login->ReloginQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].tries, 2);
    EXPECT_EQ(queue[0].tick, 2);

    // Queued and now accepted: 0, its status, out of the queue.
    Device("10.0.0.2", 8000, true, 16);
    EXPECT_EQ(Login(2), 0);
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 2)));
    // The channel count changed (4 -> 16): the device file is rewritten.
    ASSERT_TRUE(m_app.Take(Notify(MSG_UPDATE_DEV_XML, 2)));
    EXPECT_TRUE(m_login->ReloginQueue().empty());

    // No such device, or no plug-in for its family: -1.
    EXPECT_EQ(Login(77), -1);
    AddDevice(3, "10.0.0.3", 8000, 5);
    EXPECT_EQ(Login(3), -1);

    // Disconnected and not yet logged out: -1 without a try.
    const int64_t handle = Handle(2);
    Control<void (*)(long)>("WdTest_Disconnect")(handle);
    Inner_Msg broken;
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 2), &broken));
    EXPECT_EQ(broken.value, handle);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(2), DEV_STATUS_DISCONNECTED);
    const int before = Attempts("10.0.0.2", 8000);
    EXPECT_EQ(Login(2), -1);
    EXPECT_EQ(Attempts("10.0.0.2", 8000), before);
}

TEST_F(LoginModuleTest, ABrokenLoginIsLoggedOutQueuedAndLoggedInAgain)
{
    StartHub(10);
    LoggedIn(1, "10.0.0.1", 8000);
    const int64_t handle = Handle(1);
    __CHANEL_STATUS open{1, 0, 1, 1};
    CDataCenter::Instance()->SetChnStatus(ChannelKey(1, 0), open);

    Control<void (*)(long)>("WdTest_Disconnect")(handle);
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1)));
    // What the monitor handle sends on a broken login.
    SendNotify(MSG_LOGOUT_DEVICE, 1, handle, CLoginDeviceMdl::kBrokenLoginFamily);
    Inner_Msg back;
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1), &back));
    EXPECT_EQ(back.value, 0);
    EXPECT_TRUE(Control<int (*)(long)>("WdTest_WasLoggedOut")(handle));
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(1), DEV_STATUS_ONLINE);
    EXPECT_NE(Handle(1), handle);
    EXPECT_NE(Handle(1), 0);
    __CHANEL_STATUS state{};
    ASSERT_TRUE(CDataCenter::Instance()->GetChnStatus(ChannelKey(1, 0), state));
    EXPECT_EQ(state.opened, 0);
    EXPECT_EQ(state.openAnswered, 1);
}

TEST_F(LoginModuleTest, AnOperatorsLogoutSticksUntilTheNextLoginRequest)
{
    StartHub();
    LoggedIn(1, "10.0.0.1", 8000);
    const int64_t handle = Handle(1);
    SendNotify(MSG_LOGOUT_DEVICE, 1);
    Inner_Msg out;
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1), &out));
    EXPECT_EQ(out.value, 0);
    EXPECT_TRUE(Control<int (*)(long)>("WdTest_WasLoggedOut")(handle));
    EXPECT_EQ(Handle(1), 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(1), DEV_STATUS_LOGGED_OUT);
    EXPECT_TRUE(m_login->ReloginQueue().empty());

    // A second plain logout does nothing and sends nothing.
    Settle();
    const size_t sent = m_app.Count(Notify(MSG_DEV_STATUS, 1));
    SendNotify(MSG_LOGOUT_DEVICE, 1);
    Settle();
    EXPECT_EQ(m_app.Count(Notify(MSG_DEV_STATUS, 1)), sent);

    // Refused after the operator's logout: a plain failure, nothing retries it.
    Device("10.0.0.1", 8000, false);
    EXPECT_EQ(Login(1), -2);
    EXPECT_TRUE(m_login->ReloginQueue().empty());

    // A login request for the logged-out device logs it in.
    Device("10.0.0.1", 8000, true);
    EXPECT_EQ(Login(1), 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(1), DEV_STATUS_ONLINE);
}

TEST_F(LoginModuleTest, ChangedDeletedAndRefusedDevicesAsTheQueueSays)
{
    StartHub();
    LoggedIn(1, "10.0.0.1", 8000);
    const int64_t handle = Handle(1);
    // Changed while online: marked disconnected with its old handle.
    SendNotify(MSG_CHANGE_DEVICE, 1);
    // The store is read once the change is handled, not when some earlier
    // status notice of the login is taken.
    Settle();
    Inner_Msg changed;
    ASSERT_TRUE(m_app.Take(Notify(MSG_DEV_STATUS, 1), &changed));
    EXPECT_EQ(changed.value, handle);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(1), DEV_STATUS_DISCONNECTED);

    // Queued devices: a change leaves them alone, a delete removes them once.
    Device("10.0.0.2", 8000, false);
    AddDevice(2, "10.0.0.2", 8000, kScriptedFamily);
    SendNotify(MSG_ADD_DEVICE, 2);
    SendNotify(MSG_ADD_DEVICE, 2);
    SendNotify(MSG_CHANGE_DEVICE, 2);
    Settle();
    ASSERT_EQ(m_login->ReloginQueue().size(), 1u);
    SendNotify(MSG_DEL_DEVICE, 2);
    SendNotify(MSG_DEL_DEVICE, 2);
    Settle();
    EXPECT_TRUE(m_login->ReloginQueue().empty());
    EXPECT_EQ(m_app.Count(Notify(MSG_DEV_STATUS, 2)), 0u);

    // A failed fetch of names and formats keeps what the store had; the login
    // still succeeds.
    Control<void (*)(int)>("WdTest_SetConfigFails")(1);
    Device("10.0.0.3", 8000, true);
    AddDevice(3, "10.0.0.3", 8000, kScriptedFamily);
    RQ_CHANNELNAME_CFG names{};
    std::strcpy(names.entries[0].name, "kept");
    CDataCenter::Instance()->SetDevChannelName(3, names);
    EXPECT_EQ(Login(3), 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDevChannelName(3, 0), QStringLiteral("kept"));
}

TEST_F(LoginModuleTest, AnUnreachableDeviceIsTriedOnItsFirstThreeTurnsThenEveryFifth)
{
    StartHub();
    Device("10.0.0.9", 8000, false);
    AddDevice(9, "10.0.0.9", 8000, kScriptedFamily);
    SendNotify(MSG_ADD_DEVICE, 9);
    // The relogin thread takes the first turn as soon as the device is queued.
    ASSERT_TRUE(WaitUntil([&] { return Attempts("10.0.0.9", 8000) == 1; }));
    Settle();
    const int expected[] = {2, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6};
    for (int turn = 0; turn < static_cast<int>(std::size(expected)); ++turn) {
        m_login->ReloginOnce();
        EXPECT_EQ(Attempts("10.0.0.9", 8000), expected[turn]) << "turn " << turn + 2;
    }
    // Three devices share the turns in queue order.
    Device("10.0.0.10", 8000, false);
    Device("10.0.0.11", 8000, false);
    AddDevice(10, "10.0.0.10", 8000, kScriptedFamily);
    AddDevice(11, "10.0.0.11", 8000, kScriptedFamily);
    SendNotify(MSG_ADD_DEVICE, 10);
    SendNotify(MSG_ADD_DEVICE, 11);
    Settle();
    std::vector<ReLoginDev> queue = m_login->ReloginQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].devId, 9);
    m_login->ReloginOnce();
    m_login->ReloginOnce();
    m_login->ReloginOnce();
    EXPECT_EQ(Attempts("10.0.0.10", 8000), 1);
    EXPECT_EQ(Attempts("10.0.0.11", 8000), 1);
    EXPECT_EQ(m_login->ReloginQueue()[0].devId, 9);
}

TEST_F(LoginModuleTest, AlarmStatesBecomeStartsAndEndsAsTheTypesSay)
{
    StartHub();
    LoggedIn(1, "10.0.0.1", 8000);
    const long handle = static_cast<long>(Handle(1));
    auto alarm = Control<void (*)(long, long, unsigned char *, unsigned long)>("WdTest_Alarm");
    const auto alarms = [&](int channel, int type, int start) {
        return [=](const Inner_Msg &m) {
            return m.type == MSG_ALARM && m.devId == 1 && m.channel == channel && m.param == type
                && m.param2 == start;
        };
    };
    unsigned char state[32] = {};

    // Motion on channel 3: one start; the same state again: nothing.
    state[3] = 1;
    alarm(handle, 1, state, 32);
    alarm(handle, 1, state, 32);
    Inner_Msg start;
    ASSERT_TRUE(m_app.Take(alarms(3, 1, 1), &start));
    EXPECT_EQ(start.value, m_now.load());
    // Back to 0 after 5 s: held.
    m_now += 5;
    state[3] = 0;
    alarm(handle, 1, state, 32);
    // An alarm input ends at once.
    unsigned char input[32] = {};
    input[0] = 1;
    alarm(handle, 0, input, 32);
    input[0] = 0;
    alarm(handle, 0, input, 32);
    ASSERT_TRUE(m_app.Take(alarms(0, 0, 1)));
    ASSERT_TRUE(m_app.Take(alarms(0, 0, 0)));
    EXPECT_EQ(m_app.Count(alarms(3, 1, 0)), 0u);
    // The hold time passes: the deal thread ends the motion, once.
    m_now += 5;
    Inner_Msg end;
    ASSERT_TRUE(m_app.Take(alarms(3, 1, 0), &end));
    EXPECT_EQ(end.value, m_now.load());

    // Disk full: a one-byte state starts channel 0; a 32-byte one does nothing.
    unsigned char disk[32] = {1};
    alarm(handle, 4, disk, 32);
    alarm(handle, 9, disk, 32);
    alarm(handle, 4, disk, 1);
    ASSERT_TRUE(m_app.Take(alarms(0, 4, 1)));
    // An unknown login handle is dropped.
    alarm(handle + 1000, 0, input, 32);
    Settle();
    EXPECT_EQ(m_app.Count([](const Inner_Msg &m) { return m.type == MSG_ALARM; }), 5u);

    // After a broken login and the relogin the state starts from zero: a
    // still-active alarm is a new start.
    input[2] = 1;
    alarm(handle, 0, input, 32);
    ASSERT_TRUE(m_app.Take(alarms(2, 0, 1)));
    Control<void (*)(long)>("WdTest_Disconnect")(handle);
    SendNotify(MSG_LOGOUT_DEVICE, 1, handle, CLoginDeviceMdl::kBrokenLoginFamily);
    // The relogin thread may take the turn itself.
    ASSERT_TRUE(WaitUntil([&] {
        return !m_login->ReloginQueue().empty() || CDataCenter::Instance()->GetDevStatus(1) == DEV_STATUS_ONLINE;
    }));
    m_login->ReloginOnce();
    ASSERT_TRUE(WaitUntil([] { return CDataCenter::Instance()->GetDevStatus(1) == DEV_STATUS_ONLINE; }));
    alarm(static_cast<long>(Handle(1)), 0, input, 32);
    ASSERT_TRUE(m_app.Take(alarms(2, 0, 1)));
}

TEST_F(LoginModuleTest, AFloodOfAlarmReportsWaitsBoundedAndEndsInTheLastStateOfEachType)
{
    // The parsing thread is held at its first report while the device floods.
    std::mutex gateMutex;
    std::condition_variable gateWake;
    bool open = false;
    std::atomic<int> entered{0};
    StartHub(3600 * 1000, [&] {
        ++entered;
        std::unique_lock<std::mutex> lock(gateMutex);
        gateWake.wait(lock, [&] { return open; });
    });
    LoggedIn(1, "10.0.0.1", 8000);
    const long handle = static_cast<long>(Handle(1));
    auto alarm = Control<void (*)(long, long, unsigned char *, unsigned long)>("WdTest_Alarm");
    unsigned char input[32] = {};
    input[5] = 1;
    alarm(handle, 0, input, 32);
    ASSERT_TRUE(WaitUntil([&] { return entered.load() == 1; }));
    // Alarm input 3 goes on and off 20,000 times and ends on.
    for (int i = 0; i < 20000; ++i) {
        input[3] = static_cast<unsigned char>(i % 2);
        alarm(handle, 0, input, 32);
    }
    // Another type after the flood is not lost in it.
    unsigned char motion[32] = {};
    motion[7] = 1;
    alarm(handle, 1, motion, 32);
    EXPECT_LE(m_login->AlarmReportsWaiting(), 4096u + 1);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateWake.notify_all();

    const auto count = [&](int channel, int type, int start) {
        return m_app.Count([=](const Inner_Msg &m) {
            return m.type == MSG_ALARM && m.devId == 1 && m.channel == channel && m.param == type && m.param2 == start;
        });
    };
    ASSERT_TRUE(WaitUntil([&] { return count(7, 1, 1) == 1; }));
    Settle();
    EXPECT_EQ(count(5, 0, 1), 1u);
    EXPECT_EQ(count(3, 0, 1), count(3, 0, 0) + 1) << "input 3 ends on";
}

// The plug-in opens the alarm channel inside its login, and the login then
// reads the device before the handle is stored: an alarm input going on and
// off meanwhile is notified once the device is online, start then end, once
// each, on a first login and on a re-login alike.
TEST_F(LoginModuleTest, AlarmsReportedWhileALoginIsUnderWayAreNotifiedOnceItIsOnline)
{
    // The device of the case, and how many reports were handled while it was
    // not online.
    std::atomic<int64_t> watched{0};
    std::atomic<int> parsedOffline{0};
    StartHub(3600 * 1000, [&] {
        if (CDataCenter::Instance()->GetDevStatus(watched.load()) != DEV_STATUS_ONLINE)
            ++parsedOffline;
    });
    const struct
    {
        const char *when;
        int step;  // of the login; -1 just after it is online
        bool relogin;
    } cases[] = {
        {"in the plug-in's login", 0, false},
        {"during the names read", 1, false},
        {"during the talk formats read", 2, false},
        {"just after the login", -1, false},
        {"in the plug-in's login, on a re-login", 0, true},
        {"during the names read, on a re-login", 1, true},
        {"during the talk formats read, on a re-login", 2, true},
        {"just after the re-login", -1, true},
    };
    constexpr int kInput = 3;
    int64_t devId = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        ++devId;
        const std::string address = "10.0.1." + std::to_string(devId);
        if (c.relogin)
            LoggedIn(devId, address.c_str(), 8000);
        watched = devId;
        const auto report = [this](long handle) {
            Alarm(handle, 0, kInput, true);
            Alarm(handle, 0, kInput, false);
        };
        OnLoginStep([&, step = c.step](int at, long handle) {
            if (at == step)
                report(handle);
        });
        if (c.relogin) {
            Broken(devId);
            ReloggedIn(devId);
        } else {
            Device(address.c_str(), 8000, true);
            AddDevice(devId, address.c_str(), 8000, kScriptedFamily);
            ASSERT_EQ(Login(devId), 0);
        }
        OnLoginStep({});
        if (c.step < 0)
            report(static_cast<long>(Handle(devId)));

        // Reports are handled in turn: once a later one is notified, every
        // earlier one has been.
        Alarm(Handle(devId), 3, 9, true);
        ASSERT_TRUE(m_app.Take(Alarms(devId, 9, 3, 1)));
        EXPECT_EQ(m_app.Count(Alarms(devId, kInput, 0, 1)), 1u);
        EXPECT_EQ(m_app.Count(Alarms(devId, kInput, 0, 0)), 1u);
        const std::vector<Inner_Msg> sent = m_app.Messages();
        const auto at = [&](int start) {
            return std::find_if(sent.begin(), sent.end(), Alarms(devId, kInput, 0, start)) - sent.begin();
        };
        EXPECT_LT(at(1), at(0)) << "the start comes first";
        EXPECT_EQ(parsedOffline.load(), 0) << "handled before the device was online";
    }
}

// Reports kept for a login go with it when it does not complete, and a
// disconnect reported before the plug-in's login returned fails that login
// as one reported during its reads does.
TEST_F(LoginModuleTest, ALoginUnderWayThatDoesNotCompleteTakesItsReportsAlong)
{
    StartHub();
    // Its alarms show that every report before them was handled.
    LoggedIn(100, "10.0.9.1", 8000);
    const auto disconnect = [this](long handle) { Control<void (*)(long)>("WdTest_Disconnect")(handle); };
    const struct
    {
        const char *what;
        int step;
        std::function<void(int64_t devId, long handle)> action;
        int result;     // of the login request
    } cases[] = {
        {"the device deleted during the names read", 1,
         [](int64_t devId, long) { CDataCenter::Instance()->DelDevInfo(devId); }, -1},
        {"the connection broken during the names read", 1, [&](int64_t, long handle) { disconnect(handle); }, -2},
        {"the connection broken in the plug-in's login", 0, [&](int64_t, long handle) { disconnect(handle); }, -2},
        // Last: no login completes after it.
        {"every device logged out as the logic ends", 1, [this](int64_t, long) { m_login->LogoutAllDevice(); }, -1},
    };
    int64_t devId = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++devId;
        const std::string address = "10.0.2." + std::to_string(devId);
        Device(address.c_str(), 8000, true);
        AddDevice(devId, address.c_str(), 8000, kScriptedFamily);
        long madeHandle = 0;
        OnLoginStep([&, step = c.step](int at, long handle) {
            madeHandle = handle;
            if (at != step)
                return;
            Alarm(handle, 0, 1, true);
            c.action(devId, handle);
            Alarm(handle, 0, 2, true);
        });
        // Not queued: the request's login is the only one.
        EXPECT_EQ(Login(devId), c.result);
        OnLoginStep({});
        EXPECT_NE(CDataCenter::Instance()->GetDevStatus(devId), DEV_STATUS_ONLINE);
        ASSERT_NE(madeHandle, 0);
        EXPECT_TRUE(Control<int (*)(long)>("WdTest_WasLoggedOut")(madeHandle)) << "the login's handle is logged out";

        Alarm(Handle(100), 0, static_cast<int>(devId), true);
        ASSERT_TRUE(m_app.Take(Alarms(100, static_cast<int>(devId), 0, 1)));
        EXPECT_EQ(m_app.Count([&](const Inner_Msg &m) { return m.type == MSG_ALARM && m.devId == devId; }), 0u);
        EXPECT_EQ(m_login->AlarmReportsWaiting(), 0u) << "nothing is left kept";
    }
}

// A device flooding reports while its login reads it is kept within a bound,
// and ends in the last state of each type.
TEST_F(LoginModuleTest, AFloodOfReportsDuringALoginIsKeptBoundedAndEndsInTheLastStateOfEachType)
{
    StartHub();
    Device("10.0.0.1", 8000, true);
    AddDevice(1, "10.0.0.1", 8000, kScriptedFamily);
    size_t keptMost = 0;
    OnLoginStep([&](int step, long handle) {
        if (step != 1)
            return;
        // Alarm input 3 goes on and off 20,000 times and ends on.
        for (int i = 0; i < 20000; ++i) {
            Alarm(handle, 0, 3, i % 2 == 1);
            keptMost = std::max(keptMost, m_login->AlarmReportsWaiting());
        }
        // Another type after the flood is not lost in it.
        Alarm(handle, 1, 7, true);
        keptMost = std::max(keptMost, m_login->AlarmReportsWaiting());
    });
    ASSERT_EQ(Login(1), 0);
    OnLoginStep({});
    EXPECT_LE(keptMost, 256u + DeviceAlarmStatus::kTypes);

    const auto count = [&](int channel, int type, int start) { return m_app.Count(Alarms(1, channel, type, start)); };
    // Handled after every earlier report; of another type, so that it leaves
    // the inputs as they are.
    Alarm(Handle(1), 3, 9, true);
    ASSERT_TRUE(m_app.Take(Alarms(1, 9, 3, 1)));
    EXPECT_EQ(count(7, 1, 1), 1u);
    EXPECT_GE(count(3, 0, 1), 1u);
    EXPECT_EQ(count(3, 0, 1), count(3, 0, 0) + 1) << "input 3 ends on";
}

TEST_F(LoginModuleTest, DestructionUnregistersTheCallbacksAndLogsEveryDeviceOut)
{
    StartHub();
    EXPECT_EQ(Control<int (*)()>("WdTest_Family")(), kScriptedFamily);
    EXPECT_TRUE(Control<int (*)(int)>("WdTest_HasCallback")(CALLBACK_DISCONNECT));
    EXPECT_TRUE(Control<int (*)(int)>("WdTest_HasCallback")(CALLBACK_DEVICE_MESSAGE));
    LoggedIn(1, "10.0.0.1", 8000);
    LoggedIn(2, "10.0.0.2", 8000);
    const int64_t handles[] = {Handle(1), Handle(2)};
    m_hub.reset();
    EXPECT_FALSE(Control<int (*)(int)>("WdTest_HasCallback")(CALLBACK_DISCONNECT));
    EXPECT_FALSE(Control<int (*)(int)>("WdTest_HasCallback")(CALLBACK_DEVICE_MESSAGE));
    for (int64_t handle : handles)
        EXPECT_TRUE(Control<int (*)(long)>("WdTest_WasLoggedOut")(handle));
}
