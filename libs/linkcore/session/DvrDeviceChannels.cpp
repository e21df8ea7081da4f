// The device session's channels of live video, talk, playback and download,
// control requests and alarms, its sub-connection claims, its snapshot
// routing and the heartbeat thread of P2P devices.

#include "session/DvrDevice.h"

#include "protocol/CommandCodes.h"
#include "protocol/ErrorMap.h"
#include "request/PackSenddata.h"
#include "session/DvrAlarmChannel.h"
#include "session/DvrControlChannel.h"
#include "session/DvrDownLoadChannel.h"
#include "session/DvrMediaChannel.h"
#include "session/DvrTalkChannel.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpSocket.h"
#include "transport/TransportFactory.h"

#include <LinkCore.h>

#include <mortar/ReadWriteMutexLock.h>

#include <chrono>
#include <new>
#include <utility>

namespace {

constexpr int kSubConnectWait_ms = 5000;
// ConnectHost's result for a connection that was open already.
constexpr int kAlreadyConnected = 2;

// Takes the callbacks off before disconnecting, so the ending connection reports nothing more to
// this device. The object stays in its slot and the next claim connects it again.
void Drop(CTcpSocket *connection)
{
    connection->SetCallBack(nullptr, nullptr, nullptr, nullptr);
    connection->Disconnect();
}

} // namespace

// Connects the slot's sub-connection, sends the claim on it and waits for the answer to set a
// result. Returns 0 or a NET_SDK_ERR code. The three Open functions call it with m_subOpenMutex
// held, because the reply event and the two result fields belong to the device and would mix the
// answers of two claims running at once.
int CDvrDevice::ClaimSubConnection(CTcpSocket *&slot, const Frame &claim, int wait_ms, bool talk,
                                   bool claimedOnce)
{
    CTcpSocket *connection;
    {
        // Held for the slot alone: the connect and the wait below can take seconds, while
        // SendOnTalkConnection and TakeSubConnection need this mutex.
        std::lock_guard<std::mutex> lock(m_subConnMutex);
        if (!slot)
            slot = NewDeviceConnection(IsP2P());
        connection = slot;
    }
    if (!connection)
        return NET_SDK_ERR_NO_MEMORY;
    // Set before connecting, and set again on a reused object, whose callbacks an earlier Drop has
    // cleared.
    connection->SetCallBack(nullptr, OnOtherPacket, nullptr, this);
    const int connected = connection->ConnectHost(m_address.c_str(), m_port, kSubConnectWait_ms);
    if (connected < 0) {
        Drop(connection);
        return NET_SDK_ERR_SUB_CONNECT;
    }
    // The file connection passes claimedOnce: once open, it serves further files without a new
    // claim. An open live or talk connection is claimed again.
    if (connected == kAlreadyConnected && claimedOnce)
        return 0;
    // A late answer to an earlier claim must not pass for this one's.
    KQ_LIB::ResetEventEx(m_replyEvent);
    // -1 stands for no answer yet. Finding it after the wait counts as a timeout, even if the
    // event was signalled.
    SetSubConnResult(-1);
    SetTalkResult(-1);
    // Closed before the reset: its wake-up is gone, the flag stays.
    if (m_closed.load()) {
        Drop(connection);
        return NET_SDK_ERR_INVALID_HANDLE;
    }
    if (!CPackSenddata::Send(connection, claim)) {
        Drop(connection);
        return NET_SDK_ERR_SUB_REQUEST;
    }
    const int waited = KQ_LIB::WaitForSingleObjectEx(m_replyEvent, static_cast<unsigned long>(wait_ms));
    KQ_LIB::ResetEventEx(m_replyEvent);
    const int result = talk ? TalkResult() : SubConnResult();
    // Tested ahead of the timeout: a close also ends the wait and can leave the result at -1.
    if (m_closed.load()) {
        Drop(connection);
        return NET_SDK_ERR_INVALID_HANDLE;
    }
    if (waited != 0 || result == -1) {
        Drop(connection);
        return NET_SDK_ERR_TIMEOUT;
    }
    if (result != kDeviceOk) {
        Drop(connection);
        return NET_SDK_ERR_SUB_REFUSED;
    }
    return 0;
}

