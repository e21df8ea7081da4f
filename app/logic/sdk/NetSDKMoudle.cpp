/*
 * Forwards each method call to the plug-in function of the same name, found by name in the loaded
 * library. The list WD_NETSDK_FUNCTIONS yields the Function enum, the name table and the pointer
 * types, so one index means the same function in all three. A method gets its typed pointer from
 * Bind, calls through it when there is one and otherwise returns its failure value. Results of
 * type long pass through Traced into the debug log on the way back, while bool results do not. The
 * constructor makes the first such call, so KQRv_InitSDK has been attempted before other code can
 * use the object.
 */
#include "NetSDKMoudle.h"

#include "LogicLog.h"

#include <dlfcn.h>

namespace {

// In the order of CNetSDKMoudle::Function.
const char *const kNetFunctionNames[CNetSDKMoudle::FN_COUNT] = {
#define WD_NETSDK_NAME(id, name) #name,
    WD_NETSDK_FUNCTIONS(WD_NETSDK_NAME)
#undef WD_NETSDK_NAME
};

// Each function's pointer type, as KQSDK.h declares the function.
template <CNetSDKMoudle::Function F>
struct NetSdkFunctionType;
// For the id Logout this gives NetSdkFunctionType<FN_Logout> with Type = decltype(&::KQRv_Logout).
// decltype does not evaluate its operand, so the declaration in KQSDK.h is enough and the
// application need not link against a plug-in for it.
#define WD_NETSDK_TYPE(id, name)                                                                                 \
    template <>                                                                                                  \
    struct NetSdkFunctionType<CNetSDKMoudle::FN_##id>                                                            \
    {                                                                                                            \
        using Type = decltype(&::name);                                                                          \
    };
// The primary template has no definition, so a function without a specialization here fails to
// compile in Bind instead of being called through a wrong type.
WD_NETSDK_FUNCTIONS(WD_NETSDK_TYPE)
#undef WD_NETSDK_TYPE

// A handle or count the plug-in returned, for the debug output.
long Traced(const char *name, long result)
{
    // The plug-in call is an argument of Traced and so has already run here. Switching off debug
    // output for lcLogic drops the log line, never the call or its result.
    qCDebug(lcLogic) << name << result;
    return result;
}

} // namespace

void *GetProcessAddrEx(void *library, const QString &name)
{
    // With glibc a null handle is RTLD_DEFAULT, and dlsym would then search the libraries loaded
    // in the process and could return a function that belongs to no plug-in.
    if (!library)
        return nullptr;
    // Owns the bytes that constData points to, so it has to live until dlsym returns.
    const QByteArray symbol = name.toUtf8();
    return dlsym(library, symbol.constData());
}

// F selects both the pointer type and the looked-up name, so the two cannot drift apart:
// Bind<FN_Logout>() looks up "KQRv_Logout" and returns the type of that function. The return type
// is deduced, so this definition has to stand before the methods that use it.
template <CNetSDKMoudle::Function F>
auto CNetSDKMoudle::Bind() const
{
    return m_symbols.Get<typename NetSdkFunctionType<F>::Type>(F, kNetFunctionNames[F]);
}

const char *CNetSDKMoudle::FunctionName(int function)
{
    // Both ends are checked because the parameter is a plain int: 0 gives "KQRv_InitSDK", while -1
    // and FN_COUNT give null.
    return function >= 0 && function < FN_COUNT ? kNetFunctionNames[function] : nullptr;
}

CNetSDKMoudle::CNetSDKMoudle(PluginFamily family, void *library) : m_family(family), m_symbols(library)
{
    // Needs m_symbols, which the initializer list has set by now. The result is not kept: the
    // object is constructed even when the function is missing or returns false.
    KQRv_InitSDK(ToInt(family));
}

bool CNetSDKMoudle::KQRv_InitSDK(int family)
{
    auto fn = Bind<FN_InitSDK>();
    return fn && fn(family);
}

// The class has no destructor that calls this. It has to run while the library is still open,
// since the address it calls lies inside that library.
void CNetSDKMoudle::KQRv_UnInitSDK()
{
    if (auto fn = Bind<FN_UnInitSDK>())
        fn();
}

void CNetSDKMoudle::KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, unsigned long user)
{
    // Without the function nothing is registered and the caller is not told.
    if (auto fn = Bind<FN_SetMessageCallback>())
        fn(type, callback, user);
}

