#pragma once
// The device's answer to a login (command 1001), as the transport captured it.

#include <cstdint>

struct LoginReply {
    uint32_t channels = 0;       // payload offset 0
    uint32_t result = 0;         // 8; 100 = accepted
    uint32_t information = 0;    // 12
    uint32_t session = 0;        // 16
    uint32_t extraChannels = 0;  // 20
};

// 0 when the frame is an accepting answer with every field present; else the
// SDK error: -10005 for no usable frame, -11000 for a payload too short to
// carry its fields, the mapped device error for a refusal.
int ParseLoginReply(const uint8_t *frame, int frameLength, LoginReply &reply);
