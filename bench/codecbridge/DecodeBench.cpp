// Decoding speed of the bridge against the ffmpeg tool on one 720p stream:
// both run in the same process run; the ratio is printed at the end. The
// ffmpeg figure includes starting the tool once per pass over the file.
#include "AccessUnitSplitter.h"
#include <codecbridge/CodecBridge.h>
#include "MediaFixtures.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kStream[] = "v720.h264";
// Each benchmark leaves its result here for main, which prints the comparison after all have run.
// A figure still at zero makes main leave out the lines that need it.
double g_bridgeFps = 0, g_ffmpegFps = 0, g_ffmpegPassSeconds = 0, g_ffmpegStartSeconds = 0;
size_t g_frames = 0;

// Called once per decoded picture. pContext must be the int counter whose address BridgeDecode720
// puts first in its AVDEC_CONTEXT, or the cast is wrong.
int CountPicture(AVDEC_PICTURE *p) {
    ++*static_cast<int *>(p->pContext);
    return 0;
}

void BridgeDecode720(benchmark::State &state) {
    void *lib = dlopen(WD_SDK_DIR "/libCodecBridge.so.1.0.0", RTLD_NOW | RTLD_LOCAL);
    auto create = lib ? reinterpret_cast<CreateAVDecoderFn>(dlsym(lib, "CreateAVDecoder")) : nullptr;
    void *object = nullptr;
    if (!create || create(&object) != 0) {
        state.SkipWithError("cannot load libCodecBridge");
        return;
    }
    IAVDecoder *dec = static_cast<IAVDecoder *>(object);
    AVDEC_OPEN_PARAM param{};
    std::memcpy(param.subtype, MEDIASUBTYPE_FFMPEG, sizeof param.subtype);
    param.pfnOutput = CountPicture;
    dec->Open(&param);
    const std::vector<uint8_t> h264 = wdtest::ReadFixture(kStream);
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());

    int pictures = 0;
    // The rate spans the whole loop, as pictures is never cleared between passes: 10 passes of 300
    // pictures in 5 s give 600 fps.
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        AVDEC_CONTEXT ctx{&pictures, 1, 0, {0, 0}};
        for (const AccessUnit &u : units) {
            // A unit holds only an offset and a length, so h264 must outlive the loop.
            AVDEC_INPUT in{h264.data() + u.offset, int32_t(u.length), 0};
            dec->Decode(&in, &ctx);
        }
        dec->Decode(nullptr, &ctx);
        dec->Reset(0);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    g_bridgeFps = pictures / took.count();
    state.counters["fps"] = g_bridgeFps;
    // The decoder's code lives in the library, so the object has to be released before dlclose
    // unmaps it.
    dec->Close(nullptr);
    dec->Release();
    dlclose(lib);
}

// One pass of the tool over the stream, or over its first frame only (start-up cost).
double RunFfmpeg(benchmark::State &state, bool firstFrameOnly) {
    // The null muxer throws the decoded frames away, so neither encoding nor file output enters
    // the time.
    const std::string cmd = "ffmpeg -nostdin -v error -threads 1 -f h264 -i '" + wdtest::FixturePath(kStream) + "'" +
                            (firstFrameOnly ? " -frames:v 1" : "") + " -f null - 2>/dev/null";
    int passes = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return 0;
        }
        ++passes;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    // Mean seconds per pass; zero, also returned on failure, tells the callers there is no figure.
    return passes ? took.count() / passes : 0;
}

void FfmpegNull720(benchmark::State &state) {
    const std::vector<uint8_t> h264 = wdtest::ReadFixture(kStream);
    // The tool's frame count is taken from the splitter, one frame per access unit, not from the
    // tool's output.
    g_frames = CAccessUnitSplitter::Split(h264.data(), h264.size()).size();
    g_ffmpegPassSeconds = RunFfmpeg(state, false);
    g_ffmpegFps = g_ffmpegPassSeconds > 0 ? double(g_frames) / g_ffmpegPassSeconds : 0;
    state.counters["fps"] = g_ffmpegFps;
}

void FfmpegStartOnly720(benchmark::State &state) { g_ffmpegStartSeconds = RunFfmpeg(state, true); }

// Real time is needed because ffmpeg works in a child process, whose CPU time is not counted as
// this one's.
BENCHMARK(BridgeDecode720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(FfmpegNull720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(FfmpegStartOnly720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bridgeFps > 0 && g_ffmpegFps > 0) {
        std::printf("bridge %.1f fps, ffmpeg -threads 1 %.1f fps, ratio bridge/ffmpeg %.2f\n", g_bridgeFps,
                    g_ffmpegFps, g_bridgeFps / g_ffmpegFps);
        // The start-up pass already decoded one frame, so that frame leaves the count along with
        // its time: 301 frames, 0.5 s per pass and 0.1 s start-up give 300 / 0.4 = 750 fps. Noise
        // can make the difference zero or negative, hence the check.
        const double decodeOnly = g_ffmpegPassSeconds - g_ffmpegStartSeconds;
        if (g_ffmpegStartSeconds > 0 && decodeOnly > 0)
            std::printf("ffmpeg without its start-up (%.0f ms) %.1f fps, ratio bridge/ffmpeg %.2f\n",
                        g_ffmpegStartSeconds * 1000, double(g_frames - 1) / decodeOnly,
                        g_bridgeFps / (double(g_frames - 1) / decodeOnly));
    }
    return 0;
}
