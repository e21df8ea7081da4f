#include "OperatorPicture.h"

#include "InitLanguage.h"
#include "LazyInstance.h"

#include <QFile>
#include <QtEndian>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace OperatorPicture {

namespace {

qint64 PixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : -1;
}

// What a read costs, in bytes: per pixel of the picture, and per pixel of
// the image handed back.
struct ReadCost
{
    double perPixel = 0;
    double perKeptPixel = 4;
};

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

bool Opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The image in the form the screen draws without converting it: 32-bit,
// premultiplied when some pixel is not opaque. Converted in place where Qt
// can. False when it could not be converted.
bool ToScreenForm(QImage *image)
{
    if (!image->hasAlphaChannel()) {
        image->convertTo(QImage::Format_RGB32);
        return image->format() == QImage::Format_RGB32;
    }
    image->convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (Opaque(*image))
        image->reinterpretAsFormat(QImage::Format_RGB32);
    return true;
}

// One read at a time, program-wide, on a thread of Qt's pool (which the
// application waits for as it ends), so that reads never add up in memory.
// A read someone waits to see goes before every read not yet started, and a
// started read no one waits for is given up for it and read again after.
struct QueuedRead
{
    // Whether someone still wants the picture; one no one wants is not read.
    std::function<bool()> alive;
    // Hands the picture over as read at scaledTo; called once.
    std::function<void(const Picture &)> serve;
    QString path;
    QSize scaledTo;
    quint64 number = 0;
    // Guarded by the queue's mutex.
    bool wanted = false;
    bool dropped = false;
    std::atomic<bool> giveUp{false};
};

struct ReadQueue
{
    std::mutex mutex;
    // Wanted reads first, the latest asked for at the front.
    std::deque<std::shared_ptr<QueuedRead>> reads;
    // The reads under way: every one asked for of one file, read once. The
    // first one's giveUp stops them all.
    std::vector<std::shared_ptr<QueuedRead>> current;
    bool draining = false;
    quint64 asked = 0;
    std::function<void()> hold;
    std::function<void(const detail::ReadEvent &)> watch;
};

CLazyInstance<ReadQueue> g_readQueue;
std::atomic<int> g_readsPending{0};

std::mutex g_openWatchMutex;
std::function<void(const QString &)> g_openWatch;

// Every open of a picture file goes through here, so that a read opens it
// once and the tests can tell where it was opened.
bool OpenToRead(QFile &file)
{
    std::function<void(const QString &)> watch;
    {
        std::lock_guard<std::mutex> lock(g_openWatchMutex);
        watch = g_openWatch;
    }
    if (watch)
        watch(file.fileName());
    return file.open(QIODevice::ReadOnly);
}

ReadQueue *Queue()
{
    return g_readQueue.Get([] { return new ReadQueue; });
}

// Under the queue's mutex: a read asked for or moved takes its place in the
// order watched as it takes it in the queue.
void TellLocked(ReadQueue *queue, detail::ReadEvent::Kind kind, const QueuedRead &read)
{
    if (queue->watch)
        queue->watch({kind, read.number, read.path});
}

void Tell(ReadQueue *queue, detail::ReadEvent::Kind kind, const QueuedRead &read)
{
    std::function<void(const detail::ReadEvent &)> watch;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        watch = queue->watch;
    }
    if (watch)
        watch({kind, read.number, read.path});
}

// Under the queue's mutex.
bool UnderWay(const ReadQueue *queue, const std::shared_ptr<QueuedRead> &read)
{
    return std::find(queue->current.begin(), queue->current.end(), read) != queue->current.end();
}

// Under the queue's mutex: the read goes before every read not yet started,
// and a read under way that no one waits for gives way to it.
void PutFirst(ReadQueue *queue, const std::shared_ptr<QueuedRead> &read)
{
    read->wanted = true;
    queue->reads.push_front(read);
    const bool waitedFor = std::any_of(queue->current.begin(), queue->current.end(),
                                       [](const std::shared_ptr<QueuedRead> &under) { return under->wanted; });
    if (!queue->current.empty() && !waitedFor)
        queue->current.front()->giveUp = true;
}

