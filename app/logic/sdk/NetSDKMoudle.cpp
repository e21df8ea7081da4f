#include "NetSDKMoudle.h"

#include "LogicLog.h"

#include <dlfcn.h>

namespace {

// In the order of CNetSDKMoudle::Function.
const char *const kNetFunctionNames[CNetSDKMoudle::FN_COUNT] = {
    "KQRv_InitSDK",          "KQRv_UnInitSDK",      "KQRv_SetMessageCallback", "KQRv_LoginDevice",
    "KQRv_Logout",           "KQRv_SynDeviceTime",  "KQRv_IoControl",          "KQRV_InitP2PServerAddress",
    "KQRV_SetConfigOverNet", "KQRv_SearchDevice",   "KQRv_StartRealPlay",      "KQRv_StopRealPlay",
    "KQRv_MakeKeyFrame",     "KQRv_StartTalk",      "KQRv_SendTalkData",       "KQRv_StopTalk",
    "KQRv_SendPtzCtrl",      "KQRv_QueryRecrodFile", "KQRv_PlaybackByTime",    "KQRv_PlaybackByRecordFile",
    "KQRv_PlaybackControl",  "KQRv_PausePlayback",  "KQRv_SeekPlayBack",       "KQRv_StopPlayback",
    "KQRv_DownLoadByRecordFile", "KQRv_StopDownLoad", "KQRv_GetDevConfig",     "KQRv_SetDevConfig",
};

// A handle or count the plug-in returned, for the debug output.
long Traced(const char *name, long result)
{
    qCDebug(lcLogic) << name << result;
    return result;
}

} // namespace

void *GetProcessAddrEx(void *library, const QString &name)
{
    if (!library)
        return nullptr;
    const QByteArray symbol = name.toUtf8();
    return dlsym(library, symbol.constData());
}

const char *CNetSDKMoudle::FunctionName(int function)
{
    return function >= 0 && function < FN_COUNT ? kNetFunctionNames[function] : nullptr;
}

CNetSDKMoudle::CNetSDKMoudle(PluginFamily family, void *library) : m_family(family), m_symbols(library)
{
    KQRv_InitSDK(ToInt(family));
}

bool CNetSDKMoudle::KQRv_InitSDK(int family)
{
    auto fn = Bind<unsigned int (*)(int)>(FN_InitSDK);
    return fn && PluginBool(fn(family));
}

void CNetSDKMoudle::KQRv_UnInitSDK()
{
    if (auto fn = Bind<void (*)()>(FN_UnInitSDK))
        fn();
}

void CNetSDKMoudle::KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, unsigned long user)
{
    if (auto fn = Bind<void (*)(CALLBACK_TYPE, void *, unsigned long)>(FN_SetMessageCallback))
        fn(type, callback, user);
}

long CNetSDKMoudle::KQRv_LoginDevice(char *address, int port, char *user, char *password, _Out_DevInfo &info,
                                     int mode)
{
    auto fn = Bind<long (*)(char *, int, char *, char *, _Out_DevInfo *, int)>(FN_LoginDevice);
    return fn ? Traced(kNetFunctionNames[FN_LoginDevice], fn(address, port, user, password, &info, mode)) : 0;
}

void CNetSDKMoudle::KQRv_Logout(long loginHandle)
{
    if (auto fn = Bind<unsigned int (*)(long)>(FN_Logout))
        fn(loginHandle);
}

void CNetSDKMoudle::KQRv_SynDeviceTime(long loginHandle)
{
    if (auto fn = Bind<unsigned int (*)(long)>(FN_SynDeviceTime))
        fn(loginHandle);
}

bool CNetSDKMoudle::KQRv_IoControl(long loginHandle, RQ_IO_TYPE type, void *buffer, int size)
{
    auto fn = Bind<unsigned int (*)(long, RQ_IO_TYPE, void *, int)>(FN_IoControl);
    return fn && PluginBool(fn(loginHandle, type, buffer, size));
}

bool CNetSDKMoudle::KQRV_InitP2PServerAddress(const char *address, int port, const char *text1, const char *text2,
                                              int serverType)
{
    auto fn = Bind<unsigned int (*)(const char *, int, const char *, const char *, int)>(FN_InitP2PServerAddress);
    return fn && PluginBool(fn(address, port, text1, text2, serverType));
}

