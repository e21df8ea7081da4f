// The picture path's YV12 -> 24-bit converter against libswscale's
// YUV420P -> BGR24 at CIF, D1 and 1080p, and 1080p into a 1/16 pane
// (480x270): the converter always works at full size (the pane's label
// scales when it paints), libswscale is measured both at full size and
// scaling straight to the pane. D1 into a pane of the 64-pane wall (about
// 236x112) to 32-bit pixels is what a renderer does for a small pane: the
// picture path's own sampled conversion against libswscale's filters.
// Pictures are random noise, one per size.
#include "YV12ToRGB24.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Source
{
    int width, height;
    std::vector<unsigned char> yv12; // Y, then V, then U
    Source(int w, int h) : width(w), height(h), yv12(static_cast<size_t>(w) * h * 3 / 2)
    {
        std::mt19937 gen(static_cast<unsigned>(w * 31 + h));
        for (auto &b : yv12)
            b = static_cast<unsigned char>(gen());
    }
    const unsigned char *Y() const { return yv12.data(); }
    const unsigned char *V() const { return Y() + width * height; }
    const unsigned char *U() const { return V() + width * height / 4; }
};

void Converter(benchmark::State &state)
{
    const Source src(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<unsigned char> rgb(static_cast<size_t>(src.width) * src.height * 3);
    for (auto _ : state) {
        YV12ToRGB24DI_xme(rgb.data(), src.width * 3, src.Y(), src.U(), src.V(), src.width, src.width / 2,
                          static_cast<unsigned>(src.width), src.height);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The renderer's path for a pane smaller than the picture: the same
// conversion sampled at the pane's size (range 2, 3), 32-bit pixels.
void Sampled(benchmark::State &state)
{
    const Source src(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int outW = static_cast<int>(state.range(2));
    const int outH = static_cast<int>(state.range(3));
    std::vector<unsigned char> rgb(static_cast<size_t>(outW) * outH * 4);
    for (auto _ : state) {
        YV12ToRGB32Sampled(rgb.data(), outW * 4, outW, outH, src.Y(), src.U(), src.V(), src.width, src.width / 2,
                           src.width, src.height);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// range 2, 3: output size; range 4: scaler flags; range 5: 1 for 32-bit
// output (QImage::Format_RGB32), else 24-bit.
void Swscale(benchmark::State &state)
{
    const Source src(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int outW = static_cast<int>(state.range(2));
    const int outH = static_cast<int>(state.range(3));
    const bool wide = state.range(5) == 1;
    SwsContext *ctx = sws_getContext(src.width, src.height, AV_PIX_FMT_YUV420P, outW, outH,
                                     wide ? AV_PIX_FMT_RGB32 : AV_PIX_FMT_BGR24, static_cast<int>(state.range(4)),
                                     nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const int stride = wide ? (outW * 4 + 15) & ~15 : outW * 3;
    std::vector<unsigned char> rgb(static_cast<size_t>(stride) * outH);
    const uint8_t *planes[3] = {src.Y(), src.U(), src.V()};
    const int strides[3] = {src.width, src.width / 2, src.width / 2};
    uint8_t *dst[1] = {rgb.data()};
    const int dstStride[1] = {stride};
    for (auto _ : state) {
        sws_scale(ctx, planes, strides, 0, src.height, dst, dstStride);
        benchmark::DoNotOptimize(rgb.data());
    }
    sws_freeContext(ctx);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Converter)->ArgNames({"w", "h"})->Args({352, 288})->Args({704, 576})->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Sampled)->ArgNames({"w", "h", "ow", "oh"})->Args({704, 576, 236, 112})->Args({1920, 1080, 480, 270})
    ->Args({704, 576, 476, 266})->Args({704, 576, 704, 576})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Swscale)
    ->ArgNames({"w", "h", "ow", "oh", "flags", "rgb32"})
    ->Args({352, 288, 352, 288, SWS_POINT, 0})
    ->Args({704, 576, 704, 576, SWS_POINT, 0})
    ->Args({1920, 1080, 1920, 1080, SWS_POINT, 0})
    ->Args({1920, 1080, 480, 270, SWS_POINT, 0})
    ->Args({1920, 1080, 480, 270, SWS_FAST_BILINEAR, 0})
    ->Args({1920, 1080, 480, 270, SWS_BILINEAR, 0})
    ->Args({704, 576, 236, 112, SWS_POINT, 1})
    ->Args({704, 576, 236, 112, SWS_FAST_BILINEAR, 1})
    ->Args({704, 576, 236, 112, SWS_BILINEAR, 1})
    ->Args({704, 576, 236, 112, SWS_AREA, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
