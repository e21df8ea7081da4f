// The logic engine's message path: the time from an application request to
// its answer reaching the receiver on the application message thread (hub,
// module, hub, application queue, message thread), and the rate of notifies
// from a module to the application. And the time a login request takes while unreachable devices wait in the
// relogin queue.
#include "AppMsgDispatch.h"
#include "AppPaths.h"
#include "BareModule.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicMdl.h"
#include "LoginDeviceMdl.h"
#include "SDKManager.h"
#include "StoredDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void Percentiles(benchmark::State &state, std::vector<int64_t> &ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return ns.empty() ? 0.0 : ns[static_cast<size_t>(q * (ns.size() - 1))] / 1e3; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
}

// A run-time tree with the scripted test plug-in as family 1.
struct Tree
{
    QTemporaryDir tmp;
    Tree()
    {
        QDir root(tmp.path());
        root.mkpath(QStringLiteral("bin/SDK"));
        root.mkpath(QStringLiteral("User"));
        QFile::copy(QStringLiteral(WD_TEST_PLUGIN_DIR "/libwdtest_netsdk_scripted.so"),
                    root.filePath(QStringLiteral("bin/SDK/libscripted.so")));
        QFile catalogue(root.filePath(QStringLiteral("bin/SDK/SDKInfo.xml")));
        catalogue.open(QIODevice::WriteOnly);
        catalogue.write("<NetSDK><Total Number='1'><NetSDKName path='libscripted.so' fac='1' decode='1'/></Total>"
                        "</NetSDK><PlaySDK/>");
        catalogue.close();
        CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
        CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
    }
};

Tree &TheTree()
{
    static Tree tree;
    return tree;
}

// Counts answers and notifies reaching the application's receiver; each
// carries its send time in value.
class Receiver : public IMonitorHandleReceiver
{
public:
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { Arrive(response, true); }
    void OnLogicMsgNotify(Inner_Msg &msg) override { Arrive(msg, false); }

    // Waits until count messages have arrived in all.
    void WaitFor(int64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target = count;
        m_arrived.wait(lock, [&] { return m_count >= count; });
    }
    int64_t LastAnswerLatencyNs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answerLatencyNs;
    }

private:
    void Arrive(const Inner_Msg &msg, bool answer)
    {
        const int64_t now = NowNs();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (answer)
            m_answerLatencyNs = now - msg.value;
        // Only the awaited arrival wakes the waiter, so waking it costs the
        // measured path nothing.
        if (++m_count == m_target)
            m_arrived.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int64_t m_count = 0;
    int64_t m_target = 0;
    int64_t m_answerLatencyNs = 0;
};

// A module that answers requests with -1 and, on notify 999, sends channel
// notifies to the application as fast as it can.
class Flooder : public CBareModule
{
public:
    using CBareModule::CBareModule;

protected:
    int DealWithOneNotify(Logic_Msg &msg) override
    {
        if (msg.msg.type != 999)
            return 0;
        Logic_Msg notify;
        notify.msg.type = MSG_DEV_STATUS;
        notify.msg.kind = LOGIC_MSG_NOTIFY;
        notify.src = MODULE_REAL_PLAY;
        notify.dst = MODULE_APPLICATION;
        for (int i = 0; i < msg.msg.channel; ++i) {
            notify.msg.value = NowNs();
            SendMsg(notify);
        }
        return 0;
    }
};

// The engine: the hub with stand-in modules, the application message thread.
struct Engine
{
    CLogicMdl hub{[](int32_t id, CLogicMdl *h) -> CProcessBase * {
        return id == MODULE_REAL_PLAY ? new Flooder(h) : new CBareModule(h);
    }};
    CAppMsgDispatch dispatch;
    Receiver receiver;

    Engine()
    {
        TheTree();
        dispatch.SetMonitorHandle(&receiver);
        dispatch.SetLogicMdl(&hub);
        hub.SetLogicCallback(&CAppMsgDispatch::LogicCallBack, &dispatch);
        dispatch.StartMsgThread();
    }
    ~Engine()
    {
        hub.SetLogicCallback(nullptr, nullptr);
        dispatch.StopMsgThread();
    }
};

constexpr int kRequests = 300;

