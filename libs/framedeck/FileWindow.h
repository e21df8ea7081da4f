#pragma once

#include "FrameDeck.h"

#include <cstdint>
#include <vector>

namespace framedeck {

// Reads a file at arbitrary offsets through one buffer of 64 KiB, so a scan
// that moves a byte at a time does not make a system call per byte.
class CFileWindow
{
public:
    static constexpr int kWindow = 65536;

    // Bytes at or past end are never read.
    CFileWindow(CVMFFile &file, std::int64_t end) : m_file(file), m_end(end) {}

    // Copies up to n (at most kWindow) bytes at offset into out: the count,
    // fewer near the end, 0 at or past it, -1 when the file cannot be read.
    int Read(std::int64_t offset, unsigned char *out, int n);

private:
    CVMFFile &m_file;
    const std::int64_t m_end;
    std::vector<unsigned char> m_buffer;
    std::int64_t m_at = -1;
    int m_length = 0;
};

} // namespace framedeck
