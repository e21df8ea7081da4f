/*
 * Keeps one host function and user value per callback kind for a port and calls them as pictures,
 * sound and events come through. The Process methods copy the entry under the lock, release it and
 * then call the host, so a host function may itself use the registry without deadlock. They return
 * 1 when a function was called and 0 when none was. The source-buffer kind also carries a
 * threshold and its armed and fired flags, which decide whether it may fire.
 */
#include "Callback.h"

#include "EncodePic.h"
#include "PlayManager.h"
#include "SnapshotRequest.h"

#include <chunksieve/ChunkSieve.h>

#include <cstddef>
#include <string>

// The demux callback hands the parser's record over as it is.
#define WD_SAME_FIELD(a, b)                                                                        \
    static_assert(offsetof(PLAY_SDK_VIDEO_FRAME_INFO, a) == offsetof(H264_FRAME_INFO, b),        \
                  #a " moved")
// A size or offset that no longer matches stops the build, rather than handing the host values
// from the wrong fields.
static_assert(sizeof(PLAY_SDK_VIDEO_FRAME_INFO) == sizeof(H264_FRAME_INFO), "record size");
WD_SAME_FIELD(payload, pPayload);
WD_SAME_FIELD(length, nLength);
WD_SAME_FIELD(type, nType);
WD_SAME_FIELD(encode_type, nEncodeType);
WD_SAME_FIELD(year, nYear);
WD_SAME_FIELD(stamp, nTimeStamp);
WD_SAME_FIELD(rate, nFrameRate);
WD_SAME_FIELD(height, nHeight);
WD_SAME_FIELD(bits_per_sample, nBitsPerSample);
WD_SAME_FIELD(sample_rate, nSampleRate);
WD_SAME_FIELD(char_count, nCharCount);
WD_SAME_FIELD(decoder_mode, nDecoderMode);
#undef WD_SAME_FIELD

namespace framedeck {

CCallback::CCallback(long port) : m_port(port) {}

// A function pointer may be stored as another function type as long as it is called through its
// own, so Set and Get must use the same Fn for a kind. Function and user value change under one
// lock, so a dispatch cannot pair a new function with an old value. A null function turns the kind
// off. kind is not checked; callers pass constants.
template <class Fn>
int CCallback::Set(int kind, Fn fn, long user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries[kind].fn = reinterpret_cast<void (*)()>(fn);
    m_entries[kind].user = user;
    return 1;
}

template <class Fn>
bool CCallback::Get(int kind, Fn &fn, long &user) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fn = reinterpret_cast<Fn>(m_entries[kind].fn);
    user = m_entries[kind].user;
    return fn != nullptr;
}

int CCallback::SetDecCallBack(PLAY_SDK_DecCallBack fn)
{
    // This callback takes no user value; ProcessDec passes framesShown as its last argument.
    return Set(PLAY_SDK_CB_DECODE, fn, 0);
}

int CCallback::SetDisplayCallBack(PLAY_SDK_DisplayCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_DISPLAY, fn, user);
}

int CCallback::SetDrawCallBack(PLAY_SDK_DrawCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_DRAW, fn, user);
}

int CCallback::SetFileRefCallBack(PLAY_SDK_FileRefCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_FILE_REF, fn, user);
}

int CCallback::SetSourceBufCallBack(unsigned long threshold, PLAY_SDK_SourceBufCallBack fn,
                                    long user)
{
    {
        // The lock ends with this block because Set takes the same mutex, which is not recursive;
        // holding it across the call would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sourceBufThreshold = threshold;
    }
    return Set(PLAY_SDK_CB_SOURCE_BUF, fn, user);
}

int CCallback::SetAudioCallBack(PLAY_SDK_AudioCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_AUDIO, fn, user);
}

int CCallback::SetVerifyCallBack(unsigned long begin, unsigned long end,
                                 PLAY_SDK_VerifyCallBack fn, long user)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_verifyBegin = begin;
        m_verifyEnd = end;
    }
    return Set(PLAY_SDK_CB_VERIFY, fn, user);
}

int CCallback::SetImageSizeChangeCallBack(PLAY_SDK_ImageSizeChangeCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_SIZE_CHANGE, fn, user);
}

int CCallback::SetFileEndCallBack(PLAY_SDK_FileEndCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_FILE_END, fn, user);
}

int CCallback::SetDemuxCallBack(PLAY_SDK_DemuxCallBack fn, long user)
{
    return Set(PLAY_SDK_CB_DEMUX, fn, user);
}

int CCallback::GetCBStatus(int kind) const
{
    if (kind < 0 || kind >= kKinds)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries[kind].fn ? 1 : 0;
}

