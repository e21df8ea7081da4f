// What the play plug-in adds to the play SDK:
//  - per picture: the chroma swap into the port's own buffer and the call of
//    the application's display callback, against the play SDK calling a
//    display callback itself;
//  - one port's decode throughput through the plug-in (a recorded file at
//    the fastest speed step, pictures counted in the display callback),
//    against the play SDK alone at the same step and `ffmpeg -threads 1` on
//    the same H.264, in the same run: pictures per second of wall time, which
//    the pace of the fastest step (5 ms a picture) bounds at 200, and
//    pictures per second of processor time, which the pace does not touch.
#include <playdeck/PlayApi.h>

#include "PlayDeck.h"

#include "FfmpegDecode.h"
#include "FrameDeck.h"
#include "MediaFixtures.h"
#include "TestThreads.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const struct {
    const char *name;
    long width, height;
} kSizes[] = {{"CIF", 352, 288}, {"D1", 704, 576}, {"720p", 1280, 720}, {"1080p", 1920, 1080}};

std::atomic<long> g_sink{0};

// The application's side of a picture: it reads one byte, so the call is not
// optimised away.
void OnPicture(long, char *picture, long size, long, long, long, long, long)
{
    g_sink.fetch_add(picture[size - 1], std::memory_order_relaxed);
}

std::vector<char> Picture(long width, long height)
{
    std::vector<char> p(size_t(width * height * 3 / 2));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = char(i * 7);
    return p;
}

// The play SDK calling the application's display callback itself.
void DirectCallback(benchmark::State &state)
{
    const auto &s = kSizes[state.range(0)];
    std::vector<char> picture = Picture(s.width, s.height);
    // Called through a pointer, as the play SDK calls it.
    PLAYAPI_DisplayCallBack volatile fn = OnPicture;
    for (auto _ : state)
        fn(1, picture.data(), long(picture.size()), s.width, s.height, 0, 3, 0);
    state.SetLabel(s.name);
}

