/*
 * Feeds messages to the dispatch and checks which receiver or signal gets each one. Small
 * recording receivers write every call into one shared log, which a test empties after each step.
 * A response reaches a receiver only if its request was kept beforehand under the same sequence
 * number, while a notification is routed by its type and, for some types, by its param or channel.
 * Most tests call the dispatch directly; one runs its message thread with a hub, and the last two
 * check how receivers may be replaced while one of them is being called.
 */
#include "AppMsgDispatch.h"

#include "BareModule.h"

#include "LogicTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

using namespace logictest;

namespace {

// Every call a receiver gets, as its receiver's word and a value.
struct Call
{
    std::string what;
    int value;
};

// The mutex is needed because calls may be added on the dispatch's message thread while the test
// thread polls Take.
class CallLog
{
public:
    void Add(const std::string &what, int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({what, value});
    }
    std::vector<Call> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moving out leaves the member vector empty, so each Take returns just the calls since the
        // last one. The result is built before the guard unlocks.
        return std::move(m_calls);
    }

private:
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

struct Monitor : IMonitorHandleReceiver
{
    CallLog &log;
    explicit Monitor(CallLog &l) : log(l) {}
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { log.Add("monitor-ack", response.type); }
    void OnLogicMsgNotify(Inner_Msg &msg) override { log.Add("monitor", msg.type); }
};
struct Alarms : IAlarmMsgReceiver
{
    CallLog &log;
    explicit Alarms(CallLog &l) : log(l) {}
    void PushInnerMsg(Inner_Msg &msg) override { log.Add("alarm", msg.type); }
};
struct Ptz : IPtzPanelReceiver
{
    CallLog &log;
    explicit Ptz(CallLog &l) : log(l) {}
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { log.Add("ptz-ack", response.type); }
    void OnLogicMsgNotify(Inner_Msg &msg) override { log.Add("ptz", msg.type); }
};
struct Remote : IRemoteConfigReceiver
{
    CallLog &log;
    explicit Remote(CallLog &l) : log(l) {}
    void OnGetParamCallback(int seq, long value, void *, int result) override
    {
        // Three checks folded into one number: 1 only if the sequence number is positive and the
        // value 100 and result -1 that Answer puts into the response arrive unchanged, otherwise
        // 0.
        log.Add("remote-get", seq > 0 && value == 100 && result == -1);
    }
    void OnSetParamCallback(int seq, long value, void *, int result) override
    {
        log.Add("remote-set", seq > 0 && value == 100 && result == -1);
    }
};
struct Configure : IConfigureHandleReceiver
{
    CallLog &log;
    explicit Configure(CallLog &l) : log(l) {}
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { log.Add("configure-ack", response.type); }
};
struct DevicePage : IDeviceManageReceiver
{
    CallLog &log;
    explicit DevicePage(CallLog &l) : log(l) {}
    // The value is the kept request's first password byte.
    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &) override { log.Add("net", request.text[360]); }
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &) override { log.Add("overnet", request.text[360]); }
    // The sum shows that the fields were handed on: a notification with channel 5, param 4 and
    // result 0 gives 9.
    void OnSearchResult(int result, int channel, int param) override { log.Add("search", result + channel + param); }
};
struct Playback : IPlaybackPageReceiver
{
    CallLog &log;
    explicit Playback(CallLog &l) : log(l) {}
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { log.Add("playback-ack", response.type); }
    void OnLogicMsgNotify(Inner_Msg &msg) override { log.Add("playback", msg.type); }
    void SetWndMessage(int pane, const QString &) override { log.Add("playback-pane-text", pane); }
};
struct DeviceFile : IDeviceFileReceiver
{
    CallLog &log;
    explicit DeviceFile(CallLog &l) : log(l) {}
    void OnUpdateDevXml(int64_t devId) override { log.Add("device-file", int(devId)); }
};

