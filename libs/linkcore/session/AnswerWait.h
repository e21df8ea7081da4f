#pragma once
// A caller's wait of wait_ms for the answer to the request a channel sent on
// the device's main connection, seen by that connection's silence bound
// (CAnswerWatch) and by the device's choice of check: begun with the wait,
// ended answered or, unless told so, unanswered. A caller that gives up
// leaves the request owed (its late answer still counts) and has the device
// asked whether it still answers, when the connection wants that.

#include "session/ChannelParams.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <mortar/OSEvent.h>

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

    // Waits up to wait_ms for the event the answer sets (through wait when
    // given) and ends the wait with what that gave (0: set); before the
    // channel is closed and the event reset. An answer that comes after the
    // give-up is known by its request id; one that came after the time-out
    // but before the give-up was noted is seen only in the event, as a reply
    // is delivered before it is looked for among the give-ups, and settles
    // the give-up as a late answer does.
    //
    // A logout of the device (device_close) ends the wait at once, unanswered:
    // no answer can come any more.
    int Wait(KQ_LIB::COSEvent &answerSet, unsigned long wait_ms, const ReplyWait &wait)
    {
        CDvrDevice *device = m_device;
        const bool open = !device || device->WatchClose(answerSet);
        int waited = 1;
        if (open)
            waited = wait ? wait(answerSet, wait_ms) : KQ_LIB::WaitForSingleObjectEx(answerSet, wait_ms);
        if (device && open)
            device->UnwatchClose(answerSet);
        if (device && device->Closed())
            waited = 1;
        End(waited == 0);
        if (device && waited != 0 && !device->Closed() && KQ_LIB::WaitForSingleObjectEx(answerSet, 0) == 0)
            device->AnsweredAsGivenUp(*m_channel);
        return waited;
    }

private:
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

    CDvrChannel *m_channel;
    CDvrDevice *m_device;
    CTcpSocket *m_connection;
    const RequestKind m_kind;
    uint64_t m_token = 0;
};
