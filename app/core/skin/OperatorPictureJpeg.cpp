#include "OperatorPictureParts.h"

#include <QColorSpace>
#include <QList>
#include <QImageIOHandler>
#include <QtMath>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>

// Qt's JPEG reader decodes every row and scales them whatever its file's
// reads answer (one that fails ends the data, and the library fills the rows
// left): given up, it would go on to its end. This one decodes through the
// same library in the same steps, so that it hands back the very image Qt's
// reader does, and stops between bands of rows (and between rows of blocks
// while the scans of a progressive picture are taken in) once it is given up.
namespace OperatorPicture::parts {

namespace {

// Rows decoded between two looks at the give-up: one row of blocks of a
// picture sampled at 4:2:0.
constexpr JDIMENSION kJpegBandRows = 16;
constexpr size_t kJpegReadBytes = 1 << 16;

struct JpegFailure
{
    jpeg_error_mgr manager; // first: the library hands it back as its own
    std::jmp_buf back;
    bool givenUp = false;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->back, 1);
}

// The library's messages as Qt's reader prints them.
void JpegWarn(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qWarning("%s", text);
}

bool JpegGivenUp(const std::atomic<bool> *giveUp)
{
    return GivenUpAt(detail::Step::Decode, giveUp);
}

struct JpegSource
{
    jpeg_source_mgr manager; // first: the library hands it back as its own
    QIODevice *device = nullptr;
    const std::atomic<bool> *giveUp = nullptr;
    JpegFailure *failure = nullptr;
    JOCTET bytes[kJpegReadBytes];
};

void JpegSourceStarts(j_decompress_ptr)
{
}

void JpegSourceEnds(j_decompress_ptr)
{
}

[[noreturn]] void JpegStop(JpegSource *source)
{
    source->failure->givenUp = true;
    std::longjmp(source->failure->back, 1);
}

boolean JpegFill(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<JpegSource *>(info->src);
    if (JpegGivenUp(source->giveUp))
        JpegStop(source);
    qint64 got = source->device->read(reinterpret_cast<char *>(source->bytes), qint64(kJpegReadBytes));
    if (got <= 0) {
        // Given up at the file's own look, or the file ended.
        if (source->giveUp && source->giveUp->load(std::memory_order_relaxed))
            JpegStop(source);
        // As Qt's reader: the picture ends where its file does (the library
        // warns and fills the rest).
        source->bytes[0] = 0xFF;
        source->bytes[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->bytes;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *manager = info->src;
    while (size_t(count) > manager->bytes_in_buffer) {
        count -= long(manager->bytes_in_buffer);
        JpegFill(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= size_t(count);
}

// One decode: the library's state, its errors and its source.
struct JpegDecode
{
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    JpegSource source{};

    JpegDecode(QIODevice &device, const std::atomic<bool> *giveUp)
    {
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = JpegFail;
        failure.manager.output_message = JpegWarn;
        source.manager.init_source = JpegSourceStarts;
        source.manager.fill_input_buffer = JpegFill;
        source.manager.skip_input_data = JpegSkip;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = JpegSourceEnds;
        source.device = &device;
        source.giveUp = giveUp;
        source.failure = &failure;
    }
    ~JpegDecode() { jpeg_destroy_decompress(&info); }
    JpegDecode(const JpegDecode &) = delete;
    JpegDecode &operator=(const JpegDecode &) = delete;
};

// The steps that call the library. The library leaves them by a long jump
// on an error or a give-up: nothing in them has a destructor.

// Its header, and its size once decoded: at the fraction of its size Qt's
// reader asks of the library for a read at scaledTo (the smallest of 1/8 to
// 8/8 that is not smaller than the size asked), with the library's defaults
// of quality (Qt's quality 75).
bool JpegReadHeader(JpegDecode &decode, QSize scaledTo)
{
    jpeg_decompress_struct &info = decode.info;
    if (setjmp(decode.failure.back))
        return false;
    jpeg_create_decompress(&info);
    info.src = &decode.source.manager;
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!scaledTo.isEmpty() && info.image_width && info.image_height) {
        const double f =
            qMin(double(info.image_width) / scaledTo.width(), double(info.image_height) / scaledTo.height());
        info.scale_num = unsigned(qBound(1, qCeil(8 / f), 8));
        info.scale_denom = 8;
    }
    // Colour straight into the screen's 32-bit form: the same values as Qt's
    // reader makes of the library's 24 bits.
    if (info.out_color_space == JCS_RGB)
        info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_calc_output_dimensions(&info);
    return true;
}

enum class JpegEnd
{
    Read,
    Failed,
    GivenUp,
};

// CMYK as Qt's reader takes it, inverted as Adobe's programs write it.
void JpegCmykToRgb(const JSAMPLE *in, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// Its rows into image (of its decoded size and form), the give-up looked at
// between bands of them.
JpegEnd JpegReadRows(JpegDecode &decode, uchar *bits, qsizetype bytesPerLine, const std::atomic<bool> *giveUp)
{
    jpeg_decompress_struct &info = decode.info;
    if (setjmp(decode.failure.back))
        return decode.failure.givenUp ? JpegEnd::GivenUp : JpegEnd::Failed;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    JSAMPARRAY band = nullptr;
    if (cmyk)
        band = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                          info.output_width * 4, kJpegBandRows);
    // Of several scans (progressive, or a scan a component): all of them
    // taken in first, as the library does for Qt's reader, a row of blocks
    // at a time.
    const bool scans = jpeg_has_multiple_scans(&info);
    info.buffered_image = scans;
    jpeg_start_decompress(&info);
    if (scans) {
        while (!jpeg_input_complete(&info)) {
            if (JpegGivenUp(giveUp))
                return JpegEnd::GivenUp;
            if (jpeg_consume_input(&info) == JPEG_SUSPENDED)
                return JpegEnd::Failed;
        }
        jpeg_start_output(&info, info.input_scan_number);
    }
    while (info.output_scanline < info.output_height) {
        if (JpegGivenUp(giveUp))
            return JpegEnd::GivenUp;
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION rows = std::min(kJpegBandRows, info.output_height - first);
        JSAMPROW into[kJpegBandRows];
        for (JDIMENSION i = 0; i < rows; ++i)
            into[i] = cmyk ? band[i] : bits + qsizetype(first + i) * bytesPerLine;
        const JDIMENSION read = jpeg_read_scanlines(&info, into, rows);
        if (cmyk)
            for (JDIMENSION i = 0; i < read; ++i)
                JpegCmykToRgb(band[i], reinterpret_cast<QRgb *>(bits + qsizetype(first + i) * bytesPerLine),
                              info.output_width);
    }
    if (scans)
        jpeg_finish_output(&info);
    jpeg_finish_decompress(&info);
    return JpegEnd::Read;
}

// What Qt's reader keeps of the markers: the comments as texts, the colour
// profile as the image's colour space. Read before the rows: the library
// lets its markers go with the decode.
struct JpegMarkers
{
    QList<std::pair<QString, QString>> texts;
    QByteArray profile;
};

JpegMarkers JpegKeptMarkers(const jpeg_decompress_struct &info)
{
    JpegMarkers kept;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const char *data = reinterpret_cast<const char *>(marker->data);
        if (marker->marker == JPEG_COM) {
            const QString text = QString::fromUtf8(data, qsizetype(marker->data_length));
            const qsizetype colon = text.indexOf(QLatin1String(": "));
            if (colon == -1 || text.indexOf(QLatin1Char(' ')) < colon)
                kept.texts.append({QStringLiteral("Description"), text});
            else
                kept.texts.append({text.left(colon), text.mid(colon + 2)});
        } else if (marker->marker == JPEG_APP0 + 2 && marker->data_length > 128 + 4 + 14
                   && std::memcmp(data, "ICC_PROFILE", 12) == 0) {
            kept.profile.append(data + 14, qsizetype(marker->data_length) - 14);
        }
    }
    return kept;
}

} // namespace

QImage ReadJpeg(QIODevice &file, QSize scaledTo, const std::atomic<bool> *giveUp)
{
    const auto decode = std::make_unique<JpegDecode>(file, giveUp);
    if (!JpegReadHeader(*decode, scaledTo))
        return QImage();
    const jpeg_decompress_struct &info = decode->info;
    const JpegMarkers markers = JpegKeptMarkers(info);
    QImage::Format format = QImage::Format_Invalid;
    if (info.output_components == 1)
        format = QImage::Format_Grayscale8;
    else if (info.out_color_space == JCS_EXT_BGRA || info.out_color_space == JCS_EXT_ARGB
             || info.out_color_space == JCS_CMYK)
        format = QImage::Format_RGB32;
    QImage image;
    // Within the allocation bound Qt's readers keep (QImageReader's).
    if (format == QImage::Format_Invalid
        || !QImageIOHandler::allocateImage(QSize(int(info.output_width), int(info.output_height)), format, &image))
        return QImage();
    if (JpegReadRows(*decode, image.bits(), image.bytesPerLine(), giveUp) != JpegEnd::Read)
        return QImage();
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
    if (scaledTo.isValid() && scaledTo != image.size()) {
        // In bands, as Qt's reader scales it, the give-up looked at between.
        image = ScaledAsQtScales(image, scaledTo, giveUp);
        if (image.isNull())
            return QImage();
    }
    for (const auto &[key, text] : markers.texts)
        image.setText(key, text);
    if (!markers.profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(markers.profile));
    return image;
}

} // namespace OperatorPicture::parts
