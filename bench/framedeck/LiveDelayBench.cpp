// The delay from a picture's bytes to its display on live ports of
// libFrameDeck opened as the program opens them (a real-time stream of
// 7,680,000 bytes), at 1, 4 and 16 panes: the D1 stream `v704_10s_alaw_B.frm`
// fed at 25 pictures a second as a device sends it, steady, then stalled for
// five seconds, after which everything that fell due comes at once and the
// stream flows on (as the simulator does after a stop).
//
// Each picture handed to the display callback is known by a hash of a
// sample of its bytes, against ffmpeg's own decoding of the stream; its
// delay is the time from the InputData call that carried its bytes to the
// callback.
#include "FrameDeck.h"

#include "MediaFixtures.h"
#include "StreamFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kProgramStreamBytes = 7680000;
constexpr int kRate = 25;
constexpr auto kFrameTime = std::chrono::milliseconds(1000 / kRate);
constexpr int kSteadySeconds = 12, kStallSeconds = 5, kAfterSeconds = 8;
constexpr int kWidth = 704, kHeight = 576;
constexpr std::size_t kSampleStride = 61;

std::uint64_t SampleHash(const unsigned char *picture, std::size_t size)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; i += kSampleStride) {
        hash ^= picture[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

struct Stream
{
    devsim::CStreamFile file;
    std::vector<std::size_t> starts; // unit i: [starts[i], starts[i + 1])
    std::unordered_map<std::uint64_t, int> frameOf;
    int frames = 0;

    bool Load(std::string &error)
    {
        if (!file.Load(wdtest::FixturePath("v704_10s_alaw_B.frm"), error))
            return false;
        for (std::size_t i = 0; i < file.Frames().size(); ++i)
            if (file.Frames()[i].video || starts.empty())
                starts.push_back(i == 0 ? 0 : file.Frames()[i].offset);
        starts.push_back(file.Bytes().size());
        frames = static_cast<int>(starts.size()) - 1;
        const std::string cmd = "ffmpeg -nostdin -v error -threads 1 -f h264 -i '"
            + wdtest::FixturePath("v704_10s.h264") + "' -f rawvideo -pix_fmt yuv420p -";
        FILE *pipe = popen(cmd.c_str(), "r");
        std::vector<unsigned char> picture(kWidth * kHeight * 3 / 2);
        int n = 0;
        while (pipe && std::fread(picture.data(), 1, picture.size(), pipe) == picture.size())
            frameOf.emplace(SampleHash(picture.data(), picture.size()), n++);
        if (pipe)
            pclose(pipe);
        if (n != frames || static_cast<int>(frameOf.size()) != frames) {
            error = "the reference pictures do not tell the stream's frames apart";
            return false;
        }
        return true;
    }
};

struct Shown
{
    int frame;
    Clock::time_point at;
};

struct Pane
{
    unsigned long port = 0;
    const Stream *stream = nullptr;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<Clock::time_point> fedAt; // per unit fed, in order

    void Reset(unsigned long p, const Stream &s)
    {
        port = p;
        stream = &s;
        std::lock_guard<std::mutex> lock(mutex);
        shown.clear();
        fedAt.clear();
    }
};

void OnDisplay(long, char *picture, long size, long, long, long, long, long user)
{
    auto &pane = *reinterpret_cast<Pane *>(user);
    const auto at = Clock::now();
    const auto found = pane.stream->frameOf.find(
        SampleHash(reinterpret_cast<unsigned char *>(picture), static_cast<std::size_t>(size)));
    std::lock_guard<std::mutex> lock(pane.mutex);
    pane.shown.push_back(Shown{found == pane.stream->frameOf.end() ? -1 : found->second, at});
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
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
    const long frames = pane.stream->frames;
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
    static const bool loaded = stream.Load(error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int panes = static_cast<int>(state.range(0));
    static Pane pool[16];
    for (auto _ : state) {
        for (int i = 0; i < panes; ++i) {
            Pane &pane = pool[i];
            pane.Reset(static_cast<unsigned long>(i + 1), stream);
            PLAY_SDK_SetStreamOpenMode(pane.port, 0);
            PLAY_SDK_SetDisplayCallBack(pane.port, OnDisplay, reinterpret_cast<long>(&pane));
            if (!PLAY_SDK_OpenStream(pane.port, nullptr, 0, kProgramStreamBytes)
                || !PLAY_SDK_Play(pane.port, nullptr)) {
                state.SkipWithError("cannot open a live port");
                return;
            }
        }
        const std::string loadBefore = LoadAverage();
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        const long steadyUnits = kSteadySeconds * kRate;
        const long stallUnits = kStallSeconds * kRate;
        const long total = (kSteadySeconds + kStallSeconds + kAfterSeconds) * kRate;
        auto feed = [&](long u) {
            const std::size_t at = stream.starts[static_cast<std::size_t>(u % stream.frames)];
            const std::size_t end = stream.starts[static_cast<std::size_t>(u % stream.frames) + 1];
            auto *bytes = const_cast<unsigned char *>(stream.file.Bytes().data() + at);
            for (int i = 0; i < panes; ++i) {
                // Noted before the call: its picture may be shown before the call returns.
                {
                    std::lock_guard<std::mutex> lock(pool[i].mutex);
                    pool[i].fedAt.push_back(Clock::now());
                }
                PLAY_SDK_InputData(pool[i].port, bytes, end - at);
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
        const double cpu = CpuSeconds() - cpu0;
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
