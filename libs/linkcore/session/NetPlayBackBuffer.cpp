/*
 * Holds a playback's unread bytes between m_read and m_end of one flat array and turns the fill
 * level into pause and resume requests. AddData appends at m_end, GetData copies from m_read, and
 * DecDataLength moves m_read on afterwards, so a reader can be given the same bytes twice.
 * StateCheck follows these steps and handles the kFull bit, while Pause and Resume change the
 * callers' bits in the same mask. One mutex guards the state, and m_pause runs under it, so that
 * function must not call back into the buffer.
 */
#include "session/NetPlayBackBuffer.h"

#include <algorithm>
#include <cstring>

CNetPlayBackBuffer::CNetPlayBackBuffer(PauseFunction pause, uint32_t capacity, uint32_t highMark,
                                       uint32_t lowMark) :
    m_pause(std::move(pause)), m_capacity(capacity), m_high(highMark), m_low(lowMark)
{
}

void CNetPlayBackBuffer::Compact()
{
    if (m_read == 0)
        return;
    std::memmove(m_data.data(), m_data.data() + m_read, m_end - m_read);
    m_end -= m_read;
    m_read = 0;
}

// A request goes out only when m_bits leaves zero or returns to it. With the default marks kFull
// is set at 0x200000 bytes and cleared at 0x80000 unread; the gap keeps small reads from toggling
// the device.
void CNetPlayBackBuffer::StateCheck()
{
    if (m_bits & (1u << kFull)) {
        if (m_end - m_read <= m_low) {
            Compact();
            m_bits &= ~(1u << kFull);
            if (m_bits == 0 && m_pause)
                m_pause(false);
        }
    } else if (m_end >= m_high) {
        if (m_bits == 0 && m_pause)
            m_pause(true);
        m_bits |= 1u << kFull;
    }
}

bool CNetPlayBackBuffer::AddData(const uint8_t *data, int length)
{
    // A block above the capacity is refused: no amount of reading could make it fit, and the wait
    // below would not end.
    if (!data || length < 1 || static_cast<uint32_t>(length) > m_capacity)
        return false;
    const auto n = static_cast<uint32_t>(length);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_data.empty())
        m_data.resize(m_capacity);
    for (;;) {
        if (m_aborted)
            return false;
        if (m_end + n <= m_capacity)
            break;
        if (m_read > 0) {
            Compact();
            continue;
        }
        m_space.wait(lock);
    }
    std::memcpy(m_data.data() + m_end, data, n);
    m_end += n;
    // Consumed bytes still count in m_end, so they are squeezed out before the mark is tested:
    // m_end 0x200000 with m_read 0x10000 becomes 0x1F0000, and no pause is sent.
    if (m_end >= m_high && m_read > 0)
        Compact();
    StateCheck();
    return true;
}

int CNetPlayBackBuffer::GetData(uint8_t *out, int length, uint64_t *generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation)
        *generation = m_generation;
    if (!out || length < 1)
        return 0;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(length), m_end - m_read);
    if (n)
        std::memcpy(out, m_data.data() + m_read, n);
    StateCheck();
    return static_cast<int>(n);
}

void CNetPlayBackBuffer::DecDataLength(int length, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || length < 1)
        return;
    m_read += std::min<uint32_t>(static_cast<uint32_t>(length), m_end - m_read);
    StateCheck();
    m_space.notify_all();
}

uint32_t CNetPlayBackBuffer::GetSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_end - m_read;
}

bool CNetPlayBackBuffer::Pause(PauseId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool sent = true;
    if (m_bits == 0 && m_pause)
        sent = m_pause(true);
    m_bits |= 1u << id;
    return sent;
}

bool CNetPlayBackBuffer::Resume(PauseId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t before = m_bits;
    m_bits &= ~(1u << id);
    if (before != 0 && m_bits == 0 && m_pause)
        return m_pause(false);
    return true;
}

bool CNetPlayBackBuffer::IsPaused(PauseId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (m_bits & (1u << id)) != 0;
}

void CNetPlayBackBuffer::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_read = m_end = 0;
    ++m_generation;
    // During a seek kSeek is still set, so clearing kFull sends nothing here; the resume waits for
    // Resume(kSeek).
    if (m_bits & (1u << kFull)) {
        m_bits &= ~(1u << kFull);
        if (m_bits == 0 && m_pause)
            m_pause(false);
    }
    StateCheck();
    m_space.notify_all();
}

void CNetPlayBackBuffer::Abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    m_space.notify_all();
}
