#pragma once
// PNG files of any colour type and bit depth, as other programs write them
// (Qt writes no grey with alpha): a flat ground with one rectangle of a mark
// colour, or a picture's pixels tiled (PictureContent.h), deflated row by row
// so that even a picture of gigabytes costs a few rows of memory to write.
// Needs ZLIB::ZLIB.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <iterator>

namespace wdtest {

enum PngColourType
{
    kPngGrey = 0,
    kPngRgb = 2,
    kPngPalette = 3,
    kPngGreyAlpha = 4,
    kPngRgba = 6,
};

struct PngPlan
{
    int width = 0;
    int height = 0;
    int colourType = kPngRgb;
    int depth = 8; // bits a channel: 1, 2, 4, 8, 16 as the type allows
    QColor ground;
    QColor mark;
    QRect markRect;
    bool interlaced = false; // Adam7
    // When set (RGBA64), the pixels, tiled, in place of the ground and the
    // mark; a palette picture then takes a ramp of 256 colours by each
    // pixel's grey.
    const QImage *pixels = nullptr;
};

namespace png_detail {

inline void Put32(QByteArray &to, quint32 value)
{
    to.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

inline bool WriteChunk(QFile &file, const char *type, const QByteArray &data)
{
    QByteArray chunk;
    Put32(chunk, quint32(data.size()));
    chunk.append(type, 4).append(data);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.constData() + 4),
                            uInt(chunk.size() - 4));
    Put32(chunk, quint32(crc));
    return file.write(chunk) == chunk.size();
}

// The colour of a palette picture's entry, drawn from a picture's pixels.
inline QColor RampColour(int index)
{
    return QColor(index, 64 + index * 3 / 4, 255 - index / 2);
}

// The samples of one pixel of a picture's content at 16 bits a channel, into
// samples; how many.
inline int ContentSamples(const PngPlan &plan, QRgba64 pixel, int *samples)
{
    const int shift = 16 - plan.depth;
    const int grey = (pixel.red() * 11 + pixel.green() * 16 + pixel.blue() * 5) / 32;
    switch (plan.colourType) {
    case kPngGrey:
        samples[0] = grey >> shift;
        return 1;
    case kPngPalette:
        samples[0] = grey >> 8;
        return 1;
    case kPngGreyAlpha:
        samples[0] = grey >> shift;
        samples[1] = pixel.alpha() >> shift;
        return 2;
    case kPngRgba:
        samples[3] = pixel.alpha() >> shift;
        [[fallthrough]];
    default:
        samples[0] = pixel.red() >> shift;
        samples[1] = pixel.green() >> shift;
        samples[2] = pixel.blue() >> shift;
        return plan.colourType == kPngRgba ? 4 : 3;
    }
}

// The samples of one pixel of that colour, alpha included, before packing:
// palette index 0 is the ground and 1 the mark.
inline QList<int> Samples(const PngPlan &plan, const QColor &colour, int index)
{
    const int top = (1 << plan.depth) - 1;
    const auto scale = [top](int value) { return (value * top + 127) / 255; };
    switch (plan.colourType) {
    case kPngGrey:
        return {scale(qGray(colour.rgb()))};
    case kPngPalette:
        return {index};
    case kPngGreyAlpha:
        return {scale(qGray(colour.rgb())), scale(colour.alpha())};
    case kPngRgba:
        return {scale(colour.red()), scale(colour.green()), scale(colour.blue()), scale(colour.alpha())};
    default:
        return {scale(colour.red()), scale(colour.green()), scale(colour.blue())};
    }
}

// One row of the columns first, first + step, ... (count of them), filter
// byte first; a mark row crosses the mark. y is the row's own, for a
// picture's pixels.
inline QByteArray Row(const PngPlan &plan, bool markRow, int first, int step, int count, int y = 0)
{
    const QList<int> ground = Samples(plan, plan.ground, 0);
    const QList<int> mark = Samples(plan, plan.mark, 1);
    const qint64 bits = qint64(count) * ground.size() * plan.depth;
    QByteArray row(1 + int((bits + 7) / 8), '\0');
    auto *out = reinterpret_cast<uchar *>(row.data() + 1);
    qint64 at = 0;
    const QRgba64 *line = nullptr;
    if (plan.pixels)
        line = reinterpret_cast<const QRgba64 *>(plan.pixels->constScanLine(y % plan.pixels->height()));
    int drawn[4] = {};
    for (int i = 0; i < count; ++i) {
        const int x = first + i * step;
        const bool inMark = markRow && x >= plan.markRect.left() && x <= plan.markRect.right();
        const QList<int> &flat = inMark ? mark : ground;
        const int samples = line ? ContentSamples(plan, line[x % plan.pixels->width()], drawn) : int(flat.size());
        for (int s = 0; s < samples; ++s) {
            const int sample = line ? drawn[s] : flat[s];
            if (plan.depth == 16) {
                out[at / 8] = uchar(sample >> 8);
                out[at / 8 + 1] = uchar(sample);
            } else {
                out[at / 8] |= uchar(sample << (8 - plan.depth - at % 8));
            }
            at += plan.depth;
        }
    }
    return row;
}

} // namespace png_detail

