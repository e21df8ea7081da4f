/*
 * Plays recordings from a device, by time range or by file, and hands them to the application as
 * raw bytes or as cut frames. Start opens a file channel whose data function fills the session's
 * buffer, starts a delivery thread that empties it, lists the session and only then asks the
 * device to send. Pause, speed and seek calls find the session by handle and run one at a time
 * under its opMutex. Each way of ending a listed playback goes through Stop, which releases the
 * receiving side first, then the channel, then the callbacks and the thread.
 */
#include "session/PlayBack.h"

#include "session/ChannelParams.h"
#include "session/ControlReply.h"
#include "session/DeliveryGate.h"
#include "session/DvrDevice.h"
#include "session/DvrDownLoadChannel.h"
#include "session/NetPlayBackBuffer.h"
#include "session/PacketInfo.h"
#include "session/RecordTime.h"

#include <chunksieve/ChunkSieve.h>
#include <mortar/ThreadReaper.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kControlWait_ms = 5000;
constexpr unsigned long kThreadStopWait_ms = 10000;
constexpr int kBlock = 1024;
// A pass delivers at most 11 * 1024 = 11264 bytes before the thread looks again at the end of the
// file.
constexpr int kBlocksPerPass = 11;
constexpr auto kIdle = std::chrono::milliseconds(5);
// The channel could not send a speed or seek request.
constexpr int kErrNotSent = -10007;
constexpr int kErrPauseNotSent = -11500;

} // namespace

// The delivery thread holds its own shared_ptr, so a session outlives Stop until that thread has
// let go of it.
struct CPlayBack::Session {
    ~Session()
    {
        // A thread nobody joined (its own last reference ended it) is never
        // destroyed joinable.
        if (thread.joinable())
            KQ_LIB::RetireThread(std::move(thread), threadEnd);
        // The parser is freed here and not in Stop, because Stop may return while a retired or
        // slow delivery thread is still cutting frames.
        CHUNK_SIEVE_Destroy(parser);
        if (device)
            device->device_DecRef();
    }

    // Runs a callback of the caller unless the playback is stopping.
    template <class Body>
    bool Call(Body body)
    {
        // Neither opMutex nor the buffer's lock is held around the body, so a callback may itself
        // pause, seek or stop its playback.
        if (!gate.Enter())
            return false;
        body();
        gate.Leave();
        return true;
    }
    bool Stopping() const { return gate.Closed(); }
    // A pause before the delivery tries again, cut short by the stop.
    void Idle() { gate.WaitForClose(kIdle); }
    CDvrDownLoadChannel *Channel()
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        return channel;
    }

    long handle = 0;
    CDvrDevice *device = nullptr; // referenced
    NET_SDK_FILE_DATA file{};
    bool byTime = false;
    uint32_t recordType = 0;
    NET_SDK_PlayBackDataCallBack data = nullptr;
    NET_SDK_PlayBackFrameCallBack frames = nullptr;
    long user = 0;
    NET_SDK_PosCallBack pos = nullptr;
    long posUser = 0;

    std::mutex opMutex; // seeks, speed, pause and the stop, one at a time
    // Guards the pointer only, for short moments. Locks are taken in the order opMutex, buffer,
    // channelMutex: the buffer's pause function reads the channel with the buffer's lock held, so
    // the buffer must not be called with this one held.
    std::mutex channelMutex;
    CDvrDownLoadChannel *channel = nullptr; // referenced
    std::unique_ptr<CNetPlayBackBuffer> buffer;
    void *parser = nullptr;
    std::atomic<uint64_t> received{0};
    // Set by the receiving thread at the end of the file, cleared by a successful seek;
    // endReported keeps the position callback from being told the same end twice.
    std::atomic<bool> ended{false};
    std::atomic<bool> endReported{false};
    // A seek asks for the parser's reset through this flag, since the delivery thread may be using
    // the parser at that moment.
    std::atomic<bool> parserReset{false};
    int speed = 0;

    std::thread thread;
    KQ_LIB::ThreadEnd threadEnd;
    // A copy, because the id held by the std::thread itself is gone once that is joined or moved
    // away.
    std::thread::id threadId;
    // Around every callback of the caller; closed by the stop.
    CDeliveryGate gate;
};

