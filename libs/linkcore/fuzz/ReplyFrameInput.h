#pragma once
// A reply fuzz target's input taken as one frame from a device: its header
// and the payload the reply readers are handed.

#include "protocol/FrameHeader.h"

#include <cstddef>
#include <cstdint>

struct ReplyFrameInput {
    DvrFrameHeader header;
    const uint8_t *payload = nullptr;
    int length = 0;
};

// False for input that holds no frame header, or more than one run should
// read.
inline bool ReadReplyFrameInput(const uint8_t *data, size_t size, ReplyFrameInput &input)
{
    constexpr size_t kMostInputBytes = 200000;
    if (size > kMostInputBytes || !DecodeFrameHeader(data, size, input.header))
        return false;
    input.payload = data + kFrameHeaderSize;
    input.length = static_cast<int>(size - kFrameHeaderSize);
    return true;
}