// The plug-in receives the address of info, which is therefore never null. When the function is
// missing, info keeps what the caller put in it, so read it only after a handle other than 0.
long CNetSDKMoudle::KQRv_LoginDevice(char *address, int port, char *user, char *password, _Out_DevInfo &info,
                                     int mode)
{
    auto fn = Bind<FN_LoginDevice>();
    // The trace holds the function name and the handle, not the address, user name or password.
    return fn ? Traced(kNetFunctionNames[FN_LoginDevice], fn(address, port, user, password, &info, mode)) : 0;
}

void CNetSDKMoudle::KQRv_Logout(long loginHandle)
{
    if (auto fn = Bind<FN_Logout>())
        fn(loginHandle);
}

// Returns nothing, so a caller cannot tell a plug-in that lacks the function from one that took
// the request, and must still be ready for a login that completes afterwards.
void CNetSDKMoudle::KQRv_RefuseLogins(bool refuse)
{
    if (auto fn = Bind<FN_RefuseLogins>())
        fn(refuse);
}

void CNetSDKMoudle::KQRv_SynDeviceTime(long loginHandle)
{
    if (auto fn = Bind<FN_SynDeviceTime>())
        fn(loginHandle);
}

bool CNetSDKMoudle::KQRv_IoControl(long loginHandle, RQ_IO_TYPE type, void *buffer, int size)
{
    auto fn = Bind<FN_IoControl>();
    return fn && fn(loginHandle, type, buffer, size);
}

bool CNetSDKMoudle::KQRV_InitP2PServerAddress(const char *address, int port, const char *text1, const char *text2,
                                              int serverType)
{
    // False stands for both a missing function and a refusal by the plug-in; the bool methods do
    // not tell the two apart.
    auto fn = Bind<FN_InitP2PServerAddress>();
    return fn && fn(address, port, text1, text2, serverType);
}

long CNetSDKMoudle::KQRV_SetConfigOverNet(unsigned long recordType, int channel, char *record, unsigned long size,
                                          int wait)
{
    auto fn = Bind<FN_SetConfigOverNet>();
    return fn ? Traced(kNetFunctionNames[FN_SetConfigOverNet], fn(recordType, channel, record, size, wait)) : 0;
}

bool CNetSDKMoudle::KQRv_SearchDevice(Qon_DevSearchInfo *found, int &count, unsigned long wait_ms)
{
    auto fn = Bind<FN_SearchDevice>();
    // count is written only by the plug-in: if the function is missing, it keeps the caller's
    // value.
    return fn && fn(found, &count, wait_ms);
}

long CNetSDKMoudle::KQRv_StartRealPlay(long loginHandle, long channel, int streamType, void *window,
                                       KQ_RealDataCallBack callback, unsigned long user, long &error)
{
    auto fn = Bind<FN_StartRealPlay>();
    // A result of 0 from a missing function leaves error as the caller set it, so give it a known
    // value before the call.
    return fn ? Traced(kNetFunctionNames[FN_StartRealPlay], fn(loginHandle, channel, streamType, window, callback, user, &error))
              : 0;
}

long CNetSDKMoudle::KQRv_StopRealPlay(long playHandle, long arg2, long arg3)
{
    auto fn = Bind<FN_StopRealPlay>();
    return fn ? Traced(kNetFunctionNames[FN_StopRealPlay], fn(playHandle, arg2, arg3)) : 0;
}

bool CNetSDKMoudle::KQRv_MakeKeyFrame(long loginHandle, int channel, int streamType)
{
    auto fn = Bind<FN_MakeKeyFrame>();
    return fn && fn(loginHandle, channel, streamType);
}

long CNetSDKMoudle::KQRv_StartTalk(long loginHandle, RQ_TALKDECODE_INFO *format, KQ_TalkDataCallBack callback,
                                   unsigned long user)
{
    auto fn = Bind<FN_StartTalk>();
    return fn ? Traced(kNetFunctionNames[FN_StartTalk], fn(loginHandle, format, callback, user)) : 0;
}

long CNetSDKMoudle::KQRv_SendTalkData(long talkHandle, char *data, unsigned long length)
{
    auto fn = Bind<FN_SendTalkData>();
    return fn ? Traced(kNetFunctionNames[FN_SendTalkData], fn(talkHandle, data, length)) : 0;
}

bool CNetSDKMoudle::KQRv_StopTalk(long talkHandle, long arg2)
{
    auto fn = Bind<FN_StopTalk>();
    return fn && fn(talkHandle, arg2);
}