namespace {

using Session = CPlayBack::Session;

// Data of the device, on the file connection's thread.
int PlayBackDataFunc(CDvrChannel *, unsigned char *data, int length, int *, void *user)
{
    auto *s = static_cast<Session *>(user);
    if (!s)
        return -1;
    if (length == -1) {
        // One file per playback: its end is the end.
        s->ended.store(true);
        return 1;
    }
    s->received.fetch_add(static_cast<uint64_t>(length));
    // AddData may block here until the delivery thread has made room, which holds up the
    // connection's thread; Abort ends the wait and gives 0.
    return s->buffer->AddData(data, length) ? 1 : 0;
}

// Cuts the bytes into frames and offers each; false when the caller's
// callback asked to end.
bool DeliverFrames(Session &s, const uint8_t *bytes, int length)
{
    // Done before new bytes go in, so that half a frame from before a seek is not joined to data
    // from the new position.
    if (s.parserReset.exchange(false))
        CHUNK_SIEVE_Reset(s.parser, 1, 0);
    // Input the parser refuses is offered once more after a reset; what the parser still held is
    // given up for it.
    if (!CHUNK_SIEVE_InputData(s.parser, bytes, static_cast<unsigned>(length))) {
        CHUNK_SIEVE_Reset(s.parser, 1, 0);
        CHUNK_SIEVE_InputData(s.parser, bytes, static_cast<unsigned>(length));
    }
    while (const H264_FRAME_INFO *frame = CHUNK_SIEVE_GetNextFrame(s.parser)) {
        NET_SDK_PACKET_INFO_EX packet;
        FillPacketInfo(*frame, packet);
        for (;;) {
            int result = 1;
            if (!s.Call([&] { result = s.frames(s.handle, &packet, static_cast<unsigned long>(s.user)); }))
                return true; // stopping: the frame is given up
            // Above 0 moves on to the next frame, 0 offers this one again after the idle time,
            // below 0 ends the delivery thread.
            if (result > 0)
                break;
            if (result < 0)
                return false;
            s.Idle(); // not now: the same frame again
        }
    }
    return true;
}

void DeliveryThread(std::shared_ptr<Session> s)
{
    std::vector<uint8_t> block(kBlock);
    bool endThread = false;
    while (!endThread && !s->Stopping()) {
        bool delivered = false;
        for (int i = 0; i < kBlocksPerPass && !endThread; ++i) {
            uint64_t generation = 0;
            const int n = s->buffer->GetData(block.data(), kBlock, &generation);
            if (n <= 0)
                break;
            if (s->data) {
                int result = 0;
                if (!s->Call([&] { result = s->data(s->handle, 0, block.data(), n, s->user); }))
                    break;
                // The block was not consumed, so GetData returns it again on the next pass. If
                // earlier blocks of this pass were accepted, that pass follows without the idle
                // wait.
                if (result == 0)
                    break; // the same bytes again after a pause
                if (result < 0) {
                    endThread = true;
                    break;
                }
                // Carries the generation from GetData: if a seek emptied the buffer during the
                // callback, the count is ignored and no bytes of the new position are lost.
                s->buffer->DecDataLength(n, generation);
            } else {
                // Consumed before parsing, because a frame callback that answers 0 is given the
                // cut frame again, not these bytes.
                s->buffer->DecDataLength(n, generation);
                if (s->frames && !DeliverFrames(*s, block.data(), n))
                    endThread = true;
            }
            delivered = true;
        }
        // Everything of the file delivered: its end is told once.
        if (!endThread && s->ended.load() && !s->endReported.load() && s->buffer->GetSize() == 0) {
            s->endReported.store(true);
            if (s->pos) {
                const long size = s->byTime ? 0 : s->file.size;
                s->Call([&] { s->pos(s->handle, size, -1, s->posUser); });
            }
        }
        if (!delivered && !endThread)
            s->Idle();
    }
    s->threadEnd->Mark();
}

// Tells the device to stop, closes the channel, ends the callbacks and the
// thread.
void Stop(const std::shared_ptr<Session> &s)
{
    // A receiving thread waiting for room in the buffer lets go.
    s->buffer->Abort();
    {
        std::lock_guard<std::mutex> op(s->opMutex);
        CDvrDownLoadChannel *channel;
        {
            std::lock_guard<std::mutex> lock(s->channelMutex);
            // Emptying the pointer under the lock makes this call the only one that closes the
            // channel; a later WithChannel finds null and reports an invalid handle.
            channel = std::exchange(s->channel, nullptr);
        }
        if (channel) {
            receivedata_s slot;
            afk_control_channel_param_s param;
            param.callback = ControlStoreResultFunc;
            param.user = &slot;
            param.kind = kControlFile;
            param.channel = channel->File().channel;
            param.fileAction = 1;
            param.file = channel->File();
            param.closePlayOf = channel;
            // The stop request goes out while the file channel is still open. Its result is not
            // looked at, since the channel is closed either way.
            if (CDvrChannel *control = s->device->device_open_channel(kKindControl, &param))
                AwaitControl(control, slot, kControlWait_ms);
            channel->channel_close();
            channel->channel_decRef();
        }
    }
    s->gate.Close();
    if (s->thread.joinable()) {
        // A callback that stops its own playback runs on the delivery thread, which cannot join
        // itself; the thread is handed to the reaper instead.
        if (std::this_thread::get_id() == s->threadId)
            KQ_LIB::RetireThread(std::move(s->thread), s->threadEnd);
        else
            KQ_LIB::JoinWithin(s->thread, s->threadEnd, kThreadStopWait_ms);
    }
}

} // namespace

