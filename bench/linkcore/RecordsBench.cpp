// Against the device simulator on loopback: 1,000 configuration reads one
// after the other (each timed), and a 20 MB playback through the library's
// buffer and delivery thread against a plain socket reader of the same
// stream in the same run.

#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/Manager.h"

#include "RecordingDevice.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchrecording::BM_PlainReader;
using benchrecording::TheDevice;

// A logged-in session held for the length of one benchmark. The constructor aborts the program
// when the login or the device lookup fails, so the benchmarks use device without checking it, and
// the destructor ends the use of device before it shuts the manager down.
struct Login {
    Login()
    {
        manager.Init(nullptr, 0);
        int error = 0;
        handle =
            manager.Login_Dev("127.0.0.1", TheDevice().port, "admin", "123456", nullptr, &error, 0, 5000, 1);
        if (!handle || manager.IsDeviceValid(handle, &device, nullptr, nullptr) != 0)
            std::abort();
    }
    ~Login()
    {
        manager.EndDeviceUse(device);
        manager.Uninit();
    }
    CManager manager;
    long handle = 0;
    CDvrDevice *device = nullptr;
};

void BM_ConfigRead1000(benchmark::State &state)
{
    Login login;
    Cdeviceconfig &config = login.manager.DeviceConfig();
    const unsigned long id = static_cast<unsigned long>(state.range(0));
    // Two read sizes are compared: id 20 reads 144 bytes from channel 0, and the other id, 23,
    // reads 87040 bytes with channel -1.
    const unsigned long size = id == 20 ? 144 : 87040;
    const int channel = id == 20 ? 0 : -1;
    std::vector<char> buffer(size);
    std::vector<double> micros;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            unsigned long got = 0;
            const auto start = Clock::now();
            if (config.GetDevConfig(login.device, id, channel, buffer.data(), size, &got, 1) != 0)
                state.SkipWithError("read failed");
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    // The percentiles are picked by index, so the samples must be in order: with 1,000 of them p50
    // is element 500, p99 element 990 and the maximum element 999.
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros)
        sum += m;
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["reads"] = static_cast<double>(micros.size());
}

// Totals of one playback, reached by both callbacks through the user value, which carries the
// address of the Sink as a long. The members are atomic because the callbacks run on the library's
// side while the benchmark thread polls them.
struct Sink {
    std::atomic<size_t> bytes{0};
    std::atomic<bool> ended{false};
    static int Data(long, long, unsigned char *, long length, long user)
    {
        reinterpret_cast<Sink *>(user)->bytes += static_cast<size_t>(length);
        return 1;
    }
    static void End(long, long, long position, long user)
    {
        // Only position -1 marks the end; other positions are ignored.
        if (position == -1)
            reinterpret_cast<Sink *>(user)->ended = true;
    }
};

void BM_PlayBackDelivery(benchmark::State &state)
{
    Login login;
    const NET_SDK_FILE_DATA file = benchrecording::PlainReaderRecord();
    for (auto _ : state) {
        // A new Sink for each playback starts the byte count and the end flag afresh. It must
        // outlive the callbacks, so StopPlayBack comes before it leaves scope.
        Sink sink;
        int error = 0;
        const long play = login.manager.PlayBack().PlayBackByName(login.device, &file, Sink::End, Sink::Data,
                                                                  reinterpret_cast<long>(&sink), error);
        if (!play) {
            state.SkipWithError("no playback");
            break;
        }
        while (!sink.ended.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        login.manager.PlayBack().StopPlayBack(play);
        // The rate below assumes the whole recording was delivered, so a differing byte count
        // marks the run as failed.
        if (sink.bytes.load() != TheDevice().bytes)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheDevice().bytes));
}

} // namespace

// One iteration is enough because the body makes 1,000 reads itself.
BENCHMARK(BM_ConfigRead1000)->Arg(20)->Arg(23)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayBackDelivery)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReader)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
