#pragma once
// Frames as a device would send them, for the tests.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

inline std::vector<uint8_t> MakeFrame(uint16_t command, const std::vector<uint8_t> &payload,
                                      uint32_t requestId = 0, uint8_t channel = 0,
                                      uint8_t subType = 0, uint8_t start = 0xFF)
{
    DvrFrameHeader h;
    h.start = start;
    h.command = command;
    h.requestId = requestId;
    h.channel = channel;
    h.subType = subType;
    h.length = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> frame(kFrameHeaderSize);
    EncodeFrameHeader(h, frame.data());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Little-endian 32-bit words.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out(words.size() * 4);
    size_t i = 0;
    for (uint32_t w : words)
        WriteLe32(out.data() + 4 * i++, w);
    return out;
}
