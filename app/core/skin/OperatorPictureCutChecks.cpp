#include "OperatorPictureParts.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace OperatorPicture::parts {

namespace {

// The file's next block: 64 KiB, or what is left of it when less, so that
// the walk of a small file holds a small block (a sanitizer maps and unmaps
// a fresh 64 KiB at each such read).
QByteArray NextBlock(QFile &file)
{
    return file.read(std::clamp<qint64>(file.size() - file.pos(), 0, 1 << 16));
}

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
        m_block = NextBlock(m_file);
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

// A GIF's blocks, walked by the sizes they give, end with its trailer. The
// trailer's byte occurs inside colour tables and image data too: it counts
// only where a block may start. Qt's reader hands back the part of a picture
// it read, and a file of several pictures cut after the first gives that one
// whole, so one cut anywhere before its trailer is not read.
bool GifEndsWhole(QFile &file)
{
    ByteScan scan(file);
    // Data sub-blocks, each its size's byte and that many bytes, to an empty
    // one.
    const auto pastSubBlocks = [&scan] {
        for (;;) {
            uchar size = 0;
            if (!scan.Byte(&size))
                return false;
            if (size == 0)
                return true;
            if (!scan.Skip(size))
                return false;
        }
    };
    // Three bytes a colour, 2 to 256 colours.
    const auto pastColourTable = [&scan](uchar packed) {
        return (packed & 0x80) == 0 || scan.Skip(3 << ((packed & 7) + 1));
    };
    // Signature, then the logical screen: width, height, its packed byte,
    // background and aspect.
    uchar head[13];
    for (uchar &byte : head)
        if (!scan.Byte(&byte))
            return false;
    if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0)
        return false;
    if (!pastColourTable(head[10]))
        return false;
    for (;;) {
        uchar introducer = 0;
        if (!scan.Byte(&introducer))
            return false;
        switch (introducer) {
        case 0x3B: // trailer
            return true;
        case 0x21: { // extension: its label, then its sub-blocks
            uchar label = 0;
            if (!scan.Byte(&label) || !pastSubBlocks())
                return false;
            break;
        }
        case 0x2C: { // image: left, top, width, height, its packed byte
            uchar packed = 0;
            uchar codeSize = 0;
            if (!scan.Skip(8) || !scan.Byte(&packed) || !pastColourTable(packed) || !scan.Byte(&codeSize)
                || !pastSubBlocks())
                return false;
            break;
        }
        default: // no block: its reader stops there too
            return false;
        }
    }
}

// A BMP holds every row its header names: all their bytes when stored plain,
// the end-of-picture code of a run-length one. Its header is taken as it
// stands, whatever Qt's reader makes of it: one that names no pixel, or
// pixels of more than 32 bits, holds no picture.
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
    if (width <= 0 || height == 0 || bits < 1 || bits > 32)
        return false;
    const qint64 start = std::max<qint64>(offset, 14 + qint64(info));
    switch (compression) {
    case 0: // plain
    case 3: // plain, its channels by masks
    case 6: {
        // Below 2^36 bytes a row, 2^31 rows: their product is not formed.
        const qint64 row = (width * bits + 31) / 32 * 4;
        const qint64 room = file.size() - start;
        return room >= 0 && row <= room / height;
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
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    const qint64 wanted = (qint64(size.width()) + 7) / 8 * size.height();
    const QByteArray head = file.read(4096);
    const qsizetype named = head.indexOf("_height");
    const qsizetype body = named < 0 ? -1 : head.indexOf('\n', named);
    if (body < 0 || !file.seek(body + 1))
        return false;
    qint64 found = 0;
    int matched = 0; // of "0x" and its two digits
    for (QByteArray block = NextBlock(file); !block.isEmpty(); block = NextBlock(file)) {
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

} // namespace

// Whether the file holds the picture of that kind to its end: one cut short
// is not read, whatever its reader would make of the part it has. An XPM's
// reader refuses one whose rows end early and stops after its last row, so
// its own read is the check. Each walk takes any bytes and any size as they
// stand, whether or not Qt's reader took its header.
bool EndsWhole(QFile &file, const QByteArray &kind, QSize size)
{
    if (!file.seek(0))
        return false;
    if (kind == "png")
        return PngEndsWhole(file);
    if (kind == "jpeg")
        return JpegEndsWhole(file);
    if (kind == "gif")
        return GifEndsWhole(file);
    if (kind == "bmp")
        return BmpEndsWhole(file);
    if (kind == "xbm")
        return XbmHoldsEveryRow(file, size);
    return true;
}

} // namespace OperatorPicture::parts
