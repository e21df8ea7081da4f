#pragma once
// GIF files as other programs write them (Qt writes none): a flat ground with
// one rectangle of a mark colour, or a picture's pixels tiled
// (PictureContent.h) in a palette of 256 colours, LZW-coded in data
// sub-blocks. One picture or several (each after the first with a colour
// table of its own and a graphic control block), a comment block, and the
// trailer unless left out. Its palette and its comment hold the trailer's
// byte (0x3B), as its image data does wherever it falls there.

#include "PictureContent.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wdtest {

struct GifPlan
{
    int width = 0;
    int height = 0;
    QColor ground;
    QColor mark;
    QRect markRect;
    // When set (RGBA64), the pixels, tiled, in place of the ground and the
    // mark, each taken to the nearest colour of the palette's cube.
    const QImage *pixels = nullptr;
    // Pictures in the file, each the size of the screen; the later ones
    // show the first in the colours of their own table.
    int pictures = 1;
    bool trailer = true;
};

namespace gif_detail {

// The palette: the ground and the mark, a cube of 6 x 7 x 6 colours, and two
// entries of the trailer's byte.
constexpr int kCubeStart = 2;

inline int CubeIndex(int red, int green, int blue)
{
    const int r = (red * 5 + 127) / 255;
    const int g = (green * 6 + 127) / 255;
    const int b = (blue * 5 + 127) / 255;
    return kCubeStart + (r * 7 + g) * 6 + b;
}

inline QByteArray Palette(const GifPlan &plan, bool inverted)
{
    QByteArray table(256 * 3, char(0x3B));
    const auto put = [&table, inverted](int index, int red, int green, int blue) {
        const int rgb[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c)
            table[index * 3 + c] = char(inverted ? 255 - rgb[c] : rgb[c]);
    };
    put(0, plan.ground.red(), plan.ground.green(), plan.ground.blue());
    put(1, plan.mark.red(), plan.mark.green(), plan.mark.blue());
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                put(kCubeStart + (r * 7 + g) * 6 + b, r * 51, g * 255 / 6, b * 51);
    return table;
}

inline std::vector<std::uint8_t> Indices(const GifPlan &plan)
{
    std::vector<std::uint8_t> indices(std::size_t(plan.width) * std::size_t(plan.height));
    for (int y = 0; y < plan.height; ++y) {
        for (int x = 0; x < plan.width; ++x) {
            std::uint8_t &at = indices[std::size_t(y) * std::size_t(plan.width) + std::size_t(x)];
            if (plan.pixels) {
                const QRgba64 pixel = ContentAt(*plan.pixels, x, y);
                at = std::uint8_t(CubeIndex(pixel.red8(), pixel.green8(), pixel.blue8()));
            } else {
                at = plan.markRect.contains(x, y) ? 1 : 0;
            }
        }
    }
    return indices;
}

// Codes of up to 12 bits, low bit first, as LZW with 8-bit pixels makes them.
class CodeWriter
{
public:
    void Put(int code, int bits)
    {
        m_bits |= std::uint32_t(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray Done()
    {
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        m_bits = 0;
        m_count = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// The pixels LZW-coded: a clear code first, a clear code whenever the table
// of 4096 codes is full, the end code last.
inline QByteArray Lzw(const std::vector<std::uint8_t> &indices)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    // Each string as its prefix's code and its last pixel, found by hashing.
    constexpr int kSlots = 8192;
    std::vector<std::uint32_t> keys(kSlots);
    std::vector<std::uint16_t> codes(kSlots);
    const auto slotOf = [&keys](std::uint32_t key) {
        std::uint32_t slot = (key * 2654435761u) >> 19;
        while (keys[slot] != 0 && keys[slot] != key)
            slot = (slot + 1) % kSlots;
        return slot;
    };
    CodeWriter out;
    int bits = 9;
    int next = kEnd + 1;
    out.Put(kClear, bits);
    if (indices.empty()) {
        out.Put(kEnd, bits);
        return out.Done();
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int pixel = indices[i];
        const std::uint32_t key = (std::uint32_t(prefix) << 8 | std::uint32_t(pixel)) + 1;
        const std::uint32_t slot = slotOf(key);
        if (keys[slot] == key) {
            prefix = codes[slot];
            continue;
        }
        out.Put(prefix, bits);
        if (next < 4096) {
            if (next == (1 << bits))
                ++bits;
            keys[slot] = key;
            codes[slot] = std::uint16_t(next++);
        } else {
            out.Put(kClear, bits);
            std::fill(keys.begin(), keys.end(), 0u);
            bits = 9;
            next = kEnd + 1;
        }
        prefix = pixel;
    }
    out.Put(prefix, bits);
    out.Put(kEnd, bits);
    return out.Done();
}

inline void Put16(QByteArray &to, int value)
{
    to.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

// Bytes in sub-blocks of at most 255, then the empty one.
inline void PutSubBlocks(QByteArray &to, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype size = std::min<qsizetype>(255, data.size() - at);
        to.append(char(size)).append(data.constData() + at, size);
    }
    to.append('\0');
}

} // namespace gif_detail

// The file's bytes; empty when the plan has no picture.
inline QByteArray GifBytes(const GifPlan &plan)
{
    using namespace gif_detail;
    if (plan.width < 1 || plan.height < 1 || plan.width > 0xffff || plan.height > 0xffff || plan.pictures < 1)
        return QByteArray();
    QByteArray file("GIF89a");
    Put16(file, plan.width);
    Put16(file, plan.height);
    // A colour table of 256 at 8 bits a channel.
    file.append(char(0xF7)).append('\0').append('\0');
    file.append(Palette(plan, false));
    file.append("\x21\xFE", 2);
    PutSubBlocks(file, QByteArray("Written by the picture tests; kept as drawn."));
    const QByteArray data = Lzw(Indices(plan));
    for (int picture = 0; picture < plan.pictures; ++picture) {
        if (picture > 0) {
            // Shown a tenth of a second after the one before.
            file.append("\x21\xF9\x04\x00", 4);
            Put16(file, 10);
            file.append('\0').append('\0');
        }
        file.append(char(0x2C));
        Put16(file, 0);
        Put16(file, 0);
        Put16(file, plan.width);
        Put16(file, plan.height);
        if (picture > 0) {
            file.append(char(0x87));
            file.append(Palette(plan, true));
        } else {
            file.append('\0');
        }
        file.append(char(8));
        PutSubBlocks(file, data);
    }
    if (plan.trailer)
        file.append(char(0x3B));
    return file;
}

inline bool WriteGif(const QString &path, const GifPlan &plan)
{
    const QByteArray bytes = GifBytes(plan);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace wdtest
