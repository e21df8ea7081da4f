#pragma once

#include "NetSDKApi.h"
#include "SymbolLookup.h"

// Callbacks the play plug-ins call on threads of their own.
// A decoded picture: port, planar YV12 buffer (Y of width x height, then V
// and U of width/2 x height/2), its size, width, height, two further values,
// and the user value (the decode channel). The buffer is valid during the
// call only.
typedef void (*PlayApi_DisplayCallback)(long port, char *picture, long size, long width, long height, long arg6,
                                        long arg7, long user);
typedef void (*PlayApi_FileEndCallback)(unsigned long port, unsigned long user);
typedef void (*PlayApi_FileRefCallback)(unsigned long, unsigned long);
typedef void (*PlayApi_PasswordCallback)(long port, long code, void *user);
typedef void (*PlayApi_FileRefLongCallback)(long, long);
typedef void (*PlayApi_AudioRecordCallback)(char *buffer, long length, long user);

// The wrapper through which watchdesk calls one loaded play plug-in: one
// method per PlayApi_* function, named as the function, arguments passed
// through unchanged. A function is looked up by name on its first call and
// the address kept; a missing function reads as failure: false, 0, or 0.0
// for the position. A bool result counts by its low byte.
//
// It owns neither the library nor the plug-in (CSDKManager closes the
// library), keeps no other state and may be called from any thread at once.
class CPlaySDKModule
{
public:
    enum Function : int {
        FN_OpenStreamEx,
        FN_OpenFileEx,
        FN_OpenStream,
        FN_SetStreamOpenMode,
        FN_SetDisplayBuf,
        FN_StartPlay,
        FN_StopPlay,
        FN_CloseStream,
        FN_CloseFile,
        FN_InputData,
        FN_PlaySound,
        FN_StopSoundShare,
        FN_StopSound,
        FN_SetVolume,
        FN_GetVolume,
        FN_CatchPic,
        FN_SetColor,
        FN_GetColor,
        FN_PlayPause,
        FN_PlayFast,
        FN_PlaySlow,
        FN_PlayOneByOneForhead,
        FN_PlayOneByOneBack,
        FN_SetPlayPos,
        FN_GetPlayPos,
        FN_QueryInfo,
        FN_ResetBuffer,
        FN_ResetSourceBuffer,
        FN_GetSourceBufferRemain,
        FN_GetBufferValue,
        FN_RefreshPlay,
        FN_StartDataRecord,
        FN_StopDataRecord,
        FN_SetParam,
        FN_SetFileEndCallBack,
        FN_SetNeedDecodePasswordCallbackFun,
        FN_OpenFile,
        FN_SetFileRefCallBack,
        FN_SetDisplayCallBack,
        FN_InitDDraw,
        FN_OpenAudioRecord,
        FN_CloseAudioRecord,
        FN_COUNT
    };
    // The exported name of a function ("PlayApi_InputData"), or null.
    static const char *FunctionName(int function);

    // The PlaySDK type under which the manager registered the library.
    CPlaySDKModule(int type, void *library);
    CPlaySDKModule(const CPlaySDKModule &) = delete;
    CPlaySDKModule &operator=(const CPlaySDKModule &) = delete;

    int Type() const { return m_type; }
    void *Library() const { return m_symbols.Library(); }

    bool PlayApi_OpenStreamEx(long port, unsigned long bufferSize, unsigned long mode,
                              PlayApi_DisplayCallback display, int arg5, long user);
    bool PlayApi_OpenFileEx(long port, char *path, PlayApi_FileRefCallback fileRef, PlayApi_DisplayCallback display,
                            void *user);
    bool PlayApi_OpenStream(long port, unsigned char *header, unsigned long headerLength, unsigned long bufferSize);
    bool PlayApi_SetStreamOpenMode(long port, unsigned long mode);
    bool PlayApi_SetDisplayBuf(long port, unsigned long count);
    bool PlayApi_StartPlay(long port, void *window);
    bool PlayApi_StopPlay(long port);
    bool PlayApi_CloseStream(long port);
    bool PlayApi_CloseFile(long port);
    bool PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long dataType);
    bool PlayApi_PlaySound(long port);
    bool PlayApi_StopSoundShare(long port);
    bool PlayApi_StopSound();
    bool PlayApi_SetVolume(long port, long volume);
    // The volume's low 16 bits (0-65,535).
    unsigned short PlayApi_GetVolume(long port);
    bool PlayApi_CatchPic(long port, char *path, int pictureType);
    bool PlayApi_SetColor(long port, unsigned long region, int brightness, int contrast, int saturation, int hue);
    // Sets the four outputs to 0 before the call.
    bool PlayApi_GetColor(long port, unsigned long region, long *brightness, long *contrast, long *saturation,
                          long *hue);
    bool PlayApi_PlayPause(long port, int pause);
    bool PlayApi_PlayFast(long port);
    bool PlayApi_PlaySlow(long port);
    bool PlayApi_PlayOneByOneForhead(long port);
    bool PlayApi_PlayOneByOneBack(long port);
    bool PlayApi_SetPlayPos(long port, float position);
    float PlayApi_GetPlayPos(long port);
    bool PlayApi_QueryInfo(long port, int kind, char *buffer, int size, int *returned);
    bool PlayApi_ResetBuffer(long port, unsigned long kind);
    bool PlayApi_ResetSourceBuffer(long port);
    unsigned long PlayApi_GetSourceBufferRemain(long port);
    unsigned long PlayApi_GetBufferValue(long port, unsigned long kind);
    bool PlayApi_RefreshPlay(long port);
    bool PlayApi_StartDataRecord(long port, char *path, int format);
    bool PlayApi_StopDataRecord(long port);
    bool PlayApi_SetParam(long port, long kind, void *data);
    bool PlayApi_SetFileEndCallBack(long port, PlayApi_FileEndCallback callback, long user);
    bool PlayApi_SetNeedDecodePasswordCallbackFun(long port, PlayApi_PasswordCallback callback, void *user);
    bool PlayApi_OpenFile(long port, char *path);
    bool PlayApi_SetFileRefCallBack(long port, PlayApi_FileRefLongCallback callback, long user);
    bool PlayApi_SetDisplayCallBack(long port, PlayApi_DisplayCallback callback, long user);
    bool PlayApi_InitDDraw(void *window);
    bool PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallback callback, long arg2, long arg3, long arg4, long arg5,
                                 long arg6);
    bool PlayApi_CloseAudioRecord();

private:
    template <class Fn>
    Fn Bind(Function function) const
    {
        return m_symbols.Get<Fn>(function, FunctionName(function));
    }
    // Calls a bool function of one port argument.
    bool PortCall(Function function, long port) const;

    const int m_type;
    CSymbolCache<FN_COUNT> m_symbols;
};
