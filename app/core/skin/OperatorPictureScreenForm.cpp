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

// One pixel of the scaled image along a side made smaller: the pixels of
// the picture it sums, the first and the last weighed by how much of them it
// covers.
struct Span
{
    int first = 0;
    int count = 1; // the first, count - 2 whole ones, and the last
    quint32 firstWeight = kWhole;
    quint32 step = 0;
    quint32 lastWeight = 0;

    quint32 Weight(int k) const { return k == 0 ? firstWeight : k == count - 1 ? lastWeight : step; }
};

// As Qt's smooth scale sums a side of `from` pixels into fewer, `to`: 16-bit
// fixed point steps, each pixel's share rounded up to 14 bits.
std::vector<Span> Spans(int from, int to)
{
    std::vector<Span> spans(size_t(std::max(0, to)));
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

// One pixel of the scaled image along a side made larger or kept: the pixel
// of the picture it starts at, and the weight of the next one, of 256 (none
// at the picture's edges).
struct Lerp
{
    int first = 0;
    quint32 next = 0;
};

// As Qt's smooth scale spreads a side of `from` pixels over as many or more,
// `to`: each pixel's centre mapped to the picture's, in 16-bit fixed point.
std::vector<Lerp> Lerps(int from, int to)
{
    std::vector<Lerp> lerps(size_t(std::max(0, to)));
    const qint64 step = (qint64(from) << 16) / to;
    qint64 at = qint64(0x8000) * from / to - 0x8000;
    for (Lerp &lerp : lerps) {
        const qint64 pixel = at >> 16;
        lerp.first = int(std::max<qint64>(0, pixel));
        lerp.next = pixel < 0 || pixel >= from - 1 ? 0 : quint32((at >> 8) & 0xff);
        at += step;
    }
    return lerps;
}

// A side of the picture as Qt's smooth scale takes it: summed into fewer
// pixels, or, as many or more, each between two.
struct Side
{
    explicit Side(int from, int to) : larger(to >= from)
    {
        if (larger)
            lerps = Lerps(from, to);
        else
            spans = Spans(from, to);
    }
    const bool larger;
    std::vector<Span> spans;
    std::vector<Lerp> lerps;
};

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

inline QRgb Packed(quint32 blue, quint32 green, quint32 red, quint32 alpha)
{
    return blue | green << 8 | red << 16 | alpha << 24;
}

// Rows of the scaled image with the very sums and rounding of Qt's smooth
// scale (its four ways: made smaller on both sides, larger on both, or
// larger on one side only), one row at a time, the give-up looked at before
// each.
class RowScaler
{
public:
    RowScaler(const QImage &image, QImage::Format format, const Side &across, const Side &down,
              const std::atomic<bool> *giveUp, detail::Step step)
        : m_rows(image, format, giveUp), m_across(across), m_down(down), m_giveUp(giveUp), m_step(step),
          m_alpha(format == QImage::Format_RGB32 ? 0xff000000u : 0)
    {
        const size_t width = size_t(across.larger ? across.lerps.size() : across.spans.size());
        if (across.larger) {
            m_line.resize(size_t(image.width()) * 4);
        } else {
            // The rows summed across, by the picture's row: a row of the
            // picture is summed once for the scaled rows it falls in.
            int most = 2;
            for (const Span &span : down.spans)
                most = std::max(most, span.count);
            m_rowSums = width * 4;
            m_summed.resize(m_rowSums * size_t(most + 1));
            m_summedRow.assign(size_t(most + 1), -1);
            m_line.resize(m_rowSums);
        }
    }

    // Rows first to end of scaled; false when given up or out of memory.
    bool Scale(QImage *scaled, int first, int end)
    {
        for (int y = first; y < end; ++y) {
            if (GivenUpAt(m_step, m_giveUp))
                return false;
            auto *line = reinterpret_cast<QRgb *>(scaled->scanLine(y));
            if (!(m_across.larger ? LerpAcross(y, line) : SumDown(y, line)))
                return false;
        }
        return true;
    }

    ScreenRows &Rows() { return m_rows; }

private:
    // Made larger across: the row of the picture's pixels at y (between two
    // rows, or summed down), then each pixel between two of it.
    bool LerpAcross(int y, QRgb *line)
    {
        quint32 *values = m_line.data();
        const size_t count = m_line.size();
        int shift = 0;
        if (m_down.larger) {
            const Lerp &lerp = m_down.lerps[size_t(y)];
            const QRgb *top = m_rows.Row(lerp.first);
            if (!top)
                return false;
            const quint32 keep = 256 - lerp.next;
            for (size_t i = 0; i < count; i += 4) {
                const QRgb pixel = top[i / 4];
                values[i] = (pixel & 0xff) * keep;
                values[i + 1] = ((pixel >> 8) & 0xff) * keep;
                values[i + 2] = ((pixel >> 16) & 0xff) * keep;
                values[i + 3] = (pixel >> 24) * keep;
            }
            if (lerp.next) {
                const QRgb *bottom = m_rows.Row(lerp.first + 1);
                if (!bottom)
                    return false;
                for (size_t i = 0; i < count; i += 4)
                    AddWeighed(bottom[i / 4], lerp.next, values + i);
            }
            for (size_t i = 0; i < count; ++i)
                values[i] >>= 8;
        } else {
            const Span &span = m_down.spans[size_t(y)];
            std::fill(m_line.begin(), m_line.end(), 0u);
            for (int k = 0; k < span.count; ++k) {
                const QRgb *row = m_rows.Row(span.first + k);
                if (!row)
                    return false;
                const quint32 weight = span.Weight(k);
                for (size_t i = 0; i < count; i += 4)
                    AddWeighed(row[i / 4], weight, values + i);
            }
            shift = 14;
        }
        quint32 channel[4];
        for (const Lerp &lerp : m_across.lerps) {
            const quint32 *left = values + size_t(lerp.first) * 4;
            if (lerp.next) {
                const quint32 keep = 256 - lerp.next;
                for (int c = 0; c < 4; ++c)
                    channel[c] = ((left[c] * keep + left[c + 4] * lerp.next) >> 8) >> shift;
            } else {
                for (int c = 0; c < 4; ++c)
                    channel[c] = left[c] >> shift;
            }
            *line++ = Packed(channel[0], channel[1], channel[2], channel[3]) | m_alpha;
        }
        return true;
    }

    // Made smaller across: the rows of the picture summed across, then
    // between two of them, or summed down.
    bool SumDown(int y, QRgb *line)
    {
        const size_t width = m_across.spans.size();
        if (m_down.larger) {
            const Lerp &lerp = m_down.lerps[size_t(y)];
            const quint32 *top = SumsOf(lerp.first);
            const quint32 *bottom = top && lerp.next ? SumsOf(lerp.first + 1) : top;
            if (!bottom)
                return false;
            const quint32 keep = 256 - lerp.next;
            for (size_t x = 0; x < width; ++x, top += 4, bottom += 4) {
                quint32 channel[4];
                for (int c = 0; c < 4; ++c)
                    channel[c] = lerp.next ? ((top[c] * keep + bottom[c] * lerp.next) >> 8) >> 14 : top[c] >> 14;
                line[x] = Packed(channel[0], channel[1], channel[2], channel[3]) | m_alpha;
            }
            return true;
        }
        const Span &span = m_down.spans[size_t(y)];
        std::fill(m_line.begin(), m_line.end(), 0u);
        for (int k = 0; k < span.count; ++k) {
            const quint32 weight = span.Weight(k);
            const quint32 *across = SumsOf(span.first + k);
            if (!across)
                return false;
            for (size_t i = 0; i < m_rowSums; ++i)
                m_line[i] += (across[i] >> 4) * weight;
        }
        const quint32 *pixel = m_line.data();
        for (size_t x = 0; x < width; ++x, pixel += 4)
            line[x] = Packed(pixel[0] >> 24, pixel[1] >> 24, pixel[2] >> 24, pixel[3] >> 24) | m_alpha;
        return true;
    }

    // A row of the picture summed across, summed once while its scaled rows
    // need it.
    const quint32 *SumsOf(int y)
    {
        const size_t slot = size_t(y) % m_summedRow.size();
        quint32 *at = m_summed.data() + slot * m_rowSums;
        if (m_summedRow[slot] != y) {
            const QRgb *row = m_rows.Row(y);
            if (!row)
                return nullptr;
            SumAcross(row, m_across.spans, at);
            m_summedRow[slot] = y;
        }
        return at;
    }

    ScreenRows m_rows;
    const Side &m_across;
    const Side &m_down;
    const std::atomic<bool> *m_giveUp;
    const detail::Step m_step;
    const quint32 m_alpha;
    // A row of channel values: of the picture's pixels (made larger across)
    // or of the scaled image's (summed down).
    std::vector<quint32> m_line;
    size_t m_rowSums = 0;
    std::vector<quint32> m_summed;
    std::vector<int> m_summedRow;
};

// Qt scales a picture of a form it does not scale in (grey, or ARGB32 not
// premultiplied, as Qt's readers hand them) of fewer than 2^20 pixels, made
// no smaller than half on either side, by painting it smoothly into that
// form (between its pixels, not by sums), a span a row; any other it sums
// in the screen's form. The same painting here, in bands of rows its painter
// draws on the calling thread (it spreads 96 spans or more over the global
// pool).
bool QtPaintsScaled(const QImage &image, QSize size)
{
    return (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_ARGB32)
        && size.width() * 2 >= image.width() && size.height() * 2 >= image.height()
        && qint64(image.width()) * image.height() < (1 << 20);
}

constexpr int kPaintedBandRows = 64;

QImage PaintedScaled(const QImage &image, QSize size, const std::atomic<bool> *giveUp)
{
    // As Qt's transformed() paints it, a band of rows at a time through a
    // clip: the very spans it paints.
    const QTransform scale = QImage::trueMatrix(
        QTransform::fromScale(qreal(size.width()) / image.width(), qreal(size.height()) / image.height()),
        image.width(), image.height());
    QImage painted(size, image.format());
    if (painted.isNull())
        return QImage();
    painted.fill(0);
    for (int y = 0; y < size.height(); y += kPaintedBandRows) {
        if (GivenUpAt(detail::Step::Scale, giveUp))
            return QImage();
        QPainter painter(&painted);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipRect(QRect(0, y, size.width(), std::min(kPaintedBandRows, size.height() - y)));
        painter.setTransform(scale);
        painter.drawImage(QPoint(0, 0), image);
    }
    CopyMetadata(image, &painted);
    return ToScreenForm(&painted, giveUp) ? painted : QImage();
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
// smooth scale gives for the picture in that form, made smaller or larger on
// either side. Null when it could not be scaled, or was given up.
QImage ScaledToScreenForm(const QImage &image, QSize size, const std::atomic<bool> *giveUp, detail::Step step)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    if (size == image.size()) {
        QImage same = image;
        return ToScreenForm(&same, giveUp) ? same : QImage();
    }
    const QImage::Format format = ScreenFormat(image);
    QImage scaled(size, format);
    if (scaled.isNull())
        return QImage();
    const Side across(image.width(), size.width());
    const Side down(image.height(), size.height());
    RowScaler scaler(image, format, across, down, giveUp, step);
    if (!scaler.Scale(&scaled, 0, size.height()))
        return QImage();
    if (format == QImage::Format_ARGB32_Premultiplied) {
        const std::optional<bool> opaque = scaler.Rows().Opaque();
        if (!opaque)
            return QImage();
        if (*opaque)
            scaled.reinterpretAsFormat(QImage::Format_RGB32);
    }
    CopyMetadata(image, &scaled);
    return scaled;
}

// The image scaled smoothly as Qt's own scale of it gives it, in the
// screen's form: one Qt paints scaled is painted so.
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
