#include "OperatorPictureDeepRows.h"
#include "OperatorPictureParts.h"
#include "OperatorPictureRowSums.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// Qt spreads a conversion of 2^17 bytes or more, and a smooth scale of a
// picture of 2^17 pixels or more, over its global pool and waits for the
// pieces, unless it is called on a thread of that pool. The reader's thread
// is not one, and the window's own painting needs the pool: the reader
// converts in bands Qt converts on the calling thread, and scales with the
// same sums as Qt's smooth scale, a row at a time, looking at the give-up
// between bands. A large picture's rows are shared over threads of the
// step's own where the process may run on more than one processor (as Qt
// shares them over its pool), each looking at the give-up between its bands,
// all of them ended before the step returns.
// The row scaler's arithmetic mirrors the smooth scale of Qt 6.4.2, the Qt
// this is built with (qtbase, src/gui/painting/qimagescale.cpp; the vector
// sums its SSE4.1 ones, qimagescale_sse4.cpp): the same weights, sums and
// shifts, so the very same pixels, none of its code or structures.
namespace OperatorPicture::parts {

namespace {

std::mutex g_stepWatchMutex;
std::function<void(detail::Step)> g_stepWatch;
std::atomic<bool> g_stepWatched{false};

std::atomic<int> g_rowThreads{0};
std::atomic<int> g_mostVectors{int(detail::Vectors::Avx2)};

// Under this many bytes Qt converts on the calling thread.
constexpr qsizetype kInlineConvertBytes = (1 << 17) - 1;
// Rows converted at a time, at most: a picture of a few hundred rows is
// still shared over every thread.
constexpr int kMostConvertRows = 64;
// Rows of the scaled image a thread takes at a time.
constexpr int kScaleBandRows = 32;
// Under this many pixels (of the picture and of the scaled image) a step
// runs on the calling thread alone: threads would cost more than they save.
constexpr qint64 kSharedPixels = 1 << 18;

int Processors()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The threads a step of that many pixels and bands is shared over: one on
// a single processor.
int ThreadsFor(qint64 pixels, int bands)
{
    if (pixels < kSharedPixels)
        return 1;
    int threads = g_rowThreads.load(std::memory_order_relaxed);
    if (threads <= 0)
        threads = std::min(Processors(), detail::kMostRowThreads);
    return std::clamp(threads, 1, std::max(1, bands));
}

// A new image of that size and form (its pixels not yet written), a large
// one's pixels asked of the kernel in huge pages: here each small page of
// fresh memory costs the process more than the scale's sums for it, and
// more again when several threads take them at once.
QImage NewImage(QSize size, QImage::Format format)
{
    QImage image(size, format);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // At this size the allocator maps the pixels apart from its heap.
    constexpr qsizetype kLarge = qsizetype(32) << 20;
    constexpr quintptr kHuge = quintptr(2) << 20;
    if (!image.isNull() && image.sizeInBytes() >= kLarge) {
        const auto from = reinterpret_cast<quintptr>(image.bits());
        const quintptr first = (from + kHuge - 1) & ~(kHuge - 1);
        const quintptr end = (from + quintptr(image.sizeInBytes())) & ~(kHuge - 1);
        // Advice only: without huge pages, small ones come as before.
        if (end > first)
            madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    }
#endif
    return image;
}

const RowSums &Sums()
{
    return RowSumsFor(detail::Vectors(g_mostVectors.load(std::memory_order_relaxed)));
}

const DeepRows &Deep()
{
    return DeepRowsFor(detail::Vectors(g_mostVectors.load(std::memory_order_relaxed)));
}

// 16-bit pixels the screen's form takes straight from their rows.
bool NarrowsDirectly(const QImage &image, QImage::Format format)
{
    return (image.format() == QImage::Format_RGBA64 || image.format() == QImage::Format_RGBX64)
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
}

// Runs a step's bands 0 to bands on `threads` threads: the calling one and
// threads of the step's own, all ended before it returns. Each thread takes
// the band of its own number first, then the next none has taken;
// makeWork(thread) makes a thread's work on that thread, and work(band)
// false (given up, or out of memory) stops every thread before its next
// band. False when one stopped so.
template <typename MakeWork>
bool InBands(int bands, int threads, const MakeWork &makeWork)
{
    std::atomic<int> next{threads};
    std::atomic<bool> stopped{false};
    const auto run = [&](int thread, int orphansFrom) {
        try {
            auto work = makeWork(thread);
            const auto take = [&](int band) {
                if (stopped.load(std::memory_order_relaxed) || !work(band)) {
                    stopped = true;
                    return false;
                }
                return true;
            };
            if (thread < bands && !take(thread))
                return;
            // The first bands of the threads that could not be started.
            for (int band = orphansFrom; band < threads && band < bands; ++band)
                if (!take(band))
                    return;
            for (int band = next++; band < bands; band = next++)
                if (!take(band))
                    return;
        } catch (const std::bad_alloc &) {
            stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    int started = 1;
    for (; started < threads; ++started) {
        try {
            helpers.emplace_back(run, started, threads);
        } catch (const std::system_error &) {
            break;
        }
    }
    run(0, started);
    for (std::thread &helper : helpers)
        helper.join();
    return !stopped.load();
}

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
        // A row at a time, without a branch a pixel: the compiler takes it
        // in vectors.
        QRgb alphas = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            alphas &= line[x];
        if ((alphas >> 24) != 0xff)
            return false;
    }
    return true;
}

// Rows converted to the screen's form at a time: Qt converts them on the
// calling thread.
int ConvertBandRows(const QImage &image)
{
    return int(std::clamp<qsizetype>(kInlineConvertBytes / std::max<qsizetype>(1, image.bytesPerLine()), 1,
                                     std::min(kMostConvertRows, std::max(1, image.height()))));
}

// Rows first to first + rows of image in the screen's form (format), into
// `into`, each `line` bytes after the one before (the image's own rows where
// it is 32-bit). seeThrough set when one of them is not opaque (in the
// premultiplied form only). False when out of memory.
bool ConvertBand(const QImage &image, int first, int rows, QImage::Format format, const RowSums &sums,
                 uchar *into, qsizetype line, bool *seeThrough)
{
    const size_t width = size_t(image.width());
    if (image.format() == QImage::Format_ARGB32 && format == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < rows; ++y)
            if (!sums.premultiply(reinterpret_cast<const QRgb *>(image.constScanLine(first + y)),
                                  reinterpret_cast<QRgb *>(into + y * line), width))
                *seeThrough = true;
        return true;
    }
    if (image.format() == QImage::Format_RGBA8888 && format == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < rows; ++y)
            if (!sums.premultiplySwapped(reinterpret_cast<const QRgb *>(image.constScanLine(first + y)),
                                         reinterpret_cast<QRgb *>(into + y * line), width))
                *seeThrough = true;
        return true;
    }
    if (NarrowsDirectly(image, format)) {
        const DeepRows &deepRows = Deep();
        for (int y = 0; y < rows; ++y) {
            const auto *from = reinterpret_cast<const QRgba64 *>(image.constScanLine(first + y));
            auto *to = reinterpret_cast<QRgb *>(into + y * line);
            if (format == QImage::Format_RGB32)
                deepRows.toArgb32(from, to, width);
            else if (!deepRows.premultiplied(from, to, width))
                *seeThrough = true;
        }
        return true;
    }
    QImage view(image.constScanLine(first), image.width(), rows, image.bytesPerLine(), image.format());
    view.setColorTable(image.colorTable());
    const QImage band = view.convertToFormat(format);
    if (band.isNull())
        return false;
    for (int y = 0; y < rows; ++y)
        std::memcpy(into + y * line, band.constScanLine(y), width * 4);
    if (format == QImage::Format_ARGB32_Premultiplied && !*seeThrough && !RowsOpaque(band, 0, rows))
        *seeThrough = true;
    return true;
}

