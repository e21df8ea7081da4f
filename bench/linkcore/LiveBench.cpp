// Live video through libLinkCore.
//
// LiveStream: one stream of the 8 Mbit/s fixture, written flat out by a
// loopback peer in 32 KiB live-data packets, taken by a device session's
// connection, dispatched to its live channel and delivered to a raw callback
// (and, /1, through the frame parser to a frame callback), against a plain
// socket reader that only walks the packet headers, in the same run.
//
// SimulatorStreams: 64 channels of one simulated device, each streaming the
// 8 Mbit/s fixture at its rate for 10 s through the public API: frames lost
// (frames the device sent after a stream's first delivered byte, less those
// delivered), CPU time, threads and resident memory of this process.

#include <LinkCore.h>

#include "protocol/FrameHeader.h"
#include "session/DvrDevice.h"
#include "session/DvrMediaChannel.h"
#include "session/LiveSession.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include "DevSimProcess.h"
#include "LiveApiSupport.h"
#include "LoopbackPeer.h"
#include "LoopbackBench.h"
#include "MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// The payload of a full packet; the frame header comes on top of it.
constexpr size_t kPacket = 32768;
// 64 MiB, or 67108864 bytes, so one iteration spans many packets and the cost of waking the
// waiting thread hardly counts.
constexpr int64_t kBytesPerIteration = 64 << 20;

// The fixture's stream as live-data packets of channel 1.
std::vector<uint8_t> Packets()
{
    const livetest::StreamModel model("v8m_alaw_A.frm");
    std::vector<uint8_t> out;
    for (size_t at = 0; at < model.bytes.size(); at += kPacket) {
        // The last packet carries only what is left of the fixture, and its header gives that
        // shorter length.
        const size_t n = std::min(kPacket, model.bytes.size() - at);
        DvrFrameHeader h;
        h.command = 1412;
        // Must equal the channel number LiveStream puts in its channel parameters, since the
        // packets are dispatched to that channel.
        h.channel = 1;
        h.length = static_cast<uint32_t>(n);
        uint8_t header[kFrameHeaderSize];
        EncodeFrameHeader(h, header);
        out.insert(out.end(), header, header + kFrameHeaderSize);
        out.insert(out.end(), model.bytes.begin() + long(at), model.bytes.begin() + long(at + n));
    }
    return out;
}

// Totals shared between the delivering callbacks and the benchmark thread, both guarded by the
// mutex. Only the raw callback signals the condition, because the benchmark waits for bytes;
// frames are merely counted for the rate.
struct Delivered {
    std::mutex mutex;
    std::condition_variable cond;
    int64_t bytes = 0;
    int64_t frames = 0;

    static int Raw(long, long, const unsigned char *, long length, long user)
    {
        auto *self = reinterpret_cast<Delivered *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes += length;
        self->cond.notify_one();
        return 0;
    }
    static int Frame(long, const NET_SDK_PACKET_INFO_EX *, unsigned long user)
    {
        auto *self = reinterpret_cast<Delivered *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->frames;
        return 0;
    }
};

// Bridges the media channel to the live session: the session pointer given as param.user comes
// back as the last argument, and the packet's data is passed on to it.
int ToSession(CDvrChannel *, unsigned char *data, int length, int *, void *session)
{
    static_cast<CLiveSession *>(session)->Deliver(data, length);
    return 1;
}

