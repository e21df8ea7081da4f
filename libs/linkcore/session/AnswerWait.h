#pragma once
// A caller's wait of wait_ms for the answer to a request it sent on the
// device's main connection, seen by that connection's silence bound
// (CAnswerWatch) and by the device's choice of question: begun with the
// wait, ended answered or, unless told so, unanswered. A caller that gives
// up has the device asked whether it still answers, when the connection
// wants that.

#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <cstdint>

class CAnswerWait {
public:
    CAnswerWait(CDvrDevice *device, int wait_ms, const RequestKind &kind = {})
        : m_device(device), m_connection(device ? device->MainTransport() : nullptr), m_kind(kind)
    {
        if (m_device)
            m_device->BeginOwed(m_kind);
        if (m_connection)
            m_token = m_connection->BeginAnswerWait(wait_ms);
    }
    ~CAnswerWait() { End(false); }
    CAnswerWait(const CAnswerWait &) = delete;
    CAnswerWait &operator=(const CAnswerWait &) = delete;

    void End(bool answered)
    {
        CDvrDevice *device = m_device;
        m_device = nullptr;
        if (!device)
            return;
        // Before the question: it must not be what the device was given up on.
        device->EndOwed(m_kind, answered);
        const uint64_t question = m_connection ? m_connection->EndAnswerWait(m_token, answered) : 0;
        if (question)
            device->AskStillAnswering(question);
    }

private:
    CDvrDevice *m_device;
    CTcpSocket *m_connection;
    const RequestKind m_kind;
    uint64_t m_token = 0;
};
