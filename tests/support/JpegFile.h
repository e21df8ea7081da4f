#pragma once
// JPEG files as other programs write them (Qt writes neither chosen sampling
// nor scans of single components): a flat ground with one rectangle of a mark
// colour, or a picture's pixels tiled (PictureContent.h), grey or in colour
// (4:2:0, 4:2:2 or 4:4:4; stored as YCbCr, as RGB, or as CMYK or YCCK with its
// inks inverted, as Adobe's programs write them), baseline with all components
// in one scan, progressive, or baseline in several scans each naming fewer
// components than the frame, as an encoder's scan script makes them; with
// restart markers, a density and segments of the caller's (Exif, a colour
// profile, comments). Needs JPEG::JPEG.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <csetjmp>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace wdtest {

enum class JpegScans
{
    Interleaved,     // baseline, one scan of every component
    Progressive,     // the encoder's usual progressive script
    OnePerComponent, // baseline, a scan for each component
    LumaThenChroma,  // baseline, a scan of the luma, then one of both chroma
};

struct JpegPlan
{
    int width = 0;
    int height = 0;
    bool grey = false;
    bool subsampled = true; // 4:2:0; else 4:4:4
    // When valid, the luma's sampling in place of subsampled's (2 x 1: 4:2:2).
    QSize lumaSampling;
    // When not JCS_UNKNOWN, the colours as stored: JCS_RGB, or JCS_CMYK or
    // JCS_YCCK of inverted inks (each ink from the colour's own, black from
    // its lightest channel).
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    JpegScans scans = JpegScans::Interleaved;
    // A restart marker every that many rows of blocks (0: none).
    int restartRows = 0;
    // JFIF's density: 0 a ratio, 1 dots an inch, 2 dots a centimetre.
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
    // Segments written after the header: marker (JPEG_APP0 + n, JPEG_COM) and
    // contents.
    std::vector<std::pair<int, QByteArray>> segments;
    QColor ground;
    QColor mark;
    QRect markRect;
    // When set (RGBA64), the pixels, tiled, in place of the ground and the
    // mark.
    const QImage *pixels = nullptr;
};

namespace jpeg_detail {

struct Failure
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

inline void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure *>(info->err)->back, 1);
}

// A colour as the file's samples: grey, RGB, or inverted inks (0 is full ink).
inline void Put(JSAMPLE *at, int red, int green, int blue, bool grey, bool inks)
{
    if (grey) {
        at[0] = JSAMPLE(qGray(red, green, blue));
    } else if (inks) {
        const int light = std::max({red, green, blue, 1});
        at[0] = JSAMPLE(red * 255 / light);
        at[1] = JSAMPLE(green * 255 / light);
        at[2] = JSAMPLE(blue * 255 / light);
        at[3] = JSAMPLE(light);
    } else {
        at[0] = JSAMPLE(red);
        at[1] = JSAMPLE(green);
        at[2] = JSAMPLE(blue);
    }
}

} // namespace jpeg_detail

inline bool WriteJpeg(const QString &path, const JpegPlan &plan)
{
    std::FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    const bool inks = plan.stored == JCS_CMYK || plan.stored == JCS_YCCK;
    const int channels = plan.grey ? 1 : inks ? 4 : 3;
    std::vector<JSAMPLE> plain(size_t(plan.width) * channels);
    std::vector<JSAMPLE> marked(plain.size());
    const auto fill = [&](std::vector<JSAMPLE> &row, bool markRow) {
        for (int x = 0; x < plan.width; ++x) {
            const QColor &c = markRow && x >= plan.markRect.left() && x <= plan.markRect.right() ? plan.mark
                                                                                                 : plan.ground;
            JSAMPLE *at = row.data() + size_t(x) * channels;
            jpeg_detail::Put(at, c.red(), c.green(), c.blue(), plan.grey, inks);
        }
    };
    fill(plain, false);
    fill(marked, true);
    std::vector<JSAMPLE> drawn(plan.pixels ? plain.size() : 0);
    // Both scripts name scans of the whole spectrum at full precision: a
    // baseline picture in several scans.
    static const jpeg_scan_info onePerComponent[] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}, {1, {3}, 0, 63, 0, 0}};
    static const jpeg_scan_info lumaThenChroma[] = {{1, {0}, 0, 63, 0, 0}, {2, {1, 2}, 0, 63, 0, 0}};

    jpeg_compress_struct info{};
    jpeg_detail::Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_detail::Fail;
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(plan.width);
    info.image_height = JDIMENSION(plan.height);
    info.input_components = channels;
    info.in_color_space = plan.grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (!plan.grey && plan.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&info, plan.stored);
    if (!plan.grey && !plan.subsampled)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (!plan.grey && plan.lumaSampling.isValid()) {
        info.comp_info[0].h_samp_factor = plan.lumaSampling.width();
        info.comp_info[0].v_samp_factor = plan.lumaSampling.height();
    }
    info.restart_in_rows = plan.restartRows;
    info.density_unit = UINT8(plan.densityUnit);
    info.X_density = UINT16(plan.xDensity);
    info.Y_density = UINT16(plan.yDensity);
    switch (plan.scans) {
    case JpegScans::Interleaved:
        break;
    case JpegScans::Progressive:
        jpeg_simple_progression(&info);
        break;
    case JpegScans::OnePerComponent:
        info.scan_info = onePerComponent;
        info.num_scans = channels;
        break;
    case JpegScans::LumaThenChroma:
        info.scan_info = lumaThenChroma;
        info.num_scans = plan.grey ? 1 : 2;
        break;
    }
    jpeg_start_compress(&info, TRUE);
    for (const auto &[marker, contents] : plan.segments)
        jpeg_write_marker(&info, marker, reinterpret_cast<const JOCTET *>(contents.constData()),
                          unsigned(contents.size()));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        const bool markRow = y >= plan.markRect.top() && y <= plan.markRect.bottom();
        JSAMPROW row = markRow ? marked.data() : plain.data();
        if (plan.pixels) {
            const auto *line =
                reinterpret_cast<const QRgba64 *>(plan.pixels->constScanLine(y % plan.pixels->height()));
            for (int x = 0; x < plan.width; ++x) {
                const QRgba64 pixel = line[x % plan.pixels->width()];
                JSAMPLE *at = drawn.data() + size_t(x) * channels;
                if (plan.grey)
                    at[0] = JSAMPLE((pixel.red() * 11 + pixel.green() * 16 + pixel.blue() * 5) / 32 >> 8);
                else
                    jpeg_detail::Put(at, pixel.red() >> 8, pixel.green() >> 8, pixel.blue() >> 8, false, inks);
            }
            row = drawn.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

} // namespace wdtest
