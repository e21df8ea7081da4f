#include "session/RealPlay.h"

#include "Log.h"
#include "session/ControlReply.h"
#include "session/DvrDevice.h"
#include "session/DvrMediaChannel.h"

#include <chunksieve/ChunkSieve.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kStartWait_ms = 5000;
constexpr int kP2PStartWait_ms = 10000;

int FrameKind(const H264_FRAME_INFO &frame)
{
    if (frame.nType == CHUNK_SIEVE_FRAME_AUDIO)
        return NET_SDK_FRAME_AUDIO;
    if (frame.nType != CHUNK_SIEVE_FRAME_VIDEO)
        return NET_SDK_FRAME_OTHER;
    switch (frame.nSubType) {
    case CHUNK_SIEVE_VIDEO_KEY:
        return NET_SDK_FRAME_VIDEO_KEY;
    case CHUNK_SIEVE_VIDEO_PREDICTED:
        return NET_SDK_FRAME_VIDEO_P;
    case CHUNK_SIEVE_VIDEO_BIDIRECTIONAL:
        return NET_SDK_FRAME_VIDEO_B;
    default:
        return NET_SDK_FRAME_OTHER;
    }
}

void FillPacket(const H264_FRAME_INFO &frame, NET_SDK_PACKET_INFO_EX &packet)
{
    std::memset(&packet, 0, sizeof packet);
    packet.frameKind = FrameKind(frame);
    packet.frame = frame.pHeader;
    packet.frameLength = static_cast<unsigned int>((frame.pPayload - frame.pHeader) + frame.nLength);
    packet.payload = frame.pPayload;
    packet.payloadLength = static_cast<int>(frame.nLength);
    packet.year = static_cast<int>(frame.nYear);
    packet.month = static_cast<int>(frame.nMonth);
    packet.day = static_cast<int>(frame.nDay);
    packet.hour = static_cast<int>(frame.nHour);
    packet.minute = static_cast<int>(frame.nMinute);
    packet.second = static_cast<int>(frame.nSecond);
    packet.timeStamp = static_cast<unsigned int>(frame.nTimeStamp);
    packet.frameSequence = frame.nFrameSeq;
    packet.frameRate = frame.nFrameRate;
    packet.width = static_cast<unsigned short>(frame.nWidth);
    packet.height = static_cast<unsigned short>(frame.nHeight);
}

} // namespace

// A raw node has its frame callback null, a frame node its raw callback.
struct CRealPlay::Node {
    NET_SDK_RealDataCallBack raw = nullptr;
    long rawUser = 0;
    NET_SDK_RealDataCallBackEx frame = nullptr;
    unsigned long frameUser = 0;
    std::atomic<bool> removed{false};
};

struct CRealPlay::Session : std::enable_shared_from_this<CRealPlay::Session> {
    Session(CRealPlay &owner, long handle, CDvrDevice *device, int channel, int streamType, int extra)
        : owner(owner), handle(handle), device(device), channelNumber(channel), streamType(streamType),
          extra(extra), parser(CHUNK_SIEVE_Create(0, 0))
    {
    }
    ~Session()
    {
        CHUNK_SIEVE_Destroy(parser);
        if (channel)
            channel->channel_decRef();
        device->device_DecRef();
    }

    CRealPlay &owner;
    const long handle;
    CDvrDevice *const device; // a reference held for the session's life
    const int channelNumber;
    const int streamType;
    const int extra;
    std::atomic<CDvrMediaChannel *> bound{nullptr}; // set once the stream is asked for
    CDvrMediaChannel *channel = nullptr;            // with its table's reference
    // Under the owner's list mutex.
    int openCount = 1;
    bool opening = true;
    bool abandoned = false; // its device logged out while it opened

    std::mutex mutex; // guards nodes and parse
    std::vector<std::shared_ptr<Node>> nodes;
    bool parse = false;
    void *const parser; // used by the delivering thread only
    CDeliveryGate gate;
};

CRealPlay::~CRealPlay()
{
    CloseAll();
}

CRealPlay::SessionPtr CRealPlay::FindLocked(long handle) const
{
    for (const SessionPtr &session : m_sessions)
        if (session->handle == handle && !session->opening)
            return session;
    return nullptr;
}

