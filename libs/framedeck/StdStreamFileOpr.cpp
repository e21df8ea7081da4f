// Framing A: every frame begins with a 24-byte "ZADO" header whose length
// field leads to the next one.
#include "FileOperator.h"

#include "FileWindow.h"
#include "VMFFile.h"

#include <chunksieve/Framing.h>

#include <algorithm>

namespace framedeck {

int StdStreamFileOpr::CreateIndex(const char *path, IndexScan &scan)
{
    bool haveFirst = false;
    std::uint32_t firstSequence = 0;
    // Handles one header: it indexes the frame if it is a key frame and returns the offset of the
    // next header, or -1 when the bytes at this offset are no header.
    const auto step = [&](std::int64_t offset, const unsigned char *h) -> std::int64_t {
        framing::HeaderA a;
        if (!framing::ReadHeaderA(h, &a))
            return -1;
        if (a.type == framing::kTypeAKey) {
            if (!haveFirst) {
                haveFirst = true;
                firstSequence = a.sequence;
            }
            IndexEntry e;
            e.offset = offset;
            // Frames are numbered from the first key frame's sequence: with keys at 500 and 525
            // the entries get 0 and 25. The subtraction is done in 64 bits, so a later, lower
            // sequence gives a negative number instead of wrapping.
            e.frame = static_cast<std::int64_t>(a.sequence) - firstSequence;
            e.packedTime = framing::ReadLe32(h + 16);
            e.extra = framing::ReadLe32(h + 20);
            scan.entries.push_back(e);
        }
        return offset + a.length;
    };
    if (WalkHeaders(path, scan, framing::kHeaderASize, step) != 0)
        return -1;
    // Frame counts and times are not kept for this framing.
    scan.totalFrames = 0;
    scan.begin = scan.end = 0;
    return scan.entries.empty() ? -1 : 0;
}

std::int64_t StdStreamFileOpr::GetFrameEndPos(CVMFFile &file, std::int64_t dataEnd,
                                              std::int64_t keyFrame, std::int64_t keyOffset,
                                              std::int64_t frame)
{
    // Walks forward from the key frame, counting as it goes: for keyFrame 25 and frame 27 it
    // passes two pictures and returns the end of the third. A frame before keyFrame gives 0.
    CFileWindow window(file, dataEnd);
    std::int64_t offset = keyOffset;
    std::int64_t count = keyFrame;
    unsigned char h[framing::kHeaderASize];
    while (count <= frame) {
        if (window.Read(offset, h, sizeof h) != static_cast<int>(sizeof h))
            return 0;
        framing::HeaderA a;
        if (!framing::ReadHeaderA(h, &a)) {
            // No header here, so the search moves on one byte at a time until one is found or the
            // read falls short.
            ++offset;
            continue;
        }
        const std::int64_t next = offset + a.length;
        if (a.type == framing::kTypeAKey || a.type == framing::kTypeAPredicted) {
            // Other frame types are stepped over without being counted.
            if (count == frame)
                return next <= dataEnd ? next : 0;
            ++count;
        }
        offset = next;
    }
    return 0;
}

} // namespace framedeck
