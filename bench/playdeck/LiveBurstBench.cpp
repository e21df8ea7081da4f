// Live ports of the play plug-in after a stall longer than their buffer:
// 1, 4 and 16 ports opened as the program opens them (7,680,000 bytes asked,
// which the plug-in caps at 1 MiB; open mode 0; recording on), each fed the
// CIF stream `vcif_40s_alaw_B.frm` (about 58 KB a second) at 25 pictures a
// second for 4 s, then nothing for 30 s, then everything that fell due (about
// 1.75 MB) one block per picture, each offered once, as fast as the port takes
// the calls, then 25 a second again for 6 s: as the live session hands on what
// a device sends after a stall.
//
// Each picture handed to the display callback is known by a hash of a sample
// of its luma plane, against ffmpeg's own decoding of the stream.
#include <playdeck/PlayApi.h>

#include "LiveFeedMeasure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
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
constexpr int kSteadySeconds = 4, kStallSeconds = 30, kAfterSeconds = 6;
constexpr long kWidth = 352, kHeight = 288;

using livefeed::Shown;

struct Pane : livefeed::PortLog {
    long port = 0;
    std::string record;
    long refused = 0;
};

void OnDisplay(long, char *picture, long, long width, long height, long, long, long user)
{
    reinterpret_cast<Pane *>(user)->Showed(picture, width, height);
}

struct Figures {
    std::vector<double> afterMs;
    double backMs = -1;    // burst's end to the first picture within a second of the newest fed
    long backlogShown = 0; // pictures of the burst more than a second older than its end
    long unknown = 0;      // pictures that are none of the stream's
    long wentBack = 0;     // pictures older than the one shown before them
};

void Judge(Pane &pane, Clock::time_point burstEnd, long burstFrom, long burstTo, Figures &out)
{
    std::lock_guard<std::mutex> lock(pane.mutex);
    int previous = -1;
    for (const Shown &s : pane.shown) {
        if (s.frame < 0) {
            ++out.unknown;
            continue;
        }
        if (s.frame < previous)
            ++out.wentBack;
        previous = s.frame;
        const auto u = static_cast<std::size_t>(s.frame);
        if (u >= pane.fedAt.size())
            continue;
        if (s.at >= burstEnd + std::chrono::seconds(2))
            out.afterMs.push_back(std::chrono::duration<double, std::milli>(s.at - pane.fedAt[u]).count());
        if (s.frame >= burstFrom && s.frame < burstTo - kRate)
            ++out.backlogShown;
        if (s.at >= burstEnd && out.backMs < 0) {
            const long newest =
                long(std::upper_bound(pane.fedAt.begin(), pane.fedAt.end(), s.at) - pane.fedAt.begin()) - 1;
            if (s.frame >= newest - kRate)
                out.backMs = std::chrono::duration<double, std::milli>(s.at - burstEnd).count();
        }
    }
}