// Claims the channel's own sub-connection first and creates the channel object only once the
// device has accepted. With a channel count of 4 the valid numbers are 0 to 3. On failure it
// returns null with the reason in param.error.
CDvrChannel *CDvrDevice::OpenLive(afk_media_channel_param_s &param)
{
    if (param.channel < 0 || param.channel >= m_channelCount) {
        param.error = NET_SDK_ERR_INVALID_ARG;
        return nullptr;
    }
    // Kept until the function returns, so two opens of one channel cannot both pass the check
    // below.
    std::lock_guard<std::mutex> claiming(m_subOpenMutex);
    if (device_channel_is_opened(kKindLive, param.channel)) {
        param.error = NET_SDK_ERR_OPEN_CHANNEL;
        return nullptr;
    }
    const Frame claim = CPackSenddata::BuildSubMonitor(SessionId(), static_cast<uint32_t>(param.channel),
                                                       param.streamType, param.extra);
    const int claimed = ClaimSubConnection(m_liveSubConn[static_cast<size_t>(param.channel)], claim,
                                           param.wait_ms > 0 ? param.wait_ms : kSubConnectWait_ms, false);
    if (claimed != 0) {
        param.error = claimed;
        return nullptr;
    }
    auto *channel = new (std::nothrow) CDvrMediaChannel(this, param);
    if (!channel || !RegisterChannel(channel)) {
        param.error = channel ? NET_SDK_ERR_INVALID_ARG : NET_SDK_ERR_NO_MEMORY;
        delete channel;
        std::lock_guard<std::mutex> lock(m_subConnMutex);
        Drop(m_liveSubConn[static_cast<size_t>(param.channel)]);
        return nullptr;
    }
    return channel;
}

// Takes the same course as OpenLive, but there is a single talk entry: a registered talk refuses a
// second one whatever its channel number.
CDvrChannel *CDvrDevice::OpenTalk(afk_talk_channel_param_s &param)
{
    std::lock_guard<std::mutex> claiming(m_subOpenMutex);
    {
        KQ_LIB::CReadWriteMutexLock lock(m_talk.lock, false);
        if (m_talk.entry) {
            param.error = NET_SDK_ERR_OPEN_CHANNEL;
            return nullptr;
        }
    }
    const Frame claim = CPackSenddata::BuildSubTalkRequest(SessionId(), static_cast<uint32_t>(param.channel),
                                                           TalkFormat());
    const int claimed = ClaimSubConnection(m_talkSubConn, claim,
                                           param.wait_ms > 0 ? param.wait_ms : kSubConnectWait_ms, true);
    if (claimed != 0) {
        param.error = claimed;
        return nullptr;
    }
    auto *channel = new (std::nothrow) CDvrTalkChannel(this, param);
    if (!channel || !RegisterChannel(channel)) {
        param.error = channel ? NET_SDK_ERR_OPEN_CHANNEL : NET_SDK_ERR_NO_MEMORY;
        delete channel;
        std::lock_guard<std::mutex> lock(m_subConnMutex);
        Drop(m_talkSubConn);
        return nullptr;
    }
    return channel;
}

