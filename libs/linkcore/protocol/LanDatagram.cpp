/*
 * Builds the two broadcast requests and classifies incoming datagrams by command and exact payload
 * size.
 */
#include "protocol/LanDatagram.h"

#include "protocol/ByteOrder.h"
#include "protocol/FrameWriter.h"

namespace {

constexpr uint16_t kCmdLanSearch = 1530;
constexpr uint16_t kCmdLanSearchReply = 1531;
constexpr uint16_t kCmdSetNetwork = 1532;
constexpr uint16_t kCmdSetNetworkReply = 1533;
constexpr size_t kAckSize = 16;

} // namespace

LanReply ParseLanReply(const uint8_t *data, size_t size)
{
    LanReply reply;
    DvrFrameHeader header;
    // Decoding comes first and fails below 20 bytes, so the subtraction from size cannot wrap. A
    // device record datagram is thus exactly 332 bytes.
    if (!data || !DecodeFrameHeader(data, size, header) || header.start != kFrameStart ||
        header.flag3 != kBroadcastMark || header.length != size - kFrameHeaderSize)
        return reply;
    const uint8_t *payload = data + kFrameHeaderSize;
    if (header.command == kCmdLanSearchReply && header.length == kLanRecordSize) {
        reply.kind = LanReply::kDeviceRecord;
        // Points into the caller's datagram, so it is valid only as long as that buffer.
        reply.record = payload;
    } else if (header.command == kCmdSetNetworkReply && header.length == kAckSize) {
        reply.kind = LanReply::kSetNetworkAck;
        reply.result = ReadLe32(payload + 4);
    }
    return reply;
}

Frame BuildLanSearch()
{
    CFrameWriter w(kCmdLanSearch, 0);
    w.Header().flag3 = kBroadcastMark;
    return w.Take();
}

Frame BuildSetNetwork(const uint8_t *record)
{
    CFrameWriter w(kCmdSetNetwork, kNetworkRecordSize);
    w.Header().flag3 = kBroadcastMark;
    // record must supply all 144 bytes; a null pointer leaves the payload zero.
    w.Bytes(0, record, kNetworkRecordSize);
    return w.Take();
}