// A 16-bit image of its own (not shared) in the screen's form (format),
// written over its own rows in bands on the calling thread, as Qt converts
// it in place: fresh memory costs more than the conversion, and a row
// written never reaches a row not yet read. The image keeps its memory,
// the half past the new rows given back. False when given up (the image
// then holds rows of both forms).
bool NarrowedInPlace(QImage *image, QImage::Format format, const std::atomic<bool> *giveUp)
{
    uchar *bits = image->bits();
    if (!bits)
        return false;
    const QImage &picture = *image;
    const int height = picture.height();
    const qsizetype line = qsizetype(picture.width()) * 4;
    const RowSums &sums = Sums();
    const int bandRows = ConvertBandRows(picture);
    bool seeThrough = false;
    // The first row alone is written over itself: through a row of its own.
    std::vector<QRgb> firstRow(size_t(picture.width()));
    for (int first = 0; first < height; first += bandRows) {
        if (GivenUpAt(detail::Step::Convert, giveUp))
            return false;
        int from = first;
        if (first == 0) {
            if (!ConvertBand(picture, 0, 1, format, sums, reinterpret_cast<uchar *>(firstRow.data()), line,
                             &seeThrough))
                return false;
            std::memcpy(bits, firstRow.data(), size_t(line));
            from = 1;
        }
        const int end = std::min(height, first + bandRows);
        if (end > from && !ConvertBand(picture, from, end - from, format, sums, bits + from * line, line,
                                       &seeThrough))
            return false;
    }
    const QImage::Format narrowedFormat =
        format == QImage::Format_ARGB32_Premultiplied && seeThrough ? format : QImage::Format_RGB32;
    auto *held = new QImage(std::move(*image));
    QImage narrowed(bits, held->width(), height, line, narrowedFormat,
                    [](void *info) { delete static_cast<QImage *>(info); }, held);
    if (narrowed.isNull()) {
        *image = std::move(*held);
        delete held;
        return false;
    }
#if defined(__linux__)
    {
        const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
        const auto used = reinterpret_cast<quintptr>(bits) + quintptr(line) * quintptr(height);
        const auto start = (used + pageSize - 1) & ~(pageSize - 1);
        const auto end = (reinterpret_cast<quintptr>(bits) + quintptr(held->sizeInBytes())) & ~(pageSize - 1);
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
    }
#endif
    CopyMetadata(*held, &narrowed);
    *image = std::move(narrowed);
    return true;
}

