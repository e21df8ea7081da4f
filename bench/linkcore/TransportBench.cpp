// Live-data frames (1412) sent flat out over one loopback connection: taken
// into frames by the client transport (its I/O thread, receive buffer and
// frame handler) against a plain socket reader that walks the same frames in
// place, in the same run.

#include "protocol/FrameHeader.h"
#include "transport/TcpCliSocket.h"

#include "LoopbackPeer.h"
#include "LoopbackBench.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An iteration of 2000 frames is 125 blocks of 16.
constexpr int kFramesPerBlock = 16;
constexpr int64_t kFramesPerIteration = 2000;

// Builds the bytes that the sender repeats: whole frames back to back, so that the end of one
// block runs straight into the header of the next.
std::vector<uint8_t> Block(int payload)
{
    std::vector<uint8_t> block;
    for (int i = 0; i < kFramesPerBlock; ++i) {
        DvrFrameHeader h;
        h.command = 1412;
        h.channel = 1;
        h.length = static_cast<uint32_t>(payload);
        // The whole frame is filled with its index first, then the header is encoded over its
        // leading bytes.
        std::vector<uint8_t> frame(kFrameHeaderSize + static_cast<size_t>(payload), static_cast<uint8_t>(i));
        EncodeFrameHeader(h, frame.data());
        block.insert(block.end(), frame.begin(), frame.end());
    }
    return block;
}

// Frame count shared by the transport's handler and the waiting benchmark thread; the mutex guards
// frames.
struct Counter {
    std::mutex mutex;
    std::condition_variable cond;
    int64_t frames = 0;

    static int Handler(int, int, char *, int, void *user)
    {
        auto *self = static_cast<Counter *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->frames;
        // Waking the waiter on each 64th frame only keeps the cost of signalling low. Counting
        // from 0, a target of 2000 is therefore signalled at frame 2048.
        if (self->frames % 64 == 0)
            self->cond.notify_one();
        return 1;
    }
};

void Transport(benchmark::State &state)
{
    const int payload = static_cast<int>(state.range(0));
    LoopbackPeer peer;
    Counter counter;
    auto *connection = new CTcpCliSocket;
    // The handler is set before connecting because the device starts writing as soon as it accepts
    // the connection.
    connection->SetCallBack(nullptr, Counter::Handler, nullptr, &counter);
    LoopbackSender sender(peer, Block(payload));
    if (connection->ConnectHost("127.0.0.1", peer.Port(), 2000) < 0) {
        state.SkipWithError("connect failed");
        delete connection;
        return;
    }
    int64_t target;
    {
        // Frames that arrived before the clock started do not count.
        std::lock_guard<std::mutex> lock(counter.mutex);
        target = counter.frames;
    }
    for (auto _ : state) {
        // The target is a running total and not a fresh count, so frames past one target count
        // towards the next: after a wake-up at 2048, the next target is still 4000.
        target += kFramesPerIteration;
        std::unique_lock<std::mutex> lock(counter.mutex);
        counter.cond.wait(lock, [&] { return counter.frames >= target; });
    }
    // The connection goes before counter, which its handler writes to, and before the sender's
    // destructor joins the writing thread.
    connection->Disconnect();
    delete connection;
    // Headers count as bytes here and in PlainReader, so the two rates can be compared.
    state.SetBytesProcessed(state.iterations() * kFramesPerIteration * (kFrameHeaderSize + payload));
    state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
}

void PlainReader(benchmark::State &state)
{
    const int payload = static_cast<int>(state.range(0));
    LoopbackPeer peer;
    LoopbackSender sender(peer, Block(payload));
    // Declared after the sender, so it is destroyed first and its socket is closed before the
    // sender's thread is joined.
    PlainFrameReader reader(peer.Port(), 64 * 1024);
    if (!reader.Connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        // Walk counts from zero on each call and tests the count between reads, while a partly
        // received frame stays in the reader's buffer for the next call.
        if (!reader.Walk([](int64_t frames, int64_t) { return frames >= kFramesPerIteration; })) {
            state.SkipWithError("connection ended");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFramesPerIteration * (kFrameHeaderSize + payload));
    state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
}

} // namespace

// Real time is used because the frames are received on the transport's own thread while the
// benchmark thread mostly sleeps, so its CPU time would say little.
BENCHMARK(Transport)->Arg(8 * 1024)->Arg(32 * 1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReader)->Arg(8 * 1024)->Arg(32 * 1024)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