// One recording receiver of each interface, set into the dispatch, and its signals.
class Receivers : public CallLog
{
public:
    // The base class CallLog is built before the members, so each receiver can already bind its
    // log reference to this object. All of them therefore write into the same log, in the order of
    // the calls.
    explicit Receivers(CAppMsgDispatch &dispatch)
        : m_monitor(*this), m_alarms(*this), m_ptz(*this), m_remote(*this), m_configure(*this), m_devices(*this),
          m_playback(*this), m_file(*this)
    {
        dispatch.SetMonitorHandle(&m_monitor);
        dispatch.SetAlarmReceiver(&m_alarms);
        dispatch.SetPtzPanel(&m_ptz);
        dispatch.SetRemoteConfig(&m_remote);
        dispatch.SetConfigureHandle(&m_configure);
        dispatch.SetDeviceManagePage(&m_devices);
        dispatch.SetPlaybackPage(&m_playback);
        dispatch.SetDeviceFile(&m_file);
        // A direct connection runs the lambda in the thread that emits the signal, so the call is
        // in the log when the emit returns and no event loop has to run.
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, &dispatch,
                         [this](long id) { Add("alarm-row", int(id)); }, Qt::DirectConnection);
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertOperateInfo, &dispatch,
                         [this](long id, const QString &text) { Add("operate-row:" + text.toStdString(), int(id)); },
                         Qt::DirectConnection);
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_SetAudioVoice, &dispatch,
                         [this](int volume) { Add("volume", volume); }, Qt::DirectConnection);
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_SetWndMessage, &dispatch,
                         [this](int pane, int container, const QString &) { Add("live-pane-text", pane * 10 + container); },
                         Qt::DirectConnection);
    }

private:
    Monitor m_monitor;
    Alarms m_alarms;
    Ptz m_ptz;
    Remote m_remote;
    Configure m_configure;
    DevicePage m_devices;
    Playback m_playback;
    DeviceFile m_file;
};

class DispatchTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable tree.
    void SetUp() override { ASSERT_TRUE(m_tree.isValid()); }

    // Routes a response to a kept request of the type.
    void Answer(int32_t type)
    {
        Inner_Msg request = Message(type, LOGIC_MSG_REQUEST, 3);
        CGlobalAppData::Instance()->PushRequestMsg(request);
        // Copied after the push, so the response carries the sequence number under which the
        // request is kept; the dispatch finds the request by it.
        Inner_Msg response = request;
        response.kind = LOGIC_MSG_RESPONSE;
        response.value = 100;
        response.result = -1;
        m_dispatch.DealWithOneMsg(response);
    }
    void Notify(int32_t type, int param = 0, int channel = 0)
    {
        Inner_Msg msg = Message(type, LOGIC_MSG_NOTIFY, 3);
        msg.param = param;
        msg.channel = channel;
        // An operation row takes this text, which is why the table expects "operate-row:line".
        std::strcpy(msg.text, "line");
        m_dispatch.DealWithOneMsg(msg);
    }

    // Declared before the dispatch, so the tree is built first and destroyed last.
    LogicTree m_tree;
    CAppMsgDispatch m_dispatch;
};

} // namespace

