#pragma once
// Every kind of picture file an operator may pick, as other programs write
// them: PNG of each colour type at 8 and 16 bits, palette, 1-bit and
// interlaced; JPEG baseline (4:2:0 and 4:4:4), grey, progressive, and
// baseline in scans of single components; BMP; XPM. Each is a flat ground
// with one rectangle of a mark colour, so that a large one stays small on
// disk, or a picture of real content (PictureContent.h). Needs ZLIB::ZLIB and
// JPEG::JPEG.

#include "GifFile.h"
#include "JpegFile.h"
#include "PictureContent.h"
#include "PngFile.h"

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace wdtest {

struct PicturePlan
{
    QSize size;
    QColor ground;
    QColor mark;
    QRect markRect;
    // When set (RGBA64, ContentPicture), the pixels, tiled, in place of the
    // ground and the mark.
    const QImage *pixels = nullptr;
};

struct PictureKind
{
    const char *name;
    const char *suffix;
    // Bits of a colour channel, as the file's header names them.
    int depth;
    // Stored as grey: its colours read back as their grey.
    bool grey;
    // Its mark is half see-through: it reads back with that alpha.
    bool seeThrough;
    // Colours come back within a few steps only (lossy).
    bool lossy;
    // The largest square of this kind that the window's thread once read
    // itself, the rest going to a thread of their own: where the reads of
    // real content held it longest.
    int onceReadAtOnceSide;
    std::function<bool(const QString &path, const PicturePlan &plan)> write;
};

namespace kinds_detail {

// The picture's size and colours in a file writer's own plan.
template <typename Plan>
Plan Drawn(const PicturePlan &picture)
{
    Plan plan;
    plan.width = picture.size.width();
    plan.height = picture.size.height();
    plan.ground = picture.ground;
    plan.mark = picture.mark;
    plan.markRect = picture.markRect;
    plan.pixels = picture.pixels;
    return plan;
}

// The picture drawn whole in 8-bit colour: its content, or the ground and
// the mark.
inline QImage Painted(const PicturePlan &picture)
{
    if (picture.pixels)
        return ContentImage(*picture.pixels, picture.size, false);
    QImage plan(picture.size, QImage::Format_RGB32);
    if (plan.isNull())
        return plan;
    plan.fill(picture.ground);
    QPainter(&plan).fillRect(picture.markRect, picture.mark);
    return plan;
}

inline std::function<bool(const QString &, const PicturePlan &)> Png(int colourType, int depth, bool interlaced = false)
{
    return [=](const QString &path, const PicturePlan &picture) {
        PngPlan plan = Drawn<PngPlan>(picture);
        plan.colourType = colourType;
        plan.depth = depth;
        plan.interlaced = interlaced;
        return WritePng(path, plan);
    };
}

inline std::function<bool(const QString &, const PicturePlan &)> Jpeg(JpegScans scans, bool grey = false,
                                                                     bool subsampled = true)
{
    return [=](const QString &path, const PicturePlan &picture) {
        JpegPlan plan = Drawn<JpegPlan>(picture);
        plan.grey = grey;
        plan.subsampled = subsampled;
        plan.scans = scans;
        return WriteJpeg(path, plan);
    };
}

// A GIF of that many pictures (Qt writes none). No dialog offers the kind,
// which the readers take all the same.
inline std::function<bool(const QString &, const PicturePlan &)> Gif(int pictures = 1)
{
    return [pictures](const QString &path, const PicturePlan &picture) {
        GifPlan plan = Drawn<GifPlan>(picture);
        plan.pictures = pictures;
        return WriteGif(path, plan);
    };
}

// Written by Qt's own writer of that format.
inline std::function<bool(const QString &, const PicturePlan &)> QtWritten(const char *format,
                                                                          QImage::Format depth)
{
    return [=](const QString &path, const PicturePlan &picture) {
        QImage plan = Painted(picture);
        if (!plan.isNull() && depth != plan.format())
            plan = plan.convertToFormat(depth);
        return !plan.isNull() && QImageWriter(path, format).write(plan);
    };
}

} // namespace kinds_detail

// A colour as a picture of that kind keeps it: its grey for a grey kind,
// black or white at one bit.
inline QColor KeptColour(const PictureKind &kind, const QColor &colour)
{
    if (!kind.grey)
        return colour;
    int grey = qGray(colour.rgb());
    if (kind.depth == 1)
        grey = grey >= 128 ? 255 : 0;
    return QColor(grey, grey, grey, colour.alpha());
}

// The mark colour a picture of that kind is written with: half see-through
// for the kind that keeps alpha.
inline QColor MarkColour(const PictureKind &kind, QColor mark)
{
    if (kind.seeThrough)
        mark.setAlpha(128);
    return mark;
}

// Whether a colour read back is the one written, within what a lossy kind
// changes.
inline bool NearColour(const QColor &seen, const QColor &wanted)
{
    return std::abs(seen.red() - wanted.red()) < 24 && std::abs(seen.green() - wanted.green()) < 24
        && std::abs(seen.blue() - wanted.blue()) < 24 && std::abs(seen.alpha() - wanted.alpha()) < 8;
}

// What an image misses of the picture of that kind written from plan,
// scaled to the image's size: the ground at ground (a point of the written
// picture off its mark) and the mark at its rectangle's centre, in the
// colours the kind keeps. Empty when it shows both.
inline std::string GroundAndMarkMissed(const QImage &image, const PictureKind &kind, const PicturePlan &plan,
                                       QPoint ground)
{
    const double sx = double(image.width()) / plan.size.width();
    const double sy = double(image.height()) / plan.size.height();
    const struct
    {
        const char *what;
        QPoint at;
        QColor wanted;
    } spots[] = {
        {"ground", ground, plan.ground},
        {"mark", plan.markRect.center(), plan.mark},
    };
    std::string missed;
    for (const auto &spot : spots) {
        const QColor seen = image.pixelColor(int(spot.at.x() * sx), int(spot.at.y() * sy));
        const QColor wanted = KeptColour(kind, spot.wanted);
        if (!NearColour(seen, wanted))
            missed += std::string(spot.what) + " " + seen.name(QColor::HexArgb).toStdString() + ", not " +
                      wanted.name(QColor::HexArgb).toStdString() + "; ";
    }
    return missed;
}

inline const std::vector<PictureKind> &PictureKinds()
{
    using namespace kinds_detail;
    static const std::vector<PictureKind> kinds = {
        {"png grey 8", "png", 8, true, false, false, 1264, Png(kPngGrey, 8)},
        {"png grey+alpha 8", "png", 8, true, false, false, 2048, Png(kPngGreyAlpha, 8)},
        {"png rgb 8", "png", 8, false, false, false, 2048, Png(kPngRgb, 8)},
        {"png rgba 8", "png", 8, false, false, false, 2048, Png(kPngRgba, 8)},
        {"png rgba 8, see-through mark", "png", 8, false, true, false, 2048, Png(kPngRgba, 8)},
        {"png palette 8", "png", 8, false, false, false, 1264, Png(kPngPalette, 8)},
        {"png grey 1", "png", 1, true, false, false, 1404, Png(kPngGrey, 1)},
        {"png rgba 8 interlaced", "png", 8, false, false, false, 1158, Png(kPngRgba, 8, true)},
        {"png grey 16", "png", 16, true, false, false, 979, Png(kPngGrey, 16)},
        {"png grey+alpha 16", "png", 16, true, false, false, 904, Png(kPngGreyAlpha, 16)},
        {"png rgb 16", "png", 16, false, false, false, 1158, Png(kPngRgb, 16)},
        {"png rgba 16", "png", 16, false, false, false, 904, Png(kPngRgba, 16)},
        {"jpeg baseline", "jpg", 8, false, false, true, 2048, Jpeg(JpegScans::Interleaved)},
        {"jpeg baseline 4:4:4", "jpg", 8, false, false, true, 2048, Jpeg(JpegScans::Interleaved, false, false)},
        {"jpeg grey", "jpg", 8, true, false, true, 2048, Jpeg(JpegScans::Interleaved, true)},
        {"jpeg progressive", "jpg", 8, false, false, true, 1548, Jpeg(JpegScans::Progressive)},
        {"jpeg one scan per component", "jpg", 8, false, false, true, 1548, Jpeg(JpegScans::OnePerComponent)},
        {"bmp 24-bit", "bmp", 8, false, false, false, 1448, QtWritten("bmp", QImage::Format_RGB32)},
        {"bmp 8-bit palette", "bmp", 8, false, false, false, 1264, QtWritten("bmp", QImage::Format_Indexed8)},
        {"xpm", "xpm", 8, false, false, false, 904, QtWritten("xpm", QImage::Format_RGB32)},
    };
    return kinds;
}

// A plan of that kind and size drawn from that content (see-through where
// the kind is); a flat plan has its mark in its middle.
inline PicturePlan ContentPlan(const PictureKind &kind, Content content, QSize size)
{
    PicturePlan plan{size, QColor(236, 232, 222), MarkColour(kind, QColor(200, 30, 40)),
                     QRect(size.width() / 3, size.height() / 3, size.width() / 4, size.height() / 4)};
    if (content != Content::Flat)
        plan.pixels = &ContentPicture(content, kind.seeThrough);
    return plan;
}

// How a test names a kind it was given.
inline void PrintTo(const PictureKind &kind, std::ostream *out)
{
    *out << kind.name;
}

// The kind of that name, or null.
inline const PictureKind *FindPictureKind(const char *name)
{
    for (const PictureKind &kind : PictureKinds())
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    return nullptr;
}

} // namespace wdtest
