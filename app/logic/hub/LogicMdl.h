#pragma once

#include "LogicBootstrap.h"
#include "ProcessBase.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// The application's callback for messages addressed to it (module 6): the
// message's first 600 bytes and the registered user pointer. The result is
// not used.
typedef int (*LogicCallback)(Inner_Msg &msg, void *user);

// The logic hub: the one entry of the user interface into the logic engine
// and its one exit back. It owns the five module threads (live view, device
// login, configuration and PTZ, voice talk, playback), routes application
// messages to them by type range, forwards requests and responses between
// modules, fans a broken-device notice out to the stream modules and hands
// everything addressed to the application to the registered callback, on the
// hub's own thread.
class CLogicMdl : public CProcessBase
{
public:
    // Makes the module of an id (1 live view, 7 login, 4 configuration,
    // 2 talk, 3 playback) with the hub as its parent; null gives the default
    // module of that id.
    using ModuleFactory = std::function<CProcessBase *(int32_t moduleId, CLogicMdl *hub)>;

    // Creates the modules (live view, login, configuration, talk, playback),
    // starts their threads in that order, then the hub's own.
    CLogicMdl();
    explicit CLogicMdl(const ModuleFactory &makeModule);

    // StopAll without limit, then deletes the modules, the login module
    // last. Queued messages are dropped unanswered.
    ~CLogicMdl() override;

    // Sets the stop flags of the hub's thread, the modules' threads and their
    // helper threads, has the modules' close plug-in calls made on a thread
    // of the close's own (TakeClosePluginCalls, at the first call), then
    // waits for them all within one budget of timeout_ms (-1: without
    // limit); this thread makes no plug-in call. True when every one has
    // ended; the hub no longer calls the application callback either way.
    bool StopAll(int timeout_ms);
    // Deletes hub when StopAll(timeout_ms) ends all its threads. Otherwise
    // the hub and its modules are kept (never deleted under a running
    // thread), logged and counted as left behind, so that no plug-in is
    // unloaded; ReapLeftBehind deletes them once their threads have ended.
    static void Dispose(CLogicMdl *hub, int timeout_ms);
    // Deletes the kept hubs whose threads have all ended; how many are left.
    static int ReapLeftBehind();
    // Waits without limit for the threads of the kept hubs and deletes them.
    static void EndLeftBehind();

    // Entry of the application: a copy with src 6 and dst by type range goes
    // to the hub's queue. The caller has already numbered its requests.
    int PushAppMsg(const Inner_Msg &msg);
    // Registers the application callback and its user pointer (a later call
    // replaces both). Once it returns, the callback it replaced is not
    // running and is not called again.
    void SetLogicCallback(LogicCallback callback, void *user);

    // The module of an id, or null for an id that names no module.
    CProcessBase *Module(int32_t moduleId) const;

    // The process's hub, created (with its threads) on the first call, its
    // modules made by makeModule; a later call's makeModule is not used.
    static CLogicMdl *GetLogicMdl(const ModuleFactory &makeModule = ModuleFactory());
    // The process's hub, or null when none exists; never makes one.
    static CLogicMdl *PeekLogicMdl();
    // Disposes of the process's hub when one exists; a later GetLogicMdl
    // makes a new one.
    static void DeleteLogicMdl(int timeout_ms = CLogicBootstrap::kStopWaitMs);

protected:
    int DispatchMsg(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &msg) override;
    // Nothing is handled here: every request routed to the hub is answered -1.
    int DealWithOneRequest(Logic_Msg &msg) override;

private:
    void CreateModules(const ModuleFactory &makeModule);

    // Indexed by module id; null where an id names no module.
    std::array<CProcessBase *, 8> m_modules{};
    // Set by the first StopAll, which takes the modules' close plug-in calls.
    std::atomic<bool> m_closeCallsTaken{false};
    // Runs them on the thread below, which runs nothing else.
    static unsigned long RunClosePluginCalls(void *user);
    std::vector<std::function<void()>> m_closeCalls;
    CMyThread m_closeThread;
    std::mutex m_callbackMutex;
    LogicCallback m_callback = nullptr;
    void *m_callbackUser = nullptr;
};