// The same picture through the plug-in: chroma swapped into the port's
// buffer, then the application's callback.
void ThroughThePlugIn(benchmark::State &state)
{
    const auto &s = kSizes[state.range(0)];
    std::vector<char> picture = Picture(s.width, s.height);
    const long port = 1;
    PlayApi_SetDisplayCallBack(port, OnPicture, 0);
    for (auto _ : state)
        playdeck::CPlayDeck::OnDisplay(port, picture.data(), long(picture.size()), s.width, s.height, 0, 3,
                                       0);
    PlayApi_SetDisplayCallBack(port, nullptr, 0);
    state.SetLabel(s.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
}

const char *kFile = "v704_10s_alaw_B.frm";
const char *kH264 = "v704_10s.h264";
constexpr int kFrames = 250;

struct Count {
    std::atomic<int> shown{0};
    Clock::time_point first{}, last{};
};

Count g_count;

// Pictures before the tenth may come before the speed steps took effect.
constexpr int kFirstCounted = 10;

void OnCounted(long, char *, long, long, long, long, long, long)
{
    const auto now = Clock::now();
    if (g_count.shown.load(std::memory_order_relaxed) == kFirstCounted - 1)
        g_count.first = now;
    g_count.last = now;
    g_count.shown.fetch_add(1, std::memory_order_release);
}

void OnCountedSdk(long port, char *p, long size, long w, long h, long stamp, long type, long user)
{
    OnCounted(port, p, size, w, h, stamp, type, user);
}

// The play SDK alone gets the callbacks the plug-in registers on every port
// (the file indexed as it opens, its sound decoded), so that only the
// plug-in's own work differs.
void OnIndexed(long, long) { }
void OnSound(long, char *, long, long, long, long) { }

double g_fps[2] = {0, 0}; // through the plug-in, the play SDK alone
double g_cpuFps[2] = {0, 0};
double g_ffmpegFps = 0, g_ffmpegLoopFps = 0, g_ffmpegCpuFps = 0;

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor time of the play SDK's and the plug-in's threads: the whole
// process less this thread, which only waits for the pictures.
double PlayThreadsCpu()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The file at 8x, from its tenth picture to its last: the pace allows a
// picture every millisecond, so decoding sets the rate.
void FastestStep(benchmark::State &state)
{
    const bool plugin = state.range(0) == 0;
    const std::string path = wdtest::FixturePath(kFile);
    const long port = 2;
    double seconds = 0, cpu = 0;
    int passes = 0;
    for (auto _ : state) {
        g_count.shown = 0;
        const double cpu0 = PlayThreadsCpu();
        bool opened, played;
        if (plugin) {
            opened = PlayApi_OpenFileEx(port, const_cast<char *>(path.c_str()), nullptr, OnCounted, nullptr);
            played = opened && PlayApi_StartPlay(port, nullptr);
            for (int i = 0; played && i < 4; ++i)
                PlayApi_PlayFast(port);
        } else {
            PLAY_SDK_SetDisplayCallBack(port, OnCountedSdk, 0);
            PLAY_SDK_SetAudioCallBack(port, OnSound, 0);
            PLAY_SDK_SetFileRefCallBack(port, OnIndexed, 0);
            opened = PLAY_SDK_OpenFile(port, path.c_str());
            played = opened && PLAY_SDK_Play(port, nullptr);
            for (int i = 0; played && i < 4; ++i)
                PLAY_SDK_Fast(port);
        }
        const bool all =
            played && WaitUntil([] { return g_count.shown >= kFrames; }, std::chrono::seconds(120));
        const double cpu1 = PlayThreadsCpu();
        if (plugin) {
            PlayApi_StopPlay(port);
            PlayApi_CloseFile(port);
        } else {
            PLAY_SDK_Stop(port);
            PLAY_SDK_CloseFile(port);
        }
        if (!all) {
            state.SkipWithError("pictures missing");
            return;
        }
        const std::chrono::duration<double> span = g_count.last - g_count.first;
        state.SetIterationTime(span.count());
        seconds += span.count();
        cpu += cpu1 - cpu0;
        ++passes;
    }
    g_fps[plugin ? 0 : 1] = passes * (kFrames - kFirstCounted) / seconds;
    g_cpuFps[plugin ? 0 : 1] = passes * kFrames / cpu;
    state.counters["fps"] = g_fps[plugin ? 0 : 1];
    state.counters["fps_of_cpu"] = g_cpuFps[plugin ? 0 : 1];
    state.SetLabel(plugin ? "through the plug-in" : "the play SDK alone");
}

void FfmpegNull(benchmark::State &state)
{
    int passes = 0;
    double wall = 0, loop = 0, cpu = 0;
    for (auto _ : state) {
        double took = 0, rtime = 0, used = 0;
        if (!wdtest::FfmpegDecode(wdtest::FixturePath(kH264), &took, &rtime, &used)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(took);
        wall += took;
        loop += rtime;
        cpu += used;
        ++passes;
    }
    g_ffmpegFps = passes * kFrames / wall;
    g_ffmpegLoopFps = passes * kFrames / loop;
    g_ffmpegCpuFps = passes * kFrames / cpu;
    state.counters["fps"] = g_ffmpegFps;
    state.counters["fps_decoding_loop"] = g_ffmpegLoopFps;
    state.counters["fps_of_cpu"] = g_ffmpegCpuFps;
}

BENCHMARK(DirectCallback)->DenseRange(0, 3);
BENCHMARK(ThroughThePlugIn)->DenseRange(0, 3);
BENCHMARK(FastestStep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(FfmpegNull)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_fps[0] > 0 && g_fps[1] > 0 && g_ffmpegFps > 0)
        std::printf(
            "%s at 8x: through the plug-in %.1f fps, the play SDK alone %.1f fps (ratio %.2f);"
            " ffmpeg -threads 1 %.1f fps whole run (ratio %.2f), %.1f fps decoding loop (ratio %.2f)\n",
            kH264, g_fps[0], g_fps[1], g_fps[0] / g_fps[1], g_ffmpegFps, g_fps[0] / g_ffmpegFps,
            g_ffmpegLoopFps, g_fps[0] / g_ffmpegLoopFps);
    if (g_cpuFps[0] > 0 && g_cpuFps[1] > 0 && g_ffmpegCpuFps > 0)
        std::printf("%s per second of processor time: through the plug-in %.1f pictures, the play SDK alone"
                    " %.1f (ratio %.2f); ffmpeg -threads 1 decoding loop %.1f (ratio %.2f)\n",
                    kH264, g_cpuFps[0], g_cpuFps[1], g_cpuFps[0] / g_cpuFps[1], g_ffmpegCpuFps,
                    g_cpuFps[0] / g_ffmpegCpuFps);
    return 0;
}
