#pragma once
// A caller's wait of wait_ms for the answer to the request a channel sent on
// the device's main connection, seen by that connection's silence bound
// (CAnswerWatch) and by the device's choice of check: begun with the wait,
// ended answered or, unless told so, unanswered. The answer counts when the
// connection delivers it, setting answerSet (CDvrChannel::BeginAnswerWait);
// the end of the wait then only closes it. A caller that gives up before
// its answer is delivered leaves the request owed (its late answer still
// counts) and has the device asked whether it still answers, when the
// connection wants that.

#include "session/ChannelParams.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <mortar/OSEvent.h>

#include <cstdint>

class CAnswerWait {
public:
    CAnswerWait(CDvrChannel *channel, KQ_LIB::COSEvent &answerSet, int wait_ms, const RequestKind &kind = {})
        : m_channel(channel), m_answerSet(answerSet), m_device(channel ? channel->Device() : nullptr),
          m_connection(m_device ? m_device->MainTransport() : nullptr), m_kind(kind)
    {
        if (m_device)
            m_device->BeginOwed(m_kind);
        if (m_connection)
            m_token = m_channel->BeginAnswerWait(*m_connection, m_answerSet, wait_ms);
    }
    ~CAnswerWait() { End(false); }
    CAnswerWait(const CAnswerWait &) = delete;
    CAnswerWait &operator=(const CAnswerWait &) = delete;

    // Waits up to wait_ms for the answer's event (through wait when given)
    // and ends the wait with what that gave (0: set); before the channel is
    // closed and the event reset. An answer delivered before the end counted
    // then, the end waiting for a delivery under way; delivered as the wait
    // timed out, it is seen in the event too and settles the device's note
    // of the give-up, as a reply is delivered before it is looked for among
    // the give-ups. One that comes after the give-up is known by its request
    // id.
    //
    // A logout of the device (device_close) ends the wait at once, unanswered:
    // no answer can come any more.
    int Wait(unsigned long wait_ms, const ReplyWait &wait)
    {
        CDvrDevice *device = m_device;
        const bool open = !device || device->WatchClose(m_answerSet);
        int waited = 1;
        if (open)
            waited = wait ? wait(m_answerSet, wait_ms) : KQ_LIB::WaitForSingleObjectEx(m_answerSet, wait_ms);
        if (device && open)
            device->UnwatchClose(m_answerSet);
        if (device && device->Closed())
            waited = 1;
        End(waited == 0);
        if (device && waited != 0 && !device->Closed() && KQ_LIB::WaitForSingleObjectEx(m_answerSet, 0) == 0)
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
        if (m_connection)
            m_channel->EndAnswerWait();
        const uint64_t check = m_connection ? m_connection->EndAnswerWait(m_token, answered) : 0;
        if (check)
            device->AskStillAnswering(check);
    }

    CDvrChannel *m_channel;
    KQ_LIB::COSEvent &m_answerSet;
    CDvrDevice *m_device;
    CTcpSocket *m_connection;
    const RequestKind m_kind;
    uint64_t m_token = 0;
};
