#pragma once

#include "FrameDeck.h"

#include <cstdint>
#include <mutex>

namespace framedeck {

class CSnapshotRequest;

// A port's registry of the ten callback kinds (PLAY_SDK_CALLBACK_TYPE) and
// their dispatch. Setters run on the host's thread, dispatch on the thread
// that delivers the unit; each dispatch calls the function registered at that
// moment, outside the registry's lock.
class CCallback
{
public:
    static constexpr int kKinds = 10;

    explicit CCallback(long port);
    CCallback(const CCallback &) = delete;
    CCallback &operator=(const CCallback &) = delete;

    long port() const { return m_port; }

    int SetDecCallBack(PLAY_SDK_DecCallBack fn);
    int SetDisplayCallBack(PLAY_SDK_DisplayCallBack fn, long user);
    int SetDrawCallBack(PLAY_SDK_DrawCallBack fn, long user);
    int SetFileRefCallBack(PLAY_SDK_FileRefCallBack fn, long user);
    int SetSourceBufCallBack(unsigned long threshold, PLAY_SDK_SourceBufCallBack fn, long user);
    int SetAudioCallBack(PLAY_SDK_AudioCallBack fn, long user);
    int SetVerifyCallBack(unsigned long begin, unsigned long end, PLAY_SDK_VerifyCallBack fn,
                          long user);
    int SetImageSizeChangeCallBack(PLAY_SDK_ImageSizeChangeCallBack fn, long user);
    int SetFileEndCallBack(PLAY_SDK_FileEndCallBack fn, long user);
    int SetDemuxCallBack(PLAY_SDK_DemuxCallBack fn, long user);

    // 1 when the kind has a function registered; 0 otherwise and above 9.
    int GetCBStatus(int kind) const;
    // Re-arms the source-buffer notification: 1, or 0 when kind 4 is not
    // enabled or has never fired.
    int ResetSourceBufFlag();
    // Re-arms it unconditionally (a new play).
    void ArmSourceBuf();

    // Decode callback. video: data is a picture of a x b; sound: a bits per
    // sample, b sample rate.
    int ProcessDec(bool video, unsigned char *data, int size, int a, int b,
                   std::int64_t playedMs, int playRate, long framesShown);
    // Serves a pending snapshot request with the picture, then calls the
    // display callback.
    int ProcessDisplay(unsigned char *picture, int width, int height, std::int64_t playedMs,
                       CSnapshotRequest *snapshot);
    int ProcessAudio(unsigned char *samples, int size, std::int64_t playedMs, int bits);
    int ProcessFileRef();
    // Fires once when bytesWaiting is at or below the threshold, until re-armed.
    int ProcessSourceBuf(unsigned long bytesWaiting);
    int ProcessEncChange();
    int ProcessFileEnd();
    int ProcessDemux(const PLAY_SDK_VIDEO_FRAME_INFO *frame);

private:
    struct Entry
    {
        void (*fn)() = nullptr;
        long user = 0;
    };

    template <class Fn>
    int Set(int kind, Fn fn, long user);
    template <class Fn>
    bool Get(int kind, Fn &fn, long &user) const;

    const long m_port;
    mutable std::mutex m_mutex;
    Entry m_entries[kKinds];
    unsigned long m_sourceBufThreshold = 0;
    bool m_sourceBufArmed = true;
    bool m_sourceBufFired = false;
    unsigned long m_verifyBegin = 0;
    unsigned long m_verifyEnd = 0;
};

} // namespace framedeck