bool ReadUnlessGivenUp(const QString &path, QSize scaledTo, const std::atomic<bool> &giveUp, Picture *picture);

// The picture as a read of it at scaledTo hands it over: one read at another
// size serves it scaled.
Picture ServedAt(const Picture &read, QSize scaledTo)
{
    if (read.outcome != Outcome::Read || !scaledTo.isValid() || read.image.size() == scaledTo)
        return read;
    Picture served = read;
    served.image = read.image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (served.image.isNull())
        served.outcome = Outcome::Unreadable;
    return served;
}

void Drain(ReadQueue *queue)
{
    for (;;) {
        std::function<void()> hold;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            hold = queue->hold;
        }
        if (hold)
            hold();
        std::vector<std::shared_ptr<QueuedRead>> group;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            if (queue->reads.empty()) {
                queue->draining = false;
                return;
            }
            group.push_back(std::move(queue->reads.front()));
            queue->reads.pop_front();
            // A file asked for twice (a map's list icon and its scene) is
            // opened and decoded once for both.
            for (auto it = queue->reads.begin(); it != queue->reads.end();) {
                if ((*it)->path == group.front()->path) {
                    group.push_back(std::move(*it));
                    it = queue->reads.erase(it);
                } else {
                    ++it;
                }
            }
            group.front()->giveUp = false;
            queue->current = group;
        }
        for (const std::shared_ptr<QueuedRead> &read : group)
            Tell(queue, detail::ReadEvent::Started, *read);
        // At the size every read still wanted asks for, or whole when they
        // differ: each is served scaled from it.
        bool anyAlive = false;
        bool oneSize = true;
        QSize size;
        for (const std::shared_ptr<QueuedRead> &read : group) {
            if (!read->alive())
                continue;
            if (anyAlive && read->scaledTo != size)
                oneSize = false;
            size = read->scaledTo;
            anyAlive = true;
        }
        Picture picture;
        const bool done =
            !anyAlive || ReadUnlessGivenUp(group.front()->path, oneSize ? size : QSize(), group.front()->giveUp, &picture);
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->current.clear();
            if (!done) {
                // Back in their places: the wanted ones first, in their order.
                for (auto it = group.rbegin(); it != group.rend(); ++it)
                    if ((*it)->wanted)
                        queue->reads.push_front(*it);
                for (const std::shared_ptr<QueuedRead> &read : group)
                    if (!read->wanted)
                        queue->reads.push_back(read);
            }
        }
        for (const std::shared_ptr<QueuedRead> &read : group) {
            if (done)
                read->serve(ServedAt(picture, read->scaledTo));
            Tell(queue, done ? detail::ReadEvent::Ended : detail::ReadEvent::GivenUp, *read);
        }
    }
}

std::shared_ptr<QueuedRead> Enqueue(const QString &path, QSize scaledTo, std::function<bool()> alive,
                                    std::function<void(const Picture &)> serve, bool wanted)
{
    ReadQueue *queue = Queue();
    auto read = std::make_shared<QueuedRead>();
    read->alive = std::move(alive);
    read->serve = std::move(serve);
    read->path = path;
    read->scaledTo = scaledTo;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        read->number = ++queue->asked;
        if (wanted)
            PutFirst(queue, read);
        else
            queue->reads.push_back(read);
        TellLocked(queue, wanted ? detail::ReadEvent::AskedWanted : detail::ReadEvent::Asked, *read);
        start = !queue->draining;
        queue->draining = true;
    }
    if (start)
        QThreadPool::globalInstance()->start([queue] { Drain(queue); });
    return read;
}

