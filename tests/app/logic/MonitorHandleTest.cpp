// The monitor handle against recording windows: what it sends for the
// operator's actions, login parking, and what answers and notifications do
// to the pane records and the windows.
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicTestSupport.h"
#include "MainWindowHost.h"
#include "MonitorHandle.h"
#include "MonitorPeers.h"
#include "PlayWndInfo.h"
#include "ResultCodes.h"
#include "ScopedClock.h"
#include "XMLAlarmType.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>

using namespace logictest;

namespace {

// Records every call as a line and every message the handle sends.
class RecordingMainWindow : public IMainWindowHost, public IReconnectTimer
{
public:
    // Messages in the order the handle sent them. Sent() and Last() search it, and tests clear it
    // between rows so that a count covers one action only.
    std::vector<Inner_Msg> sent;
    // One line per window call, built by Call() as the call's word followed by its arguments,
    // parted by single spaces. Called() compares whole lines, so a change in the argument order
    // here has to be carried into the expected strings of the tests.
    std::vector<std::string> calls;
    // The operation-log lines and the alarms handed over.
    std::vector<Inner_Msg> logged;
    // Kept whole because the line in calls holds just the device and the param. The clock test
    // reads value, the time of the alarm, from here.
    std::vector<Inner_Msg> alarms;

    // Stores a copy and answers nothing. A test plays the logic side itself by handing the handle
    // a response through LoginAnswer() or OnLogicMsgAck(), or a notice through OnLogicMsgNotify().
    void SendLogicMsg(Inner_Msg &msg) override { sent.push_back(msg); }
    void SetWndMessage(int wndNo, int kind, QString text) override
    {
        Call("message", wndNo, kind, text);
    }
    void SetWndTitle(int wndNo, int kind, QString title) override { Call("title", wndNo, kind, title); }
    void ResetWnd(int wndNo, int kind) override { Call("reset", wndNo, kind); }
    void SetWndBtnState(int wndNo, int btnType, int state) override { Call("button", wndNo, btnType, state); }
    void RefreshWndBtnStatus(CPlayWndInfo *pane) override { Call("buttons", pane->wndNo); }
    void FreshRtMonitorInfo(int wndNo) override { Call("panel", wndNo); }
    void SetActiveWnd(int wndNo) override { Call("active", wndNo); }
    void SetFunctionParam(int wndNo, int param) override { Call("function", wndNo, param); }
    // The tree item token is left out of the line, so a test can name the whole call without
    // knowing the token: channel 2 with image 3, neither ipc nor alarm, reads "channelicon 2 3 0
    // 0".
    void SetChannelImage(TreeItemToken, int channel, int image, bool ipc, bool alarm) override
    {
        Call("channelicon", channel, image, ipc, alarm);
    }
    void SetDevImage(TreeItemToken, int image, bool ipc) override { Call("devicon", image, ipc); }
    void CreateDevChannelItem(TreeItemToken, long devId, int channels, int outputs, bool ipc) override
    {
        Call("channels", devId, channels, outputs, ipc);
    }
    void SendModifyDeviceToDevTreeModel(long devId) override { Call("treemodel", devId); }
    void InsertDeviceToPlayback(long devId, int param) override { Call("playback", devId, param); }
    void DelGroupDevFromPlayback(long devId, long group, int param) override { Call("ungroup", devId, group, param); }
    void NoticeDevLoginToTVWall(long devId) override { Call("tvwall", devId); }
    void InsertOperateInfo(Inner_Msg msg) override
    {
        Call("log", msg.param, QString::fromUtf8(msg.text));
        logged.push_back(msg);
    }
    void InsertAlarmInfo(Inner_Msg msg) override
    {
        Call("alarm", msg.devId, msg.param);
        alarms.push_back(msg);
    }
    void ShowAlarmLinkVideoDlg() override { Call("showpopup"); }
    void ShowEmapDlg() override { Call("showemap"); }
    // Nothing is timed here. The line "reconnect" shows that the handle asked for the timer, and
    // no pane is reopened in a test on its account.
    void StartReconnectTime() override { Call("reconnect"); }
    void ShowStatusLine(const QString &text) override { Call("status", text); }

    size_t Sent(int type) const
    {
        // Counts by type alone, so requests, notices and responses of one type are counted
        // together.
        return static_cast<size_t>(
            std::count_if(sent.begin(), sent.end(), [&](const Inner_Msg &m) { return m.type == type; }));
    }
    // Searches from the back and returns null when no message of the type was sent. The pointer
    // leads into sent, so it is good only until the next send or clear; a test that needs the
    // message for longer copies it.
    const Inner_Msg *Last(int type) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
    bool Called(const std::string &line) const
    {
        // Matches the complete line, not a beginning of it. Where the text after the first
        // arguments is left open, the tests search calls themselves with rfind(prefix, 0) == 0.
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

private:
    static std::string Text(const QString &s) { return s.toStdString(); }
    static std::string Text(const char *s) { return s; }
    // Takes the arguments that are neither a QString nor a C string. A bool is promoted to int by
    // std::to_string, so true is written as 1 and false as 0.
    template <class T>
    static std::string Text(const T &v)
    {
        return std::to_string(v);
    }
    template <class... Args>
    void Call(const char *what, const Args &...args)
    {
        // The fold over the comma operator appends the arguments from left to right, each after a
        // space: Call("button", 5, 1, 0) gives "button 5 1 0", and a call without arguments gives
        // the bare word.
        std::string line = what;
        ((line += " " + Text(args)), ...);
        calls.push_back(line);
    }
};

// Drives a real monitor handle while the test stands in for the windows and for the logic. The
// panes and the settings are reached through singletons and not through members of this fixture,
// so a test resets the panes it uses and puts back what it changes for others.
class MonitorHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handle.SetMainWindow(&m_main);
        m_handle.SetReconnectTimer(&m_main);
        // Its address serves as the window handle of live pane 5, which the first test finds again
        // in the open message. It is static so that the address stays valid in the singleton after
        // this fixture is destroyed.
        static int widget;
        CGlobalAppData::Instance()->SetPlayWndHwnd(&widget, nullptr, 5);
    }

    // A device in the store; online with a login handle when asked.
    void Device(int64_t devId, bool online, int devType = 1)
    {
        // Tests call Device() again and again for the same id to flip it between online and
        // offline, so adding a device that is already in the store is part of normal use here.
        AddDevice(devId, "10.0.0.9", 8000, 0);
        CDataCenter::Instance()->UpdateDevFields(devId, [&](DeviceInfoFields &f) {
            // 77 is the handle the tests put into the value of a broken login's notice, and 0
            // stands for not logged in. The handle and the status are set apart from each other,
            // so a test can later change the status alone and get a device that has a handle but
            // is not online.
            f.loginHandle = online ? 77 : 0;
            f.channelBound = 4;
            f.devType = devType;
        });
        CDataCenter::Instance()->SetDevStatus(devId, online ? DEV_STATUS_ONLINE : DEV_STATUS_LOGGED_OUT);
    }

    static CPlayWndInfo *Live(int n) { return CGlobalAppData::Instance()->GetPlayWndInfo(n); }

