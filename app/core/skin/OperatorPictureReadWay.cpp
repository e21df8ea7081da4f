#include "OperatorPictureParts.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace OperatorPicture::parts {

namespace {

qint64 PixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : -1;
}

// A PNG decoded whole by Qt's reader asked for a smaller size, then scaled
// smoothly in its own format: the decoded image and the copy that scaling
// converts it to first, as measured with Qt 6 in
// bench/business/PictureReadBench.cpp. A format not named there is taken at
// the largest.
ReadCost PngScaledByReader(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return {6.5, 4};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {4, 4};
    case QImage::Format_ARGB32:
        return {8.5, 4};
    case QImage::Format_Grayscale16:
        return {13.5, 4};
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return {8.5, 8};
    default:
        return {16.5, 8};
    }
}

// A picture decoded whole, converted to the screen's form, then scaled
// smoothly from that, as measured with Qt 6 in
// bench/business/PictureReadBench.cpp (BM_ReadWay): the decoded image, and
// beside it the converted copy where the conversion makes it larger (a
// deeper one is converted in place). A format its header does not name (an
// XPM of many colours) is taken at the largest.
ReadCost WholeThenScaled(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return {16.5, 4};
    const double bytes = QImage::toPixelFormat(format).bitsPerPixel() / 8.0;
    if (bytes > 4)
        return {bytes + 0.5, 4};
    if (bytes == 4)
        return {4, 4};
    return {bytes + 4, 4};
}

int ChannelBits(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 16;
    default:
        return 8;
    }
}

struct PngHeader
{
    int depth = 0;
    bool interlaced = false;
};

bool ReadPngHeader(QFile &file, PngHeader *header)
{
    // Signature, the IHDR chunk's length and type, width, height, then bit
    // depth, colour type, compression, filter and interlace bytes.
    const QByteArray head = file.read(29);
    if (head.size() < 29 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return false;
    header->depth = static_cast<uchar>(head[24]);
    header->interlaced = head[28] != 0;
    return true;
}

struct JpegFrame
{
    int precision = 8;
    // Decoded from all its coefficients at once: progressive, or a first
    // scan that names fewer components than the frame, the rest coming in
    // later scans.
    bool wholeCoefficients = false;
    // Bytes of coefficients such a decode keeps per pixel.
    double coefficientBytes = 0;
};

// The frame and the first scan's header of a JPEG; false when either cannot
// be found.
bool ReadJpegFrame(QFile &file, JpegFrame *frame)
{
    const auto byte = [&file](uchar *value) {
        char c = 0;
        if (!file.getChar(&c))
            return false;
        *value = static_cast<uchar>(c);
        return true;
    };
    uchar first = 0;
    uchar second = 0;
    if (!byte(&first) || !byte(&second) || first != 0xFF || second != 0xD8)
        return false;
    int components = 0;
    bool progressive = false;
    int most = 1;
    int sum = 0;
    // Segments up to the first scan: application data, tables, comments and
    // the frame.
    for (int segment = 0; segment < 4096; ++segment) {
        uchar mark = 0;
        uchar code = 0xFF;
        if (!byte(&mark) || mark != 0xFF)
            return false;
        for (int fill = 0; code == 0xFF && fill < 64; ++fill)
            if (!byte(&code))
                return false;
        if (code == 0xFF || code == 0xD9)
            return false;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            continue;
        uchar high = 0;
        uchar low = 0;
        if (!byte(&high) || !byte(&low))
            return false;
        const int length = (high << 8 | low) - 2;
        if (length < 0)
            return false;
        if (code == 0xDA) {
            uchar scanned = 0;
            if (components == 0 || length < 1 || !byte(&scanned) || scanned < 1)
                return false;
            frame->wholeCoefficients = progressive || scanned < components;
            // Two bytes a coefficient, one coefficient a sample.
            frame->coefficientBytes = frame->wholeCoefficients ? 2.0 * sum / most : 0;
            return true;
        }
        const bool isFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (!isFrame) {
            if (file.skip(length) != length)
                return false;
            continue;
        }
        const QByteArray body = file.read(length);
        if (components != 0 || body.size() != length || length < 6)
            return false;
        components = static_cast<uchar>(body[5]);
        if (components < 1 || length < 6 + 3 * components)
            return false;
        for (int c = 0; c < components; ++c) {
            const int sampling = static_cast<uchar>(body[6 + 3 * c + 1]);
            const int h = sampling >> 4;
            const int v = sampling & 15;
            if (h < 1 || h > 4 || v < 1 || v > 4)
                return false;
            most = std::max(most, h * v);
            sum += h * v;
        }
        frame->precision = static_cast<uchar>(body[0]);
        progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
    }
    return false;
}

// The most pixels a picture read at that cost may have: its image handed
// back is at most kMostKeptPixels.
qint64 MostPixelsAt(const ReadCost &cost)
{
    const double room = double(kMostReadBytes) - cost.perKeptPixel * double(kMostKeptPixels);
    if (cost.perPixel <= 0)
        return kMostPixels;
    return std::clamp<qint64>(qint64(room / cost.perPixel), 0, kMostPixels);
}

// Of the two ways, the one measured faster for a picture of this kind and
// depth, at any smaller size, with photograph-like and noise content
// (bench/business/PictureReadBench.cpp, BM_ReadWay; bench/RESULTS.md): a
// JPEG decodes at a fraction of its size or keeps only its rows; an 8-bit
// PNG its reader decodes row by row reads a photograph as fast as whole, at
// a third of the peak. A deeper, grey, palette or interlaced PNG, which its
// reader decodes whole anyway, reads faster whole.
detail::Way FasterWay(const Assessed &assessed, QSize)
{
    if (assessed.kind == "jpeg" || assessed.rowByRow)
        return detail::Way::Scaled;
    return detail::Way::WholeThenScaled;
}

bool Fits(const ReadCost &cost, qint64 pixels, qint64 keptPixels)
{
    return cost.perPixel * double(pixels) + cost.perKeptPixel * double(keptPixels) <= double(kMostReadBytes);
}

} // namespace