long CRealPlay::StartRealPlay(CDvrDevice *device, int channel, int streamType, int extra, int wait_ms,
                              int *error)
{
    int ignored;
    int &failure = error ? *error : ignored;
    failure = 0;
    if (!device || !device->device_AddRef()) {
        failure = NET_SDK_ERR_INVALID_HANDLE;
        return 0;
    }
    SessionPtr session;
    {
        std::unique_lock<std::mutex> lock(m_listMutex);
        for (;;) {
            auto same = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const SessionPtr &s) {
                return s->device == device && s->channelNumber == channel && s->streamType == streamType;
            });
            if (same == m_sessions.end())
                break;
            if ((*same)->opening) {
                m_openEnded.wait(lock);
                continue;
            }
            ++(*same)->openCount;
            device->device_DecRef();
            return (*same)->handle;
        }
        session = std::make_shared<Session>(*this, m_nextHandle.fetch_add(1), device, channel, streamType, extra);
        if (!session->parser) {
            failure = NET_SDK_ERR_NO_MEMORY;
            return 0;
        }
        m_sessions.push_back(session);
    }
    if (device->IsP2P())
        wait_ms = kP2PStartWait_ms;
    else if (wait_ms <= 0)
        wait_ms = kStartWait_ms;
    failure = Open(*session, wait_ms);
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session->opening = false;
        if (failure == 0 && session->abandoned)
            failure = NET_SDK_ERR_INVALID_HANDLE;
        if (failure != 0)
            m_sessions.remove(session);
        m_openEnded.notify_all();
    }
    if (failure != 0) {
        Close(*session);
        return 0;
    }
    return session->handle;
}

int CRealPlay::Open(Session &session, int wait_ms)
{
    afk_media_channel_param_s media;
    media.callback = MonitorFunc;
    media.user = &session;
    media.channel = session.channelNumber;
    media.streamType = static_cast<uint32_t>(session.streamType);
    media.extra = static_cast<uint32_t>(session.extra);
    media.wait_ms = wait_ms;
    CDvrChannel *opened = session.device->device_open_channel(kKindLive, &media);
    if (!opened)
        return media.error != 0 ? media.error : NET_SDK_ERR_OPEN_CHANNEL;
    session.channel = static_cast<CDvrMediaChannel *>(opened);
    // From here on the stream's packets are delivered.
    session.bound.store(session.channel);

    receivedata_s slot;
    afk_control_channel_param_s control;
    control.callback = ControlStoreResultFunc;
    control.user = &slot;
    control.channel = session.channelNumber;
    control.kind = kControlLive;
    control.value[0] = static_cast<uint32_t>(session.streamType);
    control.value[1] = static_cast<uint32_t>(session.extra);
    CDvrChannel *request = session.device->device_open_channel(kKindControl, &control);
    if (!request)
        return NET_SDK_ERR_OPEN_CHANNEL;
    return AwaitControl(request, slot, wait_ms);
}

int CRealPlay::Close(Session &session)
{
    session.gate.Close();
    if (!session.channel)
        return 0;
    return session.channel->channel_close() ? 0 : NET_SDK_ERR_CLOSE_CHANNEL;
}

int CRealPlay::StopRealPlay(long handle)
{
    SessionPtr session;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session = FindLocked(handle);
        if (!session)
            return NET_SDK_ERR_INVALID_HANDLE;
        if (--session->openCount > 0)
            return 0;
        session->openCount = 0;
        {
            std::lock_guard<std::mutex> nodes(session->mutex);
            if (!session->nodes.empty())
                return 0; // stays open until its callbacks are removed
        }
        m_sessions.remove(session);
    }
    return Close(*session);
}

int CRealPlay::PauseRealPlay(long handle, bool pause)
{
    SessionPtr session;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session = FindLocked(handle);
    }
    if (!session)
        return NET_SDK_ERR_INVALID_HANDLE;
    return session->channel->channel_pause(pause) ? 0 : NET_SDK_ERR_CLOSE_CHANNEL;
}

int CRealPlay::AddNode(long handle, const std::shared_ptr<Node> &node)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    SessionPtr session = FindLocked(handle);
    if (!session)
        return NET_SDK_ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> nodes(session->mutex);
    session->nodes.push_back(node);
    if (node->frame)
        session->parse = true;
    return 0;
}

