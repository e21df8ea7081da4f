#include "transport/TcpCliSocket.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/FrameHeader.h"
#include "transport/LinkTimeouts.h"

#include "Log.h"

#include <algorithm>

#include <cstring>

namespace {

// Checks come a few times within the shortest bound, but no more often than
// every 10 ms nor less often than once a second.
int LinkCheckPeriod_ms(const LinkTimeouts &timeouts)
{
    return std::clamp(std::min({timeouts.sendStall_ms, timeouts.frameWait_ms, timeouts.answerSilence_ms}) / 4, 10,
                      1000);
}

} // namespace

CTcpCliSocket::CTcpCliSocket() : CvTCPClient(this, 0), m_bounds(GetLinkTimeouts())
{
    KQ_LIB::CreateEventEx(m_loginEvent, 1, 0);
    CvTCPClient::SetCheckPeriod(LinkCheckPeriod_ms(m_bounds));
}

CTcpCliSocket::~CTcpCliSocket()
{
    // Stop the I/O thread before the members it calls into go away.
    CvTCPClient::Close();
    KQ_LIB::CloseEventEx(m_loginEvent);
}

int CTcpCliSocket::onData(int, int, const char *data, int length, const char *)
{
    return m_receive.Append(data, length);
}

int CTcpCliSocket::onDealData(int object, int conn, char *buffer, int capacity)
{
    const int length = m_receive.TakeFrame(buffer, capacity);
    if (length <= 0)
        return 1;
    const uint8_t *frame = reinterpret_cast<const uint8_t *>(buffer);
    if (ReadLe16(frame + 14) == kCmdLoginReply && ReadLe32(frame + 16) <= kCaptureLimit) {
        {
            std::lock_guard<std::mutex> lock(m_captureMutex);
            std::memcpy(m_capture, buffer, static_cast<size_t>(length));
            m_captureLength = length;
        }
        KQ_LIB::SetEventEx(m_loginEvent);
    }
    const CTransportHandlers::Set handlers = m_handlers.Snapshot();
    // The handler may delete this object: nothing after it touches a member.
    if (handlers.frame)
        handlers.frame(object, conn, buffer, length, handlers.user);
    return 0;
}

int CTcpCliSocket::onCheck(int, int, int sendStalled_ms, int heldUp_ms)
{
    const int64_t now = LinkNowMs();
    const int64_t silent = m_answers.Silent_ms(now);
    // What is past its bound, and for how long.
    int64_t overdue_ms = -1;
    const int64_t since = m_receive.PartialSince_ms();
    if (sendStalled_ms >= m_bounds.sendStall_ms)
        overdue_ms = sendStalled_ms;
    else if (since >= 0 && now - since >= m_bounds.frameWait_ms)
        overdue_ms = now - since;
    else if (silent >= m_bounds.answerSilence_ms)
        overdue_ms = silent;
    std::lock_guard<std::mutex> lock(m_judgementMutex);
    if (overdue_ms < 0) {
        m_judgement = {now, silent, Judgement::Kept};
        return 0;
    }
    // The thread was held up, and the device may have been held with it.
    // Put off once for one and the same silence (stall, incomplete frame), so
    // that a device that answers nothing is dropped at the next check all
    // the same. An answer the thread read counted as it was delivered.
    if (heldUp_ms > 0 && m_putOffAt < now - overdue_ms) {
        m_putOffAt = now;
        m_judgement = {now, silent, Judgement::PutOff};
        return kCheckPutOff;
    }
    m_judgement = {now, silent, Judgement::Dropped};
    if (sendStalled_ms >= m_bounds.sendStall_ms)
        LcLog("the device takes no data for %d ms: its connection is closed", sendStalled_ms);
    else if (since >= 0 && now - since >= m_bounds.frameWait_ms)
        LcLog("a frame from the device is not complete after %lld ms: its connection is closed",
              static_cast<long long>(now - since));
    else
        LcLog("the device has answered nothing for %lld ms while it owes an answer: its connection is closed",
              static_cast<long long>(silent));
    return 1;
}

CTcpCliSocket::Judgement CTcpCliSocket::LastJudgement() const
{
    std::lock_guard<std::mutex> lock(m_judgementMutex);
    return m_judgement;
}

uint64_t CTcpCliSocket::BeginAnswerWait(int wait_ms)
{
    return m_answers.Begin(LinkNowMs(), wait_ms);
}

void CTcpCliSocket::AnswerDelivered(uint64_t token)
{
    m_answers.Delivered(token, LinkNowMs());
}

uint64_t CTcpCliSocket::EndAnswerWait(uint64_t token, bool answered)
{
    return m_answers.End(token, answered, LinkNowMs());
}

void CTcpCliSocket::CheckAnswered(uint64_t check)
{
    m_answers.CheckAnswered(check, LinkNowMs());
}

void CTcpCliSocket::LateAnswer(uint64_t token)
{
    m_answers.LateAnswer(token);
}

void CTcpCliSocket::ForgetGivenUp(uint64_t token, uint64_t id)
{
    m_answers.Forget(token, id, LinkNowMs());
}

bool CTcpCliSocket::ForgottenAnswer(uint64_t id)
{
    return m_answers.ForgottenAnswer(id);
}

void CTcpCliSocket::AnyAnswerEndsCheck(uint64_t check)
{
    m_answers.AnyAnswerEndsCheck(check);
}

void CTcpCliSocket::NothingToAsk(uint64_t check)
{
    m_answers.NothingAsked(check);
}

int CTcpCliSocket::onDisconnect(int object, int conn)
{
    KQ_LIB::ResetEventEx(m_loginEvent);
    const CTransportHandlers::Set handlers = m_handlers.Snapshot();
    if (handlers.disconnect)
        handlers.disconnect(object, conn, handlers.user);
    return 1;
}

int CTcpCliSocket::ConnectHost(const char *address, int port, int timeout_ms)
{
    return CvTCPClient::Connect(address, port, timeout_ms);
}

int CTcpCliSocket::Disconnect()
{
    m_receive.Clear();
    CvTCPClient::Close();
    // Bytes that arrived before the I/O thread stopped are not for a later connection.
    m_receive.Clear();
    return 0;
}

int CTcpCliSocket::SetIsReConn(int on)
{
    CvTCPClient::SetIsReconnect(on);
    return 1;
}

int CTcpCliSocket::SetIsDetectDisconn(int on)
{
    CvTCPClient::SetIsDetectDisconn(on);
    return 1;
}

int CTcpCliSocket::SetKeepLife(const unsigned char *packet, int length, unsigned int value)
{
    return CvTCPClient::SetKeepLifePacket(packet, length, value);
}

int CTcpCliSocket::GetSpecialData(unsigned char *out, int capacity)
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    if (!out || m_captureLength <= 0 || m_captureLength > capacity)
        return 0;
    std::memcpy(out, m_capture, static_cast<size_t>(m_captureLength));
    return m_captureLength;
}

int CTcpCliSocket::SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                               TransportFrameHandler raw, void *user)
{
    m_handlers.Store({disconnect, frame, raw, user});
    return 1;
}

int CTcpCliSocket::WriteData(int, int, const char *data, int length)
{
    if (!data || length <= 0)
        return -1;
    auto buffer = KQ_LIB::CAutoBuffer::CreateBuffer(length, data);
    if (!buffer)
        return -1;
    return CvTCPClient::Send(0, buffer);
}