    // A live pane showing a device channel.
    static void Showing(int wndNo, int64_t devId, int channel, int kind = CPlayWndInfo::OPEN_BY_OPERATOR)
    {
        // Writes the pane record directly instead of going through OpenVideo(), so nothing is sent
        // or called. The fields reconnect, recording and title are left as they were; a test that
        // depends on one of them sets it itself.
        CPlayWndInfo *pane = Live(wndNo);
        pane->devId = devId;
        pane->channel = channel;
        pane->state = CPlayWndInfo::STATE_LIVE;
        pane->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        pane->openKind = kind;
        pane->streamType = 1;
    }

    void LoginAnswer(const Inner_Msg &login, int result)
    {
        // Both messages are copies of the login request, so the response carries the same parkKey,
        // which ties the answer to the open parked under it. The result is set in the response
        // alone.
        Inner_Msg request = login;
        Inner_Msg response = login;
        response.kind = LOGIC_MSG_RESPONSE;
        response.result = result;
        m_handle.OnLogicMsgAck(request, response);
    }

    LogicTree m_tree;
    // Declared before m_handle, which holds pointers to it as main window and as timer. Members
    // are destroyed in reverse order, so the handle goes first and never outlives the window it
    // calls.
    RecordingMainWindow m_main;
    CMonitorHandle m_handle;
};

} // namespace

// An open for a device without a login handle sends a login request and parks the open under that
// request's parkKey. The answer takes it out again: with 0 or 1 the open is sent and the pane goes
// live, with a negative result it is dropped.
TEST_F(MonitorHandleTest, AnOpenForAnOfflineDeviceIsParkedUntilTheLoginAnswer)
{
    const struct
    {
        int videoType;
        int answer;
        bool opened;
        const char *log;
    } cases[] = {
        {1, 0, true, "log 10 Oper.Device[dev 1]Tip.Login success"},
        {1, 1, true, nullptr}, // online already: no failure, and the login that made it was told by its own
        {1, -1, false, "log 10 Oper.Device[dev 1]Tip.Login error"},
        {3, -2, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.videoType) + "/" + std::to_string(c.answer));
        m_main.sent.clear();
        m_main.calls.clear();
        Live(5)->Reset();
        // The last field says that the previous open was answered. With 0 there, an operator's
        // open would be held back as a repeat and the rows that expect MSG_OPEN_VIDEO would fail.
        CDataCenter::Instance()->SetChnStatus("1:2", __CHANEL_STATUS{0, 0, 0, 1});
        // Each row starts with the device gone offline, as the login module
        // tells it.
        Device(1, false);
        Inner_Msg offline = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
        m_handle.OnLogicMsgNotify(offline);
        // The offline notice can itself send and call. Both records are emptied once more so that
        // the size check below counts what OpenVideo() alone sent.
        m_main.sent.clear();
        m_main.calls.clear();
        m_handle.OpenVideo(1, 2, 1, 5, c.videoType);
        ASSERT_EQ(m_main.sent.size(), 1u);
        // A copy, because the answer makes the handle send more messages, and a push into the
        // vector may move its elements.
        const Inner_Msg login = m_main.sent[0];
        EXPECT_EQ(login.type, MSG_LOGIN_DEVICE);
        EXPECT_EQ(login.kind, LOGIC_MSG_REQUEST);
        EXPECT_EQ(login.channel, c.videoType == 3 ? 1 : 0);
        EXPECT_NE(login.parkKey, 0u);
        EXPECT_EQ(m_handle.ParkedCount(), 1u);
        EXPECT_EQ(Live(5)->state, CPlayWndInfo::STATE_IDLE) << "the pane is not touched yet";

        // The store has to say online before the answer arrives, as it does after a real login: an
        // open for a device that is not online sends nothing.
        if (c.answer == 0 || c.answer == 1)
            Device(1, true);
        LoginAnswer(login, c.answer);
        EXPECT_EQ(m_handle.ParkedCount(), 0u);
        EXPECT_EQ(m_main.Sent(MSG_OPEN_VIDEO), c.opened ? 1u : 0u);
        if (c.opened) {
            const Inner_Msg *open = m_main.Last(MSG_OPEN_VIDEO);
            EXPECT_EQ(open->kind, LOGIC_MSG_NOTIFY);
            EXPECT_EQ(open->devId, 1);
            EXPECT_EQ(open->channel, 2);
            // In an open message param is the stream type, param2 the video type and value2 the
            // pane number. Here they are 1, the row's type and 5.
            EXPECT_EQ(open->param, 1);
            EXPECT_EQ(open->param2, c.videoType);
            EXPECT_EQ(open->value2, 5);
            EXPECT_EQ(open->handle, Live(5)->window);
            EXPECT_EQ(Live(5)->state, CPlayWndInfo::STATE_LIVE);
            EXPECT_EQ(Live(5)->belowBound, 1);
            __CHANEL_STATUS state;
            ASSERT_TRUE(CDataCenter::Instance()->GetChnStatus("1:2", state));
            EXPECT_EQ(state.openAnswered, 0) << "an operator's open waits for its answer";
        }
        // Looks for a log line of whatever wording, so the rows with a null log fail on an
        // unexpected line too, not just on the two known ones.
        const bool logged = std::any_of(m_main.calls.begin(), m_main.calls.end(),
                                        [](const std::string &l) { return l.rfind("log ", 0) == 0; });
        EXPECT_EQ(logged, c.log != nullptr);
        if (c.log) {
            EXPECT_TRUE(m_main.Called(c.log));
        }
    }
}

// Answers to the login requests of one device and its online and offline
// notices, in the order they come, and the operation-log lines they write:
// one a login a request made, one a run of failures, however many panes
// asked; the device online by any login (the notice) makes the next failure
// news, and an "already online" answer tells nothing, whichever of the two
// comes first.
TEST_F(MonitorHandleTest, LoginAnswersWriteALineWhenTheyChangeWhatWasTold)
{
    const char *const loggedIn = "log 10 Oper.Device[dev 1]Tip.Login success";
    const char *const failed = "log 10 Oper.Device[dev 1]Tip.Login error";
    // 100 and 101 lie outside the login results used in the table (0, 1, -1, -2), so one column
    // can hold both answers and notices.
    constexpr int kOffline = 100; // the device's offline notice
    constexpr int kOnline = 101;  // its online notice, of whatever login
    const struct
    {
        int answer;
        const char *line;
    } steps[] = {
        {0, loggedIn}, {kOnline, nullptr}, {1, nullptr}, {1, nullptr}, {1, nullptr}, // four panes, one login
        {kOffline, nullptr}, {-1, failed}, {-1, nullptr}, {-2, nullptr},                // down: one line
        {0, loggedIn}, {1, nullptr}, {kOnline, nullptr},                                 // back
        {kOffline, nullptr}, {kOnline, nullptr}, {1, nullptr},                           // dropped, back by the retry
        // A failure, the device back by the retrying login and working,
        // dropped, a failure again: told again, whether panes asked for a
        // login meanwhile or not.
        {kOffline, nullptr}, {-1, failed}, {kOnline, nullptr}, {kOffline, nullptr}, {-1, failed},
        {kOnline, nullptr}, {1, nullptr}, {1, nullptr}, {kOffline, nullptr}, {-1, failed}, {-2, nullptr},
        // The same with the "already online" answers coming before the
        // retrying login's notice.
        {1, nullptr}, {1, nullptr}, {kOnline, nullptr}, {kOffline, nullptr}, {-1, failed},
        // A pane's own login after the failures, its notice after its answer
        // or (another login's notice finding it online) before it.
        {0, loggedIn}, {kOnline, nullptr}, {kOffline, nullptr}, {kOnline, nullptr}, {0, loggedIn},
        {kOffline, nullptr}, {-1, failed}, {kOnline, nullptr}, {0, loggedIn}, {-1, failed},
    };
    // The steps share one handle and nothing is reset between them, so each expectation rests on
    // the steps before it: the second -1 in a row is silent because the first was told. A step put
    // in the middle can change what later ones should write.
    int n = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(++n);
        m_main.calls.clear();
        if (step.answer == kOffline || step.answer == kOnline) {
            // The notice is built the same way for online and offline; the store is the one thing
            // that differs. It must therefore be set before the notice is handed over.
            Device(1, step.answer == kOnline);
            Inner_Msg notice = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
            m_handle.OnLogicMsgNotify(notice);
        } else {
            Device(1, step.answer == 0 || step.answer == 1);
            LoginAnswer(Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 1), step.answer);
        }
        std::vector<std::string> lines;
        for (const std::string &call : m_main.calls)
            if (call.rfind("log ", 0) == 0)
                lines.push_back(call);
        // Compares the whole list, so a line written twice fails just as a missing one does.
        EXPECT_EQ(lines, step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{});
    }
}

