/*
 * Routes messages between the application and the five logic modules and controls the lifetime of
 * their threads. An application message enters by PushAppMsg, waits in the hub's queue and reaches
 * DispatchMsg, which passes it to a module's queue, to the registered callback or to the hub's own
 * handlers. Closing goes through Dispose and StopAll: a hub that stops in time is deleted, any
 * other joins a process-wide list that ReapLeftBehind and EndLeftBehind empty.
 */
#include "LogicMdl.h"

#include "BareModule.h"
#include "ConfigureMdl.h"
#include "DevTalkMdl.h"
#include "LazyInstance.h"
#include "LogicMsgTable.h"
#include "LoginDeviceMdl.h"
#include "PlayBackMdl.h"
#include "RealPlayMdl.h"

#include "LogicLog.h"

#include <algorithm>
#include <vector>

namespace {

CLazyInstance<CLogicMdl> g_logicMdl;
// Hubs whose threads did not end at their close, kept reachable until they
// do (EndLeftBehind waits for them at the program's end).
std::mutex g_hubsLeftBehindMutex;
// The list is allocated once and never freed, so it stays usable while static objects are
// destroyed at exit. Callers hold g_hubsLeftBehindMutex.
std::vector<CLogicMdl *> &HubsLeftBehind()
{
    static auto *hubs = new std::vector<CLogicMdl *>;
    return *hubs;
}

// Creation, start and stop order of the modules.
constexpr int32_t kModuleOrder[] = {MODULE_REAL_PLAY, MODULE_LOGIN_DEVICE, MODULE_CONFIGURE, MODULE_DEV_TALK,
                                    MODULE_PLAYBACK};

// Guards the index into m_modules: the ids 1, 2, 3, 4 and 7 pass, while 0, 5, 6, negative and
// large ones never reach the array of 8.
bool IsModuleId(int32_t id)
{
    for (int32_t module : kModuleOrder)
        if (module == id)
            return true;
    return false;
}

} // namespace

CLogicMdl::CLogicMdl() : CLogicMdl(ModuleFactory()) {}

CLogicMdl::CLogicMdl(const ModuleFactory &makeModule) : CProcessBase(nullptr, true)
{
    CreateModules(makeModule);
    // No thread starts before the table is complete, since a running module may send a message to
    // another one through the hub.
    for (int32_t id : kModuleOrder)
        m_modules[static_cast<size_t>(id)]->StartThread();
    StartThread();
}

void CLogicMdl::CreateModules(const ModuleFactory &makeModule)
{
    for (int32_t id : kModuleOrder) {
        CProcessBase *module = makeModule ? makeModule(id, this) : nullptr;
        if (!module) {
            if (id == MODULE_LOGIN_DEVICE)
                module = new CLoginDeviceMdl(this);
            else if (id == MODULE_REAL_PLAY)
                module = new CRealPlayMdl(this);
            else if (id == MODULE_PLAYBACK)
                module = new CPlayBackMdl(this);
            else if (id == MODULE_CONFIGURE)
                module = new CConfigureMdl(this);
            else if (id == MODULE_DEV_TALK)
                module = new CDevTalkMdl(this);
            else
                module = new CBareModule(this);
        }
        // The table owns the module from here until the destructor deletes it.
        m_modules[static_cast<size_t>(id)] = module;
    }
}

CLogicMdl::~CLogicMdl()
{
    // Every thread has to be down before the first delete; a module still running could otherwise
    // reach a deleted one.
    StopAll(-1);
    for (int32_t id : kModuleOrder)
        if (id != MODULE_LOGIN_DEVICE)
            delete m_modules[static_cast<size_t>(id)];
    delete m_modules[MODULE_LOGIN_DEVICE];
    m_modules.fill(nullptr);
}

// May be called repeatedly on the same hub: ReapLeftBehind polls with a timeout of 0, which sets
// the flags again and reports whether anything still runs.
bool CLogicMdl::StopAll(int timeout_ms)
{
    // Every flag first, so that the threads end side by side and one that
    // hangs does not hold back the others' stop; then the device waits of
    // what the modules started end, so that their threads can. A plug-in
    // call may not return: none is made here but on the close's own thread,
    // which the budget covers like the others.
    const ThreadsLeftBehind::Budget none(0);
    StopThread(0);
    for (int32_t id : kModuleOrder) {
        m_modules[static_cast<size_t>(id)]->StopThread(0);
        m_modules[static_cast<size_t>(id)]->StopHelperThreads(none);
    }
    // exchange returns the old value, so only the first call gets in. m_closeCalls is filled
    // before the thread starts and not changed afterwards, which is why RunClosePluginCalls reads
    // it without a lock.
    if (!m_closeCallsTaken.exchange(true)) {
        for (int32_t id : kModuleOrder)
            if (std::function<void()> calls = m_modules[static_cast<size_t>(id)]->TakeClosePluginCalls())
                m_closeCalls.push_back(std::move(calls));
        if (!m_closeCalls.empty()) {
            m_closeThread.SetThreadProcess(RunClosePluginCalls, this);
            m_closeThread.start();
        }
    }
    // All the waits below share this budget: of 3000 ms, a hub thread that takes 1000 leaves about
    // 2000 for the modules, their helpers and the close thread together.
    const ThreadsLeftBehind::Budget budget(timeout_ms);
    const char *stuck = nullptr;
    if (!StopThread(budget.LeftMs()))
        stuck = "the logic hub's thread";
    for (int32_t id : kModuleOrder) {
        CProcessBase *module = m_modules[static_cast<size_t>(id)];
        // The stop stands before the test of stuck, so it runs for every module even after one has
        // failed; stuck keeps the first name for the log.
        if (!module->StopThread(budget.LeftMs()) && !stuck)
            stuck = "a logic module's thread";
        if (!module->StopHelperThreads(budget) && !stuck)
            stuck = "a logic module's helper thread";
    }
    if (!budget.Wait(m_closeThread) && !stuck)
        stuck = "the thread of the close's plug-in calls";
    if (!stuck)
        return true;
    qCWarning(lcLogic).noquote() << "close:" << stuck << "is still running after" << budget.Total() << "ms";
    return false;
}

