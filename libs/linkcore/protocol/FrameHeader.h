#pragma once
// The 20-byte header that begins every frame, little-endian on the wire.

#include <cstddef>
#include <cstdint>

constexpr int kFrameHeaderSize = 20;
constexpr uint8_t kFrameStart = 0xFF;
// A frame (header included) must be shorter than this.
constexpr int kFrameSizeLimit = 256000;

struct DvrFrameHeader {
    uint8_t start = kFrameStart;
    uint8_t reserved = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
    uint32_t session = 0;
    uint32_t requestId = 0;
    uint8_t channel = 0;
    uint8_t subType = 0;
    uint16_t command = 0;
    uint32_t length = 0; // payload bytes after the header
};

void EncodeFrameHeader(const DvrFrameHeader &header, uint8_t *out);
// False when fewer than 20 bytes are given.
bool DecodeFrameHeader(const uint8_t *data, size_t size, DvrFrameHeader &header);
