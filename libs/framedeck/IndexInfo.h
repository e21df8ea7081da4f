#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace framedeck {

// One key frame of a file's index; the same 40 bytes (little-endian) in the
// index blob that PLAY_SDK_GetRefValue hands out.
struct IndexEntry
{
    std::int64_t offset = 0;       // file offset of the key frame's header
    std::int64_t size = 0;         // key frame with its header (framing B), else 0
    std::int64_t frame = 0;        // frame number, 0 at the first key frame
    std::int64_t rate = 0;         // frames per second (framing B), else 0
    std::uint32_t packedTime = 0;  // packed date and time
    std::uint32_t extra = 0;       // the 4 header bytes after it, kept as they are
};

// What a file's index says besides its entries: the header of the blob.
struct IndexHeader
{
    std::uint64_t begin = 0;       // packed time of the first key frame, then 4 bytes
    std::uint64_t end = 0;         // packed time of the file's end, then 4 bytes
    std::int64_t totalFrames = 0;
    std::int64_t dataStart = 0;    // file offset of the first frame
    std::int64_t fileType = 0;     // FileType
};

enum FileType : int {
    kFileUnknown = 0,
    kFileStartCodes = 1, // 00 00 01 FA..FD (framing B)
    kFileF2 = 3,         // 00 00 01 F2
    kFileAsfMpeg4 = 4,   // ASF or MPEG-4 elementary video
    kFileJfav = 5,       // "JFAV" (framing A)
};

constexpr std::size_t kIndexRecordBytes = 40;

// Seconds since 1970 of a packed date and time, read as local calendar time.
std::int64_t PackedToSeconds(std::uint32_t packed);
std::uint32_t SecondsToPacked(std::int64_t seconds);
inline std::uint32_t PackedTime(std::uint64_t withExtra)
{
    return static_cast<std::uint32_t>(withExtra);
}

// The blob: header, then one record per entry. Appends to out.
void WriteIndexBlob(const IndexHeader &header, const std::vector<IndexEntry> &entries,
                    std::vector<unsigned char> &out);
// Reads a blob of exactly 40 + 40 x n bytes (n at least 1); false otherwise.
// Checks nothing else.
bool ReadIndexBlob(const unsigned char *blob, std::size_t length, IndexHeader &header,
                   std::vector<IndexEntry> &entries);

} // namespace framedeck
