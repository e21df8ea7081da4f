#pragma once
// A device on a raw loopback socket, for traffic no real device sends: it
// answers logins, reads requests and writes whatever bytes the test gives.

#include "protocol/FrameHeader.h"
#include "transport/LinkTimeouts.h"

#include "LoopbackPeer.h"
#include "TestFrames.h"
#include "TestThreads.h"

#include <memory>
#include <vector>

class RawDevice {
public:
    static constexpr uint32_t kSession = 0x77;

    // Answers the next login on a thread of the test; call LoginAnswered()
    // once the login returned. Each login is a new connection.
    void AnswerLogin()
    {
        m_answer = std::make_unique<ScopedThread>([this] {
            m_conn = m_peer.Accept(30000);
            if (m_conn >= 0 && m_peer.ReadExactly(m_conn, 92, 30000).size() == 92)
                m_peer.Write(m_conn, MakeFrame(1001, Words({1, 0, 100, 0, kSession, 0})));
        });
    }
    void LoginAnswered() { m_answer.reset(); }
    unsigned short Port() const { return static_cast<unsigned short>(m_peer.Port()); }

    // Reads requests until one with this command came.
    bool WaitRequest(uint16_t command)
    {
        for (;;) {
            const auto head = m_peer.ReadExactly(m_conn, kFrameHeaderSize, 30000);
            if (head.size() != kFrameHeaderSize)
                return false;
            DvrFrameHeader h;
            DecodeFrameHeader(head.data(), head.size(), h);
            if (h.length && m_peer.ReadExactly(m_conn, h.length, 30000).size() != h.length)
                return false;
            if (h.command == command)
                return true;
        }
    }
    bool Send(const std::vector<uint8_t> &bytes) { return m_peer.Write(m_conn, bytes); }
    // True when the client closed the current connection.
    bool WaitClosed() { return m_peer.WaitClosed(m_conn, 30000); }

private:
    LoopbackPeer m_peer;
    int m_conn = -1;
    std::unique_ptr<ScopedThread> m_answer;
};

// Connection bounds of the test's own for the connections made in its scope.
class ScopedLinkBounds {
public:
    explicit ScopedLinkBounds(const LinkTimeouts &bounds) { SetLinkTimeoutsForTest(&bounds); }
    ~ScopedLinkBounds() { SetLinkTimeoutsForTest(nullptr); }
    ScopedLinkBounds(const ScopedLinkBounds &) = delete;
    ScopedLinkBounds &operator=(const ScopedLinkBounds &) = delete;
};
