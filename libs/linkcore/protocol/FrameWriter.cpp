/*
 * Assembles a frame in a zeroed buffer sized once from the payload length; the setters fill the
 * payload by offset and Take adds the header.
 */
#include "protocol/FrameWriter.h"

#include "protocol/ByteOrder.h"

#include <cstring>

CFrameWriter::CFrameWriter(uint16_t command, uint32_t payloadLength)
    : m_frame(kFrameHeaderSize + static_cast<size_t>(payloadLength), 0)
{
    m_header.command = command;
    m_header.length = payloadLength;
}

void CFrameWriter::U32(uint32_t offset, uint32_t value)
{
    // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap and pass the
    // test.
    if (static_cast<uint64_t>(offset) + 4 <= m_header.length)
        WriteLe32(m_frame.data() + kFrameHeaderSize + offset, value);
}

void CFrameWriter::Bytes(uint32_t offset, const void *data, uint32_t length)
{
    if (!data || static_cast<uint64_t>(offset) + length > m_header.length)
        return;
    std::memcpy(m_frame.data() + kFrameHeaderSize + offset, data, length);
}

void CFrameWriter::Text(uint32_t offset, const char *text, uint32_t fieldWidth)
{
    if (!text)
        return;
    // A text that fills its field is stored without a NUL.
    Bytes(offset, text, static_cast<uint32_t>(strnlen(text, fieldWidth)));
}

std::vector<uint8_t> CFrameWriter::Take()
{
    // The header is encoded last so that changes made through Header() count. The buffer is then
    // moved out, so call this once per writer.
    EncodeFrameHeader(m_header, m_frame.data());
    return std::move(m_frame);
}

uint32_t WireChannel(int channel)
{
    return channel < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(channel);
}

CFrameWriter RequestWriter(uint16_t command, uint32_t payloadLength, uint32_t session, uint32_t requestId,
                           uint32_t third)
{
    CFrameWriter w(command, payloadLength);
    w.Header().session = session;
    w.Header().requestId = requestId;
    w.U32(0, session);
    w.U32(8, third);
    return w;
}
