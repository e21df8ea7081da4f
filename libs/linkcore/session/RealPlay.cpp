/*
 * Opens live streams, shares each among callers that ask for the same device, channel and stream
 * type, and feeds its packets to a live session. StartRealPlay lists the session as opening, opens
 * the media channel and asks for the stream without the list lock, then makes it available or
 * removes it. Packets enter through MonitorFunc and go on to the session's Deliver. m_listMutex
 * guards the list, the open counts and the opening state, while shared pointers keep a session
 * alive for calls and deliveries that outlast its listing.
 */
#include "session/RealPlay.h"

#include "session/ControlReply.h"
#include "session/DvrDevice.h"
#include "session/DvrMediaChannel.h"
#include "session/FamilyList.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kStartWait_ms = 5000;
constexpr int kP2PStartWait_ms = 10000;

} // namespace

// One stream, owned jointly by the list, the calls at work on it and the deliveries in progress.
// The last owner to let go runs the destructor, which gives up the channel before the device.
struct CRealPlay::Session : std::enable_shared_from_this<CRealPlay::Session> {
    Session(CRealPlay &owner, long handle, CDvrDevice *device, int channel, int streamType, int extra)
        : device(device), channelNumber(channel), streamType(streamType), extra(extra),
          live(handle, &owner.m_parserLosses)
    {
    }
    ~Session()
    {
        if (channel)
            channel->channel_decRef();
        device->device_DecRef();
    }
    long Handle() const { return live.Handle(); }

    CDvrDevice *const device; // a reference held for the session's life
    const int channelNumber;
    const int streamType;
    const int extra;
    // Atomic because MonitorFunc may already run for the new channel while Open is still storing
    // it.
    std::atomic<CDvrMediaChannel *> bound{nullptr}; // set once the stream is asked for
    CDvrMediaChannel *channel = nullptr;            // with its table's reference
    // Under the owner's list mutex.
    int openCount = 1;
    bool opening = true;
    bool abandoned = false; // its device logged out while it opened
    CLiveSession live;
};

CRealPlay::~CRealPlay()
{
    CloseAll();
}

CRealPlay::SessionPtr CRealPlay::FindLocked(long handle) const
{
    // The caller holds m_listMutex. Sessions still opening are passed over, so stop, pause and
    // callback calls do not meet one whose channel is not yet set.
    for (const SessionPtr &session : m_sessions)
        if (session->Handle() == handle && !session->opening)
            return session;
    return nullptr;
}

CRealPlay::SessionPtr CRealPlay::Find(long handle) const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return FindLocked(handle);
}

long CRealPlay::StartRealPlay(CDvrDevice *device, int channel, int streamType, int extra, int wait_ms,
                              int *error)
{
    int ignored;
    int &failure = error ? *error : ignored;
    failure = 0;
    if (!CDvrDevice::TakeRef(device, failure))
        return 0;
    SessionPtr session;
    {
        std::unique_lock<std::mutex> lock(m_listMutex);
        for (;;) {
            // The extra value is not compared, so a later caller joins the stream as the first one
            // opened it.
            auto same = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const SessionPtr &s) {
                return s->device == device && s->channelNumber == channel && s->streamType == streamType;
            });
            if (same == m_sessions.end())
                break;
            if ((*same)->opening) {
                // The wait releases the lock, so the search starts over afterwards. If the opening
                // failed, its session is gone and this caller opens its own.
                m_openEnded.wait(lock);
                continue;
            }
            ++(*same)->openCount;
            // The shared session has its own device reference, so the one taken above is given
            // back.
            device->device_DecRef();
            return (*same)->Handle();
        }
        session = std::make_shared<Session>(*this, m_nextHandle.fetch_add(1), device, channel, streamType, extra);
        if (!session->live.Valid()) {
            failure = NET_SDK_ERR_NO_MEMORY;
            // The session is not listed yet, so returning destroys it, and its destructor gives
            // the device reference back.
            return 0;
        }
        m_sessions.push_back(session);
    }
    if (device->IsP2P())
        wait_ms = kP2PStartWait_ms;
    else if (wait_ms <= 0)
        wait_ms = kStartWait_ms;
    // Run without the list lock, because an opening can last seconds and would hold up calls on
    // other streams. The opening flag makes callers for the same stream wait meanwhile.
    failure = Open(*session, wait_ms);
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session->opening = false;
        // A logout during the opening turns even a successful Open into a failure, so the caller
        // gets no handle for it.
        if (failure == 0 && session->abandoned)
            failure = NET_SDK_ERR_INVALID_HANDLE;
        if (failure != 0)
            m_sessions.remove(session);
        m_openEnded.notify_all();
    }
    if (failure != 0) {
        // Undoes whatever Open completed: a media channel that opened before the control request
        // failed is closed here, and its reference goes with the session.
        Close(*session);
        return 0;
    }
    return session->Handle();
}

