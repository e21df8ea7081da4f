// The exported port API: ports, sources, play control, sound and snapshots.
// Each call guards its port, takes its own hold on the object it uses and
// never waits for a port's thread while holding the port lock.

#include "FrameDeck.h"

#include "Callback.h"
#include "DataManager.h"
#include "Display.h"
#include "EncodePic.h"
#include "PlayManager.h"
#include "Player.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace framedeck;

namespace {

// The longest that PLAY_SDK_CatchPic holds up its caller when there is no picture yet.
constexpr unsigned kCatchPicWaitMs = 3000;

CPlayManager &Registry()
{
    return g_PlayManage;
}

// Runs an export's body; an exception (out of memory) becomes its failure.
template <class R, class F>
R NoThrow(R failure, F body)
{
    // An exception must not cross the extern "C" boundary into the host. The type of the failure
    // value fixes the return type, so calls with a 64-bit result name it explicitly.
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The object a guarded call needs: null (with error 2 for a port 0..99) when
// it does not exist.
template <class T>
std::shared_ptr<T> Need(unsigned long port, std::shared_ptr<T> found)
{
    // Passes the caller's own hold through, so the object stays alive during the call even if the
    // port is closed from another thread.
    if (!found)
        Registry().SetLastError(port, PLAY_SDK_ERR_NOT_READY);
    return found;
}

// Only looks the player up. Settings that may come before anything is opened use CreatedPlayer
// instead.
std::shared_ptr<CPlayer> NeedPlayer(unsigned long port)
{
    return Need(port, Registry().Player(port));
}

std::shared_ptr<CDataManager> NeedSource(unsigned long port)
{
    return Need(port, Registry().Source(port));
}

std::shared_ptr<CDisplay> NeedDisplay(unsigned long port)
{
    return Need(port, Registry().Display(port));
}

// Calls fn with the port's player, or gives failure (error 2) without one.
template <class R, class F>
R OnPlayer(unsigned long port, R failure, F fn)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // The result is converted to R, which is how a 64-bit count from the player becomes the
    // unsigned long of some exports.
    return p ? static_cast<R>(fn(*p)) : failure;
}

// The port's player after making sure the port's objects exist.
std::shared_ptr<CPlayer> CreatedPlayer(unsigned long port)
{
    // Lets a host make settings on a port before it opens a file or stream there. A refused port
    // gives null, and no error is set here.
    if (!Registry().CheckPort(port))
        return nullptr;
    return Registry().Player(port);
}

// Holds the port's mutex for the length of a scope. The mutex is found by port number, so callers
// test PortValid first. It is recursive: a thread that already has it may enter another locking
// call for the same port.
class PortLock
{
public:
    explicit PortLock(unsigned long port) : m_lock(Registry().PortLock(port)) { m_lock.Lock(); }
    ~PortLock() { m_lock.UnLock(); }
    PortLock(const PortLock &) = delete;
    PortLock &operator=(const PortLock &) = delete;

private:
    RecursiveMutex &m_lock;
};

// Stops the port (when it plays) and takes its source out, unless the source
// holds the other kind (a stream for CloseFile, a file for CloseStream),
// which is left alone. The port's threads are waited for after the lock is
// released. Null (error 2) without a source.
std::shared_ptr<CDataManager> StopAndTakeSource(unsigned long port, CDataManager::SourceKind kind,
                                                bool &otherKind)
{
    otherKind = false;
    std::shared_ptr<CPlayer> player;
    std::shared_ptr<CDataManager> source;
    {
        // The inner scope ends the lock before Stop is called. A port's thread may be in a host
        // callback that calls an export such as PLAY_SDK_InputData, which needs this lock; waiting
        // for that thread with the lock held would leave both stuck.
        PortLock lock(port);
        source = NeedSource(port);
        if (!source)
            return nullptr;
        const CDataManager::SourceKind held = source->Kind();
        // A source with nothing open passes this test and goes on to be stopped and closed.
        if (held != kind && held != CDataManager::kNone) {
            otherKind = true;
            return source;
        }
        // Player and source leave the registry under one lock, so no other locked call finds one
        // without the other. The local pointers keep both alive for the steps that follow.
        player = Registry().DetachPlayer(port);
        Registry().TakeSource(port);
    }
    // Done before the caller closes the source, so that the read thread is finished with it by
    // then.
    if (player)
        player->Stop();
    return source;
}

// Opens the port's source through open(source), under the port's lock.
template <class F>
int OpenSource(unsigned long port, F open)
{
    // Has to come before the lock, which is looked up by port number.
    if (!PortValid(port))
        return 0;
    return NoThrow(0, [&] {
        PortLock lock(port);
        // The first open on a port sets up its objects, so the source can be fetched right after.
        if (!Registry().CheckPort(port))
            return 0;
        std::shared_ptr<CDataManager> source = Registry().Source(port);
        return source ? open(*source) : 0;
    });
}

// Stops the port and closes its source of kind through close(source); 0
// when the source is of the other kind.
template <class F>
int CloseSource(unsigned long port, CDataManager::SourceKind kind, F close)
{
    if (!PortValid(port))
        return 0;
    return NoThrow(0, [&] {
        bool otherKind = false;
        std::shared_ptr<CDataManager> source = StopAndTakeSource(port, kind, otherKind);
        // By now the port's player has been stopped and the lock released, so close may take its
        // time. With the other kind nothing was stopped or taken out, and the port goes on as
        // before.
        return source && !otherKind ? close(*source) : 0;
    });
}

// The window and message that tell of the file's end (fileEnd) or of a
// changed picture size.
int SetWindowMessage(unsigned long port, bool fileEnd, void *window, unsigned int message)
{
    return NoThrow(0, [&] {
        if (!Registry().CheckPort(port))
            return 0;
        // The window is stored as a plain integer and is not used as a pointer here.
        Registry().SetMessage(port, fileEnd, reinterpret_cast<std::uintptr_t>(window), message);
        return 1;
    });
}

} // namespace

