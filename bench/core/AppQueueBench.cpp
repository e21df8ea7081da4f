// The application message queue of CGlobalAppData: throughput of 600-byte
// messages from 1, 2 and 4 producer threads to one consumer, and the time
// from a push to its handling (a) by a consumer that takes messages as fast
// as it can and (b) by the main window's message thread, which sleeps 10 ms
// whenever it finds the queue empty.
#include "AppPaths.h"
#include "GlobalAppData.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// An empty run-time tree, so the skin reading finds nothing.
struct Tree {
    QTemporaryDir tmp;
    Tree()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("bin"));
        CAppPaths::SetAppDir(tmp.filePath(QStringLiteral("bin")));
        CGlobalAppData::UnInstance();
    }
};

Tree &TheTree()
{
    static Tree tree;
    return tree;
}

void BM_PushPop(benchmark::State &state)
{
    TheTree();
    CGlobalAppData *data = CGlobalAppData::Instance();
    Inner_Msg msg;
    msg.type = MSG_PLAYBACK_RUNTIME;
    Inner_Msg out;
    for (auto _ : state) {
        data->PushInnerMsg(msg);
        benchmark::DoNotOptimize(data->PopFronInnerMsg(out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPop);

// Producers push kPerProducer messages each while one consumer drains.
void BM_Throughput(benchmark::State &state)
{
    TheTree();
    CGlobalAppData *data = CGlobalAppData::Instance();
    const int producers = static_cast<int>(state.range(0));
    constexpr int kPerProducer = 100000;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([data] {
                Inner_Msg msg;
                msg.type = MSG_ALARM;
                // A full queue drops the push: wait for the consumer.
                for (int i = 0; i < kPerProducer; ++i)
                    while (data->PushInnerMsg(msg) == 0)
                        std::this_thread::yield();
            });
        Inner_Msg out;
        int taken = 0;
        while (taken < producers * kPerProducer) {
            if (data->PopFronInnerMsg(out) == 0)
                ++taken;
            else
                std::this_thread::yield();
        }
        for (std::thread &t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * producers * kPerProducer);
}
BENCHMARK(BM_Throughput)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// One producer pushes a message every 100 µs, carrying its push time; the
// consumer records push-to-handle latency. range(0): the consumer's idle
// sleep in ms (0: yield and look again).
void BM_PushToHandle(benchmark::State &state)
{
    TheTree();
    CGlobalAppData *data = CGlobalAppData::Instance();
    const int idleSleepMs = static_cast<int>(state.range(0));
    constexpr int kMessages = 2000;
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        latencies.clear();
        latencies.reserve(kMessages);
        std::thread producer([data] {
            Inner_Msg msg;
            msg.type = MSG_DEV_STATUS;
            auto next = Clock::now();
            for (int i = 0; i < kMessages; ++i) {
                next += std::chrono::microseconds(100);
                std::this_thread::sleep_until(next);
                msg.value = NowNs();
                data->PushInnerMsg(msg);
            }
        });
        Inner_Msg out;
        while (static_cast<int>(latencies.size()) < kMessages) {
            if (data->PopFronInnerMsg(out) == 0)
                latencies.push_back(NowNs() - out.value);
            else if (idleSleepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(idleSleepMs));
            else
                std::this_thread::yield();
        }
        producer.join();
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return static_cast<double>(latencies[static_cast<size_t>(q * (latencies.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
}
BENCHMARK(BM_PushToHandle)->Arg(0)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
