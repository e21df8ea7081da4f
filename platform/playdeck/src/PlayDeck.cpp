#include "PlayDeck.h"

#include "SoundOut.h"
#include "Yv12.h"

#include "FrameDeck.h"

#include <new>

namespace playdeck {

CPlayDeck &CPlayDeck::Instance()
{
    static CPlayDeck instance(CSoundOut::Instance());
    return instance;
}

CPlayDeck::CPlayDeck(CSoundOut &sound) : m_sound(sound) { }

unsigned long CPlayDeck::StreamBufferBytes(unsigned long asked, bool live)
{
    const unsigned long most = live ? kLiveStreamBuffer : kPlaybackStreamBuffer;
    if (asked > most)
        return most;
    return asked < kLeastStreamBuffer ? kLeastStreamBuffer : asked;
}

static_assert(PLAYAPI_PICTURE_JPEG == PLAY_SDK_PICTURE_JPEG && PLAYAPI_PICTURE_BMP == PLAY_SDK_PICTURE_BMP,
              "a picture type keeps its number");

int CPlayDeck::SdkPictureType(int appType)
{
    // Each API takes a type it does not name as its other type, and the two
    // name different ones.
    return appType == PLAYAPI_PICTURE_JPEG ? PLAY_SDK_PICTURE_JPEG : PLAY_SDK_PICTURE_BMP;
}

// The application's talk ports are the play SDK's talk port, under its own
// number and under the first number past the play SDK's ports.
static_assert(PLAYAPI_SDK_TALK_PORT == PLAY_SDK_TALK_PORT, "the play SDK's talk port keeps its number");
static_assert(PLAYAPI_TALK_PORT == PLAY_SDK_MAX_PORTS,
              "the application's talk port is the first past the play SDK's ports");

bool CPlayDeck::SdkPort(long appPort, unsigned long *sdkPort) const
{
    if (appPort < 0 || appPort > PLAYAPI_TALK_PORT)
        return false;
    const unsigned long sdk =
        appPort == PLAYAPI_TALK_PORT ? PLAY_SDK_TALK_PORT : static_cast<unsigned long>(appPort);
    if (sdk == PLAY_SDK_TALK_PORT) {
        const long owner = m_slots[sdk].openedBy.load(std::memory_order_acquire);
        if (owner >= 0 && owner != appPort)
            return false;
    }
    *sdkPort = sdk;
    return true;
}

long CPlayDeck::AppPort(unsigned long sdkPort) const
{
    if (sdkPort != PLAY_SDK_TALK_PORT)
        return static_cast<long>(sdkPort);
    const long owner = m_slots[sdkPort].openedBy.load(std::memory_order_acquire);
    return owner >= 0 ? owner : static_cast<long>(sdkPort);
}

bool CPlayDeck::Claim(long appPort, unsigned long *sdkPort)
{
    if (!SdkPort(appPort, sdkPort))
        return false;
    long none = -1;
    return m_slots[*sdkPort].openedBy.compare_exchange_strong(none, appPort, std::memory_order_acq_rel);
}

void CPlayDeck::Release(Slot &slot)
{
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        slot.display = nullptr;
        slot.displayUser = 0;
        slot.indexDone = nullptr;
        slot.fileRef = nullptr;
        slot.fileRefUser = 0;
        slot.fileEnd = nullptr;
        slot.fileEndUser = 0;
    }
    // A close made from inside this port's display callback finds the picture
    // in use: it stays for the port's next stream.
    if (slot.pictureMutex.try_lock()) {
        std::vector<unsigned char>().swap(slot.picture);
        slot.pictureMutex.unlock();
    }
    slot.speedSteps = 0;
    slot.stepping = false;
    slot.source.store(kNone, std::memory_order_release);
    slot.openedBy.store(-1, std::memory_order_release);
}

void CPlayDeck::RegisterSdkCallbacks(unsigned long sdkPort)
{
    PLAY_SDK_SetDisplayCallBack(sdkPort, OnDisplay, 0);
    PLAY_SDK_SetAudioCallBack(sdkPort, OnAudio, 0);
    // Registered before a file opens, so the port seeks by frame and time.
    PLAY_SDK_SetFileRefCallBack(sdkPort, OnFileRef, 0);
    PLAY_SDK_SetFileEndCallBack(sdkPort, OnFileEnd, 0);
}

// The application's stream open modes are the play SDK's: PlayApi_SetStreamOpenMode
// passes them on as they come.
static_assert(PLAYAPI_STREAM_LIVE == PLAY_SDK_STREAM_LIVE, "a live stream");
static_assert(PLAYAPI_STREAM_PLAYBACK == PLAY_SDK_STREAM_FILE, "a playback stream plays as a file does");

