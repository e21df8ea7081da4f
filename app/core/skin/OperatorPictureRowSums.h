#pragma once

#include "OperatorPicture.h"

#include <QRgb>
#include <QtGlobal>

#include <cstddef>
#include <vector>

// The sums of the smooth scale and the premultiplied form, a row at a time,
// with the widest vector instructions the processor has (and the reads are
// allowed): the same integer sums on every path, so the very same pixels.
// The scale's arithmetic is that of Qt 6.4.2's smooth scale
// (src/gui/painting/qimagescale.cpp, and qimagescale_sse4.cpp for SSE4.1).
namespace OperatorPicture::parts {

// Weights of the smooth scale: 14 bits, summing to 1 << 14 over a span.
constexpr quint32 kWhole = 1 << 14;

// One pixel of the scaled image along a side made smaller: the pixels of
// the picture it sums, the first and the last weighed by how much of them it
// covers.
struct Span {
    int first = 0;
    int count = 1; // the first, count - 2 whole ones, and the last
    quint32 firstWeight = kWhole;
    quint32 step = 0;
    quint32 lastWeight = 0;

    quint32 Weight(int k) const { return k == 0 ? firstWeight : k == count - 1 ? lastWeight : step; }
};

// A pixel's four channels, weighed, added to sums (blue, green, red, alpha).
inline void AddWeighed(QRgb pixel, quint32 weight, quint32 *sums)
{
    sums[0] += (pixel & 0xff) * weight;
    sums[1] += ((pixel >> 8) & 0xff) * weight;
    sums[2] += ((pixel >> 16) & 0xff) * weight;
    sums[3] += (pixel >> 24) * weight;
}

inline QRgb Packed(quint32 blue, quint32 green, quint32 red, quint32 alpha)
{
    return blue | green << 8 | red << 16 | alpha << 24;
}

// The weights of spans as the vector paths take them: the pixels of each
// span two at a time, their two weights in one word (the first in the low
// half), and the last alone in a word of its own when they are odd.
std::vector<quint32> PairedWeights(const std::vector<Span> &spans);

struct RowSums {
    // A row of the picture summed across: four channels (blue, green, red,
    // alpha) a pixel of the scaled image, each at most 255 << 14. paired:
    // the spans' PairedWeights.
    void (*across)(const QRgb *row, const Span *spans, const quint32 *paired, size_t count, quint32 *sums);
    // Rows summed across, summed down: each channel of each, shifted right
    // by 4, weighed; the top byte of each channel's sum is the pixel's
    // channel. alpha is or-ed into each pixel.
    void (*down)(const quint32 *const *rows, const quint32 *weights, int count, size_t width, quint32 alpha,
                 QRgb *line);
    // Between two rows summed across (top weighed 256 - next, bottom next,
    // of 256), to 8 bits a channel.
    void (*between)(const quint32 *top, const quint32 *bottom, quint32 next, size_t width, quint32 alpha,
                    QRgb *line);
    // ARGB32 pixels premultiplied as Qt's conversion gives them (from and to
    // may be the same); false when one of them is not opaque.
    bool (*premultiply)(const QRgb *from, QRgb *to, size_t count);
    // The same of RGBA8888 pixels (bytes red, green, blue, alpha), red and
    // blue swapped first.
    bool (*premultiplySwapped)(const QRgb *from, QRgb *to, size_t count);
};

// The widest vector instructions the processor has, up to most.
detail::Vectors UsableVectors(detail::Vectors most);

// The sums with the widest instructions the processor has, up to most.
const RowSums &RowSumsFor(detail::Vectors most);

} // namespace OperatorPicture::parts
