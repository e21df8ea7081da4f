/*
 * Gathers received bytes in one buffer and hands out views of complete frames, with m_read marking
 * how far it has been consumed.
 */
#include "FrameReader.h"

namespace devsim {

void CFrameReader::Append(const uint8_t *data, size_t size)
{
    // Consumed bytes are dropped only when that is cheap. With 70000 of 100000 read, the remaining
    // 30000 are moved to the front; with 70000 of 200000 they stay.
    if (m_read > 0 && m_read == m_data.size()) {
        m_data.clear();
        m_read = 0;
    } else if (m_read > 65536 && m_read * 2 > m_data.size()) {
        m_data.erase(m_data.begin(), m_data.begin() + long(m_read));
        m_read = 0;
    }
    m_data.insert(m_data.end(), data, data + size);
}

CFrameReader::EResult CFrameReader::Next(SFrame &frame, std::string &reason)
{
    size_t avail = m_data.size() - m_read;
    if (avail == 0)
        return EResult::NeedMore;
    const uint8_t *p = m_data.data() + m_read;
    if (p[0] != kFrameStart) {
        reason = "start";
        return EResult::Bad;
    }
    if (avail < kHeaderSize)
        return EResult::NeedMore;
    SFrameHeader header = DecodeHeader(p);
    // 64-bit sum: a length near 2^32 must not wrap into a small frame.
    if (uint64_t(header.length) + kHeaderSize >= kMaxFrameBytes) {
        reason = "length";
        return EResult::Bad;
    }
    if (avail < kHeaderSize + header.length)
        return EResult::NeedMore;
    frame.header = header;
    frame.payload = p + kHeaderSize;
    frame.payloadSize = header.length;
    // Only the mark moves, so the frame's view stays valid.
    m_read += kHeaderSize + header.length;
    return EResult::Frame;
}

}  // namespace devsim
