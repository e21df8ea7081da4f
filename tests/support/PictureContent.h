#pragma once
// Pictures of real content for the picture tests and benchmarks: noise (each
// pixel drawn at random, the worst a decoder and a compressor meet) and a
// scene like a photograph (a sky with a sun and clouds, hills, houses with
// windows, film grain). Drawn once, at 16 bits a channel so that a 16-bit
// kind keeps all of it, kContentSide square; a writer tiles it over a larger
// picture (ContentAt).

#include <QImage>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <utility>

namespace wdtest {

enum class Content
{
    Flat,  // a ground and one mark (PicturePlan)
    Noise,
    Photo,
};

constexpr int kContentSide = 2048;

// How a test names a content it was given.
inline void PrintTo(Content content, std::ostream *out)
{
    *out << (content == Content::Noise ? "noise" : content == Content::Photo ? "photo" : "flat");
}

namespace content_detail {

inline std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

inline quint16 Channel(double value)
{
    return quint16(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5);
}

// The scene at (u, v), both 0..1 across the picture; grain from a random
// word.
inline QRgba64 Scene(double u, double v, std::uint64_t random, bool seeThrough)
{
    double r = 0;
    double g = 0;
    double b = 0;
    const double horizon = 0.58 + 0.05 * std::sin(u * 9.0) + 0.02 * std::sin(u * 31.0 + 1.3);
    if (v < horizon) {
        // Sky, lighter toward the horizon, with soft clouds and a sun.
        r = 0.35 + 0.45 * v;
        g = 0.55 + 0.35 * v;
        b = 0.92 - 0.10 * v;
        const double cloud = std::sin(u * 11.0 + std::sin(v * 17.0)) * std::sin(v * 23.0 + u * 5.0);
        if (cloud > 0.55) {
            const double c = (cloud - 0.55) * 2.0;
            r += c * 0.4;
            g += c * 0.3;
            b += c * 0.1;
        }
        const double du = u - 0.76;
        const double dv = v - 0.18;
        const double sun = std::sqrt(du * du + dv * dv);
        if (sun < 0.09) {
            const double s = std::min(1.0, (0.09 - sun) * 40.0);
            r = r * (1 - s) + 1.0 * s;
            g = g * (1 - s) + 0.93 * s;
            b = b * (1 - s) + 0.70 * s;
        }
    } else {
        // Fields in furrows, darker toward the viewer.
        const double depth = (v - horizon) / (1.0 - horizon + 1e-9);
        const double furrow = 0.5 + 0.5 * std::sin(u * 140.0 * (0.3 + depth) + v * 40.0);
        r = 0.28 + 0.18 * furrow - 0.12 * depth;
        g = 0.45 + 0.20 * furrow - 0.15 * depth;
        b = 0.18 + 0.05 * furrow;
    }
    // Houses along the horizon, with lit windows.
    for (int house = 0; house < 5; ++house) {
        const double left = 0.08 + house * 0.17;
        const double width = 0.09 + 0.02 * (house % 2);
        const double top = horizon - 0.10 - 0.03 * (house % 3);
        if (u >= left && u < left + width && v >= top && v < horizon + 0.02) {
            const bool window = std::fmod((u - left) * 120.0, 3.0) < 1.4 && std::fmod((v - top) * 110.0, 3.0) < 1.6;
            r = window ? 0.95 : 0.55 + 0.1 * house / 5.0;
            g = window ? 0.85 : 0.42;
            b = window ? 0.45 : 0.38;
        }
    }
    const double grain = (double(random & 0xffff) / 65535.0 - 0.5) * 0.05;
    double alpha = 1.0;
    if (seeThrough) {
        const double du = u - 0.5;
        const double dv = v - 0.5;
        alpha = std::max(0.35, 1.0 - 1.3 * (du * du + dv * dv));
    }
    return qRgba64(Channel(r + grain), Channel(g + grain), Channel(b + grain), Channel(alpha));
}

inline QImage Draw(Content content, bool seeThrough)
{
    QImage picture(kContentSide, kContentSide, QImage::Format_RGBA64);
    for (int y = 0; y < kContentSide; ++y) {
        auto *line = reinterpret_cast<QRgba64 *>(picture.scanLine(y));
        for (int x = 0; x < kContentSide; ++x) {
            const std::uint64_t random = Mix((std::uint64_t(y) << 32) | std::uint32_t(x));
            if (content == Content::Noise) {
                const std::uint64_t alpha = seeThrough ? (random & 0xffff000000000000ULL) : 0xffff000000000000ULL;
                line[x] = QRgba64::fromRgba64((random & 0xffffffffffffULL) | alpha);
            } else {
                line[x] = Scene((x + 0.5) / kContentSide, (y + 0.5) / kContentSide, random, seeThrough);
            }
        }
    }
    return picture;
}

} // namespace content_detail

// The content drawn once (RGBA64, kContentSide square), with alpha of its
// own when see-through, else opaque. Flat has none: a null image.
inline const QImage &ContentPicture(Content content, bool seeThrough)
{
    static std::mutex mutex;
    static std::map<std::pair<int, bool>, QImage> drawn;
    static const QImage none;
    if (content == Content::Flat)
        return none;
    std::lock_guard<std::mutex> lock(mutex);
    QImage &picture = drawn[{int(content), seeThrough}];
    if (picture.isNull())
        picture = content_detail::Draw(content, seeThrough);
    return picture;
}

// The pixel of a picture at (x, y), the content tiled over it. Past the
// first tile each pixel takes grain of its own, as a photograph would: a
// tile repeated exactly along a row is one a compressor finds again within
// its window, which makes a large picture decode as no photograph does.
inline QRgba64 ContentAt(const QImage &content, int x, int y)
{
    QRgba64 pixel = reinterpret_cast<const QRgba64 *>(content.constScanLine(y % content.height()))[x % content.width()];
    if (x < content.width() && y < content.height())
        return pixel;
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const auto grain = [&h](quint16 channel) {
        // About two levels of eight bits either way.
        const int shifted = int(channel) + (int(h & 0x3FF) - 0x200);
        h >>= 10;
        return quint16(std::clamp(shifted, 0, 0xFFFF));
    };
    return QRgba64::fromRgba64(grain(pixel.red()), grain(pixel.green()), grain(pixel.blue()), pixel.alpha());
}

// A picture of that content and size, tiled, as 8-bit ARGB (premultiplied
// when see-through) or RGB32.
inline QImage ContentImage(const QImage &content, QSize size, bool seeThrough)
{
    QImage picture(size, QImage::Format_RGBA64);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgba64 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = ContentAt(content, x, y);
    }
    return picture.convertToFormat(seeThrough ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace wdtest