int CRealPlay::Open(Session &session, int wait_ms)
{
    afk_media_channel_param_s media;
    media.callback = MonitorFunc;
    media.user = &session;
    media.channel = session.channelNumber;
    media.streamType = static_cast<uint32_t>(session.streamType);
    media.extra = static_cast<uint32_t>(session.extra);
    // Both steps get the full time: with 5000, the media channel is given 5000 ms and the control
    // answer another 5000.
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
    // The callback is handed a pointer into this stack frame, so the control request must be
    // finished before Open returns.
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
    // Deliveries end before the channel closes. The channel's reference is left to the destructor,
    // since a call such as PauseRealPlay may still be using the session.
    session.live.Close();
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
        // Two starts need two stops: the count goes 2, 1, 0. If callbacks keep the session listed,
        // a further stop takes it to -1 and back to 0 here, and a new start raises it to 1.
        session->openCount = 0;
        if (session->live.HasCallbacks())
            return 0; // stays open until its callbacks are removed
        m_sessions.remove(session);
    }
    return Close(*session);
}

int CRealPlay::PauseRealPlay(long handle, bool pause)
{
    const SessionPtr session = Find(handle);
    if (!session)
        return NET_SDK_ERR_INVALID_HANDLE;
    return session->channel->channel_pause(pause) ? 0 : NET_SDK_ERR_CLOSE_CHANNEL;
}

// Callbacks are added while the session is listed; a removal waits for
// deliveries outside the list's lock.
template <class Action>
int CRealPlay::WithSession(long handle, bool underListLock, Action action)
{
    SessionPtr session;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        session = FindLocked(handle);
        // StopRealPlay checks for callbacks under this same lock, so an added callback either
        // keeps the session open or finds it already unlisted and gets -10003.
        if (session && underListLock) {
            action(*session);
            return 0;
        }
    }
    if (!session)
        return NET_SDK_ERR_INVALID_HANDLE;
    // A removal can wait for a callback that is itself calling StopRealPlay or the like; holding
    // the list lock here would block both.
    action(*session);
    return 0;
}

int CRealPlay::SetRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback, long user)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return WithSession(handle, true, [&](Session &s) { s.live.AddRaw(callback, user); });
}

int CRealPlay::SetRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback, unsigned long user)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return WithSession(handle, true, [&](Session &s) { s.live.AddFrame(callback, user); });
}

int CRealPlay::DelRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return WithSession(handle, false, [&](Session &s) { s.live.RemoveRaw(callback); });
}

int CRealPlay::DelRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback)
{
    if (!callback)
        return NET_SDK_ERR_INVALID_ARG;
    return WithSession(handle, false, [&](Session &s) { s.live.RemoveFrame(callback); });
}

int CRealPlay::CloseChannelOfDevice(CDvrDevice *device)
{
    int result = 0;
    for (const SessionPtr &session : TakeEntriesOfDevice(m_listMutex, m_sessions, device)) {
        session->live.ClearCallbacks();
        // A failure is remembered but does not end the loop, so the remaining streams are closed
        // too.
        if (Close(*session) != 0)
            result = NET_SDK_ERR_CLOSE_CHANNEL;
    }
    return result;
}

void CRealPlay::CloseAll()
{
    CloseChannelOfDevice(nullptr);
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
    for (int i = 0; i < 5 && !session->live.HasCallbacks(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    // Compared after the wait of about 250 microseconds, which also gives Open time to store a
    // channel just opened. Packets that come before that are dropped, yet still answered with 1.
    if (session->bound.load() != channel)
        return 1;
    session->live.Deliver(data, length);
    return 1;
}
