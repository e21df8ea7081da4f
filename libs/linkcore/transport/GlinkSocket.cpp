/*
 * Runs one connection over a kit channel. ConnectHost creates the channel and sleeps on
 * m_connectEvent until onConnected, onDisconnected or AbortConnect wakes it. From then on
 * incomingData turns received bytes into frames and calls the frame handler on the kit's thread,
 * while WriteData and Heartbeat write through Send. Heartbeat and onDisconnected can both notice a
 * loss; the one that flips m_connected from true to false reports it. The channel itself is kept
 * until Disconnect, which the next ConnectHost also calls.
 */
#include "transport/GlinkSocket.h"

#include "Log.h"
#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "transport/GlinkClientManager.h"
#include "transport/P2PClock.h"
#include "transport/P2PSettings.h"

#include <cstring>

namespace {

constexpr int kCaptureLimit = 199;
constexpr int kSendTries = 2;

} // namespace

CGlinkSocket::CGlinkSocket() : m_work(kWorkBuffer)
{
    KQ_LIB::CreateEventEx(m_connectEvent, 1, 0);
    KQ_LIB::CreateEventEx(m_loginEvent, 1, 0);
}

CGlinkSocket::~CGlinkSocket()
{
    // Set before anything is torn down: if a frame handler is deleting this object, incomingData
    // reads the flag when the handler returns and leaves without touching a member.
    m_alive->store(false);
    Disconnect();
    KQ_LIB::CloseEventEx(m_connectEvent);
    KQ_LIB::CloseEventEx(m_loginEvent);
}

int CGlinkSocket::ConnectHost(const char *cloudId, int, int timeout_ms)
{
    if (m_connected.load())
        return 2;
    // A connection lost earlier still has its channel, since a reported loss only clears
    // m_connected.
    Disconnect();
    // The abort flag is not cleared again, so an attempt begun after AbortConnect gives up here as
    // well.
    if (m_connectAborted.load())
        return -1;
    GlnkClient *client = CGlinkClientManager::Instance().Client();
    GlnkChannel *channel = GlnkChannel::Create(client, this);
    if (!channel) {
        LcLog("P2P: no channel for a connection (is the kit started?)");
        return -1;
    }
    const P2PSettings &settings = GetP2PSettings();
    channel->setMetaData(cloudId, settings.channelUser.c_str(), settings.channelPassword.c_str(), 0, 0, 0);
    KQ_LIB::ResetEventEx(m_connectEvent);
    // The old result goes before the channel starts. A wait that times out then finds 0, and only
    // 1 counts as connected.
    m_connectResult.store(0);
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        m_channel = channel;
    }
    // The kit and the wait below get the same limit; zero or less becomes 10 s.
    channel->start(timeout_ms > 0 ? timeout_ms : 10000);
    KQ_LIB::WaitForSingleObjectEx(m_connectEvent, static_cast<unsigned long>(timeout_ms > 0 ? timeout_ms : 10000));
    KQ_LIB::ResetEventEx(m_connectEvent);
    // AbortConnect sets the same event, so waking up proves nothing by itself. An abort wins even
    // when the channel connected at the same moment.
    if (m_connectResult.load() == 1 && !m_connectAborted.load())
        return 0;
    Disconnect();
    return -1;
}

void CGlinkSocket::AbortConnect()
{
    m_connectAborted.store(true);
    KQ_LIB::SetEventEx(m_connectEvent);
}

int CGlinkSocket::Disconnect()
{
    // The pointer is swapped for null under the lock, so of two callers only one releases the
    // channel. The release runs unlocked because a frame handler on the kit's thread may be in
    // WriteData, waiting for this mutex.
    GlnkChannel *channel;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        channel = m_channel;
        m_channel = nullptr;
        m_connected.store(false);
        m_checkSent.store(false);
    }
    // Once stopped, the kit calls this object no more.
    if (channel)
        GlnkChannel::Release(channel);
    // Emptied only after the release, or late bytes of the old channel could end up in front of
    // the next connection's first frame.
    m_receive.Clear();
    return 0;
}

int CGlinkSocket::SetIsDetectDisconn(int on)
{
    m_detect.store(on != 0);
    return 1;
}

int CGlinkSocket::SetKeepLife(const unsigned char *packet, int length, unsigned int)
{
    if (!packet || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_keepAliveMutex);
    m_keepAlive.assign(packet, packet + length);
    return 1;
}

int CGlinkSocket::GetSpecialData(unsigned char *out, int capacity)
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    // A capacity that is too small gives 0 and no partial copy.
    if (!out || m_captureLength <= 0 || m_captureLength > capacity)
        return 0;
    std::memcpy(out, m_capture, static_cast<size_t>(m_captureLength));
    return m_captureLength;
}

int CGlinkSocket::SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                              TransportFrameHandler raw, void *user)
{
    m_handlers.Store({disconnect, frame, raw, user});
    return 1;
}

bool CGlinkSocket::Send(const uint8_t *data, int length)
{
    // Held during the write, so packets of different threads do not mix and Disconnect cannot
    // release the channel in the middle of one.
    std::lock_guard<std::mutex> lock(m_channelMutex);
    for (int attempt = 0; attempt < kSendTries && m_connected.load() && m_channel; ++attempt)
        if (m_channel->write(data, length) == 0)
            return true;
    return false;
}

