/*
 * Searches the local network through libLinkCore and turns the fixed-size binary records it
 * returns into the application's search entries. The records land in one buffer, the byte count
 * tells how many are whole, and each is then copied field by field. No state is kept between
 * calls. A failed or empty search returns false and leaves the caller's count untouched.
 */
#include "kqsdk/LanSearch.h"

#include "kqsdk/TextCodec.h"

#include <LinkCore.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace kq {

namespace {

constexpr int kMaxDevices = 100;
constexpr int kRecordSize = 312;
constexpr int kKindOffset = 304;

} // namespace

// results must have room for kMaxDevices entries: *count is only written, never read as a
// capacity.
bool SearchDevice(int32_t family, Qon_DevSearchInfo *results, int32_t *count, uint64_t wait_ms)
{
    if (!results || !count)
        return false;
    std::vector<char> buffer(size_t(kMaxDevices) * kRecordSize, 0);
    int bytes = 0;
    const int wait = wait_ms > uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(wait_ms);
    if (!NET_SDK_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &bytes, wait) || bytes <= 0)
        return false;
    // Caps the byte count at the buffer and drops a partial last record: 700 bytes give 700 / 312
    // = 2 devices.
    const int found = (bytes > static_cast<int>(buffer.size()) ? static_cast<int>(buffer.size()) : bytes) / kRecordSize;
    for (int i = 0; i < found; ++i) {
        const char *record = buffer.data() + size_t(i) * kRecordSize;
        Qon_DevSearchInfo &entry = results[i];
        RQ_CONFIG_NET_COMMON net;
        // Copied out because a record in a char buffer need not be aligned for the structure.
        std::memcpy(&net, record, sizeof net);
        const std::string ip = NetToDotted(net.ip);
        std::memset(entry.ip, 0, sizeof entry.ip);
        std::memcpy(entry.ip, ip.c_str(), ip.size());
        // No preset password: the operator supplies the credentials.
        std::memset(entry.userName, 0, sizeof entry.userName);
        std::memcpy(entry.userName, "admin", 5);
        std::memset(entry.password, 0, sizeof entry.password);
        entry.port = static_cast<int32_t>(net.tcpPort);
        std::memset(entry.mac, 0, sizeof entry.mac);
        std::memcpy(entry.mac, net.mac, sizeof net.mac);
        entry.mac[sizeof net.mac - 1] = '\0';
        int32_t kind;
        std::memcpy(&kind, record + kKindOffset, 4);
        static const int32_t kTypes[] = {KQ_DEVICE_DVR, KQ_DEVICE_NVR, KQ_DEVICE_IPC,
                                         KQ_DEVICE_HVR, KQ_DEVICE_IVR, KQ_DEVICE_MVR};
        // Kind 2 gives KQ_DEVICE_IPC; a kind outside 0 to 5 leaves the entry's type as the caller
        // passed it.
        if (kind >= 0 && kind < 6)
            entry.deviceType = kTypes[kind];
        entry.vendor = family;
        entry.net = net;
    }
    *count = found;
    return true;
}

} // namespace kq