// What a live pane keeps for the kept live view after the operator opened
// device 1's channel 3 in it while the device was offline: kept while the
// open waits for the login, after the login failed or is retried, after the
// device dropped under the playing pane; gone when the operator closes it
// (its parked open goes too), opens something else in it, a tour takes it,
// or its device is deleted; moved when the pane swaps with another.
TEST_F(MonitorHandleTest, APaneKeepsWhatTheOperatorOpenedUntilHeClosesItReplacesItOrItsDeviceGoes)
{
    // Declared ahead of the table because the lambdas hold it by reference. The loop fills it with
    // the row's own login request before it runs the row's action.
    Inner_Msg login;
    const auto answer = [&](int result) {
        Device(1, result == 0);
        LoginAnswer(login, result);
    };
    const struct {
        const char *what;
        std::function<void()> then;
        const char *kept; // "pane:device:channel:stream " of panes 5 and 6
        // Opens still parked when the action is done. This is separate from what the pane keeps:
        // deleting the device empties the kept record but leaves the open parked, while closing
        // the pane removes both.
        size_t parked;
    } cases[] = {
        {"its login under way", [] {}, "5:1:2:1 ", 1},
        {"its login failed", [&] { answer(-1); }, "5:1:2:1 ", 0},
        {"its login is retried",
         [&] {
             // The retrying answer takes the open out of the parked ones and puts it among those
             // waiting for the device to come online. That is why this row expects a parked count
             // of 0 though the open is not lost.
             answer(LOGIN_RESULT_RETRYING);
             EXPECT_EQ(m_handle.WaitingOnlineCount(), 1u);
         },
         "5:1:2:1 ", 0},
        {"it plays, then its device drops and the stream breaks",
         [&] {
             answer(0);
             ASSERT_EQ(Live(5)->state, CPlayWndInfo::STATE_LIVE);
             Device(1, false);
             // The status notice comes first and the broken stream after it. The pane is idle at
             // the end, yet the kept record has to survive both, since it was not the operator who
             // ended the view.
             Inner_Msg offline = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
             offline.value = 77;
             m_handle.OnLogicMsgNotify(offline);
             Inner_Msg broken = Message(MSG_VIDEO_EXCEPTION, LOGIC_MSG_NOTIFY, 1);
             broken.value = 2;
             m_handle.OnLogicMsgNotify(broken);
             EXPECT_EQ(Live(5)->state, CPlayWndInfo::STATE_IDLE);
         },
         "5:1:2:1 ", 0},
        {"the operator closes it", [&] { m_handle.CloseVideobyWnd(5, CPlayWndInfo::OPEN_BY_OPERATOR); }, "",
         0},
        {"the operator closes it after its login failed",
         [&] {
             // After the failure nothing is parked and the pane never went live, so the kept
             // record is all that is left. The close has to clear it even though there is no
             // stream to stop.
             answer(-1);
             m_handle.CloseVideobyWnd(5, CPlayWndInfo::OPEN_BY_OPERATOR);
         },
         "", 0},
        {"the operator closes its channel from the device tree", [&] { m_handle.CloseVideo(1, 2); }, "", 0},
        {"the operator opens another channel in it",
         [&] { m_handle.OpenVideo(2, 3, 2, 5, CPlayWndInfo::OPEN_BY_OPERATOR); }, "5:2:3:2 ", 0},
        {"a tour opens a channel in it", [&] { m_handle.OpenVideo(2, 3, 1, 5, CPlayWndInfo::OPEN_BY_TOUR); },
         "", 0},
        {"its device is deleted", [&] { m_handle.DelDevice(1); }, "", 1},
        {"another device is deleted", [&] { m_handle.DelDevice(2); }, "5:1:2:1 ", 1},
        {"it swaps with pane 6, then the login succeeds",
         [&] {
             // The exchange message carries pane 5 in the place of the device id and pane 6 in
             // value. The parked open must move along with the kept record: when the login
             // succeeds afterwards, pane 6 goes live and pane 5 stays idle.
             Inner_Msg swap = Message(MSG_EXCHANGE_VIDEO, LOGIC_MSG_REQUEST, 5);
             swap.value = 6;
             Inner_Msg done = swap;
             done.kind = LOGIC_MSG_RESPONSE;
             m_handle.OnLogicMsgAck(swap, done);
             answer(0);
             EXPECT_EQ(Live(6)->state, CPlayWndInfo::STATE_LIVE);
             EXPECT_EQ(Live(5)->state, CPlayWndInfo::STATE_IDLE);
         },
         "6:1:2:1 ", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int64_t devId : {1, 2})
            m_handle.DelDevice(devId);
        for (int pane : {5, 6}) {
            // Closing as the operator drops an open still parked for the pane, which DelDevice()
            // alone does not. ParkedCount() counts over the whole handle, so one left by an
            // earlier row would show up in this row's number.
            m_handle.CloseVideobyWnd(pane, CPlayWndInfo::OPEN_BY_OPERATOR);
            Live(pane)->Reset();
        }
        // Marks the earlier opens of both channels as answered. Otherwise the opens this row makes
        // could be held back as waiting for an answer.
        CDataCenter::Instance()->SetChnStatus("2:3", __CHANEL_STATUS{0, 0, 0, 1});
        CDataCenter::Instance()->SetChnStatus("1:2", __CHANEL_STATUS{0, 0, 0, 1});
        Device(2, true);
        Device(1, false);
        Inner_Msg offline = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
        m_handle.OnLogicMsgNotify(offline);
        m_main.sent.clear();
        m_handle.OpenVideo(1, 2, 1, 5, CPlayWndInfo::OPEN_BY_OPERATOR);
        ASSERT_EQ(m_main.Sent(MSG_LOGIN_DEVICE), 1u);
        login = *m_main.Last(MSG_LOGIN_DEVICE);
        // An ASSERT inside the action returns from that lambda only. This wrapper turns such a
        // failure into an end of the whole test, instead of going on to check a half-finished row.
        ASSERT_NO_FATAL_FAILURE(c.then());
        std::string kept;
        for (int pane : {5, 6}) {
            CMonitorHandle::KeptPane held;
            // Kept() tells by its result whether the pane holds anything, and held is read only
            // then. Device 1's channel 2 with stream 1 in pane 5 gives "5:1:2:1 ", and two empty
            // panes give the empty string.
            if (m_handle.Kept(pane, held))
                kept += std::to_string(pane) + ':' + std::to_string(held.devId) + ':' +
                    std::to_string(held.channel) + ':' + std::to_string(held.streamType) + ' ';
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(m_handle.ParkedCount(), c.parked);
    }
}

TEST_F(MonitorHandleTest, OpensThatWouldRepeatOrWaitSendNothing)
{
    Device(1, true);
    const struct
    {
        // The open below asks for stream type 1. The first row has that type open already and is a
        // repeat; the second has type 0 open, so it goes out. An unanswered first open holds back
        // video type 1 but not type 3.
        __CHANEL_STATUS state;
        int videoType;
        bool sent;
    } cases[] = {
        {{1, 1, 1, 1}, 1, false}, // same stream type already open
        {{1, 0, 1, 1}, 1, true},  // another stream type
        {{0, 0, 0, 0}, 1, false}, // first open unanswered
        {{0, 0, 0, 0}, 3, true},
        {{0, 0, 0, 1}, 1, true},
    };
    for (const auto &c : cases) {
        m_main.sent.clear();
        Live(5)->Reset();
        CDataCenter::Instance()->SetChnStatus("1:0", c.state);
        m_handle.OpenVideo(1, 0, 1, 5, c.videoType);
        EXPECT_EQ(m_main.Sent(MSG_OPEN_VIDEO), c.sent ? 1u : 0u) << c.state.streamType << c.state.openAnswered;
    }
    m_main.sent.clear();
    // The login handle stays 77 while the status changes. The device therefore counts as logged in
    // and no login request is sent either, unlike for a device whose handle is 0.
    CDataCenter::Instance()->SetDevStatus(1, DEV_STATUS_DISCONNECTED);
    m_handle.OpenVideo(1, 0, 1, 6, 1);
    EXPECT_TRUE(m_main.sent.empty()) << "logged in but not online";
}

TEST_F(MonitorHandleTest, WindowNumbersOutsideTheirContainerAreRefused)
{
    Device(1, true);
    for (int wndNo : {-1, 64, 1000})
        m_handle.OpenVideo(1, 0, 1, wndNo, 1);
    // The limit depends on the video type: 9 is refused here for type 2, while pane 9 is an
    // ordinary live pane in the snapshot test below.
    for (int wndNo : {-1, 9, 63})
        m_handle.OpenVideo(1, 0, 1, wndNo, 2);
    m_handle.CloseVideobyWnd(64, 1);
    m_handle.CloseVideobyWnd(9, 2);
    // The result 0 does not tell a refusal from a success, since SwitchLocalRecord() also returns
    // 0 when it starts a recording. The empty records at the end are what show that nothing was
    // done.
    EXPECT_EQ(m_handle.CapturePicture(64, "x", 0), 0);
    EXPECT_EQ(m_handle.SwitchLocalRecord(-3), 0);
    EXPECT_TRUE(m_main.sent.empty());
    EXPECT_TRUE(m_main.calls.empty());
}

TEST_F(MonitorHandleTest, OpenResultsReachThePane)
{
    Device(1, true);
    const struct
    {
        // A failed open does not always empty the pane. With -5 it goes idle unless it is being
        // reconnected, when it stays for another try. With -14 it goes idle if another live pane
        // shows the same stream and stays otherwise.
        int result;
        bool reconnect;
        bool twin; // another live pane shows the same stream
        bool idle;
    } cases[] = {
        {0, true, false, false},
        {-5, false, false, true},
        {-5, true, false, false},
        {-14, false, true, true},
        {-14, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        m_main.calls.clear();
        Showing(5, 1, 2);
        // Set in each row because Showing() leaves the field alone and the result 0 clears it.
        // Pane 6 is reset next for a like reason, so that a twin from one row is not found in the
        // following one.
        Live(5)->reconnect = c.reconnect;
        Live(6)->Reset();
        if (c.twin)
            Showing(6, 1, 2);
        Inner_Msg result = Message(MSG_OPEN_VIDEO_RESULT, LOGIC_MSG_NOTIFY, 1);
        result.channel = 2;
        result.param = c.result;
        result.param3 = 5;
        result.value = 1;
        m_handle.OnLogicMsgNotify(result);
        EXPECT_EQ(Live(5)->state == CPlayWndInfo::STATE_IDLE, c.idle);
        if (c.result == 0) {
            EXPECT_EQ(Live(5)->reconnect, 0);
            EXPECT_TRUE(m_main.Called("channelicon 2 0 0 0"));
            // Without the device's names, the channel by its number.
            const QString title = QStringLiteral("dev 1:") + Tr("Channel") + QStringLiteral("3");
            // Channels count from 0 in the messages and from 1 in what the operator reads, so
            // channel 2 is titled as 3.
            EXPECT_EQ(Live(5)->title, title);
            EXPECT_TRUE(m_main.Called("title 5 0 " + title.toStdString()));
        } else {
            EXPECT_EQ(std::count_if(m_main.calls.begin(), m_main.calls.end(),
                                    [](const std::string &l) { return l.rfind("message 5 0 ", 0) == 0; }),
                      1);
        }
    }
    // The pane shows another channel meanwhile: the new stream is closed again.
    m_main.sent.clear();
    // The pane has moved on to channel 3 before the answer for channel 2 arrives. The close must
    // name the channel of the late result: one taken from the pane's record would stop the stream
    // the operator is now watching.
    Showing(5, 1, 3);
    Inner_Msg late = Message(MSG_OPEN_VIDEO_RESULT, LOGIC_MSG_NOTIFY, 1);
    late.channel = 2;
    late.param3 = 5;
    late.value = 1;
    m_handle.OnLogicMsgNotify(late);
    ASSERT_EQ(m_main.Sent(MSG_CLOSE_VIDEO_BY_WND), 1u);
    EXPECT_EQ(m_main.Last(MSG_CLOSE_VIDEO_BY_WND)->channel, 2);
    EXPECT_EQ(Live(5)->channel, 3);
}

TEST_F(MonitorHandleTest, ALoginsStatusNotifyRunsTheOnlineActions)
{
    // As the login module answers a login: the store says online, the notify
    // carries the device id and no handle.
    Device(1, true);
    Inner_Msg status = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
    m_handle.OnLogicMsgNotify(status);
    EXPECT_TRUE(m_main.Called("playback 1 0"));
    EXPECT_TRUE(m_main.Called("treemodel 1"));
    // A broken login's notice does take the device out of the playback list and sends a logout.
    // These two checks make sure that a notice without a handle is not taken for one.
    EXPECT_FALSE(m_main.Called("ungroup 1 0 1")) << "the device stays in the playback list";
    EXPECT_EQ(m_main.Sent(MSG_LOGOUT_DEVICE), 0u);
}

TEST_F(MonitorHandleTest, EachLoginReachesTheTVWallOnceWhicheverWayItCame)
{
    // Steps: 'a' the 202 answer with result 0, '1' the answer "was online
    // already", 's' the login module's online notify, 'x' an offline notify
    // (store disconnected, no handle), 'd' the device deleted.
    const struct
    {
        // What counts is whether the wall has been told since the device last went offline or was
        // deleted. In "asxas" each "as" is one login and counts once, and the x between them makes
        // the second count again, so the wall hears twice.
        const char *steps;
        size_t announced;
    } cases[] = {
        {"s", 1},     // start-up and automatic re-login: the notify only
        {"as", 1},    // a requested login: its answer, then the notify
        {"1s", 1},    // nothing new logged in, but nothing told the wall yet
        {"sas", 1},
        {"sxs", 2},   // offline and back
        {"asxas", 2},
        {"sds", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.steps);
        m_main.calls.clear();
        // Makes the handle forget that the device was announced, so that each row starts as if the
        // device were new. The "sds" row relies on the same effect.
        m_handle.DelDevice(1);
        for (const char *step = c.steps; *step; ++step) {
            Device(1, *step != 'x');
            // Device() leaves an offline device as logged out. The x step stands for a dropped
            // connection, so the status is changed to disconnected before the notice is handed
            // over.
            if (*step == 'x')
                CDataCenter::Instance()->SetDevStatus(1, DEV_STATUS_DISCONNECTED);
            if (*step == 'a' || *step == '1') {
                LoginAnswer(Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 1), *step == 'a' ? 0 : 1);
            } else if (*step == 'd') {
                m_handle.DelDevice(1);
            } else {
                Inner_Msg status = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
                m_handle.OnLogicMsgNotify(status);
            }
        }
        EXPECT_EQ(std::count(m_main.calls.begin(), m_main.calls.end(), "tvwall 1"),
                  static_cast<std::ptrdiff_t>(c.announced));
    }
}

TEST_F(MonitorHandleTest, ABrokenLoginLogsOutAndMarksItsPanesForReconnection)
{
    Device(1, true);
    // Three panes that must be told apart: 3 was opened by the operator and is to be reconnected,
    // 4 shows the same device but belongs to a tour, and 7 shows device 2, which did not break.
    Showing(3, 1, 0);
    Showing(4, 1, 1, CPlayWndInfo::OPEN_BY_TOUR);
    Showing(7, 2, 0);
    // As the login module reports a broken login: the store's status first,
    // then the notify with the handle.
    CDataCenter::Instance()->SetDevStatus(1, DEV_STATUS_DISCONNECTED);
    Inner_Msg status = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
    status.value = 77;
    m_handle.OnLogicMsgNotify(status);
    ASSERT_EQ(m_main.Sent(MSG_LOGOUT_DEVICE), 1u);
    // The param and the old handle set this logout apart from an operator's. The login module
    // queues a device logged out as broken for relogin, whereas a plain logout lasts until the
    // next login request.
    EXPECT_EQ(m_main.Last(MSG_LOGOUT_DEVICE)->param, 11);
    EXPECT_EQ(m_main.Last(MSG_LOGOUT_DEVICE)->value, 77);
    EXPECT_EQ(m_main.Sent(MSG_DEVICE_BROKEN), 1u);
    EXPECT_EQ(Live(3)->reconnect, 1);
    EXPECT_EQ(Live(4)->reconnect, 0) << "tour panes are not reopened";
    EXPECT_EQ(Live(7)->reconnect, 0);
    EXPECT_TRUE(m_main.Called("reconnect"));
    EXPECT_TRUE(m_main.Called("alarm 1 7"));
    EXPECT_TRUE(m_main.Called("ungroup 1 0 1"));
}

// The times the handle records for the operator come from the program's
// clock, the one a test sets.
TEST_F(MonitorHandleTest, WhatItRecordsTakesTheProgramsClock)
{
    const QDateTime at(QDate(2031, 7, 9), QTime(8, 5, 3));
    // Holds the program's clock at one moment for the whole test, so the recorded times can be
    // compared for equality without a tolerance.
    ScopedClock clock(at);
    const struct
    {
        const char *what;
        std::function<int64_t()> made;
    } cases[] = {
        {"the login's operation-log line",
         [&] {
             Device(1, false);
             LoginAnswer(Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 1), -1);
             // Returns 0 when no line was written. The row then fails on the comparison, and
             // back() is not called on an empty vector.
             return m_main.logged.empty() ? 0 : m_main.logged.back().value;
         }},
        {"the broken login's alarm",
         [&] {
             Device(1, true);
             CDataCenter::Instance()->SetDevStatus(1, DEV_STATUS_DISCONNECTED);
             Inner_Msg status = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
             status.value = 77;
             m_handle.OnLogicMsgNotify(status);
             return m_main.alarms.empty() ? 0 : m_main.alarms.back().value;
         }},
        {"the opening of an alarm pane",
         [&] {
             Device(1, true);
             CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(0);
             pane->devId = 1;
             pane->channel = 2;
             pane->state = CPlayWndInfo::STATE_LIVE;
             pane->openKind = CPlayWndInfo::OPEN_BY_ALARM;
             Inner_Msg result = Message(MSG_OPEN_VIDEO_RESULT, LOGIC_MSG_NOTIFY, 1);
             result.channel = 2;
             result.param3 = 0;
             // The open kind in value selects the set of panes, so pane 0 in param3 means the
             // first alarm pane here and not live pane 0.
             result.value = CPlayWndInfo::OPEN_BY_ALARM;
             m_handle.OnLogicMsgNotify(result);
             return pane->openTime;
         }},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.made(), at.toSecsSinceEpoch()) << c.what;
}

