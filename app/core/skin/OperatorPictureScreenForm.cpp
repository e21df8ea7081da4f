#include "OperatorPictureParts.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

// Qt spreads a conversion of 2^17 bytes or more, and a smooth scale of a
// picture of 2^17 pixels or more, over its global pool and waits for the
// pieces, unless it is called on a thread of that pool. The reader's thread
// is not one, and the window's own painting needs the pool: the reader
// converts in bands Qt converts on the calling thread, and scales with the
// same sums as Qt's smooth scale, a row at a time, looking at the give-up
// between bands.
namespace OperatorPicture::parts {

namespace {

std::mutex g_stepWatchMutex;
std::function<void(detail::Step)> g_stepWatch;
std::atomic<bool> g_stepWatched{false};

// Under this many bytes Qt converts on the calling thread.
constexpr qsizetype kInlineConvertBytes = (1 << 17) - 1;

// Weights of Qt's smooth scale: 14 bits, summing to 1 << 14 over a span.
constexpr quint32 kWhole = 1 << 14;

QImage::Format ScreenFormat(const QImage &image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

void CopyMetadata(const QImage &from, QImage *to)
{
    to->setDotsPerMeterX(from.dotsPerMeterX());
    to->setDotsPerMeterY(from.dotsPerMeterY());
    to->setDevicePixelRatio(from.devicePixelRatio());
    to->setOffset(from.offset());
    to->setColorSpace(from.colorSpace());
    for (const QString &key : from.textKeys())
        to->setText(key, from.text(key));
}

bool RowsOpaque(const QImage &image, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The rows of an image in the screen's form (format), converted a band at a
// time as they are asked for; the image's own rows where it is in that form.
class ScreenRows
{
public:
    ScreenRows(const QImage &image, QImage::Format format, const std::atomic<bool> *giveUp)
        : m_image(image), m_format(format), m_giveUp(giveUp),
          m_bandRows(int(std::clamp<qsizetype>(kInlineConvertBytes / std::max<qsizetype>(1, image.bytesPerLine()), 1,
                                               std::max(1, image.height()))))
    {
    }

    // Null when given up or out of memory.
    const QRgb *Row(int y)
    {
        if (m_image.format() == m_format)
            return reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        if (y < m_first || y >= m_first + m_band.height()) {
            if (!Convert(y))
                return nullptr;
        }
        return reinterpret_cast<const QRgb *>(m_band.constScanLine(y - m_first));
    }

    // Whether every pixel of the image is opaque in the screen's form: rows
    // converted already are not converted again.
    std::optional<bool> Opaque()
    {
        if (m_image.format() == m_format) {
            for (int y = 0; y < m_image.height(); y += m_bandRows) {
                if (GivenUpAt(detail::Step::Convert, m_giveUp))
                    return std::nullopt;
                if (!RowsOpaque(m_image, y, std::min(m_image.height(), y + m_bandRows)))
                    return false;
            }
            return true;
        }
        if (!m_opaque)
            return false;
        for (int y = m_checked; y < m_image.height(); y = m_first + m_band.height())
            if (!Row(y))
                return std::nullopt;
        return m_opaque;
    }

private:
    bool Convert(int y)
    {
        if (GivenUpAt(detail::Step::Convert, m_giveUp))
            return false;
        const int rows = std::min(m_bandRows, m_image.height() - y);
        QImage view(m_image.constScanLine(y), m_image.width(), rows, m_image.bytesPerLine(), m_image.format());
        view.setColorTable(m_image.colorTable());
        m_band = view.convertToFormat(m_format);
        if (m_band.isNull())
            return false;
        m_first = y;
        if (y <= m_checked && y + rows > m_checked) {
            if (m_format == QImage::Format_ARGB32_Premultiplied && m_opaque)
                m_opaque = RowsOpaque(m_band, m_checked - y, rows);
            m_checked = y + rows;
        }
        return true;
    }

    const QImage &m_image;
    const QImage::Format m_format;
    const std::atomic<bool> *m_giveUp;
    const int m_bandRows;
    QImage m_band;
    int m_first = 0;
    // Rows before it have been converted and looked at, in order.
    int m_checked = 0;
    bool m_opaque = true;
};

// One pixel of the scaled image along an axis: the pixels of the picture it
// sums, the first and the last weighed by how much of them it covers.
struct Span
{
    int first = 0;
    int count = 1; // the first, count - 2 whole ones, and the last
    quint32 firstWeight = kWhole;
    quint32 step = 0;
    quint32 lastWeight = 0;
};

// As Qt's smooth scale sums a side of `from` pixels into `to` (no more):
// 16-bit fixed point steps, each pixel's share rounded up to 14 bits; a side
// kept as it is takes each pixel whole.
std::vector<Span> Spans(int from, int to)
{
    std::vector<Span> spans(size_t(std::max(0, to)));
    if (to == from) {
        for (int i = 0; i < to; ++i)
            spans[size_t(i)].first = i;
        return spans;
    }
    const qint64 step = (qint64(from) << 16) / to;
    const quint32 share = quint32(((qint64(to) << 14) + from - 1) / from);
    qint64 at = 0;
    for (Span &span : spans) {
        span.first = int(at >> 16);
        span.firstWeight = quint32(((0x10000 - (at & 0xffff)) * share) >> 16);
        span.step = share;
        quint32 left = kWhole - span.firstWeight;
        int whole = 0;
        while (left > share) {
            left -= share;
            ++whole;
        }
        span.count = whole + 2;
        span.lastWeight = left;
        // Never past the picture's edge.
        if (span.first + span.count > from) {
            span.count = std::max(1, from - span.first);
            if (span.count == 1)
                span.firstWeight = kWhole;
            else
                span.lastWeight = kWhole - span.firstWeight - quint32(span.count - 2) * share;
        }
        at += step;
    }
    return spans;
}

// Adds a pixel's four channels, weighed, to sums.
inline void AddWeighed(QRgb pixel, quint32 weight, quint32 *sums)
{
    sums[0] += (pixel & 0xff) * weight;
    sums[1] += ((pixel >> 8) & 0xff) * weight;
    sums[2] += ((pixel >> 16) & 0xff) * weight;
    sums[3] += (pixel >> 24) * weight;
}

// A row of the picture summed across: four channels a pixel of the scaled
// image, each at most 255 << 14.
void SumAcross(const QRgb *row, const std::vector<Span> &spans, quint32 *sums)
{
    for (const Span &span : spans) {
        const QRgb *pixel = row + span.first;
        sums[0] = sums[1] = sums[2] = sums[3] = 0;
        AddWeighed(pixel[0], span.firstWeight, sums);
        for (int k = 1; k < span.count - 1; ++k)
            AddWeighed(pixel[k], span.step, sums);
        if (span.count > 1)
            AddWeighed(pixel[span.count - 1], span.lastWeight, sums);
        sums += 4;
    }
}

// Qt scales a grey picture of fewer than 2^20 pixels made no smaller than
// half on either side by painting it smoothly (between its pixels, not by
// sums), a span a row; any other it sums as a 32-bit one. The same painting
// here, in bands of rows its painter draws on the calling thread (it spreads
// 96 spans or more over the global pool).
bool QtPaintsScaled(const QImage &image, QSize size)
{
    return image.format() == QImage::Format_Grayscale8 && size.width() * 2 >= image.width()
        && size.height() * 2 >= image.height() && qint64(image.width()) * image.height() < (1 << 20);
}

constexpr int kPaintedBandRows = 64;

QImage PaintedScaled(const QImage &image, QSize size, const std::atomic<bool> *giveUp)
{
    // As Qt's transformed() paints it, a band of rows at a time through a
    // clip: the very spans it paints.
    const QTransform scale = QImage::trueMatrix(
        QTransform::fromScale(qreal(size.width()) / image.width(), qreal(size.height()) / image.height()),
        image.width(), image.height());
    QImage grey(size, image.format());
    if (grey.isNull())
        return QImage();
    grey.fill(0);
    for (int y = 0; y < size.height(); y += kPaintedBandRows) {
        if (GivenUpAt(detail::Step::Scale, giveUp))
            return QImage();
        QPainter painter(&grey);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipRect(QRect(0, y, size.width(), std::min(kPaintedBandRows, size.height() - y)));
        painter.setTransform(scale);
        painter.drawImage(QPoint(0, 0), image);
    }
    CopyMetadata(image, &grey);
    return ToScreenForm(&grey, giveUp) ? grey : QImage();
}

} // namespace

bool GivenUpAt(detail::Step step, const std::atomic<bool> *giveUp)
{
    if (!giveUp)
        return false;
    if (g_stepWatched.load(std::memory_order_acquire)) {
        std::function<void(detail::Step)> watch;
        {
            std::lock_guard<std::mutex> lock(g_stepWatchMutex);
            watch = g_stepWatch;
        }
        if (watch)
            watch(step);
    }
    return giveUp->load(std::memory_order_relaxed);
}

// The image in the form the screen draws without converting it: 32-bit,
// premultiplied when some pixel is not opaque. Converted in place where the
// form is as large. False when it could not be converted, or was given up.
bool ToScreenForm(QImage *image, const std::atomic<bool> *giveUp)
{
    const QImage::Format format = ScreenFormat(*image);
    ScreenRows rows(*image, format, giveUp);
    if (image->format() != format) {
        const bool inPlace = image->depth() == 32;
        QImage converted = inPlace ? QImage() : QImage(image->size(), format);
        if (!inPlace && converted.isNull())
            return false;
        const qsizetype bytes = qsizetype(image->width()) * 4;
        for (int y = 0; y < image->height(); ++y) {
            const QRgb *row = rows.Row(y);
            if (!row)
                return false;
            std::memcpy(inPlace ? image->scanLine(y) : converted.scanLine(y), row, size_t(bytes));
        }
        std::optional<bool> opaque = rows.Opaque();
        if (!opaque)
            return false;
        if (inPlace) {
            image->reinterpretAsFormat(format);
        } else {
            CopyMetadata(*image, &converted);
            *image = std::move(converted);
        }
        if (*opaque)
            image->reinterpretAsFormat(QImage::Format_RGB32);
        return true;
    }
    if (format == QImage::Format_ARGB32_Premultiplied) {
        const std::optional<bool> opaque = rows.Opaque();
        if (!opaque)
            return false;
        if (*opaque)
            image->reinterpretAsFormat(QImage::Format_RGB32);
    }
    return true;
}

// The image scaled smoothly to size, in the screen's form: the pixels Qt's
// smooth scale gives for a picture no larger on either side. Null when it
// could not be scaled, or was given up.
QImage ScaledToScreenForm(const QImage &image, QSize size, const std::atomic<bool> *giveUp)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    if (size.width() > image.width() || size.height() > image.height()) {
        // Made larger on a side: Qt's own scale, of a picture smaller than
        // the size it is shown at (one of 2^17 pixels or more, a photo shown
        // in a larger frame, still spreads over Qt's pool).
        QImage converted = image;
        if (!ToScreenForm(&converted, giveUp) || GivenUpAt(detail::Step::Scale, giveUp))
            return QImage();
        return converted.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (size == image.size()) {
        QImage same = image;
        return ToScreenForm(&same, giveUp) ? same : QImage();
    }
    const QImage::Format format = ScreenFormat(image);
    QImage scaled(size, format);
    if (scaled.isNull())
        return QImage();
    ScreenRows rows(image, format, giveUp);
    const std::vector<Span> across = Spans(image.width(), size.width());
    const std::vector<Span> down = Spans(image.height(), size.height());
    int most = 1;
    for (const Span &span : down)
        most = std::max(most, span.count);
    // The rows summed across, by the picture's row: a row of the picture is
    // summed once for the scaled rows it falls in.
    const size_t rowSums = size_t(size.width()) * 4;
    std::vector<quint32> summed(rowSums * size_t(most + 1));
    std::vector<int> summedRow(size_t(most + 1), -1);
    std::vector<quint32> sums(rowSums);
    const auto sumsOf = [&](int y) -> const quint32 * {
        const size_t slot = size_t(y) % summedRow.size();
        quint32 *at = summed.data() + slot * rowSums;
        if (summedRow[slot] != y) {
            const QRgb *row = rows.Row(y);
            if (!row)
                return nullptr;
            SumAcross(row, across, at);
            summedRow[slot] = y;
        }
        return at;
    };
    const quint32 alpha = format == QImage::Format_RGB32 ? 0xff000000u : 0;
    for (int y = 0; y < size.height(); ++y) {
        if (GivenUpAt(detail::Step::Scale, giveUp))
            return QImage();
        const Span &span = down[size_t(y)];
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = 0; k < span.count; ++k) {
            const quint32 weight = k == 0 ? span.firstWeight : k == span.count - 1 ? span.lastWeight : span.step;
            const quint32 *across = sumsOf(span.first + k);
            if (!across)
                return QImage();
            for (size_t i = 0; i < rowSums; ++i)
                sums[i] += (across[i] >> 4) * weight;
        }
        auto *line = reinterpret_cast<QRgb *>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 *pixel = sums.data() + size_t(x) * 4;
            line[x] = (pixel[0] >> 24) | (pixel[1] >> 24) << 8 | (pixel[2] >> 24) << 16 | (pixel[3] >> 24) << 24
                | alpha;
        }
    }
    if (format == QImage::Format_ARGB32_Premultiplied) {
        const std::optional<bool> opaque = rows.Opaque();
        if (!opaque)
            return QImage();
        if (*opaque)
            scaled.reinterpretAsFormat(QImage::Format_RGB32);
    }
    CopyMetadata(image, &scaled);
    return scaled;
}

// The image scaled smoothly as Qt's own scale of it gives it, in the
// screen's form: a grey one Qt paints scaled is painted so.
QImage ScaledAsQtScales(const QImage &image, QSize size, const std::atomic<bool> *giveUp)
{
    if (size != image.size() && QtPaintsScaled(image, size))
        return PaintedScaled(image, size, giveUp);
    return ScaledToScreenForm(image, size, giveUp);
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

QPixmap ToPixmap(const QImage &image)
{
    // Already in the screen's form: nothing to look for or convert.
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

namespace detail {

void WatchSteps(std::function<void(Step)> watch)
{
    std::lock_guard<std::mutex> lock(parts::g_stepWatchMutex);
    parts::g_stepWatched = bool(watch);
    parts::g_stepWatch = std::move(watch);
}

} // namespace detail

} // namespace OperatorPicture