int CGlinkSocket::WriteData(int, int, const char *data, int length)
{
    if (!data || length <= 0)
        return 0;
    if (!m_checkSent.load()) {
        const P2PSettings &settings = GetP2PSettings();
        // If the check packet fails, the data is not sent either, and the next WriteData starts
        // with the check again.
        if (!Send(settings.check.data(), static_cast<int>(settings.check.size())))
            return 0;
        m_checkSent.store(true);
    }
    if (!Send(reinterpret_cast<const uint8_t *>(data), length))
        return 0;
    // Data written counts as activity just like data received. Keep-alives go through Send
    // directly and do not count, so they cannot hide a silent device.
    m_lastActivity_ms.store(P2PNowMs());
    return length;
}

void CGlinkSocket::ReportDisconnect()
{
    KQ_LIB::ResetEventEx(m_loginEvent);
    const CTransportHandlers::Set handlers = m_handlers.Snapshot();
    if (handlers.disconnect)
        handlers.disconnect(0, 0, handlers.user);
}

int CGlinkSocket::Heartbeat()
{
    if (!m_connected.load())
        return 0;
    const int64_t now = P2PNowMs();
    // Exactly 60000 ms of silence still passes; 60001 is too long.
    if (m_detect.load() && now - m_lastActivity_ms.load() > kSilenceLimit_ms) {
        // Reported once: the connection stays, unconnected.
        if (m_connected.exchange(false)) {
            LcLog("P2P: no data for %lld s, the connection counts as broken",
                  static_cast<long long>(kSilenceLimit_ms / 1000));
            m_lastActivity_ms.store(now);
            ReportDisconnect();
        }
        return 0;
    }
    // Copied out so that SetKeepLife does not have to wait while the packet is written.
    std::vector<uint8_t> packet;
    {
        std::lock_guard<std::mutex> lock(m_keepAliveMutex);
        packet = m_keepAlive;
    }
    if (packet.empty() || now - m_lastKeepAlive_ms.load() <= kKeepAliveInterval_ms)
        return 0;
    // Noted before the write: a keep-alive that fails is tried again only after another interval,
    // not at every call.
    m_lastKeepAlive_ms.store(now);
    return Send(packet.data(), static_cast<int>(packet.size())) ? 1 : -1;
}

void CGlinkSocket::onConnected(int, const char *, unsigned short)
{
    if (m_connected.exchange(true))
        return;
    const int64_t now = P2PNowMs();
    // Both times start afresh, so that the silence and keep-alive limits do not count from an
    // earlier connection.
    m_lastActivity_ms.store(now);
    m_lastKeepAlive_ms.store(now);
    m_connectResult.store(1);
    KQ_LIB::SetEventEx(m_connectEvent);
}

void CGlinkSocket::onDisconnected(int reason)
{
    // An open connection is reported to the handler. Otherwise the attempt failed, and ConnectHost
    // is woken at once instead of waiting out its limit. After Heartbeat has reported a silence,
    // the second path is taken and the handler is not called again.
    if (m_connected.exchange(false)) {
        LcLog("P2P: the channel closed (%d)", reason);
        ReportDisconnect();
        return;
    }
    m_connectResult.store(reason);
    KQ_LIB::SetEventEx(m_connectEvent);
}

void CGlinkSocket::incomingData(unsigned char *data, unsigned int length)
{
    m_lastActivity_ms.store(P2PNowMs());
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t left = length;
    // Whatever the receive buffer cannot take yet waits for the frames it holds
    // to be delivered: the kit's thread is held back, nothing is dropped.
    while (left > 0) {
        const int taken = m_receive.Append(bytes, static_cast<int>(left > 0x7FFFFFFF ? 0x7FFFFFFF : left));
        bytes += taken;
        left -= static_cast<size_t>(taken);
        bool delivered = false;
        // One call may bring several frames, or only part of one. Whole frames are delivered in
        // order, and an incomplete tail stays in m_receive for the next call.
        for (;;) {
            const int frameLength = m_receive.TakeFrame(m_work.data(), kWorkBuffer);
            if (frameLength <= 0)
                break;
            delivered = true;
            const auto *frame = reinterpret_cast<const uint8_t *>(m_work.data());
            // m_capture has 20 + 199 bytes, so the limit on the payload length is what keeps the
            // copy inside it. A larger kCaptureLimit needs a larger array.
            if (ReadLe16(frame + 14) == kCmdLoginReply && ReadLe32(frame + 16) <= kCaptureLimit) {
                {
                    std::lock_guard<std::mutex> lock(m_captureMutex);
                    std::memcpy(m_capture, frame, static_cast<size_t>(frameLength));
                    m_captureLength = frameLength;
                }
                // Set after the copy is complete, so that whoever waits on GetEvent finds the
                // reply through GetSpecialData.
                KQ_LIB::SetEventEx(m_loginEvent);
            }
            const CTransportHandlers::Set handlers = m_handlers.Snapshot();
            if (handlers.frame) {
                // This local copy keeps the flag itself alive when the handler deletes the object
                // that holds m_alive.
                const std::shared_ptr<std::atomic<bool>> alive = m_alive;
                handlers.frame(0, 0, m_work.data(), frameLength, handlers.user);
                if (!alive->load())
                    return;
            }
        }
        if (taken <= 0 && !delivered)
            break; // cannot happen: a buffer without a whole frame has room
    }
}