// Opens a download or a playback, told apart by kind. The failures after the claim leave the
// shared connection up, since other files may be running on it.
CDvrChannel *CDvrDevice::OpenFileChannel(int kind, const afk_download_channel_param_s &param)
{
    auto fail = [&param](int code) -> CDvrChannel * {
        if (param.error)
            *param.error = code;
        return nullptr;
    };
    if (param.file.channel < 0 || param.file.channel >= m_channelCount)
        return fail(NET_SDK_ERR_OPEN_CHANNEL);
    std::lock_guard<std::mutex> claiming(m_subOpenMutex);
    // Downloads and playbacks share one connection, claimed by the first.
    const Frame claim = CPackSenddata::BuildSubDownload(SessionId(), param.file, param.download != 0, 0);
    const int claimed = ClaimSubConnection(
        m_downloadSubConn, claim, param.wait_ms > 0 ? param.wait_ms : kSubConnectWait_ms, false, true);
    if (claimed != 0)
        return fail(claimed);
    auto *channel = new (std::nothrow) CDvrDownLoadChannel(this, kind, param);
    if (!channel)
        return fail(NET_SDK_ERR_NO_MEMORY);
    if (!RegisterChannel(channel)) {
        channel->channel_decRef();
        return fail(NET_SDK_ERR_OPEN_CHANNEL);
    }
    return channel;
}

// Gives the request an id of its own and makes it a key of the channel, so that the answer can be
// matched to it. Closing a file builds no frame here. Returns null on failure.
CDvrChannel *CDvrDevice::OpenControl(const afk_control_channel_param_s &param)
{
    auto *channel = new (std::nothrow) CDvrControlChannel(this, param);
    if (!channel)
        return nullptr;
    const uint32_t id = NextRequestId();
    channel->SetKeys(param.channel, id, -1);
    if (param.kind == kControlFile && param.closePlayOf) {
        // The file's own channel sends its stop under this request's id and
        // lets go of the file.
        if (!RegisterChannel(channel)) {
            channel->channel_decRef();
            return nullptr;
        }
        // Runs after the registration, since the device may answer as soon as the stop is sent. A
        // failure now has to close the registered channel before giving up its reference.
        if (!param.closePlayOf->closePlay(id)) {
            channel->channel_close();
            channel->channel_decRef();
            return nullptr;
        }
        return channel;
    }
    const Frame request = CDvrControlChannel::BuildRequest(*this, param, id);
    if (request.empty()) {
        channel->channel_decRef();
        return nullptr;
    }
    return RegisterAndSend(channel, request);
}

CDvrChannel *CDvrDevice::OpenAlarm(const afk_alarm_channel_param_s &param)
{
    auto *channel = new (std::nothrow) CDvrAlarmChannel(this, param);
    if (!channel)
        return nullptr;
    return RegisterAndSend(channel, CPackSenddata::BuildGuard(SessionId(), true));
}

// Detaches the sub-connection of a live or talk channel and hands it to the caller, leaving the
// slot empty for a new claim. Other kinds get null, so the shared file connection stays in place.
CTcpSocket *CDvrDevice::TakeSubConnection(CDvrChannel *channel)
{
    CTcpSocket **slot = nullptr;
    const int number = channel->ChannelNumber();
    if (channel->Kind() == kKindLive && number >= 0 && number < kMaxChannels) {
        KQ_LIB::CReadWriteMutexLock lock(m_live.lock, false);
        // The table must still hold this very channel: one already replaced under the same number
        // must not take its successor's connection.
        if (static_cast<size_t>(number) < m_live.entries.size() && m_live.entries[static_cast<size_t>(number)] == channel)
            slot = &m_liveSubConn[static_cast<size_t>(number)];
    } else if (channel->Kind() == kKindTalk) {
        KQ_LIB::CReadWriteMutexLock lock(m_talk.lock, false);
        if (m_talk.entry == channel)
            slot = &m_talkSubConn;
    }
    if (!slot)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_subConnMutex);
    return std::exchange(*slot, nullptr);
}

bool CDvrDevice::SendOnTalkConnection(const Frame &frame)
{
    // Held through the send, so TakeSubConnection cannot detach the connection halfway.
    std::lock_guard<std::mutex> lock(m_subConnMutex);
    return m_talkSubConn && CPackSenddata::Send(m_talkSubConn, frame);
}

void CDvrDevice::DeliverSnapshotPacket(uint32_t requestId, unsigned char *payload, int length)
{
    DeliverSnapshotTo(requestId, payload, length);
    // After the delivery: see NoteReply.
    NoteReply(kKindControl, requestId);
}