CPlayBack::~CPlayBack()
{
    m_sessions.StopOfDevice(nullptr, Stop);
}

long CPlayBack::Start(const std::shared_ptr<Session> &s, CDvrDevice *device, int &error)
{
    if (!CDvrDevice::TakeRef(device, error))
        return 0;
    // Set only once the reference is taken, so the destructor gives back exactly what was
    // acquired, also on the early returns below.
    s->device = device;
    s->handle = m_sessions.NextHandle();
    s->parser = CHUNK_SIEVE_Create(0, 0);
    Session *raw = s.get();
    // The buffer must exist before the channel opens, as the data function writes to it. The
    // lambda holds a raw pointer because the session owns the buffer; a shared_ptr would form a
    // cycle and the session would never be freed.
    s->buffer = std::make_unique<CNetPlayBackBuffer>([raw](bool pause) {
        CDvrDownLoadChannel *channel = raw->Channel();
        return channel && channel->channel_pause(pause) == 1;
    });
    if (!s->parser) {
        error = NET_SDK_ERR_NO_MEMORY;
        return 0;
    }

    afk_download_channel_param_s param;
    param.callback = PlayBackDataFunc;
    param.user = raw;
    param.file = s->file;
    param.byTime = s->byTime ? 1 : 0;
    param.recordType = s->recordType;
    // Preset, so that a channel that fails to open without giving a reason still yields an error.
    int openError = NET_SDK_ERR_OPEN_CHANNEL;
    param.error = &openError;
    auto *channel = static_cast<CDvrDownLoadChannel *>(device->device_open_channel(kKindPlayback, &param));
    if (!channel) {
        error = openError;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(s->channelMutex);
        s->channel = channel;
    }
    s->threadEnd = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        s->thread = std::thread(DeliveryThread, s);
        // Stored before the session is listed, so a callback that stops its playback by handle is
        // recognised as running on this thread.
        s->threadId = s->thread.get_id();
    } catch (...) {
        // The session is not listed yet, so it is stopped directly and not through its handle.
        Stop(s);
        error = NET_SDK_ERR_NO_MEMORY;
        return 0;
    }
    m_sessions.Add(s);

    receivedata_s slot;
    afk_control_channel_param_s control;
    control.callback = ControlStoreResultFunc;
    control.user = &slot;
    control.kind = kControlFile;
    control.channel = s->file.channel;
    control.fileAction = 0;
    control.byTime = param.byTime;
    control.recordType = s->recordType;
    control.file = s->file;
    // The device is asked to send last, when channel, buffer, thread and list entry are all ready
    // for the data. If it refuses or does not answer in time, the listed session is taken down
    // again by its handle.
    CDvrChannel *opened = device->device_open_channel(kKindControl, &control);
    const int result = opened ? AwaitControl(opened, slot, kControlWait_ms) : NET_SDK_ERR_OPEN_CHANNEL;
    if (result != 0) {
        m_sessions.StopHandle(s->handle, Stop);
        error = result;
        return 0;
    }
    return s->handle;
}

