// Feeds arbitrary datagrams to the reader of LAN search and set-network
// replies, and reads every field of what it accepts.

#include "protocol/LanDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LanReply reply = ParseLanReply(data, size);
    if (reply.kind == LanReply::kDeviceRecord) {
        // What a search keeps of a record: all of it, and its MAC text.
        uint8_t record[kLanRecordSize];
        std::memcpy(record, reply.record, sizeof record);
        volatile size_t mac = strnlen(reinterpret_cast<const char *>(record + kNetworkMacOffset), kNetworkMacSize);
        (void)mac;
    }
    return 0;
}