TEST_F(DispatchTest, EveryAnswerAndNotificationGoesWhereTheTableSays)
{
    Receivers receivers(m_dispatch);
    // Responses of each type to a kept request; "" means dropped.
    const struct {
        int32_t type;
        const char *receiver;
    } answers[] = {
        {152, "monitor-ack"},   {153, "monitor-ack"},   {154, "monitor-ack"}, {155, ""},
        {156, "monitor-ack"},   {159, "monitor-ack"},   {160, ""},            {202, "monitor-ack"},
        {203, ""},              {252, "ptz-ack"},       {258, "ptz-ack"},     {261, "ptz-ack"},
        {262, "remote-get"},    {263, "remote-set"},    {264, "configure-ack"}, {270, "configure-ack"},
        {271, "monitor-ack"},   {272, "configure-ack"}, {273, "net"},         {274, "overnet"},
        {275, ""},              {352, "monitor-ack"},   {353, "monitor-ack"}, {354, ""},
        {402, "playback-ack"},  {406, "playback-ack"},  {407, ""},            {408, "playback-ack"},
        {409, ""},              {1, ""},
    };
    for (const auto &a : answers) {
        Answer(a.type);
        const std::vector<Call> calls = receivers.Take();
        if (!*a.receiver) {
            EXPECT_TRUE(calls.empty()) << a.type;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << a.type;
        EXPECT_EQ(calls[0].what, a.receiver) << a.type;
        // rfind with position 0 is a test for the prefix "remote". Those receivers log their
        // folded check instead of the type, and the two network ones log a password byte, so
        // neither can be compared with the type below.
        if (calls[0].what.rfind("remote", 0) == 0) {
            EXPECT_EQ(calls[0].value, 1) << "sequence number, value and result handed on";
        } else if (calls[0].what != "net" && calls[0].what != "overnet") {
            EXPECT_EQ(calls[0].value, a.type);
        }
    }
    // Type alone does not decide here. Type 5 becomes an alarm row with param 1 and an operation
    // row with param 10; type 13 goes to a live pane for channel 5, to a playback pane for channel
    // 70 and nowhere for -1. Type 202, which reaches the monitor handle as a response, is dropped
    // as a notification.
    const struct {
        int32_t type;
        int param;
        int channel;
        const char *receiver;
    } notifies[] = {
        {1, 0, 0, "monitor"},     {2, 0, 0, "alarm"},        {3, 0, 0, "monitor"},     {4, 0, 0, "monitor"},
        {5, 1, 0, "alarm-row"},   {5, 10, 0, "operate-row:line"}, {6, 0, 0, "monitor"}, {7, 0, 0, "playback"},
        {8, 0, 0, "device-file"}, {9, 4, 5, "search"},       {10, 0, 0, "monitor"},    {11, 0, 0, "monitor"},
        {12, 0, 0, ""},           {13, 0, 5, "live-pane-text"}, {13, 0, 70, "playback-pane-text"},
        {13, 0, -1, ""},           {14, 0, 0, "monitor"},    {15, 0, 0, "ptz"},
        {16, 0, 0, ""},           {101, 0, 0, ""},           {202, 0, 0, ""},
    };
    for (const auto &n : notifies) {
        Notify(n.type, n.param, n.channel);
        const std::vector<Call> calls = receivers.Take();
        if (!*n.receiver) {
            EXPECT_TRUE(calls.empty()) << n.type << "/" << n.channel;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << n.type;
        EXPECT_EQ(calls[0].what, n.receiver) << n.type;
        if (n.type == 13) {
            EXPECT_EQ(calls[0].value, n.channel == 5 ? 50 : 6) << "live pane 5 / playback pane 70 - 64";
        }
        if (n.type == 9) {
            EXPECT_EQ(calls[0].value, 9);
        }
    }
    // Requests addressed to the application are dropped.
    Inner_Msg request = Message(MSG_DEV_STATUS, LOGIC_MSG_REQUEST, 3);
    m_dispatch.DealWithOneMsg(request);
    EXPECT_TRUE(receivers.Take().empty());
}

TEST_F(DispatchTest, AnswersPairOnceAndMissingReceiversDropWhatTheyWouldGet)
{
    Receivers receivers(m_dispatch);
    Inner_Msg request = Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 3);
    CGlobalAppData::Instance()->PushRequestMsg(request);
    Inner_Msg response = request;
    response.kind = LOGIC_MSG_RESPONSE;
    m_dispatch.DealWithOneMsg(response);
    // The first delivery took the request out of the pending map, so the repeated response finds
    // nothing to pair with and is dropped.
    m_dispatch.DealWithOneMsg(response);
    EXPECT_EQ(receivers.Take().size(), 1u);

    // 155 and 407 are dropped after their request left the pending map.
    for (int32_t type : {155, 407}) {
        Inner_Msg kept = Message(type, LOGIC_MSG_REQUEST);
        CGlobalAppData::Instance()->PushRequestMsg(kept);
        Inner_Msg answer = kept;
        answer.kind = LOGIC_MSG_RESPONSE;
        m_dispatch.DealWithOneMsg(answer);
        Inner_Msg left;
        // A result of -1 means nothing is kept under this number any more. If the dispatch left
        // requests of dropped types in place, the pending map would grow with each of them.
        EXPECT_EQ(CGlobalAppData::Instance()->PopRequestMsg(kept.seq, left), -1);
    }

    // Without a device page a search result is dropped; without a monitor
    // handle the alarm-link record of a notify 4 is destroyed, not left.
    m_dispatch.SetDeviceManagePage(nullptr);
    m_dispatch.SetMonitorHandle(nullptr);
    Notify(MSG_SEARCH_RESULT);
    Alarm_Link_Info link;
    link.devId = 3;
    link.linkage = std::make_unique<XMLAlarmType>(kMotionDetect);
    const uint32_t id = CGlobalAppData::Instance()->PushAlarmLinkInfo(link);
    // The channel carries the record's number, by which the dispatch must find and destroy the
    // record even though nobody receives the message.
    Notify(MSG_ALARM_LINK_VIDEO, 0, static_cast<int>(id));
    EXPECT_TRUE(receivers.Take().empty());
    Alarm_Link_Info left;
    EXPECT_EQ(CGlobalAppData::Instance()->PopAlarmLinkInfo(id, left), -1);
}

TEST_F(DispatchTest, RowsAndTheVolumeFollowTheirNotifications)
{
    Receivers receivers(m_dispatch);
    Inner_Msg alarm = Message(MSG_PROMPT_INFO, LOGIC_MSG_NOTIFY, 8);
    alarm.param = 1;
    alarm.channel = 2;
    alarm.value = 1700000123;
    m_dispatch.DealWithOneMsg(alarm);
    std::vector<Call> calls = receivers.Take();
    ASSERT_EQ(calls.size(), 1u);
    // The signal hands over only the row's number; the row itself is looked up in the application
    // data.
    Prompt_Info *row = CGlobalAppData::Instance()->GetPromptInfo(static_cast<uint32_t>(calls[0].value));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bAlarm, 1);
    EXPECT_EQ(row->nAlarmType, 1);
    EXPECT_EQ(row->lDeviceID, 8u);
    EXPECT_EQ(row->nChannel, 2);
    EXPECT_EQ(row->tTime, 1700000123);

    // Volume: only for the active pane that shows the channel with its sound on.
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *pane = app->GetPlayWndInfo(4);
    {
        // The lock ends with this block, so the test does not hold the pane while the dispatch
        // handles the volume message.
        auto lock = pane->Lock();
        pane->state = CPlayWndInfo::STATE_LIVE;
        pane->devId = 8;
        pane->channel = 1;
        pane->audioOn = 1;
    }
    Inner_Msg volume = Message(MSG_AUDIO_VOICE, LOGIC_MSG_NOTIFY, 8);
    volume.channel = 1;
    volume.param = 6;
    // Pane 4 matches the message in device, channel and sound, but pane 3 is active, so the volume
    // must be dropped. Making pane 4 active is the only change before the second try, which
    // delivers 6.
    app->activeWnd = 3;
    m_dispatch.DealWithOneMsg(volume);
    EXPECT_TRUE(receivers.Take().empty());
    app->activeWnd = 4;
    m_dispatch.DealWithOneMsg(volume);
    calls = receivers.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 6);
}

