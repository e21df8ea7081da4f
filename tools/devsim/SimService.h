#pragma once
// One family of requests a simulated device answers (login, device
// information, configuration ...). A device asks each of its services in
// turn; the first that knows the command handles the frame.
#include "WireFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace devsim {

class CSimConnection;

// A number of a control command: decimal digits only, at most 32 bits.
inline bool ParseControlNumber(const std::string &text, uint32_t &out)
{
    char *end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] < '0' || text[0] > '9' || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    out = uint32_t(v);
    return true;
}

class ISimService {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~ISimService() = default;
    // True when the command belongs to this service (answered or not).
    virtual bool Handle(CSimConnection &conn, const SFrame &frame) = 0;

    // ---- Streams, timed events and commands.
    // A connection of the device is closing: forget it.
    virtual void OnClose(CSimConnection &) {}
    // Sends what is due by now; returns when the next thing falls due
    // (time_point::max() for nothing).
    virtual Clock::time_point Tick(Clock::time_point) { return Clock::time_point::max(); }
    // A control command for this device (its words after the device name);
    // true when the service took it.
    virtual bool Command(const std::vector<std::string> &) { return false; }
    // Called while the connection has less than kRefillMark bytes waiting,
    // so that a stream sent as fast as the peer reads can add to it.
    static constexpr size_t kRefillMark = 256 * 1024;
    virtual void Refill(CSimConnection &) { }
};

}  // namespace devsim
