#pragma once
// The sockets of every simulated device and the one poll loop that serves
// them: a listening socket per device, non-blocking connections, output
// queued per connection.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DevSimOptions.h"
#include "Trace.h"

namespace devsim {

class CSimConnection;
class CSimDevice;

class CDevSimServer {
public:
    explicit CDevSimServer(const SDevSimConfig &config);
    ~CDevSimServer();
    CDevSimServer(const CDevSimServer &) = delete;
    CDevSimServer &operator=(const CDevSimServer &) = delete;

    // Opens the trace file and makes every device listen. False with a
    // message when any of it fails (nothing is left open then).
    bool Start(std::string &error);

    // Device names and the ports they listen on, in configuration order.
    std::vector<std::pair<std::string, uint16_t>> Ports() const;

    // Serves until `stopFd` becomes readable, then closes every socket.
    void Run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;

    struct SListener {
        int fd = -1;
        CSimDevice *device = nullptr;
        Clock::time_point pausedUntil;  // after running out of descriptors
    };
    struct SConn {
        int fd = -1;
        std::unique_ptr<CSimConnection> conn;
        Clock::time_point lastRx;
    };

    void Accept(SListener &listener);
    // False when the connection has ended and was closed.
    bool Receive(SConn &c);
    bool Flush(SConn &c);
    void CloseConnection(SConn &c, const std::string &dropReason = std::string());
    void CloseAll();
    void DropIdle(Clock::time_point now);

    SDevSimConfig m_config;
    CTrace m_trace;
    std::vector<std::unique_ptr<CSimDevice>> m_devices;
    std::vector<SListener> m_listeners;
    std::vector<SConn> m_conns;
};

}  // namespace devsim
