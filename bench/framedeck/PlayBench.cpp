// The whole play path of libFrameDeck, through its exported API:
//  - decode throughput with direct decoding (a counting decode callback) on a
//    recorded file, against `ffmpeg -threads 1 -f null` on the same H.264 in
//    the same run;
//  - the speed table: the pace of each step against its frame time;
//  - 99 ports each playing a CIF file in real time: the slowest port's frame
//    rate, the CPU and the memory they take.
#include "FrameDeck.h"

#include "FfmpegDecode.h"
#include "MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Stream
{
    const char *framed;
    const char *h264;
    int frames;
};

const Stream kStreams[] = {
    {"v704_10s_alaw_B.frm", "v704_10s.h264", 250},
    {"v720_alaw_B.frm", "v720.h264", 150},
};

double g_playFps[2] = {0, 0}, g_playSteadyFps[2] = {0, 0}, g_ffmpegFps[2] = {0, 0},
       g_ffmpegLoopFps[2] = {0, 0};

std::atomic<int> g_decoded{0};
Clock::time_point g_firstPicture, g_lastPicture;

// Runs on the read thread only (direct decoding).
void CountDecoded(long, char *, long, PLAY_SDK_FRAME_INFO *info, long)
{
    if (info->type != 3)
        return;
    const auto now = Clock::now();
    if (g_decoded.load(std::memory_order_relaxed) == 0)
        g_firstPicture = now;
    g_lastPicture = now;
    g_decoded.fetch_add(1, std::memory_order_release);
}

