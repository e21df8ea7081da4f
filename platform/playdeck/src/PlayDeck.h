// The plug-in's ports over the play SDK: the application's port numbers, the
// callbacks it registers, the YV12 picture each port hands it, recordings and
// the sound. PlayApi.cpp forwards every export to one method here.
#ifndef WD_PLAYDECK_PLAYDECK_H
#define WD_PLAYDECK_PLAYDECK_H

#include "FileClip.h"
#include "StreamRecorder.h"

#include <playdeck/PlayApi.h>

#include "FrameDeck.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace playdeck {

class CSoundOut;

class CPlayDeck {
public:
    static constexpr unsigned long kSdkPorts = PLAY_SDK_MAX_PORTS;

    // Stream buffers, whatever the application asks (it asks 7,680,000
    // bytes for every live and playback port): 1 MiB for a live stream (two
    // of the largest frames, or a second of an 8 Mbit/s stream), so 64 live
    // ports take 64 MiB; a live port takes every block all the same, dropping
    // the oldest bytes waiting, and its recording gets them all. 4 MiB for a
    // playback stream, which a recorder may send faster than it plays: what
    // does not fit is refused and offered again. A smaller request is kept,
    // down to the play SDK's least, 51,200 bytes.
    static constexpr unsigned long kLiveStreamBuffer = 1u << 20;
    static constexpr unsigned long kPlaybackStreamBuffer = 4u << 20;
    static constexpr unsigned long kLeastStreamBuffer = 51200;
    static unsigned long StreamBufferBytes(unsigned long asked, bool live);

    // The play SDK's picture type for the application's.
    static int SdkPictureType(int appType);

    static CPlayDeck &Instance();

    explicit CPlayDeck(CSoundOut &sound);
    CPlayDeck(const CPlayDeck &) = delete;
    CPlayDeck &operator=(const CPlayDeck &) = delete;

    // The play SDK port of an application port: 0..99 the same number,
    // PLAYAPI_TALK_PORT on the play SDK's talk port unless that port itself
    // has a stream or file open (and the reverse). False for any other port.
    bool SdkPort(long appPort, unsigned long *sdkPort) const;
    // The application port of a play SDK port, for its callbacks.
    long AppPort(unsigned long sdkPort) const;

    int OpenStreamEx(long port, unsigned long size, unsigned long mode, PLAYAPI_DisplayCallBack display,
                     long user);
    int OpenStream(long port, unsigned long size);
    int CloseStream(long port);
    int InputData(long port, unsigned char *data, unsigned long length);
    int OpenFileEx(long port, const char *path, PLAYAPI_FileIndexCallBack indexDone,
                   PLAYAPI_DisplayCallBack display, void *user);
    int OpenFile(long port, const char *path);
    int CloseFile(long port);
    int StartPlay(long port);
    int StopPlay(long port);
    int Pause(long port, int pause);
    int Fast(long port);
    int Slow(long port);
    int StepForward(long port);
    int StepBack(long port);

    int SetDisplayCallBack(long port, PLAYAPI_DisplayCallBack fn, long user);
    int SetFileRefCallBack(long port, PLAYAPI_FileRefCallBack fn, long user);
    int SetFileEndCallBack(long port, PLAYAPI_FileEndCallBack fn, long user);
    int SetNeedPasswordCallBack(long port, PLAYAPI_NeedPasswordCallBack fn, void *user);

    int PlaySound(long port);
    int StopSoundShare(long port);
    int StopSound();
    int SetVolume(long port, long volume);
    unsigned long GetVolume(long port) const;

    int StartDataRecord(long port, const char *path, int format);
    int StopDataRecord(long port);

    // What the play SDK calls on its threads; the user value is not used
    // (the port finds the slot).
    static void OnDisplay(long sdkPort, char *picture, long size, long width, long height, long stampMs,
                          long type, long user);
    static void OnFileRef(long sdkPort, long user);
    static void OnFileEnd(long sdkPort, long user);
    static void OnAudio(long sdkPort, char *samples, long size, long stampMs, long bits, long user);

private:
    enum Source { kNone, kStream, kFile };

    // One play SDK port.
    struct Slot {
        // The application port that holds a stream or file open here, -1 none.
        std::atomic<long> openedBy{-1};
        std::atomic<int> source{kNone};
        // Speed steps from normal (faster positive) and whether single steps
        // were made since playing began, to resume at that speed.
        std::atomic<int> speedSteps{0};
        std::atomic<bool> stepping{false};

        // The application's callbacks, read by the play SDK's threads.
        std::mutex callbackMutex;
        PLAYAPI_DisplayCallBack display = nullptr;
        long displayUser = 0;
        PLAYAPI_FileIndexCallBack indexDone = nullptr;
        PLAYAPI_FileRefCallBack fileRef = nullptr;
        long fileRefUser = 0;
        PLAYAPI_FileEndCallBack fileEnd = nullptr;
        unsigned long fileEndUser = 0;
        PLAYAPI_NeedPasswordCallBack password = nullptr;
        void *passwordUser = nullptr;

        // The picture in YV12, held while the display callback runs.
        std::mutex pictureMutex;
        std::vector<unsigned char> picture;

        CStreamRecorder recorder;
        CFileClip fileClip;
        // The file the port plays, for its clips.
        std::mutex fileMutex;
        std::string file;
        std::string FilePath()
        {
            std::lock_guard<std::mutex> lock(fileMutex);
            return file;
        }
        void SetFilePath(const char *path)
        {
            std::lock_guard<std::mutex> lock(fileMutex);
            file = path ? path : "";
        }
    };

    bool Claim(long appPort, unsigned long *sdkPort);
    // A play SDK call on the port; on success `then` notes it in the slot.
    template <class Then>
    int Control(long port, int (*call)(unsigned long), Then then);
    // Stores the application's callback with `store` under the slot's lock;
    // false for a port not to be used.
    template <class Store>
    bool StoreCallback(long port, unsigned long *sdkPort, Store store);
    void Release(Slot &slot);
    void RegisterSdkCallbacks(unsigned long sdkPort);
    int CloseSource(long port, Source kind);
    void Deliver(unsigned long sdkPort, const char *picture, long size, long width, long height, long stampMs,
                 long type);

    CSoundOut &m_sound;
    Slot m_slots[kSdkPorts];
};

} // namespace playdeck

#endif