// Finds the receiver by request id, or else uses the remembered multi-packet snapshot. If a packet
// with id 12 made request 12 the remembered one, a later packet whose id matches no snapshot
// request still reaches it. With neither, the packet is dropped.
void CDvrDevice::DeliverSnapshotTo(uint32_t requestId, unsigned char *payload, int length)
{
    auto *asked = static_cast<CDvrControlChannel *>(GetChannel(kKindControl, requestId, 0));
    if (asked && asked->ControlKind() != kControlSnapshot) {
        asked->channel_decRef();
        asked = nullptr;
    }
    CDvrControlChannel *target = asked;
    {
        std::lock_guard<std::mutex> lock(m_snapMutex);
        // m_snapshot takes a reference of its own; the one from GetChannel is released at the end
        // of the function.
        if (asked && asked->IsMultiPacketSnapshot() && m_snapshot != asked && asked->channel_addRef()) {
            if (m_snapshot)
                m_snapshot->channel_decRef();
            m_snapshot = asked;
        }
        if (!target && m_snapshot && m_snapshot->channel_addRef())
            target = static_cast<CDvrControlChannel *>(m_snapshot);
    }
    if (!target)
        return;
    // Done outside m_snapMutex, because EndSnapshot takes it too and may be called while the
    // packet is being handled.
    if (target->IsMultiPacketSnapshot())
        target->OnSnapshotPacket(payload, length);
    else
        target->OnRespond(payload, length);
    target->channel_decRef();
}

void CDvrDevice::EndSnapshot(CDvrChannel *channel)
{
    CDvrChannel *ended = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_snapMutex);
        if (channel && m_snapshot == channel)
            ended = std::exchange(m_snapshot, nullptr);
    }
    if (ended)
        ended->channel_decRef();
}

// A call while a thread is held returns 0 and keeps the old period; -1 means that no thread could
// be created.
int CDvrDevice::StartHeartbeatThread(unsigned long period_ms)
{
    std::lock_guard<std::mutex> lock(m_heartbeatMutex);
    if (m_heartbeatThread.joinable())
        return 0;
    m_heartbeatStop = false;
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        m_heartbeatThread = std::thread([this, end, period_ms] {
            HeartbeatLoop(period_ms);
            end->Mark();
        });
    } catch (...) {
        return -1;
    }
    m_heartbeatEnd = std::move(end);
    return 0;
}

void CDvrDevice::StopHeartbeatThread()
{
    std::thread thread;
    std::shared_ptr<KQ_LIB::CThreadEnd> end;
    {
        std::lock_guard<std::mutex> lock(m_heartbeatMutex);
        m_heartbeatStop = true;
        m_heartbeatWake.notify_all();
        // Moved out so that the join runs without the mutex, which the loop needs to leave its
        // wait. A second stop finds no thread and returns.
        thread = std::move(m_heartbeatThread);
        end = std::move(m_heartbeatEnd);
    }
    if (thread.joinable())
        KQ_LIB::JoinWithin(thread, std::move(end), 10000);
}

// Wakes every half period and sends on every other wake-up. With period_ms 10000, step 0 sends at
// about 5 seconds, step 1 skips at 10 and step 2 sends at 15, so the first heartbeat comes after
// half a period.
void CDvrDevice::HeartbeatLoop(unsigned long period_ms)
{
    std::unique_lock<std::mutex> lock(m_heartbeatMutex);
    const auto half = std::chrono::milliseconds(period_ms / 2);
    unsigned int step = 0;
    while (!m_heartbeatWake.wait_for(lock, half, [this] { return m_heartbeatStop; })) {
        if (step++ % 2 != 0)
            continue;
        // With the mutex free during the send, a stop can set its flag meanwhile; wait_for tests
        // the flag before it sleeps again.
        lock.unlock();
        SendHeartbeat();
        lock.lock();
    }
}
