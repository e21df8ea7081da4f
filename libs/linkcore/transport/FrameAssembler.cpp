/*
 * Cuts a byte stream into frames inside one fixed buffer, where the unread bytes lie between
 * m_read and m_write. Append adds behind m_write and TakeFrame copies out from m_read, so a frame
 * that arrives in pieces joins up here. Both keep m_partialSince_ms in step, from which a caller
 * learns how long an unfinished frame has waited. One mutex guards all of this state.
 */
#include "transport/FrameAssembler.h"

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "transport/LinkTimeouts.h"

#include <cstring>
#include <utility>

CFrameAssembler::CFrameAssembler(bool requireStartByte)
    : m_buffer(kFrameSizeLimit), m_requireStart(requireStartByte)
{
}

int CFrameAssembler::Append(const char *data, int length)
{
    if (!data || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // With nothing unread, these bytes begin a new frame and its wait starts now; later pieces
    // leave the time alone.
    if (m_write == m_read)
        m_partialSince_ms = LinkNowMs();
    const size_t chunk = static_cast<size_t>(length);
    if (m_write + chunk <= m_buffer.size()) {
        std::memcpy(m_buffer.data() + m_write, data, chunk);
        m_write += chunk;
        return length;
    }
    // Move the unread bytes to the front; one byte of the buffer stays unused.
    const size_t unread = m_write - m_read;
    std::memmove(m_buffer.data(), m_buffer.data() + m_read, unread);
    m_read = 0;
    m_write = unread;
    const size_t room = m_buffer.size() - 1 - unread;
    const size_t take = chunk < room ? chunk : room;
    std::memcpy(m_buffer.data() + m_write, data, take);
    m_write += take;
    return static_cast<int>(take);
}

int CFrameAssembler::TakeFrame(char *buffer, int capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t unread = m_write - m_read;
    // The frame taken before may have been delivered slowly (a full playback
    // buffer holds its thread): the rest waits from when it is looked for.
    if (std::exchange(m_tookFrame, false) && unread > 0)
        m_partialSince_ms = LinkNowMs();
    if (unread < static_cast<size_t>(kFrameHeaderSize))
        return 0;
    const uint8_t *head = reinterpret_cast<const uint8_t *>(m_buffer.data() + m_read);
    // The payload length stands at offset 16. The sum is 64-bit so that a length near 0xFFFFFFFF
    // cannot wrap round to a small size.
    const uint64_t frameSize = kFrameHeaderSize + static_cast<uint64_t>(ReadLe32(head + 16));
    // Tested before the wait for the rest, so a frame that can never be delivered is not waited
    // for. With a capacity of 36864, 36863 bytes still pass.
    if ((m_requireStart && head[0] != kFrameStart) || capacity <= 0 ||
        frameSize >= static_cast<uint64_t>(capacity)) {
        m_read = m_write = 0;
        m_partialSince_ms = -1;
        return 0;
    }
    if (unread < frameSize)
        return 0;
    std::memcpy(buffer, head, static_cast<size_t>(frameSize));
    m_read += static_cast<size_t>(frameSize);
    m_tookFrame = true;
    // Back at 0, the next Append has the whole buffer without moving bytes.
    if (m_read == m_write) {
        m_read = m_write = 0;
        m_partialSince_ms = -1;
    }
    return static_cast<int>(frameSize);
}

void CFrameAssembler::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_read = m_write = 0;
    m_partialSince_ms = -1;
    m_tookFrame = false;
}

int64_t CFrameAssembler::PartialSince_ms() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_partialSince_ms;
}

size_t CFrameAssembler::Unread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_write - m_read;
}