long CPlayBack::PlayBackByTime(CDvrDevice *device, const NET_SDK_FINDINFO &find,
                               NET_SDK_PlayBackDataCallBack data, long user, NET_SDK_PosCallBack pos,
                               long posUser, int &error)
{
    // A user value of 0 is refused like a missing callback; ByName has the same rule.
    if (!data || user == 0) {
        error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    auto s = std::make_shared<Session>();
    s->byTime = true;
    s->recordType = static_cast<uint32_t>(find.recordType);
    s->file.channel = find.channel;
    // There is no real file, so a name is made from channel and start time; channel 3 gives a name
    // beginning with "03_". The size stays 0.
    std::snprintf(s->file.name, sizeof s->file.name, "%02d_%04d-%02d-%02d %02d:%02d:%02d", find.channel,
                  find.start.year, find.start.month, find.start.day, find.start.hour, find.start.minute,
                  find.start.second);
    s->file.start = ToSystemTime(find.start);
    s->file.end = ToSystemTime(find.end);
    s->data = data;
    s->user = user;
    s->pos = pos;
    s->posUser = posUser;
    return Start(s, device, error);
}

long CPlayBack::ByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                       NET_SDK_PlayBackDataCallBack data, NET_SDK_PlayBackFrameCallBack frames, long user,
                       int &error)
{
    if (!file || (!data && !frames) || user == 0) {
        error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    auto s = std::make_shared<Session>();
    s->file = *file;
    // The name comes from the caller and may fill the whole array, so its last byte is forced to
    // zero.
    s->file.name[sizeof s->file.name - 1] = '\0';
    s->data = data;
    s->frames = frames;
    s->user = user;
    s->pos = pos;
    s->posUser = user;
    return Start(s, device, error);
}

long CPlayBack::PlayBackByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                               NET_SDK_PlayBackDataCallBack data, long user, int &error)
{
    return ByName(device, file, pos, data, nullptr, user, error);
}

long CPlayBack::PlayBackByName_Ex(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                                  NET_SDK_PlayBackFrameCallBack frames, long user, int &error)
{
    return ByName(device, file, pos, nullptr, frames, user, error);
}

int CPlayBack::StopPlayBack(long handle)
{
    // Taking the session out of the list means that of two concurrent stops only one runs Stop.
    auto s = m_sessions.Take(handle);
    if (!s) {
        // A logout or a lost connection stops it now: done once that stop is.
        const bool leaving = m_sessions.AwaitLeaving(
            handle, [](const Session &l) { return std::this_thread::get_id() == l.threadId; });
        return leaving ? 0 : NET_SDK_ERR_INVALID_HANDLE;
    }
    m_sessions.StopTaken(s, Stop);
    return 0;
}

int CPlayBack::PausePlayBack(long handle, bool pause)
{
    return WithChannel(handle, [&](Session &s, CDvrDownLoadChannel &) {
        // Through the buffer: the device stays paused while it is full too.
        const bool sent = pause ? s.buffer->Pause(CNetPlayBackBuffer::kCaller)
                                : s.buffer->Resume(CNetPlayBackBuffer::kCaller);
        return sent ? 0 : kErrPauseNotSent;
    });
}