// The bytes of the stream from its first picture (a key frame) on that the
// recording lacks; -1 when it holds other bytes than those.
long RecordingLoss(const Pane &pane, const Stream &stream)
{
    std::ifstream in(pane.record, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t from = 0;
    for (const devsim::CStreamFile::SFrameRef &f : stream.File().Frames())
        if (f.video) {
            from = f.offset;
            break;
        }
    const std::vector<std::uint8_t> &bytes = stream.File().Bytes();
    const std::size_t want = bytes.size() - from;
    if (file.size() == want && std::equal(file.begin(), file.end(), bytes.begin() + long(from),
                                          [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
        return 0;
    return file.size() < want ? long(want - file.size()) : -1;
}

void LiveBurst(benchmark::State &state)
{
    static Stream stream;
    static std::string error;
    static const bool loaded = stream.Load("vcif_40s_alaw_B.frm", "vcif_40s.h264", kWidth, kHeight, error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int panes = static_cast<int>(state.range(0));
    char folder[] = "/tmp/liveburst.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder for the recordings");
        return;
    }
    for (auto _ : state) {
        std::vector<Pane> pool(static_cast<std::size_t>(panes));
        for (int i = 0; i < panes; ++i) {
            Pane &pane = pool[std::size_t(i)];
            pane.port = i + 1;
            pane.Reset(stream);
            pane.record = std::string(folder) + "/" + std::to_string(i) + ".h264";
            if (!PlayApi_OpenStreamEx(pane.port, kProgramStreamBytes, PLAYAPI_STREAM_LIVE, OnDisplay, 1,
                                      reinterpret_cast<long>(&pane))
                || !PlayApi_StartDataRecord(pane.port, const_cast<char *>(pane.record.c_str()), 0)
                || !PlayApi_StartPlay(pane.port, nullptr)) {
                state.SkipWithError("cannot open a live port");
                return;
            }
        }
        const std::string loadBefore = LoadAverage();
        const double cpu0 = ProcessCpuSeconds();
        const long steady = kSteadySeconds * kRate, stall = kStallSeconds * kRate;
        const long total = std::min<long>(stream.Count(), (kSteadySeconds + kStallSeconds + kAfterSeconds) * kRate);
        const auto t0 = Clock::now();
        Clock::time_point burstEnd;
        for (long u = 0; u < total; ++u) {
            if (u < steady || u >= steady + stall)
                std::this_thread::sleep_until(t0 + kFrameTime * u);
            if (u == steady)
                std::this_thread::sleep_until(t0 + kFrameTime * (steady + stall));
            for (Pane &pane : pool) {
                pane.Feeding();
                pane.refused += PlayApi_InputData(pane.port, stream.Bytes(u), stream.Length(u), 0) ? 0 : 1;
            }
            if (u == steady + stall - 1)
                burstEnd = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        const std::string loadAfter = LoadAverage();
        for (Pane &pane : pool) {
            PlayApi_StopDataRecord(pane.port);
            PlayApi_StopPlay(pane.port);
            PlayApi_CloseStream(pane.port);
        }
        Figures all;
        double worstBack = 0;
        long refused = 0, lost = 0, worstLost = 0, whole = 0;
        for (Pane &pane : pool) {
            Figures one;
            Judge(pane, burstEnd, steady, steady + stall, one);
            all.afterMs.insert(all.afterMs.end(), one.afterMs.begin(), one.afterMs.end());
            all.backlogShown += one.backlogShown;
            all.unknown += one.unknown;
            all.wentBack += one.wentBack;
            worstBack = one.backMs < 0 ? 1e9 : std::max(worstBack, one.backMs);
            refused += pane.refused;
            const long loss = RecordingLoss(pane, stream);
            whole += loss == 0 ? 1 : 0;
            lost += std::max(0L, loss);
            worstLost = std::max(worstLost, loss);
            std::remove(pane.record.c_str());
        }
        state.SetIterationTime(wall);
        state.counters["back_worst_ms"] = worstBack;
        state.counters["after_median_ms"] = Percentile(all.afterMs, 0.5);
        state.counters["after_p95_ms"] = Percentile(all.afterMs, 0.95);
        state.counters["after_max_ms"] = Percentile(all.afterMs, 1.0);
        state.counters["backlog_shown_per_pane"] = double(all.backlogShown) / panes;
        state.counters["unknown_pictures"] = double(all.unknown);
        state.counters["went_back"] = double(all.wentBack);
        state.counters["refused_calls"] = double(refused);
        state.counters["recordings_whole"] = double(whole);
        state.counters["record_bytes_missing_per_pane"] = double(lost) / panes;
        state.counters["record_bytes_missing_worst"] = double(worstLost);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        std::printf("%d panes: load average (1 and 5 min) %s before, %s after\n", panes, loadBefore.c_str(),
                    loadAfter.c_str());
    }
    rmdir(folder);
}

} // namespace

BENCHMARK(LiveBurst)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
