#pragma once

#include "FrameDeck.h"
#include "IndexInfo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace framedeck {

// What an index scan works on and gives back.
struct IndexScan
{
    std::int64_t dataStart = 0;
    std::int64_t dataEnd = 0; // lowered when the file's data end before its end
    std::vector<IndexEntry> entries;
    std::int64_t totalFrames = 0;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Within this many bytes of the data end a header that fails its checks ends
// the data instead of being skipped.
constexpr std::int64_t kTailBytes = 1024;

// Knows one framing of recorded files: builds the key-frame index and finds
// where a frame ends. Scans read the file through objects of their own.
class IFileOperator
{
public:
    virtual ~IFileOperator() = default;

    // Scans the file at path from scan.dataStart to scan.dataEnd. 0 when at
    // least one entry was made; -1 otherwise, or when the scan was ended.
    virtual int CreateIndex(const char *path, IndexScan &scan) = 0;
    // The file offset just past video frame `frame`, counting frames from the
    // key frame numbered keyFrame at keyOffset; 0 or -1 when the data ends
    // first (see each framing).
    virtual std::int64_t GetFrameEndPos(CVMFFile &file, std::int64_t dataEnd,
                                        std::int64_t keyFrame, std::int64_t keyOffset,
                                        std::int64_t frame) = 0;

    // Makes a running scan stop at its next frame; the next scan runs again.
    void EndCreateIndex() { m_running = false; }
    void AllowCreateIndex() { m_running = true; }

protected:
    // Reads the file at path header by header from scan.dataStart: step gets
    // each place and its first headerBytes bytes and answers where the next
    // header starts, or -1 where there is none. A place without a header is
    // passed a byte at a time, but within the last kTailBytes it ends the
    // data, as does a header cut off by the end. -1 when the file does not
    // open, a read fails or the scan was ended, else 0.
    int WalkHeaders(const char *path, IndexScan &scan, int headerBytes,
                    const std::function<std::int64_t(std::int64_t offset, const unsigned char *h)> &step);

    std::atomic<bool> m_running{true};
};

// Files of 24-byte "ZADO" frame headers (framing A).
class StdStreamFileOpr : public IFileOperator
{
public:
    int CreateIndex(const char *path, IndexScan &scan) override;
    std::int64_t GetFrameEndPos(CVMFFile &file, std::int64_t dataEnd, std::int64_t keyFrame,
                                std::int64_t keyOffset, std::int64_t frame) override;
};

// Files of 00 00 01 Fx start-code frames (framing B).
class NewStreamFileOpr : public IFileOperator
{
public:
    int CreateIndex(const char *path, IndexScan &scan) override;
    std::int64_t GetFrameEndPos(CVMFFile &file, std::int64_t dataEnd, std::int64_t keyFrame,
                                std::int64_t keyOffset, std::int64_t frame) override;
};

} // namespace framedeck