template <class Body>
int CPlayBack::WithChannel(long handle, Body body)
{
    auto s = m_sessions.Find(handle);
    if (!s)
        return NET_SDK_ERR_INVALID_HANDLE;
    // Held for the whole body, so Stop cannot close and release the channel while it is in use.
    std::lock_guard<std::mutex> op(s->opMutex);
    CDvrDownLoadChannel *channel = s->Channel();
    if (!channel)
        return NET_SDK_ERR_INVALID_HANDLE;
    return body(*s, *channel);
}

int CPlayBack::FastPlayBack(long handle, int direction, int level)
{
    return WithChannel(handle, [&](Session &s, CDvrDownLoadChannel &channel) {
        // Any direction other than 1 means slower.
        const bool faster = direction == 1;
        if (channel.channel_set_info(faster ? kInfoFaster : kInfoSlower, &level) != 1)
            return kErrNotSent;
        s.speed = faster ? level : -level;
        return 0;
    });
}

int CPlayBack::SeekPlayBack(long handle, unsigned value, bool byPercent)
{
    return WithChannel(handle, [&](Session &s, CDvrDownLoadChannel &channel) {
        if (s.byTime)
            return -11001;
        // After the end the file is asked for again before the seek.
        if (s.ended.load())
            channel.channel_set_info(kInfoStartAgain, nullptr);
        // Holds the device during the seek and keeps kFull, when Reset clears it, from sending a
        // resume too early.
        s.buffer->Pause(CNetPlayBackBuffer::kSeek);
        DownloadSeek seek{value, byPercent};
        const int sent = channel.channel_set_info(kInfoSeek, &seek);
        int result;
        if (sent == 1) {
            // Cleared before Reset, or the delivery thread could take the emptied buffer for the
            // end of the file and report it.
            s.ended.store(false);
            s.endReported.store(false);
            s.buffer->Reset();
            s.received.store(0);
            s.parserReset.store(true);
            result = 0;
        } else {
            // A negative result means the position was refused, any other failure that the request
            // was not sent. Buffer and parser are untouched then, so playback goes on from where
            // it was.
            result = sent < 0 ? NET_SDK_ERR_INVALID_ARG : kErrNotSent;
        }
        // Reached on success and on failure alike. The device runs on only if the caller has not
        // paused it and the buffer is not full.
        s.buffer->Resume(CNetPlayBackBuffer::kSeek);
        return result;
    });
}

// Codes 0 and 1 pause and resume, 2 seeks to a position, 3 and 4 play faster and slower, 5 seeks
// by percent. The result is 0 even for an unknown handle.
int CPlayBack::PlayBackControl(long handle, long code, long value)
{
    // The caller learns nothing of the step: a control that cannot be carried
    // out (a seek of a playback by time, an unknown code) leaves the stream
    // as it was, and the stream goes on.
    switch (code) {
    case 0:
        PausePlayBack(handle, true);
        break;
    case 1:
        PausePlayBack(handle, false);
        break;
    case 2:
        // A negative value would turn into a huge position in the cast: -1 becomes 4294967295.
        if (value >= 0)
            SeekPlayBack(handle, static_cast<unsigned>(value), false);
        break;
    case 3:
        FastPlayBack(handle, 1, static_cast<int>(value));
        break;
    case 4:
        FastPlayBack(handle, 0, static_cast<int>(value));
        break;
    case 5:
        // Only 1 to 99 percent are passed on; 0 and 100 do nothing.
        if (value >= 1 && value <= 99)
            SeekPlayBack(handle, static_cast<unsigned>(value), true);
        break;
    default:
        break;
    }
    return 0;
}

// Part of a device's logout. It uses the same Stop as StopPlayBack, so it may wait for the
// device's reply and for a running delivery thread.
int CPlayBack::CloseChannelOfDevice(CDvrDevice *device)
{
    m_sessions.StopOfDevice(device, Stop);
    return 0;
}
