#pragma once

// One simulated device: its settings, its sessions, its configuration store
// and the services that answer its requests.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DevSimOptions.h"
#include "HeldRequests.h"
#include "SimService.h"
#include "SimUsers.h"
#include "WireFrame.h"

namespace devsim {

class CSimConnection;
class CTrace;

class CSimDevice {
public:
    CSimDevice(const SDeviceConfig &config, CTrace &trace);
    ~CSimDevice();
    CSimDevice(const CSimDevice &) = delete;
    CSimDevice &operator=(const CSimDevice &) = delete;

    const SDeviceConfig &Config() const { return m_config; }
    const std::string &Name() const { return m_config.name; }
    CTrace &Trace() { return m_trace; }
    // Unless told how many of them are digital (the last ones), an NVR's
    // channels are all digital and every other kind's analog.
    uint32_t DigitalChannels() const
    {
        if (m_config.digital >= 0)
            return uint32_t(std::min(m_config.digital, m_config.channels));
        return m_config.type == 1 ? uint32_t(m_config.channels) : 0;
    }
    uint32_t AnalogChannels() const { return uint32_t(m_config.channels) - DigitalChannels(); }

    // Where the device listens, once it does (network byte order address).
    void SetListenAddress(uint32_t addressNbo, uint16_t port);
    uint32_t AddressNbo() const { return m_addressNbo; }
    uint16_t Port() const { return m_port; }

    uint64_t NextConnectionId() { return ++m_lastConnection; }
    void OnOpen(CSimConnection &conn, const std::string &peer);
    void OnFrame(CSimConnection &conn, const SFrame &frame);
    void OnClose(CSimConnection &conn);
    // Lets the device's streams add output to a connection that runs low.
    void Refill(CSimConnection &conn);

    // Sessions live from a successful login until the connection that made
    // them closes or logs in again. Ids are random and never 0.
    uint32_t NewSession();
    void EndSession(uint32_t session);
    bool ValidSession(uint32_t session) const;

    // The stored image of a configuration sub-type (all channels); made of
    // `size` zero bytes on first use.
    bool HasConfigRecord(uint32_t subType) const { return m_configStore.count(subType) != 0; }
    std::vector<uint8_t> &ConfigRecord(uint32_t subType, size_t size);

    // Reads the words 1 and 2 of the request's 12-byte preamble {session id,
    // sub-type, channel}; a shorter payload drops the connection (false).
    static bool ReadPreamble(CSimConnection &conn, const SFrame &frame, uint32_t &subType,
                             uint32_t &channel);

    // The device's users and groups (every account of its configuration).
    CSimUsers &Users() { return m_users; }

    // A reply to `request`: same session and request id, given command.
    static std::string Reply(const SFrame &request, uint16_t command, const std::string &payload);
    // The 16-byte block that starts every query reply: the result at 4.
    static std::string ResultBlock(uint32_t session, uint32_t result);

    // ---- Live video, talk, alarms, control, LAN search, P2P.
    // Loads the files the device's options name. False with a message.
    bool Prepare(std::string &error);
    // Sends what is due by now; when the next thing falls due.
    ISimService::Clock::time_point Tick(ISimService::Clock::time_point now);
    // A control command for this device; false when no service took it.
    // The device itself takes "stop-reading", "silent", "junk-only",
    // "keep-alive-only" and "behave", and holds requests or answers them
    // late ("hold COMMAND SUBTYPE", "late COMMAND SUBTYPE MS", CHeldRequests).
    bool Command(const std::vector<std::string> &words);
    // Set by "stop-reading": the server leaves the device's connections unread.
    bool StopsReading() const { return m_stopsReading; }
    // The 144-byte network record (configuration sub-type 15), made from the
    // device's settings on first use; set-network by broadcast rewrites it.
    std::vector<uint8_t> &NetworkRecord();
    // Where the device serves P2P channels (0: none).
    void SetP2PPort(uint16_t port) { m_p2pPort = port; }
    uint16_t P2PPort() const { return m_p2pPort; }
    // The device restarts: the server drops its connections once their
    // answers are out; it goes on listening and takes logins again.
    void Reboot() { m_rebootDue = true; }
    bool TakeReboot()
    {
        const bool due = m_rebootDue;
        m_rebootDue = false;
        return due;
    }

private:
    void FillNetworkRecord(uint8_t *record) const;
    // Hands a request to the service that answers it.
    void Dispatch(CSimConnection &conn, const SFrame &frame);

    SDeviceConfig m_config;
    CTrace &m_trace;
    uint32_t m_addressNbo = 0;
    uint16_t m_port = 0;
    uint64_t m_lastConnection = 0;
    std::set<uint32_t> m_sessions;
    std::mt19937 m_random;
    std::map<uint32_t, std::vector<uint8_t>> m_configStore;
    CSimUsers m_users;
    std::vector<std::unique_ptr<ISimService>> m_services;
    CHeldRequests m_held;
    class CLiveService *m_live = nullptr;
    class CControlService *m_control = nullptr;
    class CRecordService *m_record = nullptr;
    uint16_t m_p2pPort = 0;
    bool m_rebootDue = false;
    bool m_stopsReading = false;
    bool m_silent = false;
    // Set by "junk-only" and "keep-alive-only": the device reads everything,
    // answers nothing, and sends its logged-in connections bytes that are no
    // frame, or keep-alive frames, every kChatterPeriod.
    enum class Chatter { None, Junk, KeepAlives };
    static constexpr std::chrono::milliseconds kChatterPeriod{100};
    Chatter m_chatter = Chatter::None;
    ISimService::Clock::time_point m_nextChatter{};
    std::set<CSimConnection *> m_connections; // open ones
};

}  // namespace devsim