inline bool WritePng(const QString &path, const PngPlan &plan)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray header;
    png_detail::Put32(header, quint32(plan.width));
    png_detail::Put32(header, quint32(plan.height));
    header.append(char(plan.depth)).append(char(plan.colourType)).append('\0').append('\0');
    header.append(char(plan.interlaced ? 1 : 0));
    if (!png_detail::WriteChunk(file, "IHDR", header))
        return false;
    if (plan.colourType == kPngPalette) {
        QByteArray palette;
        if (plan.pixels) {
            for (int index = 0; index < 256; ++index) {
                const QColor c = png_detail::RampColour(index);
                palette.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
            }
        }
        for (const QColor &c : {plan.ground, plan.mark}) {
            if (plan.pixels)
                break;
            palette.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
        }
        if (!png_detail::WriteChunk(file, "PLTE", palette))
            return false;
    }
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray out(1 << 20, '\0');
    bool ok = true;
    const auto drain = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR)
                return false;
            const int made = out.size() - int(stream.avail_out);
            if (made > 0 && !png_detail::WriteChunk(file, "IDAT", out.left(made)))
                return false;
        } while (stream.avail_out == 0);
        return true;
    };
    // Adam7's passes: first column and row, then their steps; one pass of
    // every pixel when not interlaced.
    struct Pass
    {
        int x, y, dx, dy;
    };
    const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass whole[] = {{0, 0, 1, 1}};
    for (const Pass &pass : plan.interlaced ? QList<Pass>(std::begin(adam7), std::end(adam7))
                                            : QList<Pass>(std::begin(whole), std::end(whole))) {
        const int columns = (plan.width - pass.x + pass.dx - 1) / pass.dx;
        if (columns <= 0 || pass.y >= plan.height)
            continue;
        const QByteArray plain = plan.pixels ? QByteArray() : png_detail::Row(plan, false, pass.x, pass.dx, columns);
        const QByteArray marked = plan.pixels ? QByteArray() : png_detail::Row(plan, true, pass.x, pass.dx, columns);
        QByteArray drawn;
        for (int y = pass.y; ok && y < plan.height; y += pass.dy) {
            if (plan.pixels)
                drawn = png_detail::Row(plan, false, pass.x, pass.dx, columns, y);
            const QByteArray &row = plan.pixels                                              ? drawn
                : y >= plan.markRect.top() && y <= plan.markRect.bottom() ? marked
                                                                          : plain;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
            stream.avail_in = uInt(row.size());
            ok = drain(Z_NO_FLUSH);
        }
    }
    ok = ok && drain(Z_FINISH);
    deflateEnd(&stream);
    return ok && png_detail::WriteChunk(file, "IEND", QByteArray());
}

} // namespace wdtest