extern "C" {

int PLAY_SDK_GetFileHeadLength(void)
{
    return 128;
}

int PLAY_SDK_GetPort(unsigned long *port)
{
    return Registry().GetPort(port) ? 1 : 0;
}

int PLAY_SDK_FreePort(unsigned long port)
{
    return Registry().FreePort(port) ? 1 : 0;
}

// CPlayer::Start reads the mode when playing begins, so a change on a playing port waits for a
// later start. It does not matter for a file.
int PLAY_SDK_SetStreamOpenMode(unsigned long port, unsigned long mode)
{
    return NoThrow(0, [&] {
        return Registry().CheckPort(port)
                       && Registry().SetStreamOpenMode(port, static_cast<int>(mode))
                   ? 1
                   : 0;
    });
}

int PLAY_SDK_AdjustFluency(unsigned long port, int level)
{
    return NoThrow(0, [&] {
        return Registry().CheckPort(port) && Registry().SetFluencyLevel(port, level) ? 1 : 0;
    });
}

int PLAY_SDK_SetDisplayBuf(unsigned long port, unsigned long count)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CPlayer> p = CreatedPlayer(port);
        // A count outside 6 to 50 is refused, not clamped, and the earlier setting stays. The
        // player hands the count to the graph when it starts, so it is to be set before
        // PLAY_SDK_Play.
        return p && count >= 6 && count <= 50 ? p->SetImgBufCount(static_cast<int>(count)) : 0;
    });
}

int64_t PLAY_SDK_GetDisplayBuf(unsigned long port)
{
    return NoThrow<int64_t>(0, [&]() -> int64_t {
        // Works before anything is opened; a new player answers 6.
        std::shared_ptr<CPlayer> p = CreatedPlayer(port);
        return p ? p->GetImgBufCount() : 0;
    });
}

int PLAY_SDK_SetTimerType(unsigned long port, unsigned long type)
{
    return NoThrow(0, [&] {
        return Registry().CheckPort(port)
                   ? Registry().SetTimerType(port, static_cast<std::int64_t>(type))
                   : 0;
    });
}

