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
    // Device names and their P2P ports; the LAN and DDNS ports (0: none).
    std::vector<std::pair<std::string, uint16_t>> P2PPorts() const;
    uint16_t LanPort() const { return m_lanPort; }
    uint16_t DdnsPort() const { return m_ddnsPort; }

    // Serves until `stopFd` becomes readable, then closes every socket.
    void Run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;

    struct SListener {
        int fd = -1;
        CSimDevice *device = nullptr;
        Clock::time_point pausedUntil;  // after running out of descriptors
        bool p2p = false;               // channels begin with the check packet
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
    // Drops every connection of a device that rebooted.
    void DropRebooted();
    void DropIdle(Clock::time_point now);

    // ---- P2P, LAN search, DDNS, control input, timed sends.
    struct SDdnsConn {
        int fd = -1;
        std::string peer;
        std::string in;
        std::string out;
        size_t sent = 0;
        bool answered = false;
    };
    bool EnterNamespace(std::string &error);
    // A socket of the given type bound to address:port (SO_REUSEADDR); -1
    // with a message.
    int OpenSocket(int type, uint32_t addressNbo, int port, std::string &error, uint16_t *boundPort);
    bool Listen(CSimDevice *device, uint32_t addressNbo, int port, bool p2p, std::string &error);
    void ReceiveLan();
    void AcceptDdns();
    // False once the connection is done and closed.
    bool ServeDdns(SDdnsConn &c, short revents);
    void ReadControl();
    // Sends what the devices have due; the time until the next, -1 for none.
    int TickDevices();
    void FlushPending();

    std::string m_p2pCheck;
    int m_lanFd = -1;
    uint16_t m_lanPort = 0;
    int m_ddnsFd = -1;
    uint16_t m_ddnsPort = 0;
    std::vector<SDdnsConn> m_ddnsConns;
    std::string m_controlInput;
    bool m_controlOpen = false;

    SDevSimConfig m_config;
    CTrace m_trace;
    std::vector<std::unique_ptr<CSimDevice>> m_devices;
    std::vector<SListener> m_listeners;
    std::vector<SConn> m_conns;
};

}  // namespace devsim
