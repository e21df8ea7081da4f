#pragma once

#include "NetSDKApi.h"
#include "SymbolLookup.h"

#include <playdeck/PlayApi.h>

// The play plug-in interface is the one playdeck/PlayApi.h declares: every
// play plug-in exports those functions with those types, and watchdesk calls
// them and is called back through pointers of exactly those types.
using PlayApi_DisplayCallback = PLAYAPI_DisplayCallBack;
using PlayApi_FileEndCallback = PLAYAPI_FileEndCallBack;
using PlayApi_FileRefCallback = PLAYAPI_FileIndexCallBack;
using PlayApi_PasswordCallback = PLAYAPI_NeedPasswordCallBack;
using PlayApi_FileRefLongCallback = PLAYAPI_FileRefCallBack;
using PlayApi_AudioRecordCallback = PLAYAPI_AudioRecordCallBack;

// The play plug-in functions, in the order of CPlaySDKModule::Function:
// X(id, exported name).
#define WD_PLAYAPI_FUNCTIONS(X)                                                    \
    X(OpenStreamEx, PlayApi_OpenStreamEx)                                          \
    X(OpenFileEx, PlayApi_OpenFileEx)                                              \
    X(OpenStream, PlayApi_OpenStream)                                              \
    X(SetStreamOpenMode, PlayApi_SetStreamOpenMode)                                \
    X(SetDisplayBuf, PlayApi_SetDisplayBuf)                                        \
    X(StartPlay, PlayApi_StartPlay)                                                \
    X(StopPlay, PlayApi_StopPlay)                                                  \
    X(CloseStream, PlayApi_CloseStream)                                            \
    X(CloseFile, PlayApi_CloseFile)                                                \
    X(InputData, PlayApi_InputData)                                                \
    X(PlaySound, PlayApi_PlaySound)                                                \
    X(StopSoundShare, PlayApi_StopSoundShare)                                      \
    X(StopSound, PlayApi_StopSound)                                                \
    X(SetVolume, PlayApi_SetVolume)                                                \
    X(GetVolume, PlayApi_GetVolume)                                                \
    X(CatchPic, PlayApi_CatchPic)                                                  \
    X(SetColor, PlayApi_SetColor)                                                  \
    X(GetColor, PlayApi_GetColor)                                                  \
    X(PlayPause, PlayApi_PlayPause)                                                \
    X(PlayFast, PlayApi_PlayFast)                                                  \
    X(PlaySlow, PlayApi_PlaySlow)                                                  \
    X(PlayOneByOneForhead, PlayApi_PlayOneByOneForhead)                            \
    X(PlayOneByOneBack, PlayApi_PlayOneByOneBack)                                  \
    X(SetPlayPos, PlayApi_SetPlayPos)                                              \
    X(GetPlayPos, PlayApi_GetPlayPos)                                              \
    X(QueryInfo, PlayApi_QueryInfo)                                                \
    X(ResetBuffer, PlayApi_ResetBuffer)                                            \
    X(ResetSourceBuffer, PlayApi_ResetSourceBuffer)                                \
    X(GetSourceBufferRemain, PlayApi_GetSourceBufferRemain)                        \
    X(GetBufferValue, PlayApi_GetBufferValue)                                      \
    X(RefreshPlay, PlayApi_RefreshPlay)                                            \
    X(StartDataRecord, PlayApi_StartDataRecord)                                    \
    X(StopDataRecord, PlayApi_StopDataRecord)                                      \
    X(SetParam, PlayApi_SetParam)                                                  \
    X(SetFileEndCallBack, PlayApi_SetFileEndCallBack)                              \
    X(SetNeedDecodePasswordCallbackFun, PlayApi_SetNeedDecodePasswordCallbackFun)  \
    X(OpenFile, PlayApi_OpenFile)                                                  \
    X(SetFileRefCallBack, PlayApi_SetFileRefCallBack)                              \
    X(SetDisplayCallBack, PlayApi_SetDisplayCallBack)                              \
    X(InitDDraw, PlayApi_InitDDraw)                                                \
    X(OpenAudioRecord, PlayApi_OpenAudioRecord)                                    \
    X(CloseAudioRecord, PlayApi_CloseAudioRecord)

// The wrapper through which watchdesk calls one loaded play plug-in: one
// method per PlayApi_* function, named as the function, arguments passed
// through unchanged. A function is looked up by name on its first call and
// the address kept; a missing function reads as failure: false, 0, or 0.0
// for the position. A success result counts by its low byte.
//
// It owns neither the library nor the plug-in (CSDKManager closes the
// library), keeps no other state and may be called from any thread at once.
class CPlaySDKModule
{
public:
    enum Function : int {
#define WD_PLAYAPI_ENUM(id, name) FN_##id,
        WD_PLAYAPI_FUNCTIONS(WD_PLAYAPI_ENUM)
#undef WD_PLAYAPI_ENUM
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
    // The plug-in reads the bytes only.
    bool PlayApi_InputData(long port, const unsigned char *data, unsigned long length, unsigned long dataType);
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
    // The function's address, typed as playdeck/PlayApi.h declares it; null
    // when the plug-in lacks it.
    template <Function F>
    auto Bind() const;
    // Calls a bool function of one port argument.
    template <Function F>
    bool PortCall(long port) const;

    const int m_type;
    CSymbolCache<FN_COUNT> m_symbols;
};
