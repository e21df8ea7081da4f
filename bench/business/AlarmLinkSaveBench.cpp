// How long a Save of the alarm sources holds the alarm handle's lookups off:
// 1,000 sources, four alarm types each with nine policies. While the GUI
// thread saves, a second thread looks sources up as the alarm handle does
// (the model's lock, a source, a copy of one alarm type's settings) and keeps
// the longest wait for the lock. The store's own write, which serialises under
// the lock, is measured the same way for comparison.
#include "AlarmSourceList.h"
#include "DataCenter.h"
#include "FilledOnce.h"
#include "FixedText.h"
#include "ShellStage.h"
#include "StoredDevice.h"
#include "XMLAlarmLink.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr int kBenchSources = 1000;
constexpr int kBenchTypes = 4;
constexpr int kBenchPolicies = 9;

QTemporaryDir *BenchUserDir()
{
    static QTemporaryDir dir;
    return &dir;
}

bool StageAlarmLinks()
{
    return benchstore::FilledOnce([] {
        if (!BenchUserDir()->isValid())
            return false;
        CDataCenter *store = CDataCenter::Instance();
        wdtest::StoreGroup(1, 1, "top");
        for (int d = 1; d <= kBenchSources; ++d)
            wdtest::StoredDevice(d).Group(1).Name(QByteArray("camera ") + QByteArray::number(d)).Type(1).Channels(16).Store();
        store->m_userDir = BenchUserDir()->path();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        for (int d = 1; d <= kBenchSources; ++d) {
            XMLAlarmSource *source = store->m_alarmLink.addSource(static_cast<uint64_t>(d), 0, 0);
            for (short t = 0; t < kBenchTypes; ++t) {
                XMLAlarmType *type = source->addAlarmType(t);
                for (int p = 0; p < kBenchPolicies; ++p) {
                    XMLAlarmPolicy policy;
                    policy.m_deviceId = static_cast<uint64_t>(1 + (d + p) % kBenchSources);
                    policy.m_channel = static_cast<int16_t>(p);
                    policy.m_window = static_cast<int16_t>(p);
                    policy.m_stayTime = 20;
                    policy.m_decoderChannel = -1;
                    type->addPolicy(policy);
                }
            }
        }
        return true;
    });
}

// Looks sources up until stopped; the longest wait for the model's lock.
class LookupThread
{
public:
    LookupThread()
        : m_thread([this] { Run(); })
    {
        while (m_lookups.load() == 0)
            std::this_thread::yield();
    }
    ~LookupThread()
    {
        m_stop = true;
        m_thread.join();
    }
    // A wait still going on counts with its length so far.
    double MaxWaitUs() const
    {
        long long longest = m_maxWaitNs.load();
        const long long started = m_waitStartNs.load();
        if (started != 0)
            longest = std::max(longest, NowNs() - started);
        return longest / 1000.0;
    }
    long Lookups() const { return m_lookups.load(); }
    long LongWaits() const { return m_longWaits.load(); }

private:
    static long long NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Run()
    {
        CDataCenter *store = CDataCenter::Instance();
        uint64_t device = 1;
        while (!m_stop.load()) {
            const long long before = NowNs();
            m_waitStartNs = before;
            std::unique_lock<std::recursive_mutex> lock(store->m_alarmLinkMutex);
            m_waitStartNs = 0;
            const long long waited = NowNs() - before;
            std::unique_ptr<XMLAlarmType> copy;
            if (XMLAlarmSource *source = store->m_alarmLink.getSource(device, 0, 0))
                if (XMLAlarmType *type = source->getAlarmType(kMotionDetect))
                    copy = type->clone();
            lock.unlock();
            if (waited > 1000000)
                m_longWaits.fetch_add(1);
            if (waited > m_maxWaitNs.load())
                m_maxWaitNs = waited;
            m_lookups.fetch_add(1);
            device = device % kBenchSources + 1;
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_maxWaitNs{0};
    std::atomic<long long> m_waitStartNs{0}; // 0 while not waiting
    std::atomic<long> m_lookups{0};
    std::atomic<long> m_longWaits{0}; // above 1 ms
    std::thread m_thread;
};

void BM_SourceListSave(benchmark::State &state)
{
    if (!StageAlarmLinks()) {
        state.SkipWithError("no staged tree");
        return;
    }
    CAlarmSourceList list;
    list.slot_refreshAllAlarmList();
    if (list.count() != kBenchSources) {
        state.SkipWithError("sources not listed");
        return;
    }
    LookupThread lookups;
    for (auto _ : state)
        list.slot_saveAlarmSource();
    state.counters["max_lookup_wait_us"] = lookups.MaxWaitUs();
    state.counters["lookups"] = static_cast<double>(lookups.Lookups());
    state.counters["waits_over_1ms"] = static_cast<double>(lookups.LongWaits());
}
BENCHMARK(BM_SourceListSave)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The store writing its model under the lock, for comparison.
void BM_StoreWriteUnderLock(benchmark::State &state)
{
    if (!StageAlarmLinks()) {
        state.SkipWithError("no staged tree");
        return;
    }
    LookupThread lookups;
    for (auto _ : state)
        benchmark::DoNotOptimize(CDataCenter::Instance()->SaveAlarmXmlInfo());
    state.counters["max_lookup_wait_us"] = lookups.MaxWaitUs();
    state.counters["lookups"] = static_cast<double>(lookups.Lookups());
    state.counters["waits_over_1ms"] = static_cast<double>(lookups.LongWaits());
}
BENCHMARK(BM_StoreWriteUnderLock)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