TEST_F(MonitorHandleTest, ARecordingStopKeepsOrClearsTheButtonAndIndexesItsFile)
{
    Device(1, true);
    Showing(5, 1, 2);
    QTemporaryDir folder;
    const struct
    {
        // Reason 1 is the one after which the recording goes on: the store, the pane and the
        // button stay on and the icon keeps its recording image. After the others all four go
        // back. The 1000-byte file is the one expected to be removed.
        int reason;
        int bytes;
        bool recording;
        bool kept;
    } cases[] = {{1, 4000, true, true}, {2, 4000, false, true}, {0, 1000, false, false}, {3, 4000, false, true}};
    for (const auto &c : cases) {
        m_main.calls.clear();
        // Each row uses the same name. Opening with WriteOnly truncates the file or makes it anew,
        // so the size is exactly the row's even if the last row left its file behind or had it
        // removed.
        QFile file(folder.filePath(QStringLiteral("00_a.h264")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        Inner_Msg stop = Message(MSG_LOCAL_RECORD_STOP, LOGIC_MSG_NOTIFY, 1);
        stop.channel = 2;
        stop.param = c.reason;
        std::strcpy(stop.text, "00_a.h264");
        // The text field carries two strings, the file name from byte 0 and the folder from byte
        // 256. The cast gives Copy() an array of 256 characters, so the size it sees is that of
        // the second part and not of the whole field.
        FixedText::Copy(reinterpret_cast<char(&)[256]>(stop.text[256]), folder.path().toUtf8());
        m_handle.OnLogicMsgNotify(stop);
        EXPECT_EQ(CDataCenter::Instance()->GetLocalRecord("1:2"), c.recording);
        EXPECT_EQ(Live(5)->recording, c.recording ? 1 : 0);
        EXPECT_TRUE(m_main.Called("button 5 1 " + std::to_string(c.recording ? 1 : 0))) << c.reason;
        EXPECT_EQ(file.exists(), c.kept) << c.reason;
        // The channel's icon follows the recording, also when a video
        // exception (reason 3) ended it.
        EXPECT_TRUE(m_main.Called("channelicon 2 " + std::to_string(c.recording ? 3 : 2) + " 0 0")) << c.reason;
    }
}

// The operator hears of every snapshot and every recording started or
// stopped through the status line, failures included.
TEST_F(MonitorHandleTest, SnapshotAndRecordingOutcomesReachTheStatusLine)
{
    Device(1, true);
    Showing(5, 1, 2);
    QString channel;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(1));
        ASSERT_TRUE(device);
        // Falls back to the address when the device has no name, so the expected text holds
        // whichever of the two AddDevice() filled in. The inner block lets go of the device before
        // the first message is handled.
        const QString name = qstrlen(device->name) ? QString::fromUtf8(device->name) : QString::fromUtf8(device->address);
        channel = name + QLatin1Char(':') + Tr("Channel") + QStringLiteral("3");
    }
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("gate.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4);
    file.close();

    Inner_Msg shot = Message(MSG_CAPTURE_RESULT, LOGIC_MSG_NOTIFY, 1);
    shot.channel = 2;
    shot.result = -2;
    m_handle.OnLogicMsgNotify(shot);
    // The expected text is made by the same conversion function, so this checks that the reason
    // reaches the status line and not how it is worded.
    EXPECT_TRUE(m_main.Called("status " + ConvertCaptureNotify(shot).toStdString()));
    shot.result = 0;
    FixedText::Copy(shot.text, picture.toUtf8());
    m_handle.OnLogicMsgNotify(shot);
    EXPECT_TRUE(m_main.Called("status " + Tr("Tip.Snapshot saved: %1").arg(picture).toStdString()));

    const struct
    {
        int type;
        bool recording;
        const char *key;
    } cases[] = {
        {MSG_START_LOCAL_RECORD, true, "Tip.Recording started: %1"},
        {MSG_START_LOCAL_RECORD, false, "Tip.Recording could not start: %1"},
        {MSG_STOP_LOCAL_RECORD, false, "Tip.Recording stopped: %1"},
    };
    for (const auto &c : cases) {
        m_main.calls.clear();
        // The response says nothing about the outcome. The first two rows differ only in this
        // store entry, and it alone decides whether the operator reads that the recording started
        // or that it could not.
        CDataCenter::Instance()->SetLocalRecord("1:2", c.recording);
        Inner_Msg request = Message(c.type, LOGIC_MSG_REQUEST, 1);
        request.channel = 2;
        // For recording requests parkKey carries the pane number, which is how the answer finds
        // the button of pane 5.
        request.parkKey = 5;
        Inner_Msg response = request;
        response.kind = LOGIC_MSG_RESPONSE;
        m_handle.OnLogicMsgAck(request, response);
        EXPECT_TRUE(m_main.Called("button 5 1 " + std::to_string(c.recording ? 1 : 0))) << c.key;
        EXPECT_TRUE(m_main.Called("status " + Tr(c.key).arg(channel).toStdString())) << c.key;
    }
}

// A manual recording starts in the format the settings name (0 raw, 1 AVI).
TEST_F(MonitorHandleTest, ALocalRecordingStartsInTheSettingsFormat)
{
    Device(1, true);
    Showing(0, 1, 2, CPlayWndInfo::OPEN_BY_OPERATOR);
    // The settings belong to a singleton, so the format found here is put back at the end. Trying
    // 1 and then 0 shows that the setting is read at each start and not remembered from an earlier
    // one.
    const int saved = CDataCenter::Instance()->m_sysConfig.storage.RecordType;
    for (int recordType : {1, 0}) {
        CDataCenter::Instance()->m_sysConfig.storage.RecordType = recordType;
        m_main.sent.clear();
        m_handle.StartLocalRecord(CGlobalAppData::Instance()->GetPlayWndInfo(0));
        ASSERT_EQ(m_main.Sent(MSG_START_LOCAL_RECORD), 1u);
        EXPECT_EQ(m_main.sent.back().param, recordType);
    }
    CDataCenter::Instance()->m_sysConfig.storage.RecordType = saved;
}

TEST_F(MonitorHandleTest, EachPtzCommandBecomesItsRequest)
{
    Device(1, true);
    Showing(0, 1, 2);
    CGlobalAppData::Instance()->activeWnd = 0;
    using C = PtzCommand;
    const struct
    {
        PtzCommand command;
        // For the wiper and the light the value is a switch: 1 becomes param2 1, and 0 becomes
        // param2 2. A row whose type is 0 expects that the command sends nothing at all.
        int value;
        int type, param, param2;
    } cases[] = {
        {C::Wiper, 1, MSG_PTZ_FUNCTION_EXTERN, 54, 1}, {C::Light, 0, MSG_PTZ_FUNCTION_EXTERN, 53, 2},
        {C::Left, 0, MSG_PTZ_DIRECTION, 2, 8},         {C::ZoomOut, 1, MSG_PTZ_CAMERA, 5, 8},
        {C::GotoPreset, 1, 0, 0, 0},                   {C::ListPresets, 0, 0, 0, 0},
        {C::StartAutoScan, 0, MSG_PTZ_FUNCTION_EXTERN, 40, 0},
    };
    for (const auto &c : cases) {
        m_main.sent.clear();
        m_handle.SendPTZCOmmand(c.command, c.value, 0);
        if (c.type == 0) {
            EXPECT_TRUE(m_main.sent.empty()) << ToInt(c.command);
            continue;
        }
        ASSERT_EQ(m_main.sent.size(), 1u) << ToInt(c.command);
        EXPECT_EQ(m_main.sent[0].type, c.type);
        EXPECT_EQ(m_main.sent[0].param, c.param);
        EXPECT_EQ(m_main.sent[0].param2, c.param2);
        // The command names no channel. It is taken from the active pane, which shows channel 2 of
        // device 1.
        EXPECT_EQ(m_main.sent[0].channel, 2);
    }
}

TEST_F(MonitorHandleTest, AnAlarmLinkageWithoutItsWindowsIsFreedAllTheSame)
{
    Alarm_Link_Info info;
    info.devId = 1;
    info.linkage = std::make_unique<XMLAlarmType>(1);
    info.linkage->m_emap = 1;
    // Hands the linkage, held by a unique_ptr, over to the store and gives back the id under which
    // it waits. The message then carries this id in its channel field, so that field is not a
    // camera channel here.
    const uint32_t id = CGlobalAppData::Instance()->PushAlarmLinkInfo(info);
    Inner_Msg link = Message(MSG_ALARM_LINK_VIDEO, LOGIC_MSG_NOTIFY, 1);
    link.channel = static_cast<int32_t>(id);
    link.param2 = 1;
    m_handle.OnLogicMsgNotify(link);
    Alarm_Link_Info left;
    // A result other than 0 means that there is nothing under the id any more. The handle must
    // take the entry out even with no pop-up and no e-map set, or it would stay in the store with
    // its linkage.
    EXPECT_NE(CGlobalAppData::Instance()->PopAlarmLinkInfo(id, left), 0) << "taken and destroyed";
    EXPECT_TRUE(m_main.calls.empty());
}

TEST_F(MonitorHandleTest, TheRecordButtonReportsWhyARecordingCannotStart)
{
    QTemporaryDir folders;
    const QString full = folders.filePath(QStringLiteral("full"));
    QDir().mkpath(full);
    // A file system of 256 KB gives a full disk without filling a real one. Mounting needs rights
    // that a test run may lack, in which case the test is skipped and does not fail.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount
    {
        QByteArray path;
        // Runs on each way out of the test, a failed ASSERT included. The guard is declared after
        // the temporary folder and so is destroyed before it, which frees the mount point before
        // the folder is removed. MNT_DETACH lets go of it even while something still uses it.
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(full)};
    Device(1, true);
    Showing(5, 1, 2);
    storage_config_t &storage = CDataCenter::Instance()->m_sysConfig.storage;
    storage.isCover = false;
    const struct
    {
        // An empty path gives -1 and a full disk -2, both with nothing sent. The last row has an
        // empty path as well but is recording already: the button then means stop, which needs no
        // folder, so it returns 0.
        QString folder;
        bool recording;
        int result;
        int sent;
    } cases[] = {
        {QString(), false, -1, 0},
        {full, false, -2, 0}, // full, and old recordings may not go
        {folders.path(), false, 0, MSG_START_LOCAL_RECORD},
        {QString(), true, 0, MSG_STOP_LOCAL_RECORD},
    };
    for (const auto &c : cases) {
        m_main.sent.clear();
        storage.HandleRecordPath = c.folder;
        CDataCenter::Instance()->SetLocalRecord("1:2", c.recording);
        EXPECT_EQ(m_handle.SwitchLocalRecord(5), c.result) << c.folder.toStdString();
        ASSERT_EQ(m_main.sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(m_main.sent[0].type, c.sent);
            EXPECT_EQ(m_main.sent[0].parkKey, 5u);
        }
    }
}

namespace {

// An alarm pop-up and e-map window that record each call with its thread.
class ThreadRecordingPeers : public IAlarmVideoPopup, public IEmapWindow
{
public:
    void DealWithAlarmLink(const Alarm_Link_Info &info) override
    {
        Record("link " + std::to_string(info.devId) + " " + std::to_string(info.channel) + " "
               + std::to_string(info.linkage != nullptr));
    }
    void OpenAlarmLinkVideoInside(long devId, int channel, int value, int wndNo, bool snapshot, const char *text,
                                  int snapshotKind) override
    {
        Record("open " + std::to_string(devId) + " " + std::to_string(channel) + " " + std::to_string(value) + " "
               + std::to_string(wndNo) + " " + std::to_string(snapshot) + " " + text + " "
               + std::to_string(snapshotKind));
    }
    void DealEmapAlarm(unsigned long devId, int channel, int alarmType, int start) override
    {
        Record("emap " + std::to_string(devId) + " " + std::to_string(channel) + " " + std::to_string(alarmType)
               + " " + std::to_string(start));
    }
    void AllAlarmMiss(unsigned long devId, int alarmInputs) override
    {
        Record("miss " + std::to_string(devId) + " " + std::to_string(alarmInputs));
    }

    std::vector<std::string> calls;
    // Runs parallel to calls: entry n is the thread that made call n. There is no lock, as the
    // calls are expected on the GUI thread alone.
    std::vector<QThread *> threads;

private:
    void Record(const std::string &call)
    {
        calls.push_back(call);
        threads.push_back(QThread::currentThread());
    }
};

} // namespace

TEST_F(MonitorHandleTest, ThePopupAndTheEmapAreReachedOnTheGuiThreadOnly)
{
    ThreadRecordingPeers peers;
    m_handle.SetAlarmPopup(&peers);
    m_handle.SetEmap(&peers);
    Device(1, true);
    CDataCenter::Instance()->m_sysConfig.alarm.PopDialog = true;
    CDataCenter::Instance()->m_sysConfig.alarm.PopEmap = true;

    // What the message thread hands the handle: an alarm linkage shown on
    // the e-map, a device gone offline, a parked alarm-pane open whose login
    // was answered.
    auto handleOnMessageThread = [&] {
        Alarm_Link_Info info;
        info.devId = 1;
        info.channel = 2;
        info.alarmType = 1;
        // The linkage is what asks for the e-map; without m_emap set to 1 there would be no "emap"
        // line to wait for.
        info.linkage = std::make_unique<XMLAlarmType>(1);
        info.linkage->m_emap = 1;
        Inner_Msg link = Message(MSG_ALARM_LINK_VIDEO, LOGIC_MSG_NOTIFY, 1);
        link.channel = static_cast<int32_t>(CGlobalAppData::Instance()->PushAlarmLinkInfo(info));
        link.param2 = 1;
        CDataCenter::Instance()->SetDevStatus(1, DEV_STATUS_LOGGED_OUT);
        Inner_Msg offline = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
        Inner_Msg open = Message(MSG_OPEN_VIDEO, LOGIC_MSG_NOTIFY, 1);
        open.channel = 3;
        open.param2 = CPlayWndInfo::OPEN_BY_ALARM;
        open.value = 1;
        // The numbers differ on purpose so that a mix-up shows in the recorded line: value2 4
        // comes out as the pane, value3 9 as the value, and param3 15 as the snapshot kind in
        // "open 1 3 9 4 1 cam 15".
        open.value2 = 4;
        open.value3 = 9;
        open.param3 = 15;
        FixedText::Copy(open.text, "cam");
        Inner_Msg login = Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, 1);
        // Parks the open as OpenAlarmVideo() would for a device not logged in. The login request
        // has to carry the returned key, or its answer would not find the open.
        login.parkKey = m_handle.PushOriginalMsg(open);
        // The thread uses the messages above by reference, so it must have ended before this
        // lambda returns. The checks that follow also read m_main.calls, which that thread writes.
        ScopedThread messageThread([&] {
            m_handle.OnLogicMsgNotify(link);
            m_handle.OnLogicMsgNotify(offline);
            LoginAnswer(login, 0);
        });
    };

    handleOnMessageThread();
    EXPECT_TRUE(peers.calls.empty()) << "queued, not called";
    EXPECT_TRUE(m_main.Called("showpopup"));
    EXPECT_TRUE(m_main.Called("showemap"));
    ASSERT_TRUE(WaitUntil([&] {
        // The test body runs on the GUI thread with no event loop going, so the queued calls run
        // only when events are processed here.
        QCoreApplication::processEvents();
        return peers.calls.size() >= 4;
    }));
    // The order is that of the three messages: the linkage gives the pop-up call and then the
    // e-map call, the offline notice gives "miss", and the login's answer gives "open".
    const std::vector<std::string> expected = {"link 1 2 1", "emap 1 2 1 1", "miss 1 2", "open 1 3 9 4 1 cam 15"};
    EXPECT_EQ(peers.calls, expected);
    for (QThread *thread : peers.threads)
        EXPECT_EQ(thread, qApp->thread());

    // A queued call reaches the window set when it runs: none once removed.
    peers.calls.clear();
    handleOnMessageThread();
    // The calls were queued while the windows were still set and find none when they run. A
    // pointer taken at the time of queuing would reach a window that may be destroyed by then.
    m_handle.SetAlarmPopup(nullptr);
    m_handle.SetEmap(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(peers.calls.empty());
}

// An alarm pane's open for a device not logged in waits for the login, and
// the pop-up gets back what the open carried; once the device is logged in
// the pane is taken at once, and a close frees it.
TEST_F(MonitorHandleTest, AnAlarmPaneOpenWaitsForTheLoginAndReachesThePopupWithWhatItCarried)
{
    ThreadRecordingPeers peers;
    m_handle.SetAlarmPopup(&peers);
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(4);
    ASSERT_NE(pane, nullptr);
    pane->Reset();
    Device(1, false);

    m_handle.OpenAlarmVideo(1, 3, 9, 4, true, "cam", 15);
    ASSERT_EQ(m_main.sent.size(), 1u);
    const Inner_Msg login = m_main.sent[0];
    EXPECT_EQ(login.type, MSG_LOGIN_DEVICE);
    EXPECT_NE(login.parkKey, 0u);
    EXPECT_EQ(pane->state, CPlayWndInfo::STATE_IDLE) << "the pane waits for the login";
    Device(1, true);
    LoginAnswer(login, 0);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return !peers.calls.empty();
    }));
    // The same values in the same order as given to OpenAlarmVideo(), with the snapshot flag true
    // as 1. All of them had to travel through the parked message.
    EXPECT_EQ(peers.calls, std::vector<std::string>{"open 1 3 9 4 1 cam 15"});
    EXPECT_EQ(m_handle.ParkedCount(), 0u);

    m_main.sent.clear();
    // Device 1 is online by now, so the open goes out directly: no login request, nothing parked,
    // and the pane is live when the call returns.
    m_handle.OpenAlarmVideo(1, 3, 9, 4, false, nullptr, 15);
    ASSERT_EQ(m_main.sent.size(), 1u);
    EXPECT_EQ(m_main.sent[0].type, MSG_OPEN_VIDEO);
    EXPECT_EQ(m_main.sent[0].param2, CPlayWndInfo::OPEN_BY_ALARM);
    EXPECT_EQ(pane->state, CPlayWndInfo::STATE_LIVE);
    EXPECT_EQ(pane->openKind, CPlayWndInfo::OPEN_BY_ALARM);
    EXPECT_TRUE(m_handle.CloseAlarmVideo(4));
    const Inner_Msg *close = m_main.Last(MSG_CLOSE_VIDEO_BY_WND);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->param, 4);
    EXPECT_EQ(close->param3, CPlayWndInfo::OPEN_BY_ALARM) << "closed as an alarm pane";
    EXPECT_EQ(pane->state, CPlayWndInfo::STATE_IDLE);
    EXPECT_FALSE(m_handle.CloseAlarmVideo(4)) << "nothing left to close";
    EXPECT_EQ(m_main.Sent(MSG_CLOSE_VIDEO_BY_WND), 1u);
    // peers is local to this test, while the handle is a member of the fixture and is destroyed
    // later. Taking the pointer back keeps the handle from holding one to a dead object.
    m_handle.SetAlarmPopup(nullptr);
}

