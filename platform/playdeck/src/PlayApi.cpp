// The exported PlayApi_* functions: each maps onto the plug-in's ports or
// straight onto the play SDK call of the same meaning, and none throws.
#include <playdeck/PlayApi.h>

#include "PlayDeck.h"

#include "FrameDeck.h"

using playdeck::CPlayDeck;

namespace {

// The deck is built by the first call that needs it. Call this inside the guarded blocks, so that
// an exception from building it becomes a failure value.
CPlayDeck &Deck()
{
    return CPlayDeck::Instance();
}

// The play SDK port of an application port; false for a port not to be used.
bool Sdk(long port, unsigned long *sdk)
{
    // Refuses numbers outside 0 to PLAYAPI_TALK_PORT, and a talk port number while the other one
    // holds that port open. `*sdk` is set only on success.
    return Deck().SdkPort(port, sdk);
}

} // namespace

// Both macros return from the function, so nothing may follow them. An exception must not reach
// the C caller.
#define WD_GUARDED(expr, failure)                                                                            \
    try {                                                                                                    \
        return expr;                                                                                         \
    } catch (...) {                                                                                          \
        return failure;                                                                                      \
    }

// A call on the port's play SDK port with the same arguments.
#define WD_ON_SDK_PORT(call, failure)                                                                        \
    try {                                                                                                    \
        unsigned long sdk;                                                                                   \
        return Sdk(port, &sdk) ? call : failure;                                                             \
    } catch (...) {                                                                                          \
        return failure;                                                                                      \
    }

extern "C" {

// Returns 0 if the port is already open. Any mode but PLAYAPI_STREAM_LIVE opens as playback, and
// the buffer size is clamped to that mode's limits.
int PlayApi_OpenStreamEx(long port, unsigned long buffer_size, unsigned long mode,
                         PLAYAPI_DisplayCallBack display, int, long user)
{
    WD_GUARDED(Deck().OpenStreamEx(port, buffer_size, mode, display, user), 0)
}

int PlayApi_OpenStream(long port, unsigned char *, unsigned long, unsigned long buffer_size)
{
    WD_GUARDED(Deck().OpenStream(port, buffer_size), 0)
}

// Call before PlayApi_OpenStream, which reads the mode back to choose its buffer limit;
// PlayApi_OpenStreamEx sets its own.
int PlayApi_SetStreamOpenMode(long port, unsigned long mode)
{
    // The macro declares `sdk` and reads the parameter named `port`, so both names must stay as
    // they are.
    WD_ON_SDK_PORT(PLAY_SDK_SetStreamOpenMode(sdk, mode), 0)
}

int PlayApi_SetDisplayBuf(long port, unsigned long count)
{
    WD_ON_SDK_PORT(PLAY_SDK_SetDisplayBuf(sdk, count), 0)
}

// On 0 the block was not recorded either, so offering it again does not put it in a recording
// twice.
int PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long)
{
    WD_GUARDED(Deck().InputData(port, data, length), 0)
}

// Returns 0 for a port that plays a file. Otherwise it also ends a recording and clears the
// display and file callbacks, which must be set again for the next stream.
int PlayApi_CloseStream(long port)
{
    WD_GUARDED(Deck().CloseStream(port), 0)
}

int PlayApi_ResetSourceBuffer(long port)
{
    WD_ON_SDK_PORT(PLAY_SDK_ResetSourceBuffer(sdk), 0)
}

unsigned long PlayApi_GetSourceBufferRemain(long port)
{
    WD_ON_SDK_PORT(PLAY_SDK_GetSourceBufferRemain(sdk), 0ul)
}

int PlayApi_ResetBuffer(long port, unsigned long kind)
{
    WD_ON_SDK_PORT(PLAY_SDK_ResetBuffer(sdk, kind), 0)
}

unsigned long PlayApi_GetBufferValue(long port, unsigned long kind)
{
    WD_ON_SDK_PORT(PLAY_SDK_GetBufferValue(sdk, kind), 0ul)
}

// `user` goes to both callbacks. They are stored before the file opens, so one that fires during
// opening is not missed.
int PlayApi_OpenFileEx(long port, char *path, PLAYAPI_FileIndexCallBack index_done,
                       PLAYAPI_DisplayCallBack display, void *user)
{
    WD_GUARDED(Deck().OpenFileEx(port, path, index_done, display, user), 0)
}

int PlayApi_OpenFile(long port, char *path)
{
    WD_GUARDED(Deck().OpenFile(port, path), 0)
}

int PlayApi_CloseFile(long port)
{
    WD_GUARDED(Deck().CloseFile(port), 0)
}

int PlayApi_SetFileEndCallBack(long port, PLAYAPI_FileEndCallBack fn, long user)
{
    WD_GUARDED(Deck().SetFileEndCallBack(port, fn, user), 0)
}

// Replaces the index callback given to PlayApi_OpenFileEx, which in turn drops this one: set it
// after that call.
int PlayApi_SetFileRefCallBack(long port, PLAYAPI_FileRefCallBack fn, long user)
{
    WD_GUARDED(Deck().SetFileRefCallBack(port, fn, user), 0)
}

int PlayApi_StartPlay(long port, void *)
{
    WD_GUARDED(Deck().StartPlay(port), 0)
}