// Builds the receiving chain by hand, from connection to device, channel, session and callbacks,
// then times how long each further 64 MiB takes to reach the raw callback. The benchmark thread
// itself only sleeps on the condition.
void LiveStream(benchmark::State &state)
{
    const bool frames = state.range(0) != 0;
    LoopbackPeer peer;
    Delivered delivered;
    CLiveSession session(1);
    session.AddRaw(Delivered::Raw, reinterpret_cast<long>(&delivered));
    if (frames)
        session.AddFrame(Delivered::Frame, reinterpret_cast<unsigned long>(&delivered));
    auto *connection = new CTcpCliSocket;
    DvrDeviceInfo info;
    info.words[1] = 4;
    auto *device = new CDvrDevice(1, info, connection, "127.0.0.1", peer.Port(), "bench", nullptr, nullptr);
    afk_media_channel_param_s param;
    param.callback = ToSession;
    param.user = &session;
    param.channel = 1;
    auto *channel = new CDvrMediaChannel(device, param);
    device->RegisterChannel(channel);
    // The handler and the channel are in place before ConnectHost, so the first packet to arrive
    // already has somewhere to go. The device is passed along as the handler's user pointer.
    connection->SetCallBack(nullptr, OnOtherPacket, nullptr, device);
    LoopbackSender sender(peer, Packets());
    if (connection->ConnectHost("127.0.0.1", peer.Port(), 2000) < 0) {
        state.SkipWithError("connect failed");
        return;
    }
    // Data may flow as soon as the connection is up, so the target starts from what has already
    // been delivered. It then grows by a fixed step instead of being reset, and bytes beyond one
    // target count towards the next: from 1 MiB, the targets are 65, 129 and 193 MiB.
    int64_t target;
    {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        target = delivered.bytes;
    }
    const int64_t framesBefore = delivered.frames;
    for (auto _ : state) {
        target += kBytesPerIteration;
        std::unique_lock<std::mutex> lock(delivered.mutex);
        delivered.cond.wait(lock, [&] { return delivered.bytes >= target; });
    }
    // The session closes first, so the end of the chain stops before the parts that feed it. The
    // channel is taken off the device before its reference is dropped, and the device's own
    // reference goes last.
    session.Close();
    device->device_close();
    device->removechannel(channel);
    channel->channel_decRef();
    device->device_DecRef();
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
    if (frames)
        state.counters["frames/s"] =
            benchmark::Counter(double(delivered.frames - framesBefore), benchmark::Counter::kIsRate);
}