// A player whose type has not been set answers by port number: 1 up to port 15, 2 above.
int PLAY_SDK_GetTimerType(unsigned long port, unsigned long *type)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p || !type)
        return 0;
    *type = static_cast<unsigned long>(p->TimerType());
    return 1;
}

int PLAY_SDK_SetFileEndMsg(unsigned long port, void *window, unsigned int message)
{
    return SetWindowMessage(port, true, window, message);
}

int PLAY_SDK_SetImageSizeChangeMsg(unsigned long port, void *window, unsigned int message)
{
    return SetWindowMessage(port, false, window, message);
}

// ---- Files ------------------------------------------------------------

int PLAY_SDK_OpenFile(unsigned long port, const char *path)
{
    return OpenSource(port, [&](CDataManager &source) {
        // Open gives a result code, of which only kFileOpened counts as success.
        return source.Open(path) == CDataManager::kFileOpened ? 1 : 0;
    });
}

// Stops the port first if it plays. On a port that holds a stream it gives 0 and lets the stream
// play on.
int PLAY_SDK_CloseFile(unsigned long port)
{
    return CloseSource(port, CDataManager::kFile, [](CDataManager &source) { return source.Close(); });
}

// In whole seconds; CPlayer::SetPlayTime multiplies the same value by 1000 for its range check.
int64_t PLAY_SDK_GetFileTime(unsigned long port)
{
    std::shared_ptr<CDataManager> s = NeedSource(port);
    return s ? s->GetFileTotalTime() : 0;
}

int64_t PLAY_SDK_GetFileTotalFrames(unsigned long port)
{
    std::shared_ptr<CDataManager> s = NeedSource(port);
    return s ? s->GetTotalFrames() : 0;
}

int PLAY_SDK_GetKeyFramePos(unsigned long port, unsigned long value, unsigned long kind,
                            PLAY_SDK_FRAME_POS *pos)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CDataManager> s = NeedSource(port);
        // The last argument would receive the frame rate, which this call has no place for. Kind 2
        // takes the value as milliseconds, as CPlayer::SetPlayTime uses it.
        return s ? s->GetKeyFramePos(static_cast<std::int64_t>(value), static_cast<int>(kind),
                                     pos, nullptr)
                 : 0;
    });
}

int PLAY_SDK_GetNextKeyFramePos(unsigned long port, unsigned long value, unsigned long kind,
                                PLAY_SDK_FRAME_POS *pos)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CDataManager> s = NeedSource(port);
        return s ? s->GetNextKeyFramePos(static_cast<std::int64_t>(value), static_cast<int>(kind),
                                         pos)
                 : 0;
    });
}

int PLAY_SDK_GetRefValue(unsigned long port, unsigned char *buffer, unsigned long *length)
{
    std::shared_ptr<CDataManager> s = NeedSource(port);
    return s ? s->GetIndexInfo(buffer, length) : 0;
}

int PLAY_SDK_SetRefValue(unsigned long port, unsigned char *blob, unsigned long length)
{
    return NoThrow(0, [&] {
        // Makes the port's objects if need be, so this call does not depend on an earlier one
        // having done so.
        if (!Registry().CheckPort(port))
            return 0;
        std::shared_ptr<CDataManager> s = Registry().Source(port);
        return s ? s->SetIndexInfo(blob, length) : 0;
    });
}

int PLAY_SDK_SetMDRange(unsigned long port, const PLAY_SDK_RECT *rect, unsigned long begin,
                        unsigned long end, unsigned long kind)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CDataManager> s = NeedSource(port);
        // The rectangle is dereferenced below, so null has to be turned away here.
        if (!s || !rect)
            return 0;
        return s->SetMDRange(static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end),
                             static_cast<int>(kind), *rect);
    });
}

int PLAY_SDK_SetMDThreShold(unsigned long port, unsigned long threshold)
{
    std::shared_ptr<CDataManager> s = NeedSource(port);
    return s ? s->SetMDThreShold(threshold) : 0;
}

