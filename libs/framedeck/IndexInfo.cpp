/*
 * Turns a key-frame index into a flat little-endian blob and back, and converts packed times to
 * seconds and back. Writer and reader use the same fixed byte offsets within 40-byte records, so a
 * layout change in one must be made in the other. The entry count is not stored; the reader
 * derives it from the blob's length.
 */
#include "IndexInfo.h"

#include <chunksieve/Framing.h>

#include <new>

namespace framedeck {

namespace {

void Put64(unsigned char *p, std::uint64_t v)
{
    framing::WriteLe32(p, static_cast<std::uint32_t>(v));
    framing::WriteLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint64_t Get64(const unsigned char *p)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return framing::ReadLe32(p) | static_cast<std::uint64_t>(framing::ReadLe32(p + 4)) << 32;
}

} // namespace

std::int64_t PackedToSeconds(std::uint32_t packed)
{
    return framing::ToTimeStamp(framing::UnpackDateTime(packed));
}

std::uint32_t SecondsToPacked(std::int64_t seconds)
{
    return framing::PackDateTime(framing::FromTimeStamp(seconds));
}

void WriteIndexBlob(const IndexHeader &header, const std::vector<IndexEntry> &entries,
                    std::vector<unsigned char> &out)
{
    const std::size_t at = out.size();
    // Two entries add 40 x 3 = 120 bytes after whatever out already holds. The pointer is taken
    // only after this resize, which may move the storage.
    out.resize(at + kIndexRecordBytes * (1 + entries.size()));
    unsigned char *p = out.data() + at;
    Put64(p, header.begin);
    Put64(p + 8, header.end);
    Put64(p + 16, static_cast<std::uint64_t>(header.totalFrames));
    Put64(p + 24, static_cast<std::uint64_t>(header.dataStart));
    Put64(p + 32, static_cast<std::uint64_t>(header.fileType));
    for (const IndexEntry &e : entries) {
        p += kIndexRecordBytes;
        Put64(p, static_cast<std::uint64_t>(e.offset));
        Put64(p + 8, static_cast<std::uint64_t>(e.size));
        Put64(p + 16, static_cast<std::uint64_t>(e.frame));
        Put64(p + 24, static_cast<std::uint64_t>(e.rate));
        framing::WriteLe32(p + 32, e.packedTime);
        framing::WriteLe32(p + 36, e.extra);
    }
}

bool ReadIndexBlob(const unsigned char *blob, std::size_t length, IndexHeader &header,
                   std::vector<IndexEntry> &entries)
{
    if (!blob || length < 2 * kIndexRecordBytes || length % kIndexRecordBytes != 0)
        return false;
    // 120 bytes give 120 / 40 - 1 = 2 entries; a header alone was refused above.
    const std::size_t count = length / kIndexRecordBytes - 1;
    // Allocated before any output is written, so a refused blob or a failed allocation leaves
    // header and entries as they were.
    std::vector<IndexEntry> read;
    try {
        read.resize(count);
    } catch (const std::bad_alloc &) {
        return false;
    }
    header.begin = Get64(blob);
    header.end = Get64(blob + 8);
    header.totalFrames = static_cast<std::int64_t>(Get64(blob + 16));
    header.dataStart = static_cast<std::int64_t>(Get64(blob + 24));
    header.fileType = static_cast<std::int64_t>(Get64(blob + 32));
    const unsigned char *p = blob;
    for (IndexEntry &e : read) {
        p += kIndexRecordBytes;
        e.offset = static_cast<std::int64_t>(Get64(p));
        e.size = static_cast<std::int64_t>(Get64(p + 8));
        e.frame = static_cast<std::int64_t>(Get64(p + 16));
        e.rate = static_cast<std::int64_t>(Get64(p + 24));
        e.packedTime = framing::ReadLe32(p + 32);
        e.extra = framing::ReadLe32(p + 36);
    }
    entries.swap(read);
    return true;
}

} // namespace framedeck