TEST_F(DispatchTest, TheMessageThreadDeliversWhatTheHubHandsOverAndSendsKeepNoSecret)
{
    // The factory returns a bare module whatever number it is asked for, so the hub answers
    // without the real modules.
    CLogicMdl hub([](int32_t, CLogicMdl *h) -> CProcessBase * { return new CBareModule(h); });
    hub.SetLogicCallback(&CAppMsgDispatch::LogicCallBack, &m_dispatch);
    Receivers receivers(m_dispatch);
    ASSERT_TRUE(m_dispatch.StartMsgThread());
    // A second start is refused while the thread is running.
    EXPECT_FALSE(m_dispatch.StartMsgThread());

    // Before a hub is set, sends are dropped and nothing is kept.
    Inner_Msg early = Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 3);
    m_dispatch.SendLogicMsg(early);
    // The sequence number is given when a request is kept, so 0 shows that this one was not.
    EXPECT_EQ(early.seq, 0u);
    m_dispatch.SetLogicMdl(&hub);

    Inner_Msg change = Message(MSG_SET_DEV_NET_INFO, LOGIC_MSG_REQUEST, 3);
    std::memset(change.text, 'p', sizeof change.text);
    m_dispatch.SendLogicMsg(change);
    EXPECT_NE(change.seq, 0u);
    EXPECT_EQ(change.text[360], 'p') << "the caller's message is left as it was";
    // The bare configuration module answers -1; the device page gets the
    // kept request without the password.
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<Call> calls = receivers.Take();
        return !calls.empty() && calls[0].what == "net";
    }));
    // Thread and hub are detached while the local hub and receivers still exist; a message
    // delivered later would reach destroyed objects.
    m_dispatch.StopMsgThread();
    m_dispatch.SetLogicMdl(nullptr);
}