bool WaitFor(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long StatusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// From Play to the last picture handed to the decode callback: file reading,
// parsing, decoding and the callback, with no pacing.
void PlayPathDirect(benchmark::State &state)
{
    const Stream &s = kStreams[state.range(0)];
    const std::string path = wdtest::FixturePath(s.framed);
    double seconds = 0, cpu = 0, steady = 0;
    int passes = 0;
    for (auto _ : state) {
        const unsigned long port = 1;
        PLAY_SDK_SetDecCallBack(port, CountDecoded);
        if (!PLAY_SDK_OpenFile(port, path.c_str())) {
            state.SkipWithError("cannot open the file");
            return;
        }
        g_decoded = 0;
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        PLAY_SDK_Play(port, nullptr);
        const bool all = WaitFor([&] { return g_decoded.load(std::memory_order_acquire) >= s.frames; },
                                 std::chrono::seconds(120));
        const std::chrono::duration<double> took = Clock::now() - t0;
        cpu += CpuSeconds() - cpu0;
        steady += std::chrono::duration<double>(g_lastPicture - g_firstPicture).count();
        PLAY_SDK_Stop(port);
        PLAY_SDK_CloseFile(port);
        if (!all) {
            state.SkipWithError("pictures missing");
            return;
        }
        state.SetIterationTime(took.count());
        seconds += took.count();
        ++passes;
    }
    g_playFps[state.range(0)] = passes * s.frames / seconds;
    g_playSteadyFps[state.range(0)] = passes * (s.frames - 1) / steady;
    state.counters["fps"] = g_playFps[state.range(0)];
    // From the first picture to the last: without the start of playing.
    state.counters["fps_after_first"] = g_playSteadyFps[state.range(0)];
    // Process CPU time over wall time: above 1 when the decoder's slice
    // threads share the work (the main thread only polls).
    state.counters["cores_busy"] = cpu / seconds;
}

// One run of the tool over the stream per iteration: the wall time of the
// whole process, and the time of its decoding loop alone as `-benchmark`
// reports it (rtime: after the tool has started and opened its input).
void FfmpegNull(benchmark::State &state)
{
    const Stream &s = kStreams[state.range(0)];
    int passes = 0;
    double wall = 0, loop = 0;
    for (auto _ : state) {
        double took = 0, rtime = 0;
        if (!wdtest::FfmpegDecode(wdtest::FixturePath(s.h264), &took, &rtime)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(took);
        wall += took;
        loop += rtime;
        ++passes;
    }
    g_ffmpegFps[state.range(0)] = passes * s.frames / wall;
    g_ffmpegLoopFps[state.range(0)] = passes * s.frames / loop;
    state.counters["fps"] = g_ffmpegFps[state.range(0)];
    state.counters["fps_decoding_loop"] = g_ffmpegLoopFps[state.range(0)];
}

// Each step of the speed table on the D1 file: the mean gap between pictures
// over a run of them, against the step's frame time.
struct SpeedLog
{
    std::mutex mutex;
    std::vector<Clock::time_point> stamps;
};

void OnDisplayStamp(long, char *, long, long, long, long, long, long user)
{
    SpeedLog &log = *reinterpret_cast<SpeedLog *>(user);
    std::lock_guard<std::mutex> lock(log.mutex);
    log.stamps.push_back(Clock::now());
}

void SpeedTable(benchmark::State &state)
{
    const int fps[9] = {1, 3, 6, 12, 25, 50, 100, 150, 200};
    const int index = static_cast<int>(state.range(0));
    // Two seconds' worth, within the file's 250 frames.
    const int pictures = std::min(200, std::max(6, fps[index] * 2));
    for (auto _ : state) {
        const unsigned long port = 2;
        SpeedLog log;
        PLAY_SDK_SetDisplayCallBack(port, OnDisplayStamp, reinterpret_cast<long>(&log));
        PLAY_SDK_OpenFile(port, wdtest::FixturePath(kStreams[0].framed).c_str());
        PLAY_SDK_Play(port, nullptr);
        for (int i = 4; i < index; ++i)
            PLAY_SDK_Fast(port);
        for (int i = 4; i > index; --i)
            PLAY_SDK_Slow(port);
        size_t first = 0;
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            first = log.stamps.size();
        }
        // The first two pictures after the change may keep the old pace.
        const size_t want = first + 2 + static_cast<size_t>(pictures);
        WaitFor([&] {
            std::lock_guard<std::mutex> lock(log.mutex);
            return log.stamps.size() >= want;
        }, std::chrono::seconds(60));
        PLAY_SDK_Stop(port);
        PLAY_SDK_CloseFile(port);
        std::lock_guard<std::mutex> lock(log.mutex);
        if (log.stamps.size() < want) {
            state.SkipWithError("pictures missing");
            return;
        }
        const std::chrono::duration<double, std::milli> span =
            log.stamps[want - 1] - log.stamps[first + 2];
        const double gap = span.count() / (pictures - 1);
        state.SetIterationTime(span.count() / 1000);
        // The pacing's interval: the frame time less the render time the
        // renderer learns from a quick hook (4 ms), at least 1 ms.
        const double interval = std::max(1.0, std::floor(1000.0 / fps[index]) - 4);
        state.counters["fps_set"] = fps[index];
        state.counters["frame_ms"] = 1000.0 / fps[index];
        state.counters["interval_ms"] = interval;
        state.counters["gap_ms"] = gap;
        state.counters["gap_per_interval"] = gap / interval;
    }
}

// 99 ports, each playing the 10 s CIF file at its own pace.
struct PortRate
{
    std::atomic<int> shown{0};
    Clock::time_point first{}, last{};
};

PortRate g_ports[100];

void OnDisplayCount(long port, char *, long, long, long, long, long, long)
{
    PortRate &p = g_ports[port];
    const auto now = Clock::now();
    if (p.shown.load(std::memory_order_relaxed) == 0)
        p.first = now;
    p.last = now;
    p.shown.fetch_add(1, std::memory_order_release);
}

void NinetyNinePorts(benchmark::State &state)
{
    const std::string path = wdtest::FixturePath("vcif_10s_mulaw_B.frm");
    const int frames = 250;
    for (auto _ : state) {
        const long rss0 = StatusKb("VmRSS:");
        for (unsigned long port = 1; port <= 99; ++port) {
            g_ports[port].shown = 0;
            PLAY_SDK_SetDisplayCallBack(port, OnDisplayCount, 0);
            if (!PLAY_SDK_OpenFile(port, path.c_str())) {
                state.SkipWithError("cannot open the file");
                return;
            }
        }
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        for (unsigned long port = 1; port <= 99; ++port)
            PLAY_SDK_Play(port, nullptr);
        long rssPlaying = 0;
        WaitFor([&] {
            rssPlaying = std::max(rssPlaying, StatusKb("VmRSS:"));
            for (unsigned long port = 1; port <= 99; ++port)
                if (g_ports[port].shown.load(std::memory_order_acquire) < frames)
                    return false;
            return true;
        }, std::chrono::seconds(120));
        const std::chrono::duration<double> wall = Clock::now() - t0;
        const double cpu = CpuSeconds() - cpu0;
        for (unsigned long port = 1; port <= 99; ++port) {
            PLAY_SDK_Stop(port);
            PLAY_SDK_CloseFile(port);
        }
        double slowest = 1e9, fastest = 0;
        int fewest = frames;
        for (unsigned long port = 1; port <= 99; ++port) {
            const PortRate &p = g_ports[port];
            const int shown = p.shown.load();
            fewest = std::min(fewest, shown);
            const std::chrono::duration<double> span = p.last - p.first;
            const double fps = shown > 1 && span.count() > 0 ? (shown - 1) / span.count() : 0;
            slowest = std::min(slowest, fps);
            fastest = std::max(fastest, fps);
        }
        state.SetIterationTime(wall.count());
        state.counters["slowest_fps"] = slowest;
        state.counters["fastest_fps"] = fastest;
        state.counters["fewest_pictures"] = fewest;
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall.count();
        state.counters["rss_mib_idle"] = rss0 / 1024.0;
        state.counters["rss_mib_playing"] = rssPlaying / 1024.0;
    }
}

BENCHMARK(PlayPathDirect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(FfmpegNull)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(SpeedTable)->DenseRange(0, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NinetyNinePorts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int i = 0; i < 2; ++i) {
        if (g_playFps[i] <= 0 || g_ffmpegFps[i] <= 0)
            continue;
        std::printf("%s: play path %.1f fps (Play to last picture), ffmpeg -threads 1 %.1f fps (whole"
                    " run), ratio %.2f; play path %.1f fps (first to last picture), ffmpeg %.1f fps"
                    " (its decoding loop), ratio %.2f\n",
                    kStreams[i].h264, g_playFps[i], g_ffmpegFps[i], g_playFps[i] / g_ffmpegFps[i],
                    g_playSteadyFps[i], g_ffmpegLoopFps[i], g_playSteadyFps[i] / g_ffmpegLoopFps[i]);
    }
    return 0;
}