int64_t PLAY_SDK_GetMDPosition(unsigned long port, unsigned long direction, unsigned long start,
                               unsigned long *value)
{
    return NoThrow<int64_t>(0, [&]() -> int64_t {
        std::shared_ptr<CDataManager> s = NeedSource(port);
        // Any non-zero direction counts as true.
        return s ? s->GetMDPosition(direction != 0, static_cast<std::int64_t>(start), value) : 0;
    });
}

// ---- Streams ----------------------------------------------------------

int PLAY_SDK_OpenStream(unsigned long port, unsigned char *, unsigned long, unsigned long size)
{
    return OpenSource(port, [&](CDataManager &source) { return source.OpenStream(size); });
}

int PLAY_SDK_CloseStream(unsigned long port)
{
    return CloseSource(port, CDataManager::kStream, [](CDataManager &source) { return source.CloseStream(); });
}

int PLAY_SDK_InputData(unsigned long port, unsigned char *data, unsigned long length)
{
    if (!PortValid(port))
        return 0;
    // Held for the whole call, so blocks from several host threads go in one after another, and
    // opening or closing waits until the block is in. The read thread is only woken, not waited
    // for.
    PortLock lock(port);
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.InputData(data, length); });
}

int PLAY_SDK_InputVideoData(unsigned long port, unsigned char *data, unsigned long length)
{
    // Switches sound decoding off and picture decoding on before the block goes in, leaving the
    // host's sound setting for the audio call to restore.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.InputVideoData(data, length); });
}

int PLAY_SDK_InputAudioData(unsigned long port, unsigned char *data, unsigned long length)
{
    // Switches picture decoding off, and sound decoding on only if the host has sound enabled for
    // the port.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.InputAudioData(data, length); });
}

int PLAY_SDK_ResetSourceBuffer(unsigned long port)
{
    if (!PortValid(port))
        return 0;
    PortLock lock(port);
    // A 1 means the reset was passed on; the read thread drops the unread bytes at its next pass,
    // for which it is woken.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.ResetBufferRemain(); });
}

unsigned long PLAY_SDK_GetSourceBufferRemain(unsigned long port)
{
    // The type is named because the literal 0 alone would make the result an int.
    return OnPlayer<unsigned long>(port, 0, [&](CPlayer &p) { return p.GetSourceBufferRemain(); });
}

int PLAY_SDK_ResetBuffer(unsigned long port, unsigned long kind)
{
    // Kind 1 empties a stream's unread bytes, kind 3 drops the pictures waiting to be shown, and
    // kind 2 is refused.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.ResetBuffer(static_cast<int>(kind)); });
}

unsigned long PLAY_SDK_GetBufferValue(unsigned long port, unsigned long kind)
{
    return OnPlayer<unsigned long>(port, 0, [&](CPlayer &p) {
        // Kinds 1 and 2 both give the source's buffer size, kind 3 the number of pictures waiting;
        // other kinds give 0.
        return p.GetBufferValue(static_cast<int>(kind));
    });
}

// ---- Playing ----------------------------------------------------------

int PLAY_SDK_Play(unsigned long port, void *window)
{
    if (!PortValid(port))
        return 0;
    return NoThrow(0, [&] {
        PortLock lock(port);
        // The source is looked up before anything is created, so playing a port that was never
        // opened fails with error 2.
        if (!NeedSource(port) || !Registry().CheckPort(port))
            return 0;
        std::shared_ptr<CPlayer> p = Registry().Player(port);
        // Re-armed before the read thread can look at it, so a play notifies
        // once.
        CCallback *cb = Registry().GetCallback(port);
        if (cb && cb->GetCBStatus(PLAY_SDK_CB_SOURCE_BUF))
            cb->ArmSourceBuf();
        // On a port that already plays this restarts nothing: it goes back to normal speed and
        // ends single steps. The lock may be held here because starting does not wait for the
        // port's threads.
        return p ? p->Start(window) : 0;
    });
}

int PLAY_SDK_Stop(unsigned long port)
{
    // Called without the port lock, since stopping a port means waiting for its threads.
    return NoThrow(0, [&] { return Registry().StopPort(port); });
}

