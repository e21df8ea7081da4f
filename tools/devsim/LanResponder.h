#pragma once
// The devices' side of LAN search (1530 -> one 1531 per device) and network
// setting by broadcast (1532 -> 1533 from the device whose MAC address the
// record carries), one datagram per frame, header byte 3 = 0x58.
#include <memory>
#include <string>
#include <vector>

namespace devsim {

class CSimDevice;
class CTrace;

class CLanResponder {
public:
    static constexpr size_t kRecordSize = 312;
    static constexpr size_t kNetworkRecordSize = 144;

    CLanResponder(std::vector<std::unique_ptr<CSimDevice>> &devices, CTrace &trace)
        : m_devices(devices), m_trace(trace)
    {
    }

    // The datagrams to send back to the sender of this one (none for a
    // datagram that is not a well-formed request).
    std::vector<std::string> Answer(const uint8_t *data, size_t size, const std::string &sender);

    // The 312-byte record a device answers a search with.
    static std::string SearchRecord(CSimDevice &device);

private:
    std::vector<std::unique_ptr<CSimDevice>> &m_devices;
    CTrace &m_trace;
};

}  // namespace devsim