bool CNetSDKMoudle::KQRv_SendPtzCtrl(long loginHandle, int channel, PtzCommand command, Qon_PtzCfgParam *param,
                                     void *result, unsigned long count, bool arg7)
{
    auto fn = Bind<FN_SendPtzCtrl>();
    // The plug-in takes the command as a plain number, hence ToInt; the other arguments go through
    // as they are.
    return fn && fn(loginHandle, channel, ToInt(command), param, result, count, arg7);
}

long CNetSDKMoudle::KQRv_QueryRecrodFile(RQ_QUERY_RECORD *query, KQ_RecordQueryCallBack callback, unsigned long user)
{
    // The missing-function value, -2147418112, fits a 32-bit long and differs from the -1 of a
    // refused query. No callback follows it, so a caller must not wait for one.
    auto fn = Bind<FN_QueryRecrodFile>();
    // 0 means started: a missing function must not read as that.
    return fn ? Traced(kNetFunctionNames[FN_QueryRecrodFile], fn(query, callback, user)) : kMissingFunction;
}

long CNetSDKMoudle::KQRv_PlaybackByTime(long loginHandle, int channel, long start, long end,
                                        KQ_PosCallBack position, KQ_PlayBackDataCallBack data,
                                        unsigned long user, long arg8)
{
    auto fn = Bind<FN_PlaybackByTime>();
    return fn ? Traced(kNetFunctionNames[FN_PlaybackByTime], fn(loginHandle, channel, start, end, position, data, user, arg8))
              : 0;
}

long CNetSDKMoudle::KQRv_PlaybackByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                              KQ_PosCallBack position, KQ_PlayBackDataCallBack data,
                                              unsigned long user)
{
    auto fn = Bind<FN_PlaybackByRecordFile>();
    // record and both callbacks are handed on as raw pointers; nothing here copies them or extends
    // their lifetime.
    return fn ? Traced(kNetFunctionNames[FN_PlaybackByRecordFile], fn(loginHandle, channel, record, position, data, user)) : 0;
}

bool CNetSDKMoudle::KQRv_PlaybackControl(long playbackHandle, int command, int value, long arg4, int arg5)
{
    auto fn = Bind<FN_PlaybackControl>();
    return fn && fn(playbackHandle, command, value, arg4, arg5);
}

bool CNetSDKMoudle::KQRv_PausePlayback(long playbackHandle, long arg2, int arg3, bool pause)
{
    auto fn = Bind<FN_PausePlayback>();
    return fn && fn(playbackHandle, arg2, arg3, pause);
}

bool CNetSDKMoudle::KQRv_SeekPlayBack(long playbackHandle, unsigned int positionA, unsigned int positionB, long arg4,
                                      int arg5)
{
    auto fn = Bind<FN_SeekPlayBack>();
    return fn && fn(playbackHandle, positionA, positionB, arg4, arg5);
}

bool CNetSDKMoudle::KQRv_StopPlayback(long playbackHandle, long arg2, int arg3)
{
    auto fn = Bind<FN_StopPlayback>();
    return fn && fn(playbackHandle, arg2, arg3);
}

long CNetSDKMoudle::KQRv_DownLoadByRecordFile(long loginHandle, int channel, RQ_RECORD_INFO *record,
                                              char *localPath, KQ_PosCallBack position, unsigned long user)
{
    auto fn = Bind<FN_DownLoadByRecordFile>();
    return fn ? Traced(kNetFunctionNames[FN_DownLoadByRecordFile],
                       fn(loginHandle, channel, record, localPath, position, user))
              : 0;
}

bool CNetSDKMoudle::KQRv_StopDownLoad(long downloadHandle, long arg2, int arg3)
{
    auto fn = Bind<FN_StopDownLoad>();
    return fn && fn(downloadHandle, arg2, arg3);
}

bool CNetSDKMoudle::KQRv_GetDevConfig(long loginHandle, long code, int channel, void *in, void *out, int wait_ms,
                                      unsigned long outSize, bool passThrough)
{
    auto fn = Bind<FN_GetDevConfig>();
    // outSize belongs to out although wait_ms stands between them. The buffers are untyped, so the
    // compiler cannot catch a size that does not match the record.
    return fn && fn(loginHandle, code, channel, in, out, wait_ms, outSize, passThrough);
}

bool CNetSDKMoudle::KQRv_SetDevConfig(long loginHandle, long code, int channel, void *buffer, unsigned long size,
                                      bool passThrough)
{
    auto fn = Bind<FN_SetDevConfig>();
    return fn && fn(loginHandle, code, channel, buffer, size, passThrough);
}
