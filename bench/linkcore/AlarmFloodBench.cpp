// A device that sends alarm states flat out to a client whose message
// callback is slow (10 µs a state): the client's resident memory while the
// flood runs and after the device's logout, and the states taken per second.
// The alarm queue holds at most 512 records per device, so the memory stays
// where it was before the flood.

#include "session/AlarmQueue.h"
#include "session/Manager.h"

#include "RawDevice.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

long ResidentKiB()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

bool SlowAlarmCallback(long, char *, unsigned long, long)
{
    std::this_thread::sleep_for(std::chrono::microseconds(10));
    return true;
}

// A block of alarm frames: every channel of every kind, on and off.
std::vector<uint8_t> FloodBlock()
{
    std::vector<uint8_t> block;
    for (uint32_t value = 0; value < 2; ++value)
        for (uint32_t channel = 0; channel < 32; ++channel)
            for (uint32_t kind : {1u, 2u, 4u, 5u, 6u}) {
                std::vector<uint8_t> payload(16 + CAlarmQueue::kStateSize, 0);
                WriteLe32(payload.data() + 16, channel);
                WriteLe32(payload.data() + 20, kind);
                WriteLe32(payload.data() + 24, value);
                const auto frame = MakeFrame(1504, payload);
                block.insert(block.end(), frame.begin(), frame.end());
            }
    return block;
}

void AlarmFlood(benchmark::State &state)
{
    const int seconds = static_cast<int>(state.range(0));
    CManager manager(2000);
    manager.Init(nullptr, 0);
    manager.SetMessCallBack(SlowAlarmCallback, 0);
    const long before = ResidentKiB();
    long peak = before, after = before;
    uint64_t taken = 0;
    for (auto _ : state) {
        RawDevice device;
        device.AnswerLogin();
        int error = 0;
        const long handle = manager.Login_Dev("127.0.0.1", device.Port(), "admin", "123456", nullptr, &error, 0,
                                              5000, 1);
        device.LoginAnswered();
        CDvrDevice *dvr = nullptr;
        if (!handle || manager.IsDeviceValid(handle, &dvr, nullptr, nullptr) != 0) {
            state.SkipWithError("login failed");
            break;
        }
        manager.AlarmDeal().SetupAlarmChan(dvr);
        manager.EndDeviceUse(dvr);
        device.WaitRequest(1500);
        const std::vector<uint8_t> block = FloodBlock();
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            while (!stop.load() && device.Send(block)) {
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            peak = std::max(peak, ResidentKiB());
        }
        const CAlarmQueue::Drops drops = manager.AlarmQueue().Dropped(handle);
        taken = manager.AlarmQueue().Pending(handle) + drops.Total() + drops.flickers;
        manager.Logout_Dev(handle);
        stop = true;
        flood.join();
        after = ResidentKiB();
    }
    manager.Uninit();
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_peak_KiB"] = static_cast<double>(peak);
    state.counters["rss_after_logout_KiB"] = static_cast<double>(after);
    state.counters["states_per_s"] = static_cast<double>(taken) / seconds;
}

} // namespace

BENCHMARK(AlarmFlood)->Arg(5)->Arg(60)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
