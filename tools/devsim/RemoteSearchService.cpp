/*
 * Answers a remote search with a result block and a table of made-up cameras, as many as the
 * configuration asks for. Frames with another command are left to others by returning false. A
 * short payload or a protocol word other than 1 gets a bare failure result. Nothing is kept
 * between requests.
 */
#include "RemoteSearchService.h"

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
    // Room for 64 records, 4 + 64 * 144 = 9220 bytes; those not filled stay zero.
    std::string list(4 + kEntries * kRecord, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&list[0]);
    const int count = m_device.Config().remoteDevices;
    WriteU32(p, uint32_t(count));
    // Each camera: type text at 0, IPv4 address at 36 (first number first),
    // port at 40, MAC text at 44, user name at 76, password at 108.
    for (int i = 0; i < count; ++i) {
        uint8_t *record = p + 4 + size_t(i) * kRecord;
        WriteFixedText(record, 32, "IPC-" + std::to_string(i + 1));
        const uint8_t address[4] = {192, 168, 1, uint8_t(100 + i)};
        std::memcpy(record + 36, address, 4);
        WriteU32(record + 40, 80);
        char mac[32];
        // The last byte is the camera's number in hex, so the tenth ends in 0A.
        std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02X", i + 1);
        WriteFixedText(record + 44, 32, mac);
        WriteFixedText(record + 76, 32, "admin");
        WriteFixedText(record + 108, 32, "cam" + std::to_string(i + 1));
    }
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kRemoteSearch + 1),
                                CSimDevice::ResultBlock(session, kResultOk) + list));
    return true;
}

} // namespace devsim
