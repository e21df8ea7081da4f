#pragma once

// The yardstick of the live wall: the same streams decoded alone, with no
// network, parsing, pacing or rendering. One thread per stream, as the play
// library has one per port, decodes the H.264 access units through
// libCodecBridge (the decoder the play library loads, with its slice
// threads) at the stream rate on absolute deadlines; the pictures are only
// counted.

#include "AccessUnitSplitter.h"
#include "LiveWallMeasure.h"

#include <codecbridge/CodecBridge.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace livewall {

struct DecodeOnlyResult
{
    double wall = 0;
    double cores = 0;
    long pictures = 0;
    long expected = 0;
    long rssMiB = 0; // at the end of the period, the decoders still open
    bool ok = false;
};

// streams x the H.264 file at fps for seconds, after one second to start.
inline DecodeOnlyResult DecodeOnly(const std::string &library, const std::string &h264File, int streams, int fps,
                                   int seconds)
{
    DecodeOnlyResult result;
    std::ifstream in(h264File, std::ios::binary);
    const std::vector<uint8_t> h264((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    void *lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = lib ? reinterpret_cast<CreateAVDecoderFn>(dlsym(lib, "CreateAVDecoder")) : nullptr;
    if (!create || units.empty()) {
        if (lib)
            dlclose(lib);
        return result;
    }

    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(1000000 / fps);
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(100);
    std::atomic<long> pictures{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::thread> threads;
    for (int s = 0; s < streams; ++s) {
        threads.emplace_back([&, s] {
            void *object = nullptr;
            if (create(&object) != 0)
                return;
            auto *dec = static_cast<IAVDecoder *>(object);
            int compat = 28;
            dec->SetOption(AVDEC_OPTION_COMPAT, &compat, 0);
            AVDEC_OPEN_PARAM param{};
            std::memcpy(param.subtype, MEDIASUBTYPE_FFMPEG, sizeof param.subtype);
            param.pfnOutput = [](AVDEC_PICTURE *p) {
                static_cast<std::atomic<long> *>(p->pContext)->fetch_add(1, std::memory_order_relaxed);
                return 0;
            };
            dec->Open(&param);
            // Streams spread over one frame time, as independent cameras are.
            Clock::time_point due = start + frame * s / streams;
            for (size_t n = 0;; n = (n + 1) % units.size()) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    if (wake.wait_until(lock, due, [&] { return stop.load(); }))
                        break;
                }
                AVDEC_CONTEXT ctx{&pictures, 1, 0, {0, 0}};
                AVDEC_INPUT input{h264.data() + units[n].offset, int32_t(units[n].length), 0};
                dec->Decode(&input, &ctx);
                due += frame;
            }
            dec->Close(nullptr);
            dec->Release();
        });
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(1));
    const long pictures0 = pictures.load();
    const double cpu0 = ProcessCpu(), wall0 = Now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    result.wall = Now() - wall0;
    result.cores = (ProcessCpu() - cpu0) / result.wall;
    result.pictures = pictures.load() - pictures0;
    result.expected = static_cast<long>(streams * fps * result.wall);
    result.rssMiB = RssKiB() / 1024;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    for (std::thread &t : threads)
        t.join();
    dlclose(lib);
    result.ok = true;
    return result;
}

} // namespace livewall