// No one wants the read any more: given up if it is under way and no other
// read of its file still wants it.
void Drop(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    // Marked also while queued: a read of its file it joins later does not
    // count it as waited for.
    read->dropped = true;
    if (!UnderWay(queue, read))
        return;
    if (std::all_of(queue->current.begin(), queue->current.end(),
                    [](const std::shared_ptr<QueuedRead> &under) { return under->dropped; }))
        queue->current.front()->giveUp = true;
}

// Someone now waits for a read asked for before: it goes first, unless it is
// under way or done.
void Promote(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (read->wanted)
        return;
    // One under way goes on; if it was given up already, its decoder may
    // have failed for it: it is made again first.
    if (UnderWay(queue, read)) {
        read->wanted = true;
        return;
    }
    const auto queued = std::find(queue->reads.begin(), queue->reads.end(), read);
    if (queued == queue->reads.end())
        return;
    queue->reads.erase(queued);
    PutFirst(queue, read);
    TellLocked(queue, detail::ReadEvent::Wanted, *read);
}

} // namespace

QSize KeptSize(QSize size)
{
    const qint64 pixels = PixelsOf(size);
    if (pixels <= kMostKeptPixels)
        return size;
    const double factor = std::sqrt(double(kMostKeptPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

namespace {

// Reads a file from its start in blocks, byte by byte or skipping.
class ByteScan
{
public:
    explicit ByteScan(QFile &file) : m_file(file) {}

    bool Byte(uchar *value)
    {
        if (m_at == m_block.size() && !Fill())
            return false;
        *value = static_cast<uchar>(m_block[m_at++]);
        return true;
    }

    bool Skip(qint64 count)
    {
        const qint64 held = m_block.size() - m_at;
        if (count <= held) {
            m_at += int(count);
            return true;
        }
        count -= held;
        m_at = m_block.size();
        const qint64 to = m_file.pos() + count;
        return to <= m_file.size() && m_file.seek(to);
    }

    // Skips to the next 0xFF byte and past it.
    bool PastMark()
    {
        for (;;) {
            if (m_at == m_block.size() && !Fill())
                return false;
            const char *from = m_block.constData() + m_at;
            const void *found = std::memchr(from, 0xFF, size_t(m_block.size() - m_at));
            if (found) {
                m_at += int(static_cast<const char *>(found) - from) + 1;
                return true;
            }
            m_at = m_block.size();
        }
    }

private:
    bool Fill()
    {
        m_block = m_file.read(1 << 16);
        m_at = 0;
        return !m_block.isEmpty();
    }

    QFile &m_file;
    QByteArray m_block;
    int m_at = 0;
};

// A PNG ends with a whole IEND chunk.
bool PngEndsWhole(QFile &file)
{
    const qint64 size = file.size();
    qint64 at = 8;
    while (at + 8 <= size) {
        if (!file.seek(at))
            return false;
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (length > 0x7fffffffu)
            return false;
        const qint64 next = at + 12 + qint64(length);
        if (head.mid(4) == "IEND")
            return next <= size;
        at = next;
    }
    return false;
}

// A JPEG's segments and scans end with its end-of-image marker.
bool JpegEndsWhole(QFile &file)
{
    ByteScan scan(file);
    uchar first = 0;
    uchar second = 0;
    if (!scan.Byte(&first) || !scan.Byte(&second) || first != 0xFF || second != 0xD8)
        return false;
    uchar code = 0;
    bool inScan = false;
    for (;;) {
        // The next marker: after a scan's data, the first 0xFF that is
        // neither stuffed (0x00) nor a restart.
        if (inScan) {
            if (!scan.PastMark())
                return false;
        } else {
            uchar mark = 0;
            if (!scan.Byte(&mark))
                return false;
            if (mark != 0xFF)
                continue;
        }
        do {
            if (!scan.Byte(&code))
                return false;
        } while (code == 0xFF);
        // A stuffed byte or a restart goes on with the scan's data.
        if (code == 0x00 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == 0xD9)
            return true;
        inScan = false;
        if (code == 0x01 || code == 0xD8)
            continue;
        uchar high = 0;
        uchar low = 0;
        if (!scan.Byte(&high) || !scan.Byte(&low))
            return false;
        const int length = (high << 8 | low) - 2;
        if (length < 0 || !scan.Skip(length))
            return false;
        inScan = code == 0xDA;
    }
}

// A BMP holds every row its header names: all their bytes when stored plain,
// the end-of-picture code of a run-length one.
bool BmpEndsWhole(QFile &file)
{
    const QByteArray head = file.read(14 + 40);
    if (head.size() < 14 + 12 || !head.startsWith("BM"))
        return false;
    const qint64 offset = qFromLittleEndian<quint32>(head.constData() + 10);
    const quint32 info = qFromLittleEndian<quint32>(head.constData() + 14);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (info == 12) {
        width = qFromLittleEndian<quint16>(head.constData() + 18);
        height = qFromLittleEndian<quint16>(head.constData() + 20);
        bits = qFromLittleEndian<quint16>(head.constData() + 24);
    } else if (info >= 40 && head.size() >= 14 + 40) {
        width = qFromLittleEndian<qint32>(head.constData() + 18);
        height = std::abs(qint64(qFromLittleEndian<qint32>(head.constData() + 22)));
        bits = qFromLittleEndian<quint16>(head.constData() + 28);
        compression = qFromLittleEndian<quint32>(head.constData() + 30);
    } else {
        return true;
    }
    const qint64 start = std::max<qint64>(offset, 14 + qint64(info));
    switch (compression) {
    case 0: // plain
    case 3: // plain, its channels by masks
    case 6: {
        const qint64 row = (width * bits + 31) / 32 * 4;
        return start + row * height <= file.size();
    }
    case 1: // run-length, 8 bits
    case 2: { // run-length, 4 bits
        if (!file.seek(start))
            return false;
        ByteScan scan(file);
        for (;;) {
            uchar count = 0;
            uchar value = 0;
            if (!scan.Byte(&count) || !scan.Byte(&value))
                return false;
            if (count != 0 || value == 0)
                continue;
            if (value == 1)
                return true;
            if (value == 2) {
                if (!scan.Skip(2))
                    return false;
                continue;
            }
            // Pixels as they are, padded to a whole word.
            const qint64 bytes = compression == 1 ? value : (value + 1) / 2;
            if (!scan.Skip(bytes + bytes % 2))
                return false;
        }
    }
    default:
        return true;
    }
}

// An XBM holds a value for each byte of every row: its reader hands back one
// cut short at its full size, with no error. Its values are the "0x" and two
// hex digits past the line naming its height, as the reader takes them;
// whatever follows the last is not the picture's.
bool XbmHoldsEveryRow(QFile &file, QSize size)
{
    const qint64 wanted = qint64((size.width() + 7) / 8) * size.height();
    const QByteArray head = file.read(4096);
    const qsizetype named = head.indexOf("_height");
    const qsizetype body = named < 0 ? -1 : head.indexOf('\n', named);
    if (body < 0 || !file.seek(body + 1))
        return false;
    qint64 found = 0;
    int matched = 0; // of "0x" and its two digits
    for (QByteArray block = file.read(1 << 16); !block.isEmpty(); block = file.read(1 << 16)) {
        for (const char c : block) {
            if (matched < 2 ? c == "0x"[matched] : std::isxdigit(static_cast<uchar>(c)) != 0) {
                if (++matched < 4)
                    continue;
                matched = 0;
                if (++found == wanted)
                    return true;
            } else {
                matched = c == '0' ? 1 : 0;
            }
        }
    }
    return false;
}

// Whether the file holds the picture of that kind to its end: one cut short
// is not read, whatever its reader would make of the part it has. An XPM's
// reader refuses one whose rows end early and stops after its last row, so
// its own read is the check.
bool EndsWhole(QFile &file, const QByteArray &kind, QSize size)
{
    if (!file.seek(0))
        return false;
    if (kind == "png")
        return PngEndsWhole(file);
    if (kind == "jpeg")
        return JpegEndsWhole(file);
    if (kind == "bmp")
        return BmpEndsWhole(file);
    if (kind == "xbm")
        return XbmHoldsEveryRow(file, size);
    return true;
}

// A picture's header, and what reading it costs each way.
struct Assessed
{
    Picture checked;
    QByteArray kind;
    // Its reader's own read at a smaller size is one to take: JPEG and PNG
    // readers decode scaled, or decode whole and scale smoothly. Other
    // readers decode whole and scale too, a palette or 1-bit picture without
    // smoothing: those are always read whole and scaled here.
    bool readerScales = false;
    // Its reader decodes it scaled row by row, never holding it whole: a
    // PNG of 8-bit channels, not interlaced, that Qt decodes into 32 bits.
    bool rowByRow = false;
    ReadCost scaled;
    ReadCost whole;
};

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

// A picture file whose reads fail once its read is given up: the decoders
// stop at their next read of it (a JPEG's decoder ends the picture there).
class GivingUpFile : public QFile
{
public:
    GivingUpFile(const QString &path, const std::atomic<bool> *giveUp) : QFile(path), m_giveUp(giveUp) {}

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (m_giveUp && m_giveUp->load(std::memory_order_relaxed))
            return -1;
        return QFile::readData(data, most);
    }

private:
    const std::atomic<bool> *m_giveUp;
};

// The picture read at target (its kept size when not valid), by that way;
// outcome Read once it is in the screen's form. Unreadable, no image, when
// giveUp is set while it is read.
Picture ReadAs(QFile &file, const Assessed &assessed, QSize target, detail::Way way,
               const std::atomic<bool> *giveUp = nullptr)
{
    Picture picture = assessed.checked;
    if (picture.outcome != Outcome::Read)
        return picture;
    picture.outcome = Outcome::Unreadable;
    if (!EndsWhole(file, assessed.kind, picture.size))
        return picture;
    if (!target.isValid())
        target = KeptSize(picture.size);
    if (!file.seek(0))
        return picture;
    QImageReader reader(&file, assessed.kind);
    if (target != picture.size && way == detail::Way::Scaled)
        reader.setScaledSize(target);
    // A header that misleads gets no more than the bound.
    reader.setAllocationLimit(int(kMostReadBytes >> 20));
    picture.image = reader.read();
    if (giveUp && giveUp->load())
        picture.image = QImage();
    if (picture.image.isNull() || !ToScreenForm(&picture.image)) {
        picture.image = QImage();
        return picture;
    }
    if (picture.image.size() != target)
        picture.image = picture.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!picture.image.isNull())
        picture.outcome = Outcome::Read;
    return picture;
}

} // namespace

Picture Check(const QString &path)
{
    QFile file(path);
    OpenToRead(file);
    return Assess(file).checked;
}

namespace {

// As Read; false, when giveUp was set while it was read, for a read to be
// made again.
bool ReadUnlessGivenUp(const QString &path, QSize scaledTo, const std::atomic<bool> &giveUp, Picture *picture)
{
    // Opened once for its header, its end and its data.
    GivingUpFile file(path, &giveUp);
    OpenToRead(file);
    const Assessed assessed = Assess(file);
    const QSize target = scaledTo.isValid() ? scaledTo : KeptSize(assessed.checked.size);
    *picture = ReadAs(file, assessed, target, ChosenWay(assessed, target), &giveUp);
    return !(giveUp.load() && picture->outcome == Outcome::Unreadable);
}

} // namespace

Picture Read(const QString &path, QSize scaledTo)
{
    QFile file(path);
    OpenToRead(file);
    const Assessed assessed = Assess(file);
    const QSize target = scaledTo.isValid() ? scaledTo : KeptSize(assessed.checked.size);
    return ReadAs(file, assessed, target, ChosenWay(assessed, target));
}

namespace detail {

Picture ReadBy(const QString &path, QSize scaledTo, Way way)
{
    QFile file(path);
    OpenToRead(file);
    return ReadAs(file, Assess(file), scaledTo, way);
}

void WatchOpens(std::function<void(const QString &)> watch)
{
    std::lock_guard<std::mutex> lock(g_openWatchMutex);
    g_openWatch = std::move(watch);
}

void HoldReads(std::function<void()> hold)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->hold = std::move(hold);
}

void WatchReads(std::function<void(const ReadEvent &)> watch)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->watch = std::move(watch);
}

} // namespace detail

