#pragma once
// Builds one frame: a header and a payload of a fixed length whose every byte
// is zero until written.

#include "protocol/FrameHeader.h"

#include <cstdint>
#include <vector>

// A whole frame, header included.
using Frame = std::vector<uint8_t>;

class CFrameWriter {
public:
    CFrameWriter(uint16_t command, uint32_t payloadLength);

    DvrFrameHeader &Header() { return m_header; }
    // Payload offsets; writes past the payload's end are ignored.
    void U32(uint32_t offset, uint32_t value);
    void Bytes(uint32_t offset, const void *data, uint32_t length);
    // Copies text up to its NUL or the field's width, the rest stays zero.
    void Text(uint32_t offset, const char *text, uint32_t fieldWidth);
    // The whole frame, header included.
    std::vector<uint8_t> Take();

private:
    DvrFrameHeader m_header;
    std::vector<uint8_t> m_frame;
};

// The channel word of a request: -1 (all channels) is 0xFFFFFFFF.
uint32_t WireChannel(int channel);

// A request of a device session: the session and request id in the header,
// the payload begun with {session, 0, third}, as most payloads are.
CFrameWriter RequestWriter(uint16_t command, uint32_t payloadLength, uint32_t session, uint32_t requestId,
                           uint32_t third = 0);