// Makes the calls in module order; one that does not return holds back those after it and the end
// of this thread.
unsigned long CLogicMdl::RunClosePluginCalls(void *user)
{
    for (const std::function<void()> &calls : static_cast<CLogicMdl *>(user)->m_closeCalls)
        calls();
    return 0;
}

void CLogicMdl::Dispose(CLogicMdl *hub, int timeout_ms)
{
    if (!hub)
        return;
    ReapLeftBehind();
    if (hub->StopAll(timeout_ms)) {
        delete hub;
        return;
    }
    // Counted before the hub joins the list, so that a ReapLeftBehind on another thread cannot
    // report its end before it was noted.
    ThreadsLeftBehind::Note("the logic hub or one of its modules", timeout_ms);
    std::lock_guard<std::mutex> lock(g_hubsLeftBehindMutex);
    HubsLeftBehind().push_back(hub);
}

int CLogicMdl::ReapLeftBehind()
{
    std::vector<CLogicMdl *> ended;
    int left;
    {
        std::lock_guard<std::mutex> lock(g_hubsLeftBehindMutex);
        std::vector<CLogicMdl *> &hubs = HubsLeftBehind();
        // Hubs still running move to the front, ended ones start at kept. With A and C running and
        // B ended, B is deleted and the result is 2.
        auto kept = std::partition(hubs.begin(), hubs.end(), [](CLogicMdl *hub) { return !hub->StopAll(0); });
        ended.assign(kept, hubs.end());
        hubs.erase(kept, hubs.end());
        left = static_cast<int>(hubs.size());
    }
    // Taken off the list under the lock, these hubs belong to this call alone and can be deleted
    // without holding up other users of the list.
    for (CLogicMdl *hub : ended) {
        delete hub;
        ThreadsLeftBehind::Ended();
    }
    return left;
}

void CLogicMdl::EndLeftBehind()
{
    std::vector<CLogicMdl *> hubs;
    {
        std::lock_guard<std::mutex> lock(g_hubsLeftBehindMutex);
        // The swap takes over the whole list, so the mutex is free during the deletes, which may
        // wait for long.
        hubs.swap(HubsLeftBehind());
    }
    for (CLogicMdl *hub : hubs) {
        delete hub;  // stops its threads without limit
        ThreadsLeftBehind::Ended();
    }
}

int CLogicMdl::PushAppMsg(const Inner_Msg &msg)
{
    Logic_Msg wrapped;
    wrapped.msg = msg;
    wrapped.src = MODULE_APPLICATION;
    // The type alone decides the destination: 300 goes to configuration, 500 lies in no module's
    // range and goes to the hub itself.
    wrapped.dst = LogicMsgRoute(msg.type);
    return PushMsg(wrapped);
}

void CLogicMdl::SetLogicCallback(LogicCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_callbackUser = user;
}

CProcessBase *CLogicMdl::Module(int32_t moduleId) const
{
    return IsModuleId(moduleId) ? m_modules[static_cast<size_t>(moduleId)] : nullptr;
}

int CLogicMdl::DispatchMsg(Logic_Msg &msg)
{
    if (CProcessBase *module = Module(msg.dst)) {
        // The module handles the message on its own thread, so slow work there does not hold back
        // the routing.
        module->PushMsg(msg);
        return 0;
    }
    if (msg.dst == MODULE_APPLICATION) {
        // Held across the call so that a replacement waits for it; the
        // application's callback only queues a copy.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        // The callback must not call SetLogicCallback, which would block on the mutex held here.
        if (m_callback)
            m_callback(msg.msg, m_callbackUser);
        return 0;
    }
    // Addressed to the hub itself. It sends no requests of its own, so no
    // response pairs.
    HandleByKind(msg);
    return 0;
}

int CLogicMdl::DealWithOneRequest(Logic_Msg &)
{
    return -1;
}

// Turns a broken-device notice into one session check each for live view and talk, both with the
// devId of the notice; other notifies are ignored. The checks go straight into the modules'
// queues, not through the hub's again.
int CLogicMdl::DealWithOneNotify(Logic_Msg &msg)
{
    if (msg.msg.type != MSG_DEVICE_BROKEN)
        return 0;
    Logic_Msg check;
    check.msg.kind = LOGIC_MSG_NOTIFY;
    check.msg.devId = msg.msg.devId;
    check.src = MODULE_LOGIC_HUB;
    check.msg.type = MSG_CHECK_SESSION;
    check.dst = MODULE_REAL_PLAY;
    m_modules[MODULE_REAL_PLAY]->PushMsg(check);
    check.msg.type = MSG_TALK_CHECK_SESSION;
    check.dst = MODULE_DEV_TALK;
    m_modules[MODULE_DEV_TALK]->PushMsg(check);
    return 0;
}

CLogicMdl *CLogicMdl::GetLogicMdl(const ModuleFactory &makeModule)
{
    return g_logicMdl.Get([&makeModule] { return new CLogicMdl(makeModule); });
}

CLogicMdl *CLogicMdl::PeekLogicMdl()
{
    return g_logicMdl.Peek();
}

void CLogicMdl::DeleteLogicMdl(int timeout_ms)
{
    // The hub is taken out of the process-wide slot before it is stopped, so a kept hub is no
    // longer the one that callers get.
    Dispose(g_logicMdl.Take(), timeout_ms);
}
