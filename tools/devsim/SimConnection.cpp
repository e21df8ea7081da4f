/*
 * Buffers both directions of one connection without touching a socket. Bytes given to Feed first
 * complete an opening check, if one is pending, and then become frames for the device. Replies
 * gather through Send until the caller takes them with Pending and reports progress with Consumed.
 * Drop only marks the connection, and the first reason stays.
 */
#include "SimConnection.h"

#include "SimDevice.h"

#include <algorithm>

namespace devsim {

CSimConnection::CSimConnection(CSimDevice &device, uint64_t id) : m_device(device), m_id(id) {}

void CSimConnection::Feed(const uint8_t *data, size_t size)
{
    if (m_dropped)
        return;
    if (m_checkPending) {
        const size_t take = std::min(size, m_check.size() - m_checkReceived.size());
        m_checkReceived.append(reinterpret_cast<const char *>(data), take);
        // One read may hold the end of the check and the first frame, so the rest goes on to the
        // reader.
        data += take;
        size -= take;
        if (m_checkReceived.size() < m_check.size())
            return;
        m_checkPending = false;
        if (m_checkReceived != m_check) {
            Drop("check");
            return;
        }
    }
    m_reader.Append(data, size);
    for (;;) {
        SFrame frame;
        std::string reason;
        CFrameReader::EResult r = m_reader.Next(frame, reason);
        if (r == CFrameReader::EResult::NeedMore)
            return;
        if (r == CFrameReader::EResult::Bad) {
            Drop(reason);
            return;
        }
        m_device.OnFrame(*this, frame);
        // Handling a frame can drop the connection; frames still buffered are then ignored.
        if (m_dropped)
            return;
    }
}

void CSimConnection::Send(const std::string &frame)
{
    if (m_dropped)
        return;
    if (m_outSent > 0 && m_outSent == m_out.size()) {
        m_out.clear();
        m_outSent = 0;
    }
    m_out += frame;
}

const char *CSimConnection::Pending(size_t &size) const
{
    size = m_out.size() - m_outSent;
    return m_out.data() + m_outSent;
}

void CSimConnection::Consumed(size_t size)
{
    m_outSent += size;
    if (m_outSent >= m_out.size()) {
        m_out.clear();
        m_outSent = 0;
    }
}

void CSimConnection::Drop(const std::string &reason)
{
    if (m_dropped)
        return;
    m_dropped = true;
    m_dropReason = reason;
}

}  // namespace devsim
