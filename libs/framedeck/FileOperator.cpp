/*
 * Walks a recorded file from header to header, leaving the framing itself to the step callback,
 * and lowers scan.dataEnd where usable data stop.
 */
#include "FileOperator.h"

#include "FileWindow.h"
#include "VMFFile.h"

#include <algorithm>
#include <vector>

namespace framedeck {

int IFileOperator::WalkHeaders(const char *path, IndexScan &scan, int headerBytes,
                               const std::function<std::int64_t(std::int64_t offset, const unsigned char *h)> &step)
{
    CVMFFileImpl file;
    if (!file.Open(path, "r"))
        return -1;
    CFileWindow window(file, scan.dataEnd);
    std::vector<unsigned char> h(static_cast<size_t>(headerBytes));
    std::int64_t offset = scan.dataStart;
    for (;;) {
        if (!m_running)
            return -1;
        if (scan.dataEnd - offset < headerBytes) {
            // An offset past the end, from a cut-off frame, must not raise dataEnd, hence the
            // minimum.
            scan.dataEnd = std::min(scan.dataEnd, offset);
            return 0;
        }
        if (window.Read(offset, h.data(), headerBytes) != headerBytes)
            return -1;
        const std::int64_t next = step(offset, h.data());
        // step must answer beyond offset, or the walk would repeat the same place.
        if (next >= 0) {
            offset = next;
            continue;
        }
        if (scan.dataEnd - offset < kTailBytes) {
            scan.dataEnd = offset;
            return 0;
        }
        ++offset;
    }
}

} // namespace framedeck