int CPlayDeck::OpenStreamEx(long port, unsigned long size, unsigned long mode,
                            PLAYAPI_DisplayCallBack display, long user)
{
    unsigned long sdk;
    if (!Claim(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        slot.display = display;
        slot.displayUser = user;
    }
    const bool live = mode == PLAYAPI_STREAM_LIVE;
    PLAY_SDK_SetStreamOpenMode(sdk, live ? PLAY_SDK_STREAM_LIVE : PLAY_SDK_STREAM_FILE);
    RegisterSdkCallbacks(sdk);
    if (!PLAY_SDK_OpenStream(sdk, nullptr, 0, StreamBufferBytes(size, live))) {
        Release(slot);
        return 0;
    }
    slot.source.store(kStream, std::memory_order_release);
    return 1;
}

int CPlayDeck::OpenStream(long port, unsigned long size)
{
    unsigned long sdk;
    if (!Claim(port, &sdk))
        return 0;
    RegisterSdkCallbacks(sdk);
    const bool live = PLAY_SDK_GetStreamOpenMode(sdk) == PLAY_SDK_STREAM_LIVE;
    if (!PLAY_SDK_OpenStream(sdk, nullptr, 0, StreamBufferBytes(size, live))) {
        Release(m_slots[sdk]);
        return 0;
    }
    m_slots[sdk].source.store(kStream, std::memory_order_release);
    return 1;
}

int CPlayDeck::CloseSource(long port, Source kind)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    const int source = slot.source.load(std::memory_order_acquire);
    if (source != kNone && source != kind)
        return 0;
    m_sound.Silence(sdk);
    // A clip of the file ends with what was read so far.
    slot.fileClip.Stop();
    // The play SDK waits here for the port's callbacks in progress, unless
    // this runs inside one of them.
    const int rc = kind == kStream ? PLAY_SDK_CloseStream(sdk) : PLAY_SDK_CloseFile(sdk);
    slot.recorder.Stop();
    Release(slot);
    return rc;
}

int CPlayDeck::CloseStream(long port)
{
    return CloseSource(port, kStream);
}

int CPlayDeck::CloseFile(long port)
{
    return CloseSource(port, kFile);
}

int CPlayDeck::InputData(long port, unsigned char *data, unsigned long length)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    // The play SDK reads each audio frame's codec byte as its audio type, and
    // talk frames keep theirs. Both number A-law 14, but talk frames number
    // µ-law 10, which the play SDK decodes as 8-bit PCM (its µ-law is 22).
    // The system's own devices talk A-law only, so the byte is not rewritten.
    const int rc = PLAY_SDK_InputData(sdk, data, length);
    Slot &slot = m_slots[sdk];
    // A live port takes every block while it plays, so its recording holds
    // the whole stream however far behind its pictures are; a block another
    // port refused is recorded when it is offered again and taken.
    if (rc && slot.recorder.Active())
        slot.recorder.Write(data, length);
    return rc;
}

int CPlayDeck::OpenFileEx(long port, const char *path, PLAYAPI_FileIndexCallBack indexDone,
                          PLAYAPI_DisplayCallBack display, void *user)
{
    unsigned long sdk;
    if (!path || !Claim(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        slot.display = display;
        slot.displayUser = reinterpret_cast<long>(user);
        slot.indexDone = indexDone;
        slot.fileRef = nullptr;
        slot.fileRefUser = reinterpret_cast<long>(user);
    }
    RegisterSdkCallbacks(sdk);
    if (!PLAY_SDK_OpenFile(sdk, path)) {
        Release(slot);
        return 0;
    }
    slot.SetFilePath(path);
    slot.source.store(kFile, std::memory_order_release);
    return 1;
}

int CPlayDeck::OpenFile(long port, const char *path)
{
    unsigned long sdk;
    if (!path || !Claim(port, &sdk))
        return 0;
    RegisterSdkCallbacks(sdk);
    if (!PLAY_SDK_OpenFile(sdk, path)) {
        Release(m_slots[sdk]);
        return 0;
    }
    m_slots[sdk].SetFilePath(path);
    m_slots[sdk].source.store(kFile, std::memory_order_release);
    return 1;
}

int CPlayDeck::StartPlay(long port)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    // The play SDK draws nothing: pictures reach the display callback.
    if (!PLAY_SDK_Play(sdk, nullptr))
        return 0;
    m_slots[sdk].speedSteps = 0;
    m_slots[sdk].stepping = false;
    return 1;
}