int PLAY_SDK_Pause(unsigned long port, unsigned long pause)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // The player takes every value but 1 as resume, so larger values have to be refused before
    // they get there.
    if (!p || pause > 1)
        return 0;
    return p->Pause(static_cast<int>(pause));
}

int PLAY_SDK_Fast(unsigned long port)
{
    // A 0 can also mean that the top speed is reached; error 2 is set only when there is no
    // player.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.PlayFast(); });
}

int PLAY_SDK_Slow(unsigned long port)
{
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.PlaySlow(); });
}

int PLAY_SDK_NextFrame(unsigned long port)
{
    // Puts the port into single steps, which last until the next PLAY_SDK_Play.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.PlayOnebyone(); });
}

int PLAY_SDK_PrevFrame(unsigned long port)
{
    // Works by seeking, so it gives 0 for a stream or file without an index and at the first
    // frame.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.PlayBackOne(); });
}

int PLAY_SDK_Back(unsigned long port)
{
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.PlayBack(); });
}

int PLAY_SDK_SetPlayPos(unsigned long port, float pos)
{
    // With an index, positions outside 0 to 1 fail; without one they are moved to the nearer end.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.SetPlayPos(pos); });
}

float PLAY_SDK_GetPlayPos(unsigned long port)
{
    // A result of 0 is both the start of the file and the answer without a player; the error code
    // tells them apart.
    return OnPlayer<float>(port, 0.0f, [&](CPlayer &p) { return p.GetPlayPos(); });
}

int PLAY_SDK_SetPlayedTimeEx(unsigned long port, unsigned long ms)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // The player may exist without a source in the registry, so both are asked for, and either one
    // missing sets error 2.
    if (!p || !NeedSource(port))
        return 0;
    return p->SetPlayTime(static_cast<std::int64_t>(ms));
}

int64_t PLAY_SDK_GetPlayedTimeEx(unsigned long port)
{
    // In milliseconds. During a seek by time it already gives the requested time.
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetPlayedTimeEX(); });
}

int64_t PLAY_SDK_GetPlayedTime(unsigned long port)
{
    // In seconds, and -1 when the player has no source.
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetPlayedTime(); });
}

int64_t PLAY_SDK_GetPlayedFrames(unsigned long port)
{
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetPlayedFrames(); });
}

int PLAY_SDK_SetCurrentFrameNum(unsigned long port, unsigned long frame)
{
    return OnPlayer(port, 0, [&](CPlayer &p) {
        // Returns before the picture is there: the read thread first has to load the frame and
        // show it.
        return p.SetCurrentFrameNum(static_cast<std::int64_t>(frame));
    });
}

int64_t PLAY_SDK_GetCurrentFrameNum(unsigned long port)
{
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetCurFrameNum(); });
}

int64_t PLAY_SDK_GetCurTimeStamp(unsigned long port)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p || !NeedSource(port))
        return 0;
    return p->GetCurTimeStamp();
}

int PLAY_SDK_SetPlayFPS(unsigned long port, unsigned long fps)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // Rates above 250 are refused; 0 is passed on to the graph like any other.
    return p && fps <= 250 ? p->FixRate(static_cast<int>(fps)) : 0;
}

int64_t PLAY_SDK_GetPlayFPS(unsigned long port)
{
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetFrameRate(); });
}

// The size needed is reported even when the buffer is too short, so a host can ask first and call
// again. For kind 1 with a length of 10, needed becomes 24, the buffer is left alone and the
// result is still 1.
int PLAY_SDK_QueryInfo(unsigned long port, int kind, char *buffer, int length, int *needed)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p || !buffer || !needed)
        return 0;
    if (kind == 1) {
        *needed = 24;
        if (length >= 24) {
            std::int32_t date[6];
            p->GetTimeStr(date);
            // Six 32-bit values make the 24 bytes asked for. Copying bytes avoids any demand on
            // the alignment of the host's buffer.
            std::memcpy(buffer, date, sizeof date);
        }
    } else if (kind == 2) {
        *needed = 4;
        if (length >= 4) {
            // The rate goes in the first byte and zeros follow, so 25 reads as a 32-bit 25 on a
            // little-endian machine.
            buffer[0] = static_cast<char>(p->GetFileRate());
            buffer[1] = buffer[2] = buffer[3] = 0;
        }
    }
    return 1;
}

