#pragma once
// The datagrams of LAN search and network setting by broadcast: one datagram
// is one frame, its header byte 3 = 0x58.

#include "protocol/FrameWriter.h"

#include <cstddef>
#include <cstdint>

constexpr uint8_t kBroadcastMark = 0x58;
constexpr size_t kLanRecordSize = 312;
constexpr size_t kNetworkRecordSize = 144;
constexpr size_t kNetworkMacOffset = 109;
constexpr size_t kNetworkMacSize = 32;
constexpr size_t kNetworkAddressOffset = 64;
constexpr size_t kNetworkNameSize = 64;

struct LanReply {
    enum Kind { kNone, kDeviceRecord, kSetNetworkAck } kind = kNone;
    const uint8_t *record = nullptr; // kDeviceRecord: the 312 bytes
    uint32_t result = 0;             // kSetNetworkAck: the device's result
};

// Reads a datagram as a reply. Anything but a whole, well-formed reply (a
// 1531 with a 312-byte record or a 1533 with 16 bytes, its length field equal
// to the bytes behind the header) is kNone.
LanReply ParseLanReply(const uint8_t *data, size_t size);

// The search request (1530): the header alone.
Frame BuildLanSearch();
// The network setting (1532) carrying a 144-byte record.
Frame BuildSetNetwork(const uint8_t *record);