// Whether every pixel of an image in the premultiplied form is opaque,
// looked at in bands on the calling thread (as fast as memory is read:
// more threads would only add processor time); none when given up.
std::optional<bool> AllOpaque(const QImage &image, const std::atomic<bool> *giveUp)
{
    const int bandRows = ConvertBandRows(image);
    const int bands = (image.height() + bandRows - 1) / bandRows;
    std::atomic<bool> seeThrough{false};
    const bool looked = InBands(bands, 1, [&](int) {
        return [&](int band) {
            if (seeThrough.load(std::memory_order_relaxed))
                return true;
            if (GivenUpAt(detail::Step::Convert, giveUp))
                return false;
            const int first = band * bandRows;
            if (!RowsOpaque(image, first, std::min(image.height(), first + bandRows)))
                seeThrough = true;
            return true;
        };
    });
    if (!looked)
        return std::nullopt;
    return !seeThrough.load();
}

// The rows of an image in the screen's form (format), converted a band at a
// time as a thread asks for them; the image's own rows where it is in that
// form.
class ScreenRows
{
public:
    ScreenRows(const QImage &image, QImage::Format format, const RowSums &sums,
               const std::atomic<bool> *giveUp) :
        m_image(image),
        m_format(format),
        m_sums(sums),
        m_giveUp(giveUp),
        m_bandRows(ConvertBandRows(image)),
        m_converted(size_t(image.format() == format ? 0 : (image.height() + m_bandRows - 1) / m_bandRows),
                    false)
    {
    }

    // Null when given up or out of memory.
    const QRgb *Row(int y)
    {
        if (m_image.format() == m_format)
            return reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        const int band = y / m_bandRows;
        if (band != m_band && !Convert(band))
            return nullptr;
        return m_rows.data() + size_t(y - band * m_bandRows) * size_t(m_image.width());
    }

    int BandRows() const { return m_bandRows; }
    // The bands this converted, by number; and whether one of them was not
    // opaque (in the premultiplied form).
    const std::vector<bool> &Converted() const { return m_converted; }
    bool SeeThrough() const { return m_seeThrough; }

private:
    bool Convert(int band)
    {
        if (GivenUpAt(detail::Step::Convert, m_giveUp))
            return false;
        const int first = band * m_bandRows;
        const int rows = std::min(m_bandRows, m_image.height() - first);
        m_rows.resize(size_t(m_bandRows) * size_t(m_image.width()));
        m_band = -1;
        if (!ConvertBand(m_image, first, rows, m_format, m_sums, reinterpret_cast<uchar *>(m_rows.data()),
                         qsizetype(m_image.width()) * 4, &m_seeThrough))
            return false;
        m_band = band;
        m_converted[size_t(band)] = true;
        return true;
    }

    const QImage &m_image;
    const QImage::Format m_format;
    const RowSums &m_sums;
    const std::atomic<bool> *m_giveUp;
    const int m_bandRows;
    std::vector<QRgb> m_rows;
    int m_band = -1;
    std::vector<bool> m_converted;
    bool m_seeThrough = false;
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
        if (larger) {
            lerps = Lerps(from, to);
        } else {
            spans = Spans(from, to);
            paired = PairedWeights(spans);
        }
    }
    const bool larger;
    std::vector<Span> spans;
    std::vector<quint32> paired;
    std::vector<Lerp> lerps;
};

