/*
 * Serves small reads from a buffered stretch of the file. A request not wholly inside the buffer
 * refills it starting at the requested offset, which favours scans that move forward.
 */
#include "FileWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace framedeck {

int CFileWindow::Read(std::int64_t offset, unsigned char *out, int n)
{
    if (offset < 0 || offset >= m_end || n <= 0)
        return 0;
    const int want = static_cast<int>(std::min<std::int64_t>({n, kWindow, m_end - offset}));
    if (m_at < 0 || offset < m_at || offset + want > m_at + m_length) {
        try {
            m_buffer.resize(kWindow);
        } catch (const std::bad_alloc &) {
            return -1;
        }
        const int fill = static_cast<int>(std::min<std::int64_t>(kWindow, m_end - offset));
        if (!m_file.SeekFromBegin(offset))
            return -1;
        int got = 0;
        while (got < fill) {
            const int r = m_file.Read(m_buffer.data() + got, static_cast<unsigned>(fill - got));
            if (r <= 0)
                break;
            got += r;
        }
        // The old contents may be overwritten by now, so the window is marked empty.
        if (got <= 0) {
            m_at = -1;
            return -1;
        }
        m_at = offset;
        m_length = got;
    }
    // The file can end before m_end: 24 wanted with 10 bytes buffered copies 10.
    const int copied = static_cast<int>(std::min<std::int64_t>(want, m_at + m_length - offset));
    std::memcpy(out, m_buffer.data() + (offset - m_at), static_cast<std::size_t>(copied));
    return copied;
}

} // namespace framedeck