int CCallback::ResetSourceBufFlag()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing clears m_sourceBufFired, so after the first notification this succeeds whenever a
    // function is registered.
    if (!m_entries[PLAY_SDK_CB_SOURCE_BUF].fn || !m_sourceBufFired)
        return 0;
    m_sourceBufArmed = true;
    return 1;
}

void CCallback::ArmSourceBuf()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sourceBufArmed = true;
}

int CCallback::ProcessDec(bool video, unsigned char *data, int size, int a, int b,
                          std::int64_t playedMs, int playRate, long framesShown)
{
    PLAY_SDK_DecCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_DECODE, fn, user))
        return 0;
    PLAY_SDK_FRAME_INFO info;
    if (video) {
        info = {a, b, playedMs, 3, playRate};
    } else {
        // Sound has no picture size, so the first two values are 0. The type is 100 for 8-bit
        // samples and 101 for any other width, and the last value carries the sample rate instead
        // of the play rate.
        info = {0, 0, playedMs, a == 8 ? 100 : 101, b};
    }
    fn(m_port, reinterpret_cast<char *>(data), size, &info, framesShown);
    return 1;
}

int CCallback::ProcessDisplay(unsigned char *picture, int width, int height, std::int64_t playedMs,
                              CSnapshotRequest *snapshot)
{
    std::string path;
    bool bmp = false;
    // The snapshot is served before the callback is looked up, so it works with no display
    // callback registered. Signal follows only a successful write.
    if (snapshot && snapshot->Take(path, bmp)) {
        // The picture takes one and a half bytes a pixel: 1920 x 1080 gives 3,110,400.
        const long long size = static_cast<long long>(width) * height * 3 / 2;
        const int written = bmp ? g_PlayManage.BMPCapture(picture, size, width, height,
                                                          path.c_str())
                                : EncodePic::PictureJpeg_Enc(picture, width, height, path.c_str());
        if (written)
            snapshot->Signal();
    }
    PLAY_SDK_DisplayCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_DISPLAY, fn, user))
        return 0;
    fn(m_port, reinterpret_cast<char *>(picture), static_cast<long>(width) * height * 3 / 2, width,
       height, static_cast<long>(playedMs), 3, user);
    return 1;
}

int CCallback::ProcessAudio(unsigned char *samples, int size, std::int64_t playedMs, int bits)
{
    PLAY_SDK_AudioCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_AUDIO, fn, user))
        return 0;
    fn(m_port, reinterpret_cast<char *>(samples), size, static_cast<long>(playedMs), bits, user);
    return 1;
}

int CCallback::ProcessFileRef()
{
    PLAY_SDK_FileRefCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_FILE_REF, fn, user))
        return 0;
    fn(m_port, user);
    return 1;
}

int CCallback::ProcessSourceBuf(unsigned long bytesWaiting)
{
    PLAY_SDK_SourceBufCallBack fn;
    long user;
    {
        // Get is not enough here: the check and the disarming must happen under one lock, or two
        // threads could both fire. With a threshold of 1000, 1500 waiting bytes do nothing, 900
        // fire and disarm, and 800 then stay silent until the notification is re-armed.
        std::lock_guard<std::mutex> lock(m_mutex);
        fn = reinterpret_cast<PLAY_SDK_SourceBufCallBack>(m_entries[PLAY_SDK_CB_SOURCE_BUF].fn);
        user = m_entries[PLAY_SDK_CB_SOURCE_BUF].user;
        if (!fn || !m_sourceBufArmed || bytesWaiting > m_sourceBufThreshold)
            return 0;
        m_sourceBufArmed = false;
        m_sourceBufFired = true;
    }
    // Called after disarming and outside the lock, so the host may re-arm from within the
    // callback.
    fn(m_port, bytesWaiting, user);
    return 1;
}

int CCallback::ProcessEncChange()
{
    PLAY_SDK_ImageSizeChangeCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_SIZE_CHANGE, fn, user))
        return 0;
    fn(m_port, user);
    return 1;
}

int CCallback::ProcessFileEnd()
{
    PLAY_SDK_FileEndCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_FILE_END, fn, user))
        return 0;
    fn(m_port, user);
    return 1;
}

int CCallback::ProcessDemux(const PLAY_SDK_VIDEO_FRAME_INFO *frame)
{
    PLAY_SDK_DemuxCallBack fn;
    long user;
    if (!Get(PLAY_SDK_CB_DEMUX, fn, user))
        return 0;
    fn(m_port, frame, user);
    return 1;
}

} // namespace framedeck
