// Framing B: start codes 00 00 01 Fx, a 16-byte header on key and motion
// frames and an 8-byte one on predicted and audio frames.
#include "FileOperator.h"

#include "FileWindow.h"
#include "VMFFile.h"

#include <chunksieve/Framing.h>

#include <algorithm>

namespace framedeck {

namespace {

using namespace framing;

} // namespace

// Walks the headers once: step takes a header's offset and answers where to look next, or -1 where
// no start code stands. Key and predicted frames are numbered from 0 at the first whole key frame,
// and each whole key frame gets an entry; audio and motion blocks are passed over uncounted.
int NewStreamFileOpr::CreateIndex(const char *path, IndexScan &scan)
{
    std::int64_t counter = 0;
    const auto step = [&](std::int64_t offset, const unsigned char *h) -> std::int64_t {
        if (!HasStartCodeB(h))
            return -1;
        switch (h[3]) {
        case kCodeAudio:
            return offset + ReadLe16(h + 6) + static_cast<std::int64_t>(kAudioHeaderBSize);
        case kCodePredicted: {
            const std::uint32_t length = ReadLe32(h + 4);
            // An out-of-range length is not trusted for a jump, which could pass over real frames;
            // the search goes on one byte further.
            if (length >= kPredictedPayloadLimitB)
                return offset + 1;
            offset += length + static_cast<std::int64_t>(kPredictedHeaderBSize);
            // offset is already the frame's end here, so a frame cut off by the end of the data is
            // not counted, nor is one before the first key frame, which has no entry to be reached
            // from.
            if (!scan.entries.empty() && offset <= scan.dataEnd)
                ++counter;
            return offset;
        }
        case kCodeKey: {
            const std::uint32_t length = ReadLe32(h + 12);
            if (length >= kKeyPayloadLimitB)
                return offset + 1;
            const std::int64_t size = length + static_cast<std::int64_t>(kKeyHeaderBSize);
            // Only a whole key frame is a frame: one cut off by the end of the
            // data, or a header whose length is out of range, would shift the
            // number of every frame after it.
            if (offset + size <= scan.dataEnd) {
                IndexEntry e;
                e.offset = offset;
                e.size = size;
                e.frame = counter++;
                e.rate = h[5];
                e.packedTime = ReadLe32(h + 8);
                e.extra = ReadLe32(h + 12);
                scan.entries.push_back(e);
            }
            return offset + size;
        }
        case kCodeMotion: {
            // Motion values are any bytes: stepping through them one by one
            // could take them for start codes.
            const std::uint32_t length = ReadLe32(h + 12);
            return offset + (length < kMotionPayloadLimitB ? length + static_cast<std::int64_t>(kMotionHeaderBSize) : 1);
        }
        default:
            return offset + 1;
        }
    };
    if (WalkHeaders(path, scan, kKeyHeaderBSize, step) != 0)
        return -1;
    // Without a key frame there is nothing to seek to, and the last one's rate is the divisor
    // below.
    if (scan.entries.empty() || scan.entries.back().rate == 0)
        return -1;
    const IndexEntry last = scan.entries.back();
    // With the last key frame numbered 100, a rate of 25 and 160 frames counted, the end is (160 -
    // 100) / 25 = 2 whole seconds after that key frame's time; the odd 10 frames are dropped.
    const std::int64_t endSeconds = PackedToSeconds(last.packedTime) + (counter - last.frame) / last.rate;
    const std::uint32_t endPacked = SecondsToPacked(endSeconds);
    // A reference into the vector: it must be used before the push_back below, which may move the
    // entries.
    const IndexEntry &first = scan.entries.front();
    scan.begin = first.packedTime | static_cast<std::uint64_t>(first.extra) << 32;
    scan.end = endPacked | static_cast<std::uint64_t>(last.extra) << 32;
    // A closing entry that is no frame: it gives the last key frame a successor too, so the
    // difference of their frame numbers (160 - 100 = 60) is the length of its group.
    IndexEntry closing;
    closing.offset = scan.dataEnd;
    closing.frame = counter;
    closing.packedTime = endPacked;
    closing.extra = last.extra;
    scan.entries.push_back(closing);
    scan.totalFrames = counter;
    return 0;
}

// Walks from a key frame whose number and offset are known, counting key and predicted frames as
// CreateIndex does, and gives the offset just past the wanted one. From key frame 100, frame 102
// is the second predicted frame after it. Answers -1 when the data ends first or the wanted frame
// lies before the key frame.
std::int64_t NewStreamFileOpr::GetFrameEndPos(CVMFFile &file, std::int64_t dataEnd,
                                              std::int64_t keyFrame, std::int64_t keyOffset,
                                              std::int64_t frame)
{
    CFileWindow window(file, dataEnd);
    std::int64_t offset = keyOffset;
    std::int64_t count = keyFrame;
    bool afterKey = false;
    unsigned char h[kKeyHeaderBSize];
    while (count <= frame) {
        const int got = window.Read(offset, h, sizeof h);
        // Near the end fewer than 16 bytes may be left, still enough for a predicted or audio
        // header; the longer headers check got again before their length at h + 12 is read.
        if (got < static_cast<int>(kPredictedHeaderBSize))
            return -1;
        // True just for the header right at a key frame's end: the flag is cleared on each pass,
        // so one skipped byte or an audio frame between is enough to lose it.
        const bool followsKey = afterKey;
        afterKey = false;
        if (!HasStartCodeB(h)) {
            ++offset;
            continue;
        }
        const std::uint8_t code = h[3];
        if (code == kCodeKey || code == kCodePredicted) {
            const bool key = code == kCodeKey;
            if (key && got < static_cast<int>(kKeyHeaderBSize))
                return -1;
            const std::uint32_t length = key ? ReadLe32(h + 12) : ReadLe32(h + 4);
            if (length >= (key ? kKeyPayloadLimitB : kPredictedPayloadLimitB)) {
                ++offset;
                continue;
            }
            const std::int64_t next =
                offset + length + static_cast<std::int64_t>(key ? kKeyHeaderBSize : kPredictedHeaderBSize);
            if (next > dataEnd)
                return -1;
            if (count == frame)
                return next;
            ++count;
            offset = next;
            afterKey = key;
        } else if (code == kCodeAudio) {
            offset += ReadLe16(h + 6) + static_cast<std::int64_t>(kAudioHeaderBSize);
        } else if (code == kCodeMotion && followsKey && got >= static_cast<int>(kMotionHeaderBSize)
                   && ReadLe32(h + 12) < kMotionPayloadLimitB) {
            offset += ReadLe32(h + 12) + static_cast<std::int64_t>(kMotionHeaderBSize);
        } else {
            ++offset;
        }
    }
    return -1;
}

} // namespace framedeck
