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

// A device's answer to a read of its device information (1020) or channel
// names (1048), as the simulator builds it, under the request id given.
inline std::vector<uint8_t> ReadAnswer(uint16_t command, uint32_t requestId, uint32_t session)
{
    std::vector<uint8_t> payload = Words({session, 100, 0, 0});
    payload.resize(16 + (command == 1020 ? 396 : 2048));
    return MakeFrame(static_cast<uint16_t>(command + 1), payload, requestId);
}

// How a device answers reads that callers give up on, in the tests of many
// callers: never, with replies that answer nothing asked, or late.
enum class LateDevice {
    AnswersNothing,  // the reads are left unread
    NeverAskedIds,   // answers none, and sends a reply under an id never asked every 5 s
    OneIdForAll,     // answers each 25 s late, every answer under one id never asked
    AnswersLate,     // answers each 25 s after it came
    EachAnswerTwice, // the same, each answer sent twice
    Shuffled,        // answers each 20 to 25 s after it came, out of order
};

inline const char *LateDeviceName(LateDevice how)
{
    switch (how) {
    case LateDevice::AnswersNothing:
        return "AnswersNothing";
    case LateDevice::NeverAskedIds:
        return "NeverAskedIds";
    case LateDevice::OneIdForAll:
        return "OneIdForAll";
    case LateDevice::AnswersLate:
        return "AnswersLate";
    case LateDevice::EachAnswerTwice:
        return "EachAnswerTwice";
    case LateDevice::Shuffled:
        return "Shuffled";
    }
    return "?";
}

// Whether a device that answers so stays online: every read it was asked is
// answered within the bound of 30 s.
inline bool AnswersEveryRead(LateDevice how)
{
    return how == LateDevice::AnswersLate || how == LateDevice::EachAnswerTwice || how == LateDevice::Shuffled;
}

// Request ids the library never sends in a test: its counter starts at 1.
constexpr uint32_t kNeverAskedId = 0x70000000;