// Rows of the scaled image with the very sums and rounding of Qt's smooth
// scale (its four ways: made smaller on both sides, larger on both, or
// larger on one side only), one row at a time, the give-up looked at before
// each. One a thread: each sums the rows of the picture its own rows need.
class RowScaler
{
public:
    RowScaler(const QImage &image, QImage::Format format, const Side &across, const Side &down,
              const RowSums &sums, const std::atomic<bool> *giveUp, detail::Step step) :
        m_rows(image, format, sums, giveUp),
        m_across(across),
        m_down(down),
        m_sums(sums),
        m_giveUp(giveUp),
        m_step(step),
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
            m_spanRows.resize(size_t(most));
            m_spanWeights.resize(size_t(most));
        }
    }

    // Rows first to end of the scaled image, whose rows start at bits, each
    // `line` bytes after the one before; false when given up or out of
    // memory.
    bool Scale(uchar *bits, qsizetype line, int first, int end)
    {
        for (int y = first; y < end; ++y) {
            if (GivenUpAt(m_step, m_giveUp))
                return false;
            auto *row = reinterpret_cast<QRgb *>(bits + y * line);
            if (!(m_across.larger ? LerpAcross(y, row) : SumDown(y, row)))
                return false;
        }
        return true;
    }

    const ScreenRows &Rows() const { return m_rows; }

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
            m_sums.between(top, bottom, lerp.next, width, m_alpha, line);
            return true;
        }
        const Span &span = m_down.spans[size_t(y)];
        for (int k = 0; k < span.count; ++k) {
            m_spanRows[size_t(k)] = SumsOf(span.first + k);
            if (!m_spanRows[size_t(k)])
                return false;
            m_spanWeights[size_t(k)] = span.Weight(k);
        }
        m_sums.down(m_spanRows.data(), m_spanWeights.data(), span.count, width, m_alpha, line);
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
            m_sums.across(row, m_across.spans.data(), m_across.paired.data(), m_across.spans.size(), at);
            m_summedRow[slot] = y;
        }
        return at;
    }

    ScreenRows m_rows;
    const Side &m_across;
    const Side &m_down;
    const RowSums &m_sums;
    const std::atomic<bool> *m_giveUp;
    const detail::Step m_step;
    const quint32 m_alpha;
    // A row of channel values of the picture's pixels (made larger across).
    std::vector<quint32> m_line;
    size_t m_rowSums = 0;
    std::vector<quint32> m_summed;
    std::vector<int> m_summedRow;
    // The rows summed across that a scaled row sums down, and their weights.
    std::vector<const quint32 *> m_spanRows;
    std::vector<quint32> m_spanWeights;
};