int CPlayDeck::Pause(long port, int pause)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    if (pause || !slot.stepping.exchange(false))
        return PLAY_SDK_Pause(sdk, pause ? 1 : 0);
    // After single steps the play SDK plays on only when it is started again,
    // which returns it to normal speed: the speed in force is set again.
    if (!PLAY_SDK_Play(sdk, nullptr) || !PLAY_SDK_Pause(sdk, 0))
        return 0;
    for (int steps = slot.speedSteps; steps != 0; steps += steps > 0 ? -1 : 1)
        steps > 0 ? PLAY_SDK_Fast(sdk) : PLAY_SDK_Slow(sdk);
    return 1;
}

template <class Then>
int CPlayDeck::Control(long port, int (*call)(unsigned long), Then then)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk) || !call(sdk))
        return 0;
    then(m_slots[sdk]);
    return 1;
}

int CPlayDeck::Fast(long port)
{
    return Control(port, PLAY_SDK_Fast, [](Slot &slot) { ++slot.speedSteps; });
}

int CPlayDeck::Slow(long port)
{
    return Control(port, PLAY_SDK_Slow, [](Slot &slot) { --slot.speedSteps; });
}

int CPlayDeck::StepForward(long port)
{
    return Control(port, PLAY_SDK_NextFrame, [](Slot &slot) { slot.stepping = true; });
}

int CPlayDeck::StepBack(long port)
{
    return Control(port, PLAY_SDK_PrevFrame, [](Slot &slot) { slot.stepping = true; });
}

int CPlayDeck::StopPlay(long port)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    m_sound.Silence(sdk);
    return PLAY_SDK_Stop(sdk);
}

template <class Store>
bool CPlayDeck::StoreCallback(long port, unsigned long *sdkPort, Store store)
{
    if (!SdkPort(port, sdkPort))
        return false;
    Slot &slot = m_slots[*sdkPort];
    std::lock_guard<std::mutex> lock(slot.callbackMutex);
    store(slot);
    return true;
}

int CPlayDeck::SetDisplayCallBack(long port, PLAYAPI_DisplayCallBack fn, long user)
{
    unsigned long sdk;
    return StoreCallback(port, &sdk,
                         [&](Slot &slot) {
                             slot.display = fn;
                             slot.displayUser = user;
                         })
        ? PLAY_SDK_SetDisplayCallBack(sdk, OnDisplay, 0)
        : 0;
}

int CPlayDeck::SetFileRefCallBack(long port, PLAYAPI_FileRefCallBack fn, long user)
{
    unsigned long sdk;
    return StoreCallback(port, &sdk,
                         [&](Slot &slot) {
                             slot.indexDone = nullptr;
                             slot.fileRef = fn;
                             slot.fileRefUser = user;
                         })
        ? PLAY_SDK_SetFileRefCallBack(sdk, OnFileRef, 0)
        : 0;
}

int CPlayDeck::SetFileEndCallBack(long port, PLAYAPI_FileEndCallBack fn, long user)
{
    unsigned long sdk;
    return StoreCallback(port, &sdk,
                         [&](Slot &slot) {
                             slot.fileEnd = fn;
                             slot.fileEndUser = static_cast<unsigned long>(user);
                         })
        ? PLAY_SDK_SetFileEndCallBack(sdk, OnFileEnd, 0)
        : 0;
}

int CPlayDeck::SetNeedPasswordCallBack(long port, PLAYAPI_NeedPasswordCallBack fn, void *user)
{
    unsigned long sdk;
    return StoreCallback(port, &sdk, [&](Slot &slot) {
        slot.password = fn;
        slot.passwordUser = user;
    });
}

int CPlayDeck::PlaySound(long port)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk) || !PLAY_SDK_PlaySound(sdk))
        return 0;
    m_sound.PlayExclusive(sdk);
    return 1;
}

int CPlayDeck::StopSoundShare(long port)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    // Also turns off the sound of a port that owns it; fails only for a port
    // that does not play, which is silent anyway.
    PLAY_SDK_StopSoundShare(sdk);
    m_sound.Silence(sdk);
    return 1;
}

int CPlayDeck::StopSound()
{
    // Fails only while ports share the sound, which this plug-in never asks.
    PLAY_SDK_StopSound();
    m_sound.SilenceAll();
    // With nothing to play the sound thread ends too, so that no thread of
    // this plug-in outlives the application's last call before unloading it.
    m_sound.Shutdown();
    return 1;
}