int PLAY_SDK_StartDataRecord(unsigned long port, const char *path, int type)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CPlayer> p = CreatedPlayer(port);
        // Types outside 0 to 4 are refused. Type 0 is the one that opens the file at path; it
        // replaces a recording already running.
        return p && type >= 0 && type <= 4 ? p->StartDataRecord(path, type) : 0;
    });
}

int PLAY_SDK_StopDataRecord(unsigned long port)
{
    // Waits at most for the block being written, as the player closes the file under its record
    // lock.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.StopDataRecord(); });
}

// ---- Output -----------------------------------------------------------

int PLAY_SDK_PlaySound(unsigned long port)
{
    if (!PortValid(port))
        return 0;
    return NoThrow(0, [&] {
        PortLock lock(port);
        // The lock keeps the port from being opened or closed by another thread while its sound is
        // switched on.
        return Registry().CheckPort(port) ? Registry().PlaySound(port) : 0;
    });
}

int PLAY_SDK_StopSound(void)
{
    // Takes no port: the registry itself knows whose sound is to stop.
    return Registry().StopSound();
}

int PLAY_SDK_PlaySoundShare(unsigned long port)
{
    // The player is looked up only to make sure it exists and to set error 2 if not; the registry
    // does the work.
    return NeedPlayer(port) ? Registry().PlaySoundShare(port) : 0;
}

int PLAY_SDK_StopSoundShare(unsigned long port)
{
    return NeedPlayer(port) ? Registry().StopSoundShare(port) : 0;
}

int PLAY_SDK_SetVolume(unsigned long port, unsigned short volume)
{
    std::shared_ptr<CDisplay> d = NeedDisplay(port);
    if (!d)
        return 0;
    d->SetVolume(volume);
    return 1;
}

unsigned short PLAY_SDK_GetVolume(unsigned long port)
{
    std::shared_ptr<CDisplay> d = NeedDisplay(port);
    // A 0 is returned both for a silent port and for one without a display stage.
    return d ? static_cast<unsigned short>(d->GetVolume()) : 0;
}

int PLAY_SDK_AdjustWaveAudio(unsigned long port, long gain)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // A gain outside -100 to 100 is refused and the present one stays.
    if (!p || gain < -100 || gain > 100)
        return 0;
    return p->SetCoefficient(static_cast<int>(gain));
}

int PLAY_SDK_SetDisplayType(unsigned long port, long type)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CPlayer> p = CreatedPlayer(port);
        return p ? p->SetDisplayType(static_cast<int>(type)) : 0;
    });
}

int64_t PLAY_SDK_GetDisplayType(unsigned long port)
{
    return OnPlayer<int64_t>(port, 0, [&](CPlayer &p) { return p.GetDisplayType(); });
}

int PLAY_SDK_SetDecCBStream(unsigned long port, unsigned long type)
{
    return NoThrow(0, [&] {
        std::shared_ptr<CPlayer> p = CreatedPlayer(port);
        // To take part in the choice of direct output this has to be set before PLAY_SDK_Play, as
        // CPlayer::Start reads the type once.
        return p ? p->SetDecCBType(static_cast<int>(type)) : 0;
    });
}

int PLAY_SDK_RefreshPlay(unsigned long port)
{
    // Gives 0 unless the port is in the playing state, so also while a seek is being located.
    return OnPlayer(port, 0, [&](CPlayer &p) { return p.RefreshPlay(); });
}

int PLAY_SDK_RefreshPlayEx(unsigned long port, unsigned long region)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p)
        return 0;
    // The result is dropped on purpose of the return below: a port that has no picture yet still
    // gives 1.
    p->ReFreshEx(static_cast<int>(region));
    return 1;
}

