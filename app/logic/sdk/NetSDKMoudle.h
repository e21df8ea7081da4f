#pragma once

#include "NetSDKApi.h"
#include "PluginCodes.h"
#include "SymbolLookup.h"

// The wrapper through which watchdesk calls one loaded NetSDK plug-in: one
// method per plug-in function, named as the function, arguments passed
// through unchanged. A function is looked up by name on its first call and
// the address kept; a plug-in may lack any function, which then reads as the
// failure result (0, false, or nothing). A bool result counts by its low byte.
//
// The wrapper owns neither the library nor the plug-in: CSDKManager
// uninitialises the plug-in and closes the library. Methods may run on any
// thread at once; whether the plug-in tolerates that is its own business.
class CNetSDKMoudle
{
public:
    enum Function : int {
        FN_InitSDK,
        FN_UnInitSDK,
        FN_SetMessageCallback,
        FN_LoginDevice,
        FN_Logout,
        FN_SynDeviceTime,
        FN_IoControl,
        FN_InitP2PServerAddress,
        FN_SetConfigOverNet,
        FN_SearchDevice,
        FN_StartRealPlay,
        FN_StopRealPlay,
        FN_MakeKeyFrame,
        FN_StartTalk,
        FN_SendTalkData,
        FN_StopTalk,
        FN_SendPtzCtrl,
        FN_QueryRecrodFile,
        FN_PlaybackByTime,
        FN_PlaybackByRecordFile,
        FN_PlaybackControl,
        FN_PausePlayback,
        FN_SeekPlayBack,
        FN_StopPlayback,
        FN_DownLoadByRecordFile,
        FN_StopDownLoad,
        FN_GetDevConfig,
        FN_SetDevConfig,
        FN_COUNT
    };
    // What a call returns when its plug-in lacks the function, where 0 would
    // read as success.
    static constexpr long kMissingFunction = -0x7fff0000L;

    // The exported name of a function ("KQRv_LoginDevice"), or null.
    static const char *FunctionName(int function);

    // Stores the family and the library handle (null: every call fails), then
    // calls the plug-in's KQRv_InitSDK with the family.
    CNetSDKMoudle(PluginFamily family, void *library);
    CNetSDKMoudle(const CNetSDKMoudle &) = delete;
    CNetSDKMoudle &operator=(const CNetSDKMoudle &) = delete;

    PluginFamily Family() const { return m_family; }
    void *Library() const { return m_symbols.Library(); }

    bool KQRv_InitSDK(int family);
    void KQRv_UnInitSDK();
    void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, unsigned long user);
    // The login handle, 0 on failure.
    long KQRv_LoginDevice(char *address, int port, char *user, char *password, _Out_DevInfo &info, int mode);
    void KQRv_Logout(long loginHandle);
    void KQRv_SynDeviceTime(long loginHandle);
    bool KQRv_IoControl(long loginHandle, RQ_IO_TYPE type, void *buffer, int size);
    bool KQRV_InitP2PServerAddress(const char *address, int port, const char *text1, const char *text2,
                                   int serverType);
    long KQRV_SetConfigOverNet(unsigned long recordType, int channel, char *record, unsigned long size, int wait);
    bool KQRv_SearchDevice(Qon_DevSearchInfo *found, int &count, unsigned long wait_ms);
    long KQRv_StartRealPlay(long loginHandle, long channel, int streamType, void *window,
                            KQ_LiveDataCallback callback, unsigned long user, long &error);
    long KQRv_StopRealPlay(long playHandle, long arg2, long arg3);
    bool KQRv_MakeKeyFrame(long loginHandle, int channel, int streamType);
    long KQRv_StartTalk(long loginHandle, RQ_TALKDECODE_INFO *format, KQ_TalkDataCallback callback,
                        unsigned long user);
    long KQRv_SendTalkData(long talkHandle, char *data, unsigned long length);
    bool KQRv_StopTalk(long talkHandle, long arg2);
    bool KQRv_SendPtzCtrl(long loginHandle, int channel, PtzCommand command, Qon_PtzCfgParam *param, void *result,
                          unsigned long count, bool arg7);
    // 0 started (the answer comes to callback), -1 refused, kMissingFunction
    // when the plug-in lacks the function.
    long KQRv_QueryRecrodFile(RQ_QUERY_RECORD *query, KQ_RecordQueryCallback callback, unsigned long user);
    long KQRv_PlaybackByTime(long loginHandle, int channel, long start, long end, KQ_PositionCallback position,
                             KQ_PlaybackDataCallback data, unsigned long user, long arg8);
    long KQRv_PlaybackByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                   KQ_PositionCallback position, KQ_PlaybackDataCallback data, unsigned long user);
    bool KQRv_PlaybackControl(long playbackHandle, int command, int value, long arg4, int arg5);
    bool KQRv_PausePlayback(long playbackHandle, long arg2, int arg3, bool pause);
    bool KQRv_SeekPlayBack(long playbackHandle, unsigned int positionA, unsigned int positionB, long arg4, int arg5);
    bool KQRv_StopPlayback(long playbackHandle, long arg2, int arg3);
    long KQRv_DownLoadByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record, char *localPath,
                                   void *positionCallback, unsigned long user);
    bool KQRv_StopDownLoad(long downloadHandle, long arg2, int arg3);
    bool KQRv_GetDevConfig(long loginHandle, long code, int channel, void *in, void *out, int wait_ms,
                           unsigned long outSize, bool passThrough);
    bool KQRv_SetDevConfig(long loginHandle, long code, int channel, void *buffer, unsigned long size,
                           bool passThrough);

private:
    template <class Fn>
    Fn Bind(Function function) const
    {
        return m_symbols.Get<Fn>(function, FunctionName(function));
    }

    const PluginFamily m_family;
    CSymbolCache<FN_COUNT> m_symbols;
};
