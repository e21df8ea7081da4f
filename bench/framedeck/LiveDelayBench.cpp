// The delay from a picture's bytes to its display on live ports of
// libFrameDeck opened as the program opens them (a real-time stream of
// 7,680,000 bytes), at 1, 4 and 16 panes: the D1 stream `v704_10s_alaw_B.frm`
// fed at 25 pictures a second as a device sends it, steady, then stalled for
// five seconds, after which everything that fell due comes at once and the
// stream flows on (as the simulator does after a stop).
//
// Each picture handed to the display callback is known by a hash of a
// sample of its luma, against ffmpeg's own decoding of the stream; its delay
// is the time from the InputData call that carried its bytes to the
// callback.
#include "FrameDeck.h"

#include "LiveFeedMeasure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using livefeed::LoadAverage;
using livefeed::Percentile;
using livefeed::ProcessCpuSeconds;
using Stream = livefeed::PictureUnits;

constexpr unsigned long kProgramStreamBytes = 7680000;
constexpr int kRate = 25;
constexpr auto kFrameTime = std::chrono::milliseconds(1000 / kRate);
constexpr int kSteadySeconds = 12, kStallSeconds = 5, kAfterSeconds = 8;
constexpr int kWidth = 704, kHeight = 576;

using livefeed::Shown;

struct Pane : livefeed::PortLog
{
    unsigned long port = 0;
};

void OnDisplay(long, char *picture, long, long width, long height, long, long, long user)
{
    reinterpret_cast<Pane *>(user)->Showed(picture, width, height);
}

struct Figures
{
    std::vector<double> steadyMs, afterMs;
    double catchUpMs = -1;  // resume to the first picture within a second of the newest fed
    long backlogShown = 0;  // pictures of the burst more than a second older than its end
    long unknown = 0;       // pictures that are none of the stream's
};

// Which unit a shown picture is: the newest unit of its frame fed by then.
long UnitOf(const Pane &pane, const Shown &s)
{
    const long frames = pane.stream->Count();
    for (long u = static_cast<long>(pane.fedAt.size()) - 1; u >= 0; --u)
        if (u % frames == s.frame && pane.fedAt[static_cast<std::size_t>(u)] <= s.at)
            return u;
    return -1;
}

void Judge(Pane &pane, Clock::time_point t0, Clock::time_point resume, long burstFrom, long burstTo,
           Figures &out)
{
    std::lock_guard<std::mutex> lock(pane.mutex);
    for (const Shown &s : pane.shown) {
        if (s.frame < 0) {
            ++out.unknown;
            continue;
        }
        const long u = UnitOf(pane, s);
        if (u < 0)
            continue;
        const double ms = std::chrono::duration<double, std::milli>(s.at - pane.fedAt[u]).count();
        if (s.at >= t0 + std::chrono::seconds(2) && s.at < resume - std::chrono::seconds(kStallSeconds))
            out.steadyMs.push_back(ms);
        if (s.at >= resume + std::chrono::seconds(2))
            out.afterMs.push_back(ms);
        if (u >= burstFrom && u < burstTo - kRate)
            ++out.backlogShown;
        if (s.at >= resume && out.catchUpMs < 0) {
            // The newest unit fed when it was shown.
            long newest = static_cast<long>(
                std::upper_bound(pane.fedAt.begin(), pane.fedAt.end(), s.at) - pane.fedAt.begin()) - 1;
            if (u >= newest - kRate)
                out.catchUpMs = std::chrono::duration<double, std::milli>(s.at - resume).count();
        }
    }
}

void LiveDelay(benchmark::State &state)
{
    static Stream stream;
    static std::string error;
    static const bool loaded = stream.Load("v704_10s_alaw_B.frm", "v704_10s.h264", kWidth, kHeight, error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int panes = static_cast<int>(state.range(0));
    static Pane pool[16];
    for (auto _ : state) {
        for (int i = 0; i < panes; ++i) {
            Pane &pane = pool[i];
            pane.port = static_cast<unsigned long>(i + 1);
            pane.Reset(stream);
            PLAY_SDK_SetStreamOpenMode(pane.port, PLAY_SDK_STREAM_LIVE);
            PLAY_SDK_SetDisplayCallBack(pane.port, OnDisplay, reinterpret_cast<long>(&pane));
            if (!PLAY_SDK_OpenStream(pane.port, nullptr, 0, kProgramStreamBytes)
                || !PLAY_SDK_Play(pane.port, nullptr)) {
                state.SkipWithError("cannot open a live port");
                return;
            }
        }
        const std::string loadBefore = LoadAverage();
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        const long steadyUnits = kSteadySeconds * kRate;
        const long stallUnits = kStallSeconds * kRate;
        const long total = (kSteadySeconds + kStallSeconds + kAfterSeconds) * kRate;
        auto feed = [&](long u) {
            const long unit = u % stream.Count();
            for (int i = 0; i < panes; ++i) {
                pool[i].Feeding();
                PLAY_SDK_InputData(pool[i].port, stream.Bytes(unit), stream.Length(unit));
            }
        };
        Clock::time_point resume;
        for (long u = 0; u < total; ++u) {
            // A device stalled for five seconds sends what fell due at once.
            if (u < steadyUnits || u >= steadyUnits + stallUnits)
                std::this_thread::sleep_until(t0 + kFrameTime * u);
            if (u == steadyUnits)
                std::this_thread::sleep_until(t0 + kFrameTime * (steadyUnits + stallUnits));
            feed(u);
            if (u == steadyUnits + stallUnits - 1)
                resume = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        const std::string loadAfter = LoadAverage();
        for (int i = 0; i < panes; ++i) {
            PLAY_SDK_Stop(pool[i].port);
            PLAY_SDK_CloseStream(pool[i].port);
        }
        Figures f;
        double worstCatchUp = 0;
        for (int i = 0; i < panes; ++i) {
            Figures one;
            Judge(pool[i], t0, resume, steadyUnits, steadyUnits + stallUnits, one);
            f.steadyMs.insert(f.steadyMs.end(), one.steadyMs.begin(), one.steadyMs.end());
            f.afterMs.insert(f.afterMs.end(), one.afterMs.begin(), one.afterMs.end());
            f.backlogShown += one.backlogShown;
            f.unknown += one.unknown;
            worstCatchUp = one.catchUpMs < 0 ? 1e9 : std::max(worstCatchUp, one.catchUpMs);
        }
        state.SetIterationTime(wall);
        state.counters["steady_median_ms"] = Percentile(f.steadyMs, 0.5);
        state.counters["steady_p95_ms"] = Percentile(f.steadyMs, 0.95);
        state.counters["steady_max_ms"] = Percentile(f.steadyMs, 1.0);
        state.counters["after_median_ms"] = Percentile(f.afterMs, 0.5);
        state.counters["after_p95_ms"] = Percentile(f.afterMs, 0.95);
        state.counters["after_max_ms"] = Percentile(f.afterMs, 1.0);
        state.counters["catch_up_worst_ms"] = worstCatchUp;
        state.counters["backlog_shown_per_pane"] = static_cast<double>(f.backlogShown) / panes;
        state.counters["unknown_pictures"] = static_cast<double>(f.unknown);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        std::printf("%d panes: load average (1 and 5 min) %s before, %s after\n", panes, loadBefore.c_str(),
                    loadAfter.c_str());
    }
}

} // namespace

BENCHMARK(LiveDelay)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