long CNetSDKMoudle::KQRV_SetConfigOverNet(unsigned long recordType, int channel, char *record, unsigned long size,
                                          int wait)
{
    auto fn = Bind<long (*)(unsigned long, int, char *, unsigned long, int)>(FN_SetConfigOverNet);
    return fn ? Traced(kNetFunctionNames[FN_SetConfigOverNet], fn(recordType, channel, record, size, wait)) : 0;
}

bool CNetSDKMoudle::KQRv_SearchDevice(Qon_DevSearchInfo *found, int &count, unsigned long wait_ms)
{
    auto fn = Bind<unsigned int (*)(Qon_DevSearchInfo *, int *, unsigned long)>(FN_SearchDevice);
    return fn && PluginBool(fn(found, &count, wait_ms));
}

long CNetSDKMoudle::KQRv_StartRealPlay(long loginHandle, long channel, int streamType, void *window,
                                       KQ_LiveDataCallback callback, unsigned long user, long &error)
{
    auto fn = Bind<long (*)(long, long, int, void *, KQ_LiveDataCallback, unsigned long, long *)>(FN_StartRealPlay);
    return fn ? Traced(kNetFunctionNames[FN_StartRealPlay], fn(loginHandle, channel, streamType, window, callback, user, &error))
              : 0;
}

long CNetSDKMoudle::KQRv_StopRealPlay(long playHandle, long arg2, long arg3)
{
    auto fn = Bind<long (*)(long, long, long)>(FN_StopRealPlay);
    return fn ? Traced(kNetFunctionNames[FN_StopRealPlay], fn(playHandle, arg2, arg3)) : 0;
}

bool CNetSDKMoudle::KQRv_MakeKeyFrame(long loginHandle, int channel, int streamType)
{
    auto fn = Bind<unsigned int (*)(long, int, int)>(FN_MakeKeyFrame);
    return fn && PluginBool(fn(loginHandle, channel, streamType));
}

long CNetSDKMoudle::KQRv_StartTalk(long loginHandle, RQ_TALKDECODE_INFO *format, KQ_TalkDataCallback callback,
                                   unsigned long user)
{
    auto fn = Bind<long (*)(long, RQ_TALKDECODE_INFO *, KQ_TalkDataCallback, unsigned long)>(FN_StartTalk);
    return fn ? Traced(kNetFunctionNames[FN_StartTalk], fn(loginHandle, format, callback, user)) : 0;
}

long CNetSDKMoudle::KQRv_SendTalkData(long talkHandle, char *data, unsigned long length)
{
    auto fn = Bind<long (*)(long, char *, unsigned long)>(FN_SendTalkData);
    return fn ? Traced(kNetFunctionNames[FN_SendTalkData], fn(talkHandle, data, length)) : 0;
}

bool CNetSDKMoudle::KQRv_StopTalk(long talkHandle, long arg2)
{
    auto fn = Bind<unsigned int (*)(long, long)>(FN_StopTalk);
    return fn && PluginBool(fn(talkHandle, arg2));
}

bool CNetSDKMoudle::KQRv_SendPtzCtrl(long loginHandle, int channel, PtzCommand command, Qon_PtzCfgParam *param,
                                     void *result, unsigned long count, bool arg7)
{
    auto fn = Bind<unsigned int (*)(long, int, long, Qon_PtzCfgParam *, void *, unsigned long, bool)>(FN_SendPtzCtrl);
    return fn && PluginBool(fn(loginHandle, channel, ToInt(command), param, result, count, arg7));
}

long CNetSDKMoudle::KQRv_QueryRecrodFile(RQ_QUERY_RECORD *query, KQ_RecordQueryCallback callback, unsigned long user)
{
    auto fn = Bind<long (*)(RQ_QUERY_RECORD *, KQ_RecordQueryCallback, unsigned long)>(FN_QueryRecrodFile);
    // 0 means started: a missing function must not read as that.
    return fn ? Traced(kNetFunctionNames[FN_QueryRecrodFile], fn(query, callback, user)) : kMissingFunction;
}