void BM_RequestToAnswer(benchmark::State &state)
{
    Engine engine;
    std::vector<int64_t> latencies;
    int64_t answered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            Inner_Msg request;
            request.type = MSG_CLOSE_VIDEO_BY_DEV;
            request.kind = LOGIC_MSG_REQUEST;
            request.value = NowNs();
            engine.dispatch.SendLogicMsg(request);
            engine.receiver.WaitFor(++answered);
            latencies.push_back(engine.receiver.LastAnswerLatencyNs());
        }
    }
    Percentiles(state, latencies);
    state.SetItemsProcessed(answered);
}
BENCHMARK(BM_RequestToAnswer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

constexpr int kFlood = 100000;

// A module sends kFlood notifies as fast as it can; the rate at which they
// reach the application's receiver.
void BM_NotifyThroughput(benchmark::State &state)
{
    Engine engine;
    int64_t arrived = 0;
    for (auto _ : state) {
        Logic_Msg trigger;
        trigger.msg.type = 999;
        trigger.msg.kind = LOGIC_MSG_NOTIFY;
        trigger.msg.channel = kFlood;
        trigger.src = MODULE_APPLICATION;
        trigger.dst = MODULE_REAL_PLAY;
        engine.hub.PushMsg(trigger);
        arrived += kFlood;
        engine.receiver.WaitFor(arrived);
    }
    state.SetItemsProcessed(arrived);
}
BENCHMARK(BM_NotifyThroughput)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A 202 for a device that logs in at once, while state.range(0) devices whose
// refused logins take state.range(1) ms each wait in the relogin queue (the
// relogin thread turns every 10 ms, so one of them is nearly always being
// tried). Between requests the device is logged out again.
void BM_LoginWhileUnreachableQueued(benchmark::State &state)
{
    TheTree();
    CSDKManager::Instance()->CreateAllSDKMoudle();
    void *plugin = dlopen(QFile::encodeName(QFileInfo(CAppPaths::SdkDir() + QStringLiteral("/libscripted.so"))
                                                .canonicalFilePath())
                              .constData(),
                          RTLD_NOW | RTLD_NOLOAD);
    auto setDevice = reinterpret_cast<void (*)(const char *, int, int, int, int, int)>(
        dlsym(plugin, "WdTest_SetDevice"));
    auto setDelay = reinterpret_cast<void (*)(const char *, int, int)>(dlsym(plugin, "WdTest_SetRefusalDelay"));
    const auto add = [](int64_t id, const char *address) {
        wdtest::StoredDevice(id).Address(address).Port(8000).Vendor(1).Store();
    };
    setDevice("10.0.0.1", 8000, 1, 4, 2, 1);
    add(1, "10.0.0.1");
    const int unreachable = static_cast<int>(state.range(0));
    for (int i = 0; i < unreachable; ++i) {
        const std::string address = "10.0.1." + std::to_string(i + 1);
        setDevice(address.c_str(), 8000, 0, 4, 2, 1);
        setDelay(address.c_str(), 8000, static_cast<int>(state.range(1)));
        add(100 + i, address.c_str());
    }

    CLoginDeviceMdl::Options options;
    options.reloginPeriodMs = 10;
    CLogicMdl hub([&](int32_t id, CLogicMdl *h) -> CProcessBase * {
        return id == MODULE_LOGIN_DEVICE ? static_cast<CProcessBase *>(new CLoginDeviceMdl(h, options)) : nullptr;
    });
    CAppMsgDispatch dispatch;
    Receiver receiver;
    dispatch.SetMonitorHandle(&receiver);
    dispatch.SetLogicMdl(&hub);
    hub.SetLogicCallback(&CAppMsgDispatch::LogicCallBack, &dispatch);
    dispatch.StartMsgThread();
    for (int i = 0; i < unreachable; ++i) {
        Inner_Msg add203;
        add203.type = MSG_ADD_DEVICE;
        add203.kind = LOGIC_MSG_NOTIFY;
        add203.devId = 100 + i;
        dispatch.SendLogicMsg(add203);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::vector<int64_t> latencies;
    int64_t arrived = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            Inner_Msg login;
            login.type = MSG_LOGIN_DEVICE;
            login.kind = LOGIC_MSG_REQUEST;
            login.devId = 1;
            login.value = NowNs();
            dispatch.SendLogicMsg(login);
            // The answer, then its status notify.
            arrived += 2;
            receiver.WaitFor(arrived);
            latencies.push_back(receiver.LastAnswerLatencyNs());
            Inner_Msg logout;
            logout.type = MSG_LOGOUT_DEVICE;
            logout.kind = LOGIC_MSG_NOTIFY;
            logout.devId = 1;
            dispatch.SendLogicMsg(logout);
            receiver.WaitFor(++arrived);
        }
    }
    Percentiles(state, latencies);
    hub.SetLogicCallback(nullptr, nullptr);
    dispatch.StopMsgThread();
}
BENCHMARK(BM_LoginWhileUnreachableQueued)
    ->Args({0, 0})
    ->Args({3, 200})
    ->Args({20, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
