// Feeds arbitrary bytes to each walk of the operator picture reader's cut
// checks (PNG, JPEG, GIF, BMP, XBM) as a file in memory, whatever Qt's readers
// would make of its header: the walks take sizes, lengths and counts as the
// file gives them. The XBM walk is given the size the file names (its
// "_width" and "_height" values, any 32-bit number), else the first eight
// bytes as two numbers.
#include "OperatorPictureParts.h"

#include <QByteArray>
#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The number after name in text, cut to 32 bits as any header's value may
// be; fallback when name is not there.
int NamedValue(const QByteArray &text, const char *name, int fallback)
{
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return fallback;
    const QByteArray after = text.mid(at + qsizetype(std::strlen(name)), 24) + '\0';
    return int(std::uint32_t(std::strtoll(after.constData(), nullptr, 10)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One file in memory for the whole run, its contents replaced each time.
    static const int fd = memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::int32_t first[2] = {};
    std::memcpy(first, data, std::min(size, sizeof first));
    const QSize named(NamedValue(bytes, "_width", first[0]), NamedValue(bytes, "_height", first[1]));
    // Opened once for every walk, as the reader opens a picture once: each
    // walk starts at the file's start.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        std::abort();
    for (const char *kind : {"png", "jpeg", "gif", "bmp", "xbm"})
        OperatorPicture::parts::EndsWhole(file, kind, named);
    return 0;
}