long CNetSDKMoudle::KQRv_PlaybackByTime(long loginHandle, int channel, long start, long end,
                                        KQ_PositionCallback position, KQ_PlaybackDataCallback data,
                                        unsigned long user, long arg8)
{
    auto fn = Bind<long (*)(long, int, long, long, KQ_PositionCallback, KQ_PlaybackDataCallback, unsigned long,
                            long)>(FN_PlaybackByTime);
    return fn ? Traced(kNetFunctionNames[FN_PlaybackByTime], fn(loginHandle, channel, start, end, position, data, user, arg8))
              : 0;
}

long CNetSDKMoudle::KQRv_PlaybackByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                              KQ_PositionCallback position, KQ_PlaybackDataCallback data,
                                              unsigned long user)
{
    auto fn = Bind<long (*)(long, int, RQ_RECORD_INFO *, KQ_PositionCallback, KQ_PlaybackDataCallback,
                            unsigned long)>(FN_PlaybackByRecordFile);
    return fn ? Traced(kNetFunctionNames[FN_PlaybackByRecordFile], fn(loginHandle, channel, record, position, data, user)) : 0;
}

bool CNetSDKMoudle::KQRv_PlaybackControl(long playbackHandle, int command, int value, long arg4, int arg5)
{
    auto fn = Bind<unsigned int (*)(long, int, int, long, int)>(FN_PlaybackControl);
    return fn && PluginBool(fn(playbackHandle, command, value, arg4, arg5));
}

bool CNetSDKMoudle::KQRv_PausePlayback(long playbackHandle, long arg2, int arg3, bool pause)
{
    auto fn = Bind<unsigned int (*)(long, long, int, bool)>(FN_PausePlayback);
    return fn && PluginBool(fn(playbackHandle, arg2, arg3, pause));
}

bool CNetSDKMoudle::KQRv_SeekPlayBack(long playbackHandle, unsigned int positionA, unsigned int positionB, long arg4,
                                      int arg5)
{
    auto fn = Bind<unsigned int (*)(long, unsigned int, unsigned int, long, int)>(FN_SeekPlayBack);
    return fn && PluginBool(fn(playbackHandle, positionA, positionB, arg4, arg5));
}

bool CNetSDKMoudle::KQRv_StopPlayback(long playbackHandle, long arg2, int arg3)
{
    auto fn = Bind<unsigned int (*)(long, long, int)>(FN_StopPlayback);
    return fn && PluginBool(fn(playbackHandle, arg2, arg3));
}

long CNetSDKMoudle::KQRv_DownLoadByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                              char *localPath, void *positionCallback, unsigned long user)
{
    auto fn = Bind<long (*)(long, int, RQ_RECORD_INFO *, char *, void *, unsigned long)>(FN_DownLoadByRecordFile);
    return fn ? Traced(kNetFunctionNames[FN_DownLoadByRecordFile],
                       fn(loginHandle, channel, record, localPath, positionCallback, user))
              : 0;
}

bool CNetSDKMoudle::KQRv_StopDownLoad(long downloadHandle, long arg2, int arg3)
{
    auto fn = Bind<unsigned int (*)(long, long, int)>(FN_StopDownLoad);
    return fn && PluginBool(fn(downloadHandle, arg2, arg3));
}

bool CNetSDKMoudle::KQRv_GetDevConfig(long loginHandle, long code, int channel, void *in, void *out, int wait_ms,
                                      unsigned long outSize, bool passThrough)
{
    auto fn = Bind<unsigned int (*)(long, long, int, void *, void *, int, unsigned long, bool)>(FN_GetDevConfig);
    return fn && PluginBool(fn(loginHandle, code, channel, in, out, wait_ms, outSize, passThrough));
}

bool CNetSDKMoudle::KQRv_SetDevConfig(long loginHandle, long code, int channel, void *buffer, unsigned long size,
                                      bool passThrough)
{
    auto fn = Bind<unsigned int (*)(long, long, int, void *, unsigned long, bool)>(FN_SetDevConfig);
    return fn && PluginBool(fn(loginHandle, code, channel, buffer, size, passThrough));
}
