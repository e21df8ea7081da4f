#pragma once
// One TCP connection to a simulated device, without the socket: received
// bytes go in through Feed, replies collect in an output queue that the
// server writes out. Keeping sockets out makes the protocol side testable on
// its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FrameReader.h"

namespace devsim {

class CSimDevice;

class CSimConnection {
public:
    CSimConnection(CSimDevice &device, uint64_t id);

    uint64_t Id() const { return m_id; }
    CSimDevice &Device() { return m_device; }

    // Hands every complete frame to the device; stops at the first bad one.
    void Feed(const uint8_t *data, size_t size);

    void Send(const std::string &frame);
    // Output not yet written to the socket.
    const char *Pending(size_t &size) const;
    void Consumed(size_t size);
    size_t PendingSize() const { return m_out.size() - m_outSent; }

    // Ends the connection: nothing more is read or answered.
    void Drop(const std::string &reason);
    bool Dropped() const { return m_dropped; }
    const std::string &DropReason() const { return m_dropReason; }

    // The session this connection logged in (0: none).
    uint32_t Session() const { return m_session; }
    void SetSession(uint32_t session) { m_session = session; }

    // A P2P channel: its first 16 bytes must be the check packet; a mismatch
    // drops it ("check").
    void ExpectCheckPacket(const std::string &check) { m_check = check; m_checkPending = true; }
    bool IsP2P() const { return !m_check.empty(); }

private:
    CSimDevice &m_device;
    uint64_t m_id;
    CFrameReader m_reader;
    std::string m_out;
    size_t m_outSent = 0;
    bool m_dropped = false;
    std::string m_dropReason;
    uint32_t m_session = 0;
    std::string m_check;
    std::string m_checkReceived;
    bool m_checkPending = false;
};

}  // namespace devsim