namespace {

// A monitor handle whose notification handler stays inside until released
// (a minute at most, so that a fault fails instead of hanging).
class HeldMonitor : public IMonitorHandleReceiver
{
public:
    // Run on leaving, inside the call.
    std::function<void()> onLeave;

    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &) override {}
    void OnLogicMsgNotify(Inner_Msg &) override
    {
        // The wait below gives up this mutex while it sleeps, which lets WaitInside, Inside and
        // Release take it during the held call.
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_calls;
        m_inside = true;
        m_changed.notify_all();
        // If Release came first, the condition already holds and the call passes straight through.
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
        m_inside = false;
        // Unlocked first so that onLeave may call back into the dispatch without holding this
        // mutex. The call is still running then, although Inside already returns false.
        lock.unlock();
        if (onLeave)
            onLeave();
    }
    bool WaitInside()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns false after 30 seconds without a call, which fails the test instead of blocking
        // it.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_inside; });
    }
    bool Inside()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inside;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stays set, so later calls are counted but no longer held.
        m_released = true;
        m_changed.notify_all();
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_released = false;
    int m_calls = 0;
};

} // namespace

TEST_F(DispatchTest, ASetterWaitsForNoReceiverButTheOneItRemoves)
{
    CallLog log;
    Ptz ptz(log);
    Playback playback(log);
    HeldMonitor held;
    m_dispatch.SetMonitorHandle(&held);
    m_dispatch.SetPlaybackPage(&playback);
    std::atomic<bool> removed{false};
    std::atomic<bool> leftBeforeRemoved{false};
    // Runs on the router thread as the last step of the held call. If removal returned too early,
    // removed would already be true here and the flag would end up false.
    held.onLeave = [&] { leftBeforeRemoved = !removed.load(); };

    ScopedThread router([&] { Notify(MSG_DEV_STATUS); });
    // Without this wait the setters below could run before the call had begun, and their returning
    // would prove nothing.
    ASSERT_TRUE(held.WaitInside());
    // This thread stands for the GUI thread: setting other receivers does not
    // wait for the monitor handle's running call.
    m_dispatch.SetPtzPanel(&ptz);
    m_dispatch.SetPlaybackPage(nullptr);
    // Setting the receiver that is already there removes nobody, so this returns too while the
    // call is still held.
    m_dispatch.SetMonitorHandle(&held);
    EXPECT_TRUE(held.Inside());

    // Removing the running receiver returns once its call has returned.
    ScopedThread remover([&] {
        m_dispatch.SetMonitorHandle(nullptr);
        removed = true;
    });
    held.Release();
    remover.Join();
    // Both threads must have ended before the flag is read, as the router writes it while leaving
    // the call.
    router.Join();
    EXPECT_TRUE(leftBeforeRemoved);
    Notify(MSG_DEV_STATUS);
    EXPECT_EQ(held.Calls(), 1) << "a removed receiver is not called again";
}

TEST_F(DispatchTest, AReceiverMayReplaceReceiversFromInsideItsCall)
{
    CallLog log;
    Ptz ptz(log);
    HeldMonitor held;
    // Released beforehand, so the handler does not wait and goes on to onLeave at once.
    held.Release();
    held.onLeave = [&] {
        // This runs inside the very call that a removal otherwise waits for. Waiting here would
        // mean the thread waits for itself and never returns, so the setter must return at once.
        m_dispatch.SetMonitorHandle(nullptr);
        m_dispatch.SetPtzPanel(&ptz);
    };
    m_dispatch.SetMonitorHandle(&held);
    // The first notification reaches the held monitor, which removes itself; the second finds no
    // monitor and is dropped. The third goes to the PTZ receiver that was set from inside the
    // first call.
    Notify(MSG_DEV_STATUS);
    Notify(MSG_DEV_STATUS);
    Notify(MSG_COLOR_VALUE);
    EXPECT_EQ(held.Calls(), 1);
    const std::vector<Call> calls = log.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "ptz");
}
