/*
 * Bytes pass through the finder until it names a framing; then the kept start in m_from goes to
 * the file, behind the file head for framing A, and later bytes are written straight through.
 * Start, Write and Stop share m_mutex, and CloseLocked and Put expect it held once recording is
 * under way.
 */
#include "StreamRecorder.h"

#include <chunksieve/Framing.h>

namespace playdeck {

namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;

} // namespace

CStreamRecorder::~CStreamRecorder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
}

bool CStreamRecorder::Start(const char *path)
{
    if (!path || !*path)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
    m_file = std::fopen(path, "wb");
    if (!m_file)
        return false;
    // setvbuf has to come before the first read or write on the stream.
    std::setvbuf(m_file, nullptr, _IOFBF, kWriteBuffer);
    m_started = false;
    m_failed = false;
    m_finder.Reset();
    m_active.store(true, std::memory_order_release);
    return true;
}

bool CStreamRecorder::Put(const void *data, std::size_t length)
{
    if (length == 0 || std::fwrite(data, 1, length, m_file) == length)
        return true;
    // A full disk or a lost folder: the file keeps what was written so far.
    m_failed = true;
    std::fclose(m_file);
    // The null m_file turns later writes away, while m_failed makes Stop return false.
    m_file = nullptr;
    return false;
}

void CStreamRecorder::Write(const std::uint8_t *data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file || !data || length == 0)
        return;
    if (m_started) {
        Put(data, length);
        return;
    }
    const CKeyFrameFinder::Framing framing = m_finder.Feed(data, length, &m_from);
    if (framing == CKeyFrameFinder::Framing::None)
        return;
    m_started = true;
    if (framing == CKeyFrameFinder::Framing::A && !Put(framing::kFileHeadA, framing::kFileHeadASize))
        return;
    Put(m_from.data(), m_from.size());
    m_from.clear();
    m_from.shrink_to_fit();
}

bool CStreamRecorder::CloseLocked()
{
    const bool ran = m_active.exchange(false, std::memory_order_acq_rel);
    bool ok = ran && !m_failed;
    if (m_file) {
        // Closing flushes the buffer, so a full disk may show only here; fclose stands first so
        // that it runs even after a failure.
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
    }
    m_failed = false;
    m_started = false;
    return ok;
}

bool CStreamRecorder::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CloseLocked();
}

} // namespace playdeck