// The e-map's hot spots know two kinds: alarm inputs (0) and video channels
// (1, for motion, blind and loss); other alarm types never reach the map.
TEST_F(MonitorHandleTest, TheEmapTakesAlarmInputsAsType0AndVideoAlarmsAsType1)
{
    ThreadRecordingPeers peers;
    m_handle.SetAlarmPopup(&peers);
    m_handle.SetEmap(&peers);
    Device(1, true);
    const struct
    {
        int alarmType;
        const char *emap; // nullptr: no call
    } cases[] = {
        {4, nullptr}, {0, "emap 1 2 0 1"}, {1, "emap 1 2 1 1"}, {2, "emap 1 2 1 1"}, {3, "emap 1 2 1 1"},
    };
    // Collects the calls of all rows and is compared once after the loop, so the order across rows
    // is checked too. The row without an e-map call comes first, which leaves a wrongly queued one
    // time to arrive before the wait ends.
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        Alarm_Link_Info info;
        info.devId = 1;
        info.channel = 2;
        info.alarmType = c.alarmType;
        info.linkage = std::make_unique<XMLAlarmType>(1);
        info.linkage->m_emap = 1;
        Inner_Msg link = Message(MSG_ALARM_LINK_VIDEO, LOGIC_MSG_NOTIFY, 1);
        link.channel = static_cast<int32_t>(CGlobalAppData::Instance()->PushAlarmLinkInfo(info));
        link.param2 = 1;
        m_handle.OnLogicMsgNotify(link);
        expected.push_back("link 1 2 1");
        if (c.emap)
            expected.push_back(c.emap);
    }
    // The calls are queued in order: the last pop-up call comes after every
    // e-map call before it.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return peers.calls.size() >= expected.size();
    }));
    EXPECT_EQ(peers.calls, expected);
    m_handle.SetAlarmPopup(nullptr);
    m_handle.SetEmap(nullptr);
}