int CPlayDeck::SetVolume(long port, long volume)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    const unsigned v = volume < 0 ? 0u : volume > 65535 ? 65535u : static_cast<unsigned>(volume);
    m_sound.SetVolume(sdk, v);
    // Kept by the play SDK too, for whoever reads it there.
    PLAY_SDK_SetVolume(sdk, static_cast<unsigned short>(v));
    return 1;
}

unsigned long CPlayDeck::GetVolume(long port) const
{
    unsigned long sdk;
    return SdkPort(port, &sdk) ? m_sound.Volume(sdk) : 0;
}

int CPlayDeck::StartDataRecord(long port, const char *path, int)
{
    // Every format, AVI too, records the stream as the play SDK opens it,
    // the way the devices' own AVI downloads are written.
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    const int source = slot.source.load(std::memory_order_acquire);
    if (source == kStream)
        return slot.recorder.Start(path) ? 1 : 0;
    if (source == kFile)
        return slot.fileClip.Start(sdk, slot.FilePath(), path) ? 1 : 0;
    return 0;
}

int CPlayDeck::StopDataRecord(long port)
{
    unsigned long sdk;
    if (!SdkPort(port, &sdk))
        return 0;
    Slot &slot = m_slots[sdk];
    const bool stream = slot.recorder.Stop();
    const bool file = slot.fileClip.Stop();
    return stream || file ? 1 : 0;
}

void CPlayDeck::Deliver(unsigned long sdkPort, const char *picture, long size, long width, long height,
                        long stampMs, long type)
{
    Slot &slot = m_slots[sdkPort];
    PLAYAPI_DisplayCallBack fn;
    long user;
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        fn = slot.display;
        user = slot.displayUser;
    }
    if (!fn || !picture || width <= 0 || height <= 0)
        return;
    const std::size_t bytes = Yv12Size(width, height);
    if (size < 0 || static_cast<std::size_t>(size) < bytes)
        return;
    // Into a buffer of the port's own: the play SDK keeps its picture for
    // snapshots, so it is never changed in place.
    std::lock_guard<std::mutex> lock(slot.pictureMutex);
    try {
        if (slot.picture.size() < bytes)
            slot.picture.resize(bytes);
    } catch (const std::bad_alloc &) {
        return;
    }
    I420ToYv12(reinterpret_cast<const unsigned char *>(picture), width, height, slot.picture.data());
    fn(AppPort(sdkPort), reinterpret_cast<char *>(slot.picture.data()), static_cast<long>(bytes), width,
       height, stampMs, type, user);
}

void CPlayDeck::OnDisplay(long sdkPort, char *picture, long size, long width, long height, long stampMs,
                          long type, long)
{
    if (sdkPort >= 0 && static_cast<unsigned long>(sdkPort) < kSdkPorts)
        Instance().Deliver(static_cast<unsigned long>(sdkPort), picture, size, width, height, stampMs, type);
}

void CPlayDeck::OnFileRef(long sdkPort, long)
{
    if (sdkPort < 0 || static_cast<unsigned long>(sdkPort) >= kSdkPorts)
        return;
    CPlayDeck &deck = Instance();
    Slot &slot = deck.m_slots[sdkPort];
    PLAYAPI_FileIndexCallBack indexDone;
    PLAYAPI_FileRefCallBack fileRef;
    long user;
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        indexDone = slot.indexDone;
        fileRef = slot.fileRef;
        user = slot.fileRefUser;
    }
    const long port = deck.AppPort(static_cast<unsigned long>(sdkPort));
    if (indexDone)
        indexDone(static_cast<unsigned long>(port), static_cast<unsigned long>(user));
    else if (fileRef)
        fileRef(port, user);
}

void CPlayDeck::OnFileEnd(long sdkPort, long)
{
    if (sdkPort < 0 || static_cast<unsigned long>(sdkPort) >= kSdkPorts)
        return;
    CPlayDeck &deck = Instance();
    Slot &slot = deck.m_slots[sdkPort];
    PLAYAPI_FileEndCallBack fn;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(slot.callbackMutex);
        fn = slot.fileEnd;
        user = slot.fileEndUser;
    }
    if (fn)
        fn(static_cast<unsigned long>(deck.AppPort(static_cast<unsigned long>(sdkPort))), user);
}

void CPlayDeck::OnAudio(long sdkPort, char *samples, long size, long, long bits, long)
{
    if (sdkPort >= 0 && static_cast<unsigned long>(sdkPort) < kSdkPorts)
        Instance().m_sound.Write(static_cast<unsigned long>(sdkPort), samples, size, bits);
}

} // namespace playdeck
