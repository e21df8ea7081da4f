/*
 * Packs and unpacks frame headers one byte at a time, so neither the host's byte order nor the
 * buffer's alignment matters. EncodeHeader and DecodeHeader share one layout, and an offset
 * changed in one must change in the other. BuildFrame sends its header through EncodeHeader. The
 * start byte, the length and the buffer sizes are not checked here; they are the caller's to
 * ensure.
 */
#include "WireFrame.h"

#include <algorithm>
#include <cstring>

namespace devsim {

uint32_t ReadU32(const uint8_t *bytes)
{
    // The casts come before the shifts: a byte of 0x80 or more moved up 24 bits would not fit a
    // signed int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void WriteU32(uint8_t *bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

SFrameHeader DecodeHeader(const uint8_t *bytes)
{
    SFrameHeader h;
    h.start = bytes[0];
    h.reserved = bytes[1];
    h.flag2 = bytes[2];
    h.flag3 = bytes[3];
    h.session = ReadU32(bytes + 4);
    h.requestId = ReadU32(bytes + 8);
    h.channel = bytes[12];
    h.subType = bytes[13];
    h.command = uint16_t(bytes[14] | bytes[15] << 8);
    h.length = ReadU32(bytes + 16);
    return h;
}

void EncodeHeader(const SFrameHeader &h, uint8_t *bytes)
{
    bytes[0] = h.start;
    bytes[1] = h.reserved;
    bytes[2] = h.flag2;
    bytes[3] = h.flag3;
    WriteU32(bytes + 4, h.session);
    WriteU32(bytes + 8, h.requestId);
    bytes[12] = h.channel;
    bytes[13] = h.subType;
    bytes[14] = uint8_t(h.command);
    bytes[15] = uint8_t(h.command >> 8);
    WriteU32(bytes + 16, h.length);
}

std::string ReadFixedText(const uint8_t *bytes, size_t size)
{
    const void *nul = std::memchr(bytes, 0, size);
    size_t n = nul ? size_t(static_cast<const uint8_t *>(nul) - bytes) : size;
    return std::string(reinterpret_cast<const char *>(bytes), n);
}

void WriteFixedText(uint8_t *bytes, size_t size, const std::string &text, bool mayFill)
{
    std::memset(bytes, 0, size);
    if (size == 0)
        return;
    // With size 8 and a 10-character text, 7 are copied, or 8 with mayFill.
    std::memcpy(bytes, text.data(), std::min(text.size(), mayFill ? size : size - 1));
}

std::string BuildFrame(SFrameHeader header, const std::string &payload)
{
    header.length = uint32_t(payload.size());
    std::string frame(kHeaderSize, '\0');
    EncodeHeader(header, reinterpret_cast<uint8_t *>(&frame[0]));
    frame += payload;
    return frame;
}

}  // namespace devsim
