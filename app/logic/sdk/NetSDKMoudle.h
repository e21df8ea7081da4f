#pragma once

#include "NetSDKApi.h"
#include "PluginCodes.h"
#include "SymbolLookup.h"

// The NetSDK plug-in functions, in the order of CNetSDKMoudle::Function:
// X(id, exported name). Each is called through a pointer of the type
// KQSDK.h declares it with.
#define WD_NETSDK_FUNCTIONS(X)                                                                                   \
    X(InitSDK, KQRv_InitSDK)                                                                                     \
    X(UnInitSDK, KQRv_UnInitSDK)                                                                                 \
    X(SetMessageCallback, KQRv_SetMessageCallback)                                                               \
    X(LoginDevice, KQRv_LoginDevice)                                                                             \
    X(Logout, KQRv_Logout)                                                                                       \
    X(SynDeviceTime, KQRv_SynDeviceTime)                                                                         \
    X(IoControl, KQRv_IoControl)                                                                                 \
    X(InitP2PServerAddress, KQRV_InitP2PServerAddress)                                                           \
    X(SetConfigOverNet, KQRV_SetConfigOverNet)                                                                   \
    X(SearchDevice, KQRv_SearchDevice)                                                                           \
    X(StartRealPlay, KQRv_StartRealPlay)                                                                         \
    X(StopRealPlay, KQRv_StopRealPlay)                                                                           \
    X(MakeKeyFrame, KQRv_MakeKeyFrame)                                                                           \
    X(StartTalk, KQRv_StartTalk)                                                                                 \
    X(SendTalkData, KQRv_SendTalkData)                                                                           \
    X(StopTalk, KQRv_StopTalk)                                                                                   \
    X(SendPtzCtrl, KQRv_SendPtzCtrl)                                                                             \
    X(QueryRecrodFile, KQRv_QueryRecrodFile)                                                                     \
    X(PlaybackByTime, KQRv_PlaybackByTime)                                                                       \
    X(PlaybackByRecordFile, KQRv_PlaybackByRecordFile)                                                           \
    X(PlaybackControl, KQRv_PlaybackControl)                                                                     \
    X(PausePlayback, KQRv_PausePlayback)                                                                         \
    X(SeekPlayBack, KQRv_SeekPlayBack)                                                                           \
    X(StopPlayback, KQRv_StopPlayback)                                                                           \
    X(DownLoadByRecordFile, KQRv_DownLoadByRecordFile)                                                           \
    X(StopDownLoad, KQRv_StopDownLoad)                                                                           \
    X(GetDevConfig, KQRv_GetDevConfig)                                                                           \
    X(SetDevConfig, KQRv_SetDevConfig)                                                                           \
    X(RefuseLogins, KQRv_RefuseLogins)

// A callback for KQRv_SetMessageCallback, which takes it untyped: only a
// function of exactly the type Fn the plug-in calls it through compiles.
template <class Fn>
void *MessageCallbackArg(Fn callback)
{
    return reinterpret_cast<void *>(callback);
}

// The wrapper through which watchdesk calls one loaded NetSDK plug-in: one
// method per plug-in function, named as the function, arguments passed
// through unchanged. A function is looked up by name on its first call and
// the address kept; a plug-in may lack any function, which then reads as the
// failure result (0, false, or nothing).
//
// The wrapper owns neither the library nor the plug-in: CSDKManager
// uninitialises the plug-in and closes the library. Methods may run on any
// thread at once; whether the plug-in tolerates that is its own business.
class CNetSDKMoudle
{
public:
    enum Function : int {
#define WD_NETSDK_ENUM(id, name) FN_##id,
        WD_NETSDK_FUNCTIONS(WD_NETSDK_ENUM)
#undef WD_NETSDK_ENUM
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
    // Ends the logins under way and refuses new ones (false: takes them
    // again); nothing for a plug-in without the function.
    void KQRv_RefuseLogins(bool refuse);
    void KQRv_SynDeviceTime(long loginHandle);
    bool KQRv_IoControl(long loginHandle, RQ_IO_TYPE type, void *buffer, int size);
    bool KQRV_InitP2PServerAddress(const char *address, int port, const char *text1, const char *text2,
                                   int serverType);
    long KQRV_SetConfigOverNet(unsigned long recordType, int channel, char *record, unsigned long size, int wait);
    bool KQRv_SearchDevice(Qon_DevSearchInfo *found, int &count, unsigned long wait_ms);
    long KQRv_StartRealPlay(long loginHandle, long channel, int streamType, void *window,
                            KQ_RealDataCallBack callback, unsigned long user, long &error);
    long KQRv_StopRealPlay(long playHandle, long arg2, long arg3);
    bool KQRv_MakeKeyFrame(long loginHandle, int channel, int streamType);
    long KQRv_StartTalk(long loginHandle, RQ_TALKDECODE_INFO *format, KQ_TalkDataCallBack callback,
                        unsigned long user);
    long KQRv_SendTalkData(long talkHandle, char *data, unsigned long length);
    bool KQRv_StopTalk(long talkHandle, long arg2);
    bool KQRv_SendPtzCtrl(long loginHandle, int channel, PtzCommand command, Qon_PtzCfgParam *param, void *result,
                          unsigned long count, bool arg7);
    // 0 started (the answer comes to callback), -1 refused, kMissingFunction
    // when the plug-in lacks the function.
    long KQRv_QueryRecrodFile(RQ_QUERY_RECORD *query, KQ_RecordQueryCallBack callback, unsigned long user);
    long KQRv_PlaybackByTime(long loginHandle, int channel, long start, long end, KQ_PosCallBack position,
                             KQ_PlayBackDataCallBack data, unsigned long user, long arg8);
    long KQRv_PlaybackByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                   KQ_PosCallBack position, KQ_PlayBackDataCallBack data, unsigned long user);
    bool KQRv_PlaybackControl(long playbackHandle, int command, int value, long arg4, int arg5);
    bool KQRv_PausePlayback(long playbackHandle, long arg2, int arg3, bool pause);
    bool KQRv_SeekPlayBack(long playbackHandle, unsigned int positionA, unsigned int positionB, long arg4, int arg5);
    bool KQRv_StopPlayback(long playbackHandle, long arg2, int arg3);
    long KQRv_DownLoadByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record, char *localPath,
                                   KQ_PosCallBack position, unsigned long user);
    bool KQRv_StopDownLoad(long downloadHandle, long arg2, int arg3);
    bool KQRv_GetDevConfig(long loginHandle, long code, int channel, void *in, void *out, int wait_ms,
                           unsigned long outSize, bool passThrough);
    bool KQRv_SetDevConfig(long loginHandle, long code, int channel, void *buffer, unsigned long size,
                           bool passThrough);

private:
    // The function's address, typed as KQSDK.h declares it; null when the
    // plug-in lacks it.
    template <Function F>
    auto Bind() const;

    const PluginFamily m_family;
    CSymbolCache<FN_COUNT> m_symbols;
};