// Whether every pixel of an image not in the premultiplied form is opaque
// in it: of the bands the scale converted, as they were found; the others
// converted to look at them, over the step's threads. None when given up
// or out of memory.
std::optional<bool> ConvertedOpaque(const QImage &image,
                                    const std::vector<std::unique_ptr<RowScaler>> &scalers,
                                    const std::atomic<bool> *giveUp)
{
    std::vector<int> left;
    int bandRows = ConvertBandRows(image);
    {
        std::vector<bool> converted;
        for (const auto &scaler : scalers) {
            if (!scaler)
                continue;
            const ScreenRows &rows = scaler->Rows();
            if (rows.SeeThrough())
                return false;
            bandRows = rows.BandRows();
            if (converted.empty())
                converted = rows.Converted();
            else
                for (size_t band = 0; band < converted.size(); ++band)
                    converted[band] = converted[band] || rows.Converted()[band];
        }
        for (size_t band = 0; band < converted.size(); ++band)
            if (!converted[band])
                left.push_back(int(band));
    }
    if (left.empty())
        return true;
    const RowSums &sums = Sums();
    std::atomic<bool> seeThrough{false};
    const int bands = int(left.size());
    const bool looked = InBands(bands, ThreadsFor(qint64(bands) * bandRows * image.width(), bands), [&](int) {
        return [&, rows = std::vector<QRgb>(size_t(bandRows) * size_t(image.width()))](int at) mutable {
            if (seeThrough.load(std::memory_order_relaxed))
                return true;
            if (GivenUpAt(detail::Step::Convert, giveUp))
                return false;
            const int first = left[size_t(at)] * bandRows;
            bool found = false;
            if (!ConvertBand(image, first, std::min(bandRows, image.height() - first),
                             QImage::Format_ARGB32_Premultiplied, sums,
                             reinterpret_cast<uchar *>(rows.data()), qsizetype(image.width()) * 4, &found))
                return false;
            if (found)
                seeThrough = true;
            return true;
        };
    });
    if (!looked)
        return std::nullopt;
    return !seeThrough.load();
}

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
    if (image->format() == format) {
        if (format != QImage::Format_ARGB32_Premultiplied)
            return true;
        const std::optional<bool> opaque = AllOpaque(*image, giveUp);
        if (!opaque)
            return false;
        if (*opaque)
            image->reinterpretAsFormat(QImage::Format_RGB32);
        return true;
    }
    // Not shared: narrowed in its own rows.
    if (NarrowsDirectly(*image, format) && image->isDetached())
        return NarrowedInPlace(image, format, giveUp);
    const bool inPlace = image->depth() == 32;
    QImage converted = inPlace ? QImage() : NewImage(image->size(), format);
    if (!inPlace && converted.isNull())
        return false;
    // Taken here, once: the threads write rows, never the image itself.
    uchar *into = inPlace ? image->bits() : converted.bits();
    if (!into)
        return false;
    const qsizetype line = inPlace ? image->bytesPerLine() : converted.bytesPerLine();
    const QImage &picture = *image;
    const RowSums &sums = Sums();
    const int bandRows = ConvertBandRows(picture);
    const int bands = (picture.height() + bandRows - 1) / bandRows;
    std::atomic<bool> seeThrough{false};
    // In place, a conversion goes as fast as memory is read and written:
    // more threads would only add processor time.
    const int threads = inPlace ? 1 : ThreadsFor(qint64(picture.width()) * picture.height(), bands);
    const bool converting = InBands(bands, threads, [&](int) {
        return [&](int band) {
            if (GivenUpAt(detail::Step::Convert, giveUp))
                return false;
            const int first = band * bandRows;
            bool found = seeThrough.load(std::memory_order_relaxed);
            if (!ConvertBand(picture, first, std::min(bandRows, picture.height() - first), format, sums,
                             into + first * line, line, &found))
                return false;
            if (found)
                seeThrough = true;
            return true;
        };
    });
    if (!converting)
        return false;
    if (inPlace) {
        image->reinterpretAsFormat(format);
    } else {
        CopyMetadata(*image, &converted);
        *image = std::move(converted);
    }
    if (format == QImage::Format_ARGB32_Premultiplied && !seeThrough.load())
        image->reinterpretAsFormat(QImage::Format_RGB32);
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
    QImage scaled = NewImage(size, format);
    // Taken here, once: the threads write rows, never the image itself.
    uchar *bits = scaled.bits();
    if (!bits)
        return QImage();
    const qsizetype line = scaled.bytesPerLine();
    const Side across(image.width(), size.width());
    const Side down(image.height(), size.height());
    const RowSums &sums = Sums();
    const int bands = (size.height() + kScaleBandRows - 1) / kScaleBandRows;
    const int threads =
        ThreadsFor(qint64(image.width()) * image.height() + qint64(size.width()) * size.height(), bands);
    // Each thread's own, kept for the rows they converted.
    std::vector<std::unique_ptr<RowScaler>> scalers(static_cast<size_t>(threads));
    const bool scaledAll = InBands(bands, threads, [&](int thread) {
        scalers[size_t(thread)] = std::make_unique<RowScaler>(image, format, across, down, sums, giveUp, step);
        RowScaler *scaler = scalers[size_t(thread)].get();
        return [scaler, bits, line, &size](int band) {
            const int first = band * kScaleBandRows;
            return scaler->Scale(bits, line, first, std::min(size.height(), first + kScaleBandRows));
        };
    });
    if (!scaledAll)
        return QImage();
    if (format == QImage::Format_ARGB32_Premultiplied) {
        const std::optional<bool> opaque =
            image.format() == format ? AllOpaque(image, giveUp) : ConvertedOpaque(image, scalers, giveUp);
        if (!opaque)
            return QImage();
        if (*opaque)
            scaled.reinterpretAsFormat(QImage::Format_RGB32);
    }
    CopyMetadata(image, &scaled);
    return scaled;
}

// Qt's own smooth scale of the image where Qt's reader hands it over in 32
// bits or 8-bit grey (one Qt paints scaled is painted so), in the screen's
// form. Any other (palette, 1-bit, 16-bit) as Qt scales it once converted
// to the screen's form, which is not Qt's scale of the decoded image: that
// differs by up to 245 a channel for a 1-bit picture, 62 for a palette one
// and 55 for a 16-bit one (the pictures of the tests' kinds, a tenth to one
// and a half times their size).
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

void ShareRows(int threads, Vectors vectors)
{
    parts::g_rowThreads = std::max(0, threads);
    parts::g_mostVectors = int(vectors);
}

} // namespace detail

} // namespace OperatorPicture