QPixmap ToPixmap(const QImage &image)
{
    // Already in the screen's form: nothing to look for or convert.
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

QString TooLargeText(const Picture &refused)
{
    return Tr("Tip.This picture is %1 x %2 pixels at %3-bit depth, too large to use. Use a picture of up to %4 "
              "million pixels at that depth.")
        .arg(refused.size.width())
        .arg(refused.size.height())
        .arg(refused.depth)
        .arg(refused.mostPixels / 1000000);
}

int ReadsPending()
{
    return g_readsPending.load();
}

} // namespace OperatorPicture

struct CPictureLoader::Job
{
    std::mutex mutex;
    // Null once the loader no longer wants the picture.
    CPictureLoader *loader = nullptr;
    Done done;
    // Its place in the reader's queue; set once, on the owner's thread. Weak:
    // the read holds the job, and the queue alone keeps the read alive.
    std::weak_ptr<OperatorPicture::QueuedRead> read;
};

CPictureLoader::CPictureLoader(QObject *parent) : QObject(parent)
{
}

CPictureLoader::~CPictureLoader()
{
    Cancel();
}

void CPictureLoader::Load(const QString &path, QSize scaledTo, Done done, Need need)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->loader = this;
    job->done = std::move(done);
    m_job = job;
    ++OperatorPicture::g_readsPending;
    const auto alive = [job] {
        std::lock_guard<std::mutex> lock(job->mutex);
        return job->loader != nullptr;
    };
    const auto serve = [job](const OperatorPicture::Picture &picture) {
        {
            // Posted under the lock: a loader that drops the job waits until
            // the post is made, and what is posted to a loader that ends is
            // dropped with it.
            std::lock_guard<std::mutex> lock(job->mutex);
            if (CPictureLoader *loader = job->loader)
                QMetaObject::invokeMethod(
                    loader, [loader, job, picture] { loader->Deliver(job, picture); }, Qt::QueuedConnection);
        }
        --OperatorPicture::g_readsPending;
    };
    job->read = OperatorPicture::Enqueue(path, scaledTo, alive, serve, need == Need::Now);
}

void CPictureLoader::Want()
{
    if (!m_job)
        return;
    if (const std::shared_ptr<OperatorPicture::QueuedRead> read = m_job->read.lock())
        OperatorPicture::Promote(read);
}

void CPictureLoader::Cancel()
{
    if (!m_job)
        return;
    // The callback leaves the job here, and is destroyed (with what it
    // holds) once the job's lock is released: the reader's thread never
    // waits on what its captures do as they go.
    Done done;
    {
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->loader = nullptr;
        done = std::move(m_job->done);
    }
    if (const std::shared_ptr<OperatorPicture::QueuedRead> read = m_job->read.lock())
        OperatorPicture::Drop(read);
    m_job.reset();
}

void CPictureLoader::Deliver(const std::shared_ptr<Job> &job, const OperatorPicture::Picture &picture)
{
    if (job != m_job)
        return;
    m_job.reset();
    const Done done = std::move(job->done);
    done(picture);
}