// The port stays open and keeps its callbacks, so it can be started again without reopening.
int PlayApi_StopPlay(long port)
{
    WD_GUARDED(Deck().StopPlay(port), 0)
}

// Resuming after single steps restarts play at normal speed and repeats the net speed steps: after
// fast, fast, slow, one fast is sent.
int PlayApi_PlayPause(long port, int pause)
{
    WD_GUARDED(Deck().Pause(port, pause), 0)
}

int PlayApi_PlayFast(long port)
{
    WD_GUARDED(Deck().Fast(port), 0)
}

int PlayApi_PlaySlow(long port)
{
    WD_GUARDED(Deck().Slow(port), 0)
}

int PlayApi_PlayOneByOneForhead(long port)
{
    WD_GUARDED(Deck().StepForward(port), 0)
}

int PlayApi_PlayOneByOneBack(long port)
{
    WD_GUARDED(Deck().StepBack(port), 0)
}

int PlayApi_SetPlayPos(long port, float pos)
{
    WD_ON_SDK_PORT(PLAY_SDK_SetPlayPos(sdk, pos), 0)
}

float PlayApi_GetPlayPos(long port)
{
    WD_ON_SDK_PORT(PLAY_SDK_GetPlayPos(sdk), 0.0f)
}

int PlayApi_QueryInfo(long port, int kind, char *buffer, int size, int *returned)
{
    WD_ON_SDK_PORT(PLAY_SDK_QueryInfo(sdk, kind, buffer, size, returned), 0)
}

int PlayApi_RefreshPlay(long port)
{
    WD_ON_SDK_PORT(PLAY_SDK_RefreshPlay(sdk), 0)
}

int PlayApi_SetParam(long, long, void *)
{
    return 0;
}

// Can be changed while playing: function and user value are swapped together under a lock, though
// a picture already on its way may still reach the old function. Null stops delivery.
int PlayApi_SetDisplayCallBack(long port, PLAYAPI_DisplayCallBack fn, long user)
{
    WD_GUARDED(Deck().SetDisplayCallBack(port, fn, user), 0)
}

int PlayApi_SetNeedDecodePasswordCallbackFun(long port, PLAYAPI_NeedPasswordCallBack fn, void *user)
{
    WD_GUARDED(Deck().SetNeedPasswordCallBack(port, fn, user), 0)
}

int PlayApi_InitDDraw(void *)
{
    return 1;
}

int PlayApi_PlaySound(long port)
{
    WD_GUARDED(Deck().PlaySound(port), 0)
}

// Returns 1 even when the play SDK refuses, since the port is silenced here regardless.
int PlayApi_StopSoundShare(long port)
{
    WD_GUARDED(Deck().StopSoundShare(port), 0)
}

int PlayApi_StopSound(void)
{
    WD_GUARDED(Deck().StopSound(), 0)
}

// Clamped to 0..65535: -5 becomes 0 and 70000 becomes 65535.
int PlayApi_SetVolume(long port, long volume)
{
    WD_GUARDED(Deck().SetVolume(port, volume), 0)
}

unsigned long PlayApi_GetVolume(long port)
{
    WD_GUARDED(Deck().GetVolume(port), 0ul)
}

int PlayApi_OpenAudioRecord(PLAYAPI_AudioRecordCallBack, long, long, long, long, long)
{
    return 0;
}

int PlayApi_CloseAudioRecord(void)
{
    return 1;
}

int PlayApi_CatchPic(long port, char *path, int type)
{
    // Any type other than PLAYAPI_PICTURE_JPEG is saved as BMP.
    WD_ON_SDK_PORT(PLAY_SDK_CatchPic(sdk, path, CPlayDeck::SdkPictureType(type)), 0)
}

int PlayApi_SetColor(long port, unsigned long region, int brightness, int contrast, int saturation, int hue)
{
    WD_ON_SDK_PORT(PLAY_SDK_SetColor(sdk, region, brightness, contrast, saturation, hue), 0)
}

int PlayApi_GetColor(long port, unsigned long region, long *brightness, long *contrast, long *saturation,
                     long *hue)
{
    try {
        unsigned long sdk;
        if (!brightness || !contrast || !saturation || !hue || !Sdk(port, &sdk))
            return 0;
        // The play SDK fills ints while the caller passes longs, which may be wider, so the values
        // go through locals. The caller's variables stay untouched on failure.
        int b = 0, c = 0, s = 0, h = 0;
        if (!PLAY_SDK_GetColor(sdk, region, &b, &c, &s, &h))
            return 0;
        *brightness = b;
        *contrast = c;
        *saturation = s;
        *hue = h;
        return 1;
    } catch (...) {
        return 0;
    }
}

// A stream is recorded from the next block taken; for a file only the start position is noted.
// Returns 0 when nothing is open, and `format` changes nothing.
int PlayApi_StartDataRecord(long port, char *path, int format)
{
    WD_GUARDED(Deck().StartDataRecord(port, path, format), 0)
}

// A file's clip is copied out during this call, so it can take a while. Returns 0 when nothing was
// being recorded.
int PlayApi_StopDataRecord(long port)
{
    WD_GUARDED(Deck().StopDataRecord(port), 0)
}

} // extern "C"
