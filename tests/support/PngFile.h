#pragma once
// PNG files of any colour type and bit depth, as other programs write them
// (Qt writes no grey with alpha): a flat ground with one rectangle of a mark
// colour, deflated row by row so that even a picture of gigabytes costs a few
// rows of memory to write. Needs ZLIB::ZLIB.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QRect>
#include <QString>

#include <zlib.h>

#include <cstdint>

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

// The samples of one pixel of that colour, before packing: palette index 0
// is the ground and 1 the mark.
inline QList<int> Samples(const PngPlan &plan, const QColor &colour, int index)
{
    const int top = (1 << plan.depth) - 1;
    const auto scale = [top](int value) { return value * top / 255; };
    switch (plan.colourType) {
    case kPngGrey:
        return {scale(qGray(colour.rgb()))};
    case kPngPalette:
        return {index};
    case kPngGreyAlpha:
        return {scale(qGray(colour.rgb())), top};
    case kPngRgba:
        return {scale(colour.red()), scale(colour.green()), scale(colour.blue()), top};
    default:
        return {scale(colour.red()), scale(colour.green()), scale(colour.blue())};
    }
}

// One row, filter byte first; a mark row crosses the mark.
inline QByteArray Row(const PngPlan &plan, bool markRow)
{
    const QList<int> ground = Samples(plan, plan.ground, 0);
    const QList<int> mark = Samples(plan, plan.mark, 1);
    const qint64 bits = qint64(plan.width) * ground.size() * plan.depth;
    QByteArray row(1 + int((bits + 7) / 8), '\0');
    auto *out = reinterpret_cast<uchar *>(row.data() + 1);
    qint64 at = 0;
    for (int x = 0; x < plan.width; ++x) {
        const bool inMark = markRow && x >= plan.markRect.left() && x <= plan.markRect.right();
        for (const int sample : inMark ? mark : ground) {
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
    header.append(char(plan.depth)).append(char(plan.colourType)).append('\0').append('\0').append('\0');
    if (!png_detail::WriteChunk(file, "IHDR", header))
        return false;
    if (plan.colourType == kPngPalette) {
        QByteArray palette;
        for (const QColor &c : {plan.ground, plan.mark})
            palette.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
        if (!png_detail::WriteChunk(file, "PLTE", palette))
            return false;
    }
    const QByteArray plain = png_detail::Row(plan, false);
    const QByteArray marked = png_detail::Row(plan, true);
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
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
    for (int y = 0; ok && y < plan.height; ++y) {
        const QByteArray &row = y >= plan.markRect.top() && y <= plan.markRect.bottom() ? marked : plain;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = uInt(row.size());
        ok = drain(Z_NO_FLUSH);
    }
    ok = ok && drain(Z_FINISH);
    deflateEnd(&stream);
    return ok && png_detail::WriteChunk(file, "IEND", QByteArray());
}

} // namespace wdtest
