#include "RemoteSearchService.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {
constexpr size_t kEntries = 64;
constexpr size_t kRecord = 144;
} // namespace

bool CRemoteSearchService::Handle(CSimConnection &conn, const SFrame &frame)
{
    if (frame.header.command != cmd::kRemoteSearch)
        return false;
    const uint32_t session = frame.header.session;
    if (frame.payloadSize < 16 || ReadU32(frame.payload + 12) != 1) {
        conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kRemoteSearch + 1),
                                    CSimDevice::ResultBlock(session, kResultFailed)));
        return true;
    }
    std::string list(4 + kEntries * kRecord, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&list[0]);
    const int count = m_device.Config().remoteDevices;
    WriteU32(p, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        uint8_t *record = p + 4 + size_t(i) * kRecord;
        WriteFixedText(record, 64, "IPC-" + std::to_string(i + 1));
        const uint32_t address = htonl(0xC0A80164u + uint32_t(i)); // 192.168.1.100 on
        const uint32_t mask = htonl(0xFFFFFF00u);
        const uint32_t gateway = htonl(0xC0A80101u);
        std::memcpy(record + 64, &address, 4);
        std::memcpy(record + 68, &mask, 4);
        std::memcpy(record + 72, &gateway, 4);
        WriteU32(record + 76, 34567);
        WriteU32(record + 80, 34567);
        WriteU32(record + 88, 80);
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02X", i + 1);
        WriteFixedText(record + 109, 32, mac);
    }
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kRemoteSearch + 1),
                                CSimDevice::ResultBlock(session, kResultOk) + list));
    return true;
}

} // namespace devsim