// The baseline for LiveStream: the same packets from the same kind of sender, with no session,
// dispatch or callbacks behind the socket. The difference between the two byte rates is the cost
// of the library's path.
void PlainReader(benchmark::State &state)
{
    LoopbackPeer peer;
    LoopbackSender sender(peer, Packets());
    PlainFrameReader reader(peer.Port(), 128 * 1024);
    if (!reader.Connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        if (!reader.Walk([](int64_t, int64_t bytes) { return bytes >= kBytesPerIteration; })) {
            state.SkipWithError("connection ended");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
}

// ---- 64 streams from the simulator.

struct Stream {
    std::mutex mutex;
    // Up to 256 bytes from the first raw delivery, kept to find out later at which point of the
    // fixture the stream began.
    std::vector<uint8_t> first;
    uint64_t bytes = 0;
    uint64_t frames = 0;

    static int Raw(long, long, const unsigned char *data, long length, long user)
    {
        auto *self = reinterpret_cast<Stream *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // Empty means that nothing has been captured yet, so only the first delivery with data is
        // copied.
        if (self->first.empty())
            self->first.assign(data, data + std::min<long>(length, 256));
        self->bytes += static_cast<uint64_t>(length);
        return 0;
    }
    static int Frame(long, const NET_SDK_PACKET_INFO_EX *, unsigned long user)
    {
        auto *self = reinterpret_cast<Stream *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->frames;
        return 0;
    }
};

// Matches the key at the start of a line, so it should include the colon. For "VmRSS:   20480 kB"
// the number conversion skips the blanks and stops before the unit, giving 20480; -1 means that no
// line matched.
long ReadStatusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return -1;
}

// User plus system time of this process alone; the CPU time of a simulator running as a process of
// its own is not in it.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays all channels at once, waits for the simulator to trace the end of each stream and for the
// byte counts to settle, then works out the losses by matching the simulator's trace with the
// fixture's frame list.
void SimulatorStreams(benchmark::State &state)
{
    constexpr int kStreams = 64;
    constexpr int kSeconds = 10;
    const livetest::StreamModel model("v8m_alaw_A.frm");
    for (auto _ : state) {
        DevSimProcess sim;
        if (!sim.Start({"--device", "nvr", "--channels", std::to_string(kStreams), "--stream",
                        wdtest::FixturePath("v8m_alaw_A.frm"), "--live-limit", std::to_string(kSeconds * 1000)})) {
            state.SkipWithError(sim.LastError().c_str());
            return;
        }
        NET_SDK_Init(nullptr, 0);
        const long login = NET_SDK_Login("127.0.0.1", sim.Port("nvr"), "admin", "123456", nullptr, 0, nullptr, 30000, 1);
        // Created at full size and never resized: the callbacks hold pointers to the elements, and
        // a Stream cannot be moved because of its mutex.
        std::vector<Stream> streams(kStreams);
        // Taken after the login, so threads_added and the CPU time cover the streams and not the
        // setting up of the session.
        const int threadsBefore = livetest::Threads();
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        for (int ch = 0; ch < kStreams; ++ch) {
            NET_SDK_CLIENTINFO info{ch, 0, 0, 0};
            const long live = NET_SDK_RealPlay(login, &info);
            NET_SDK_SetRealDataCallBack(live, Stream::Raw, reinterpret_cast<long>(&streams[size_t(ch)]));
            NET_SDK_SetRealDataCallBack_EX(live, Stream::Frame, reinterpret_cast<unsigned long>(&streams[size_t(ch)]));
        }
        const int threadsStreaming = livetest::Threads();
        const long rssStreaming = ReadStatusKb("VmRSS:");
        sim.WaitForTrace("LIVEEND", kStreams, 120000);
        // Everything sent has arrived once the counts stop growing.
        uint64_t last = 0;
        // Ends when two totals taken 500 ms apart are equal. The final quiet wait is part of the
        // wall time below, which lowers the CPU percentage a little.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            uint64_t total = 0;
            for (Stream &s : streams) {
                std::lock_guard<std::mutex> lock(s.mutex);
                total += s.bytes;
            }
            if (total == last)
                break;
            last = total;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = CpuSeconds() - cpuBefore;

        uint64_t lost = 0, sentFrames = 0, stalls = 0;
        for (const std::string &line : sim.TraceLines()) {
            if (line.rfind("LIVEEND ", 0) != 0)
                continue;
            const std::string conn = DevSimProcess::TraceField(line, "conn");
            std::string channel = DevSimProcess::TraceField(line, "ch");
            const uint64_t frames = std::stoull(DevSimProcess::TraceField(line, "frames"));
            stalls += std::stoull(DevSimProcess::TraceField(line, "stalls"));
            sentFrames += frames;
            // The trace's channel number is used directly as the index, the same zero-based number
            // that was given to RealPlay.
            Stream &s = streams[size_t(std::stoi(channel))];
            std::lock_guard<std::mutex> lock(s.mutex);
            // The frames that began at or after the stream's first delivered byte.
            long long start = -1;
            // Looks for the captured bytes at the start of each frame and at every 32768 bytes
            // within it, and keeps the first match. The size check stops the comparison from
            // reading past the fixture's end. A stream that delivered nothing has an empty
            // capture, which matches at the first position tried.
            for (const livetest::ExpectedFrame &f : model.frames)
                for (size_t in = 0; in < f.length && start < 0; in += 32768)
                    if (f.offset + in + s.first.size() <= model.bytes.size() &&
                        std::memcmp(model.bytes.data() + f.offset + in, s.first.data(), s.first.size()) == 0)
                        start = static_cast<long long>(f.offset + in);
            uint64_t expected = 0;
            // The fixture repeats, so frame i lies in pass i / size at that pass's offset. With
            // 100 frames in 1000000 bytes, frame 250 is frame 50 of the third pass and begins at
            // 2000000 plus its own offset. Only frames at or after the starting point were due to
            // arrive.
            for (uint64_t i = 0; i < frames; ++i) {
                const livetest::ExpectedFrame &f = model.frames[i % model.frames.size()];
                if ((i / model.frames.size()) * model.bytes.size() + f.offset >= static_cast<uint64_t>(start))
                    ++expected;
            }
            // The counts are unsigned, so the comparison keeps the difference from wrapping when
            // more frames arrived than expected: 250 expected and 248 delivered adds 2, while 251
            // delivered adds 0.
            lost += expected > s.frames ? expected - s.frames : 0;
        }
        state.counters["streams"] = kStreams;
        state.counters["frames_sent"] = double(sentFrames);
        state.counters["frames_lost"] = double(lost);
        state.counters["device_stalls"] = double(stalls);
        state.counters["cpu_s"] = cpu;
        // Can go above 100, as several threads may work at once: 15 CPU seconds in 10 s of wall
        // time is 150.
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["threads_added"] = threadsStreaming - threadsBefore;
        state.counters["rss_MiB"] = double(rssStreaming) / 1024.0;
        // The kernel keeps this peak for the whole life of the process, so benchmarks run earlier
        // in the same process count towards it too.
        state.counters["peak_rss_MiB"] = double(ReadStatusKb("VmHWM:")) / 1024.0;
        NET_SDK_Logout(login);
        NET_SDK_Cleanup();
    }
}

} // namespace

// Real time is needed here because the benchmark thread mostly sleeps while other threads do the
// work, and its own CPU time would say little.
BENCHMARK(LiveStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PlainReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// A single iteration, as each one starts a simulator and streams for ten seconds.
BENCHMARK(SimulatorStreams)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
