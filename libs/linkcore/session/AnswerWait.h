#pragma once
// A caller's wait of wait_ms for the answer to a request it sent on the
// device's main connection, seen by that connection's silence bound
// (CAnswerWatch): begun with the wait, ended answered or, unless told so,
// unanswered. A caller that gives up has the device asked whether it still
// answers, when the connection wants that.

#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <cstdint>

class CAnswerWait {
public:
    CAnswerWait(CDvrDevice *device, int wait_ms)
        : m_device(device), m_connection(device ? device->MainTransport() : nullptr)
    {
        if (m_connection)
            m_token = m_connection->BeginAnswerWait(wait_ms);
    }
    ~CAnswerWait() { End(false); }
    CAnswerWait(const CAnswerWait &) = delete;
    CAnswerWait &operator=(const CAnswerWait &) = delete;

    void End(bool answered)
    {
        CTcpSocket *connection = m_connection;
        m_connection = nullptr;
        if (connection && connection->EndAnswerWait(m_token, answered))
            m_device->AskStillAnswering();
    }

private:
    CDvrDevice *m_device;
    CTcpSocket *m_connection;
    uint64_t m_token = 0;
};
