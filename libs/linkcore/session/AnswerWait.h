#pragma once
// A caller's wait of wait_ms for the answer to the request a channel sent on
// the device's main connection, seen by that connection's silence bound
// (CAnswerWatch) and by the device's choice of check: begun with the wait,
// ended answered or, unless told so, unanswered. A caller that gives up
// leaves the request owed (its late answer still counts) and has the device
// asked whether it still answers, when the connection wants that.

#include "session/DvrChannel.h"
#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <cstdint>

class CAnswerWait {
public:
    CAnswerWait(CDvrChannel *channel, int wait_ms, const RequestKind &kind = {})
        : m_channel(channel), m_device(channel ? channel->Device() : nullptr),
          m_connection(m_device ? m_device->MainTransport() : nullptr), m_kind(kind)
    {
        if (m_device)
            m_device->BeginOwed(m_kind);
        if (m_connection)
            m_token = m_connection->BeginAnswerWait(wait_ms);
    }
    ~CAnswerWait() { End(false); }
    CAnswerWait(const CAnswerWait &) = delete;
    CAnswerWait &operator=(const CAnswerWait &) = delete;

    // Before the channel is closed: an answer that comes after the give-up
    // is known by its request id.
    void End(bool answered)
    {
        CDvrDevice *device = m_device;
        m_device = nullptr;
        if (!device)
            return;
        // Before the check: it must not be what the device was given up on.
        device->EndOwed(*m_channel, m_kind, answered, m_token);
        const uint64_t check = m_connection ? m_connection->EndAnswerWait(m_token, answered) : 0;
        if (check)
            device->AskStillAnswering(check);
    }

private:
    CDvrChannel *m_channel;
    CDvrDevice *m_device;
    CTcpSocket *m_connection;
    const RequestKind m_kind;
    uint64_t m_token = 0;
};
