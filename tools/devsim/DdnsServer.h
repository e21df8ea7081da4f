#pragma once
// A DDNS server for the devices of this process: a lookup by user name gives
// the devices with that account, a lookup by device id (the serial number)
// that device, each with its address, ports and account.
#include <memory>
#include <string>
#include <vector>

namespace devsim {

class CSimDevice;
class CTrace;

class CDdnsServer {
public:
    // An XML text longer than this ends the connection.
    static constexpr size_t kMaxRequestText = 65536;

    enum class EResult { NeedMore, Reply, Bad };

    CDdnsServer(std::vector<std::unique_ptr<CSimDevice>> &devices, CTrace &trace)
        : m_devices(devices), m_trace(trace)
    {
    }

    // Looks at what a connection received so far: Reply with the answer once
    // a whole request is there.
    EResult Feed(const std::string &received, std::string &reply, const std::string &peer);

private:
    std::vector<std::unique_ptr<CSimDevice>> &m_devices;
    CTrace &m_trace;
};

}  // namespace devsim