// A failed snapshot of the operator's is told on the pane he took it from
// (the active one when it shows the channel, else the first that does); an
// alarm's snapshot and a saved one show nothing.
TEST_F(MonitorHandleTest, AFailedSnapshotSaysWhyOnItsPane)
{
    Device(1, true);
    for (int n : {2, 3, 5, 9})
        Live(n)->Reset();
    Showing(3, 1, 2);
    Showing(5, 1, 2);
    Showing(9, 1, 1);
    const struct
    {
        // Panes 3 and 5 show the snapshot's channel, 9 shows another and 2 shows nothing. Active 5
        // gets the message itself; with 9 or 2 active it goes to pane 3, the first that fits. The
        // row of kind 11 still expects its status line.
        int active;
        int kind;
        int result;
        int pane; // -1: no message
    } cases[] = {
        {5, 14, kCaptureNoPicture, 5}, {9, 14, kCaptureNoPicture, 3}, {2, 14, -1, 3},
        {5, 11, kCaptureNoPicture, -1}, {5, 14, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.kind << " " << c.result);
        m_main.calls.clear();
        CGlobalAppData::Instance()->activeWnd = c.active;
        Inner_Msg shot = Message(MSG_CAPTURE_RESULT, LOGIC_MSG_NOTIFY, 1);
        shot.channel = 2;
        shot.param = c.kind;
        shot.result = c.result;
        m_handle.OnLogicMsgNotify(shot);
        // Every failure also reaches the status line.
        std::vector<std::string> expected;
        if (c.result != 0)
            expected.push_back("status " + ConvertCaptureNotify(shot).toStdString());
        if (c.pane >= 0)
            expected.push_back("message " + std::to_string(c.pane) + " 0 " + ConvertMsgResult(shot).toStdString());
        // Compares everything that was called, so a message on a second pane or a line for a saved
        // snapshot fails the row. The order counts as well: first the status line, then the pane.
        EXPECT_EQ(m_main.calls, expected);
    }
    // The active pane and the pane records live in the singleton, so they are put back for the
    // tests that run afterwards.
    CGlobalAppData::Instance()->activeWnd = 0;
    for (int n : {3, 5, 9})
        Live(n)->Reset();
}