int PLAY_SDK_GetPictureSize(unsigned long port, long *width, long *height)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // The player writes through both pointers without a test, so null is stopped here.
    return p && width && height ? p->GetPictureSize(width, height) : 0;
}

int PLAY_SDK_SetColor(unsigned long port, unsigned long, int brightness, int contrast,
                      int saturation, int hue)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p)
        return 0;
    p->SetColor(brightness, contrast, saturation, hue);
    return 1;
}

int PLAY_SDK_GetColor(unsigned long port, unsigned long, int *brightness, int *contrast,
                      int *saturation, int *hue)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    if (!p)
        return 0;
    // Each pointer may be null on its own; the player fills in only those given.
    p->GetColor(brightness, contrast, saturation, hue);
    return 1;
}

// ---- Pictures ---------------------------------------------------------

int PLAY_SDK_CatchPic(unsigned long port, const char *path, int type)
{
    std::shared_ptr<CPlayer> p = NeedPlayer(port);
    // Paths longer than the snapshot request can hold are turned away at once, even though a
    // picture that is already there would not need the request.
    if (!p || !path || !*path || std::strlen(path) > CSnapshotRequest::kMaxPath)
        return 0;
    return NoThrow(0, [&] {
        std::vector<unsigned char> picture;
        int width = 0, height = 0;
        // A copy made under the queue's lock: the render thread may show the
        // next picture meanwhile.
        if (p->GetLastFrame(picture, width, height)) {
            // One brightness byte per pixel and half as much again for colour: 352 x 288 gives
            // 152064 bytes. The first factor is widened so that the product is not formed in int.
            const long long size = static_cast<long long>(width) * height * 3 / 2;
            // Every type other than BMP is written as JPEG, here and in the request below.
            return type == PLAY_SDK_PICTURE_BMP
                ? Registry().BMPCapture(picture.data(), size, width, height, path)
                : EncodePic::PictureJpeg_Enc(picture.data(), width, height, path);
        }
        // Reached when no picture has been kept yet: the request is left with the player and the
        // next picture is to fill it. The request lives inside the player, which p keeps alive
        // during the wait.
        CSnapshotRequest *request = p->SnapshotRequest();
        if (!request->Arm(path, type == PLAY_SDK_PICTURE_BMP))
            return 0;
        // Blocks the calling thread without holding the port lock, so the port can be fed or
        // closed meanwhile.
        const bool written = request->Wait(kCatchPicWaitMs);
        // Done whatever the outcome, so a request that timed out does not stay armed after the
        // call has failed.
        request->Clear();
        return written ? 1 : 0;
    });
}

// ---- Kept for the host's code ------------------------------------------

int PLAY_SDK_SetOverlayMode(unsigned long, int, unsigned long)
{
    return 1;
}

int PLAY_SDK_GetOverlayMode(unsigned long port)
{
    std::shared_ptr<CDisplay> d = NeedDisplay(port);
    // Folds the display's answer to 1 or 0; a missing display stage counts as no overlay.
    return d && d->GetOverlayMode() == 1 ? 1 : 0;
}

unsigned long PLAY_SDK_GetColorKey(unsigned long port)
{
    std::shared_ptr<CDisplay> d = NeedDisplay(port);
    return d ? reinterpret_cast<unsigned long>(d->GetColorKey()) : 0;
}

int PLAY_SDK_InitDDrawDevice(void)
{
    return 1;
}

int PLAY_SDK_ReleaseDDrawDevice(void)
{
    return 1;
}

int PLAY_SDK_GetDDrawDeviceTotalNums(void)
{
    // A count, not a result code: 0 says there are no devices to list.
    return 0;
}

int PLAY_SDK_SetDisplayRegion(unsigned long, unsigned long, PLAY_SDK_RECT *, void *, int)
{
    // Answers 0, so a host can tell that no region was set.
    return 0;
}

int PLAY_SDK_StartAudioCapture(void)
{
    return 1;
}

int PLAY_SDK_StopAudioCapture(void)
{
    return 1;
}

} // extern "C"
