#pragma once

#include "AppMsgDispatch.h"
#include "AppReceivers.h"
#include "LogicBootstrap.h"
#include "LogicMsg.h"
#include "LogicScript.h"
#include "LogicTips.h"
#include "WindowTokens.h"

#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The headless driver of the logic engine: runs the logic's start order over
// a run-time tree, then a script of messages, printing every answer and
// notification the application receives as one line.
//
// Script commands (one a line, # starts a comment):
//   device id=N addr=A port=P [user=U] [password=W] [fac=F] [login=T] [type=T] [name=S] [channels=N] [alarmin=N]
//       puts a device into the store (in memory)
//   send TYPE [kind=request|notify] [dev=N] [channel=N] [param=N] [param2=N] [param3=N]
//        [value=N] [value2=N] [value3=N] [result=N] [park=N] [text=S]
//       TYPE is a code (202) or a name (MSG_LOGIN_DEVICE); the kind defaults to the type's;
//       a value @FIELD takes that field of the message the last wait matched (value=@value)
//   wait answer|notify|any TYPE [field=N ...] [timeout=ms]
//       waits for a line not matched by an earlier wait; fails the script on time-out
//   absent answer|notify|any TYPE [field=N ...] [for=ms]
//       fails the script when such a line arrives within the time (default 1000 ms)
//   show dev=N      prints the store's record, status, channel names and talk formats
//   play id=N dev=N [channel=N] from=T to=T [window=W]
//       stores a playback by time (seconds since 1970) under play id N for 403-406
//   sleep ms        (the panes go on taking pictures meanwhile)
//   shot pane=N file=F.png   writes what live pane N (0-63) shows
// In send, pane=N puts the drawing surface of live pane N into handle: the
// tool has a live container of 64 panes of its own, on the offscreen
// platform when no other is chosen.
//   quit
// Output lines: "answer ...", "notify ...", "sent ...", "device ...", "show ...",
// "ok ...", "fail ...", "tips ...", "error ...".
class CViewPane;

class CLogicCtl : private IMonitorHandleReceiver, private ILogicTips
{
public:
    struct Options
    {
        QString tree;        // an existing run-time tree (root of bin/, User/); empty: a staged one
        QString sdkDir;      // copied into a staged tree's bin/SDK; empty: <program folder>/SDK
        QString user = QStringLiteral("admin");
        int waitMs = 30000;  // default time-out of wait
    };

    CLogicCtl(const Options &options, std::ostream &out);
    ~CLogicCtl() override;
    CLogicCtl(const CLogicCtl &) = delete;
    CLogicCtl &operator=(const CLogicCtl &) = delete;

    // Prepares the tree and the store and starts the logic; false with a
    // printed error when it cannot.
    bool Start();
    // Runs the script: 0 when it ran to its end, 1 when a wait or an absent
    // failed, 2 for a malformed line.
    int RunScript(std::istream &in);
    // Stops the logic (the plug-ins last) and releases the tree.
    void Stop();

private:
    struct Seen
    {
        std::string kind;
        Inner_Msg msg;
        bool taken = false;
    };

    static int Tap(Inner_Msg &msg, void *user);
    void Record(const char *kind, const Inner_Msg &msg);
    void Print(const std::string &line);

    bool StageTree(QString &appDir);
    int RunLine(const LogicScriptLine &line);
    int DoDevice(const LogicScriptLine &line);
    int DoSend(const LogicScriptLine &line);
    int DoWait(const LogicScriptLine &line, bool absent);
    int DoShow(const LogicScriptLine &line);
    int DoShot(const LogicScriptLine &line);
    // The drawing surface of live pane n (0-63), or null.
    WindowToken PaneSurface(int64_t n);
    int DoPlay(const LogicScriptLine &line);
    int Fail(const std::string &what);

    // IMonitorHandleReceiver: the alarm handle's linkage notifications.
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    // ILogicTips
    void ShowWarning(const QString &text, const QString &title) override;

    Options m_options;
    std::ostream &m_out;
    std::mutex m_outMutex;
    std::unique_ptr<QTemporaryDir> m_staged;
    std::unique_ptr<CAppMsgDispatch> m_dispatch;
    std::unique_ptr<CLogicBootstrap> m_bootstrap;
    std::unique_ptr<CViewPane> m_panes;
    bool m_started = false;

    std::mutex m_seenMutex;
    std::condition_variable m_seenAdded;
    std::vector<Seen> m_seen;
    Inner_Msg m_lastWaited;
    bool m_hasLastWaited = false;
};

// One message as the line logicctl prints for it.
std::string FormatLogicMsg(const char *kind, const Inner_Msg &msg);