template <class Match>
int CRealPlay::RemoveNode(long handle, Match match)
{
    SessionPtr session;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session = FindLocked(handle);
        if (!session)
            return NET_SDK_ERR_INVALID_HANDLE;
        std::lock_guard<std::mutex> nodes(session->mutex);
        auto it = std::find_if(session->nodes.begin(), session->nodes.end(),
                               [&](const std::shared_ptr<Node> &n) { return match(*n); });
        if (it == session->nodes.end())
            return 0;
        (*it)->removed.store(true);
        session->nodes.erase(it);
    }
    // A delivery on another thread may still hold the node: once this has
    // returned, it is called no more.
    session->gate.WaitForOthers();
    return 0;
}

int CRealPlay::SetRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback, long user)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    auto node = std::make_shared<Node>();
    node->raw = callback;
    node->rawUser = user;
    return AddNode(handle, node);
}

int CRealPlay::SetRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback, unsigned long user)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    auto node = std::make_shared<Node>();
    node->frame = callback;
    node->frameUser = user;
    return AddNode(handle, node);
}

int CRealPlay::DelRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return RemoveNode(handle, [callback](const Node &n) { return n.raw == callback; });
}

int CRealPlay::DelRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return RemoveNode(handle, [callback](const Node &n) { return n.frame == callback; });
}

int CRealPlay::CloseChannelOfDevice(CDvrDevice *device)
{
    std::list<SessionPtr> closing;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if ((*it)->device != device) {
                ++it;
            } else if ((*it)->opening) {
                (*it)->abandoned = true;
                ++it;
            } else {
                closing.push_back(*it);
                it = m_sessions.erase(it);
            }
        }
    }
    int result = 0;
    for (const SessionPtr &session : closing) {
        {
            std::lock_guard<std::mutex> nodes(session->mutex);
            for (const auto &node : session->nodes)
                node->removed.store(true);
            session->nodes.clear();
        }
        if (Close(*session) != 0)
            result = NET_SDK_ERR_CLOSE_CHANNEL;
    }
    return result;
}

void CRealPlay::CloseAll()
{
    for (;;) {
        CDvrDevice *device = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            for (const SessionPtr &session : m_sessions)
                if (!session->opening) {
                    device = session->device;
                    break;
                }
        }
        if (!device)
            return;
        CloseChannelOfDevice(device);
    }
}

int CRealPlay::MonitorFunc(CDvrChannel *channel, unsigned char *data, int length, int *, void *user)
{
    auto *session = static_cast<Session *>(user);
    if (!session || !data || length < 0)
        return -1;
    // The session outlives its channel's callbacks; a stop from inside one
    // leaves it to this delivery to let go of it.
    const SessionPtr self = session->shared_from_this();
    // A stream with no callback yet waits a moment for its first one.
    for (int i = 0; i < 5; ++i) {
        {
            std::lock_guard<std::mutex> lock(session->mutex);
            if (!session->nodes.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    auto *bound = session->bound.load();
    if (bound != channel)
        return 1;
    if (!session->gate.Enter())
        return 1;
    session->owner.Deliver(*session, bound, data, length);
    session->gate.Leave();
    return 1;
}

void CRealPlay::Deliver(Session &session, CDvrMediaChannel *, unsigned char *data, int length)
{
    std::vector<std::shared_ptr<Node>> nodes;
    bool parse;
    {
        std::lock_guard<std::mutex> lock(session.mutex);
        nodes = session.nodes;
        parse = session.parse;
    }
    const long handle = session.handle;
    for (const auto &node : nodes) {
        if (node->raw && !node->removed.load()) {
            node->raw(handle, 0, data, length, node->rawUser);
            if (session.gate.Closed())
                return;
        }
    }
    if (!parse)
        return;
    if (!CHUNK_SIEVE_InputData(session.parser, data, static_cast<unsigned>(length))) {
        if (m_parserLosses.fetch_add(1) == 0)
            LcLog("live stream %ld: the frame parser refused a packet; its frames are lost", handle);
        return;
    }
    while (const H264_FRAME_INFO *frame = CHUNK_SIEVE_GetNextFrame(session.parser)) {
        NET_SDK_PACKET_INFO_EX packet;
        FillPacket(*frame, packet);
        {
            std::lock_guard<std::mutex> lock(session.mutex);
            nodes = session.nodes;
        }
        for (const auto &node : nodes) {
            if (node->frame && !node->removed.load()) {
                node->frame(handle, &packet, node->frameUser);
                if (session.gate.Closed())
                    return;
            }
        }
    }
}
