// How exactly the render timer keeps its interval: every picture's hook call
// is time-stamped and the gaps are compared with the interval in force.
#include "H264VideoRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

using namespace framedeck;
using Clock = std::chrono::steady_clock;

namespace {

// Three bytes for every two pixels, a full plane plus two quarter-size ones: 352 * 288 * 3 / 2 =
// 152064 bytes a picture.
constexpr int kW = 352, kH = 288, kPicture = kW * kH * 3 / 2;

// Sized before the timer starts, so the hook only fills slots and never reallocates while the main
// thread waits.
std::vector<Clock::time_point> g_stamps;
std::atomic<int> g_shown{0};

// Stamps the picture first and raises the count afterwards with release order, so a thread that
// reads the count with acquire also sees the stamps below it. Calls of other types are ignored,
// and pictures past the end of g_stamps are counted but not stamped.
int Hook(long, unsigned char *, int, int type, int, int)
{
    if (type == kDecodedPicture) {
        const int i = g_shown.load(std::memory_order_relaxed);
        if (i < static_cast<int>(g_stamps.size()))
            g_stamps[i] = Clock::now();
        g_shown.store(i + 1, std::memory_order_release);
    }
    return 0;
}

// Sums the CPU time of all threads of the process, so the feeder's copying is part of cpu_pct as
// well as the render timer.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void BM_RenderInterval(benchmark::State &state)
{
    const int fps = static_cast<int>(state.range(0));
    // At least 100 pictures or three seconds' worth: 25 fps gives 100 pictures (4 s), 200 fps
    // gives 600 (3 s).
    const int pictures = std::max(100, fps * 3);
    for (auto _ : state) {
        g_stamps.assign(static_cast<size_t>(pictures), Clock::time_point{});
        g_shown = 0;
        H264VideoRender r;
        r.init(1, 8, kPicture, Hook);
        r.changeRate(fps);
        std::atomic<bool> stop{false};
        // Keeps the queue topped up from its own thread, retrying after 1 ms when there is no free
        // write position, so the gaps show the timer's pace and not a lack of pictures.
        std::thread feeder([&] {
            int queued = 0;
            while (queued < pictures && !stop) {
                if (FifoBuffer::WriteChunk chunk = r.pictures().GetNextWritePos()) {
                    std::memset(chunk.data(), 0x80, kPicture);
                    queued += r.pictures().write(chunk, kW, kH, kPicture);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        // Playing starts with six chunks queued, which keeps the feeder's start-up out of the
        // measured time.
        while (r.pictures().chunkCount() < 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        r.SetPause(0);
        r.startTimer();
        while (g_shown.load(std::memory_order_acquire) < pictures)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        r.stopTimer();
        stop = true;
        feeder.join();

        // The first picture applies the rate change; gaps are measured after
        // it, against the stream's frame time.
        const double target = 1000.0 / fps;
        std::vector<double> gaps;
        // The first gap taken is between pictures 1 and 2, so 100 pictures give 98 gaps.
        for (int i = 2; i < pictures; ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(g_stamps[i] - g_stamps[i - 1])
                               .count());
        double sum = 0, worst = 0;
        for (double g : gaps) {
            sum += g;
            worst = std::max(worst, std::fabs(g - target));
        }
        const double mean = sum / gaps.size();
        double var = 0;
        for (double g : gaps)
            var += (g - mean) * (g - mean);
        std::sort(gaps.begin(), gaps.end());
        // Needs the sorted gaps: with 98 of them the index is 0.99 * 97 = 96.03, cut to 96, the
        // second largest.
        const double p99 = gaps[static_cast<size_t>(0.99 * (gaps.size() - 1))];
        const double span =
            std::chrono::duration<double, std::milli>(g_stamps[pictures - 1] - g_stamps[1]).count();

        state.counters["span_s"] = span / 1000.0;
        state.counters["target_ms"] = target;
        state.counters["interval_ms"] = r.interval();
        state.counters["mean_gap_ms"] = mean;
        state.counters["mean_err_us"] = (mean - target) * 1000.0;
        state.counters["stddev_us"] = std::sqrt(var / gaps.size()) * 1000.0;
        state.counters["p99_gap_ms"] = p99;
        state.counters["max_abs_err_us"] = worst * 1000.0;
        // The error added up over all the gaps: at 25 fps, 98 gaps should span 98 * 40 = 3920 ms,
        // and a positive drift means the pictures fell behind.
        state.counters["drift_ms"] = span - target * (pictures - 2);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
    }
}

} // namespace

// 25 frames per second is normal speed; 200 is the fastest play speed (8x).
BENCHMARK(BM_RenderInterval)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