// The faster way where it stays within the bound, else the other where the
// reader's own is one to take.
detail::Way ChosenWay(const Assessed &assessed, QSize target)
{
    const detail::Way faster = FasterWay(assessed, target);
    const bool scaledFirst = faster == detail::Way::Scaled;
    if (assessed.readerScales
        && !Fits(scaledFirst ? assessed.scaled : assessed.whole, PixelsOf(assessed.checked.size), PixelsOf(target)))
        return scaledFirst ? detail::Way::WholeThenScaled : detail::Way::Scaled;
    return faster;
}

// The header of the picture in the open file, wherever the file is at.
Assessed Assess(QFile &file)
{
    Assessed assessed;
    Picture &checked = assessed.checked;
    if (!file.isOpen() || !file.seek(0))
        return assessed;
    QImage::Format format = QImage::Format_Invalid;
    {
        QImageReader reader(&file);
        checked.size = reader.size();
        if (checked.size.isEmpty())
            return assessed;
        format = reader.imageFormat();
        assessed.kind = reader.format();
    }
    assessed.whole = WholeThenScaled(format);
    assessed.scaled = assessed.whole;
    checked.depth = ChannelBits(format);
    if (!file.seek(0))
        return assessed;
    if (assessed.kind == "png") {
        PngHeader png;
        if (ReadPngHeader(file, &png)) {
            checked.depth = png.depth;
            const int bits = QImage::toPixelFormat(format).bitsPerPixel();
            // Qt decodes a PNG scaled, row by row, only into 32-bit pixels and
            // not interlaced; any other it decodes whole and scales.
            assessed.readerScales = bits >= 8 && format != QImage::Format_Indexed8;
            assessed.rowByRow = !png.interlaced && bits == 32 && png.depth == 8;
            if (!png.interlaced && bits == 32)
                assessed.scaled = {0, 4};
            else if (assessed.readerScales)
                assessed.scaled = PngScaledByReader(format);
        }
    } else if (assessed.kind == "jpeg") {
        JpegFrame jpeg;
        // Decoded at a fraction of its size and then scaled; one decoded
        // from several scans keeps all its coefficients while it decodes.
        assessed.readerScales = true;
        if (ReadJpegFrame(file, &jpeg)) {
            checked.depth = jpeg.precision;
            assessed.scaled = {jpeg.coefficientBytes, 10};
        } else {
            assessed.scaled = {8, 10};
        }
        assessed.whole = {4 + assessed.scaled.perPixel, 4};
    }
    checked.mostPixels = std::max(MostPixelsAt(assessed.scaled), MostPixelsAt(assessed.whole));
    checked.outcome = PixelsOf(checked.size) > checked.mostPixels ? Outcome::TooLarge : Outcome::Read;
    const bool scaled = ChosenWay(assessed, KeptSize(checked.size)) == detail::Way::Scaled;
    checked.bytesPerPixel = (scaled ? assessed.scaled : assessed.whole).perPixel;
    return assessed;
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

using namespace parts;

QSize KeptSize(QSize size)
{
    const qint64 pixels = PixelsOf(size);
    if (pixels <= kMostKeptPixels)
        return size;
    const double factor = std::sqrt(double(kMostKeptPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

} // namespace OperatorPicture
