// The exported NET_SDK_* functions: thin wrappers over the manager that never
// let an exception out.

#include <LinkCore.h>

#include "protocol/CommandCodes.h"
#include "session/DdnsLookup.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/LanSearch.h"
#include "session/Manager.h"
#include "transport/GlinkClientManager.h"

#include <new>

namespace {

// Runs body and gives back its result; an exception ends here as the last error plus onFailure,
// since these calls are used across a C interface that cannot carry one. Result is deduced from
// onFailure, so that argument also fixes the return type: 0L for handles, 0 for yes/no calls.
template <class Result, class Body>
Result Guarded(Result onFailure, Body body) noexcept
{
    try {
        // bad_alloc has to be caught before the catch-all, or running out of memory would be
        // reported as a bad argument like every other exception.
        return body();
    } catch (const std::bad_alloc &) {
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
    } catch (...) {
        CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
    }
    return onFailure;
}

// For calls that return a negative error themselves.
template <class Body>
int GuardedCode(Body body) noexcept
{
    try {
        // Unlike Guarded, the caught error is both stored and returned, so the caller can read the
        // reason from the return value alone.
        return body();
    } catch (const std::bad_alloc &) {
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
        return NET_SDK_ERR_NO_MEMORY;
    } catch (...) {
        CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
        return NET_SDK_ERR_INVALID_ARG;
    }
}

// Runs body with a reference on the device of a login handle; -10003 when
// the handle is not logged in. The result is body's.
template <class Body>
int WithDevice(long loginId, Body body)
{
    CDvrDevice *device = nullptr;
    // IsDeviceValid answers 0 when it has found the device and taken the reference. On the failing
    // path nothing was taken, so nothing is given back. The last error is not set here; callers
    // pass the result to Truth or Code for that.
    if (g_Manager.IsDeviceValid(loginId, &device, nullptr, nullptr) != 0)
        return NET_SDK_ERR_INVALID_HANDLE;
    int result;
    try {
        result = body(device);
    } catch (...) {
        // The reference is given back before the exception travels on to the guard of the exported
        // function. Without this the device would stay marked as in use.
        g_Manager.EndDeviceUse(device);
        throw;
    }
    // Pairs with the successful IsDeviceValid above. The device pointer must not be used after
    // this, so a body may not keep it beyond its own run.
    g_Manager.EndDeviceUse(device);
    return result;
}

// 1 for a family result of 0; else the result becomes the last error and 0.
int Truth(int result)
{
    // Only 0 counts as success, so a positive result is stored as an error too. Success leaves the
    // last error as it was, which means an older error can still be read after a call that worked.
    if (result == 0)
        return 1;
    CManager::SetLastError(result);
    return 0;
}

// A result that is returned as it is: a negative one becomes the last error.
int Code(int result)
{
    // Zero and positive results pass through without touching the last error. This suits calls
    // whose positive results carry a meaning, where Truth would turn them into failures.
    if (result < 0)
        CManager::SetLastError(result);
    return result;
}

// A call that returns a new handle (live stream, upgrade, playback,
// download): body(device, error) gives it, or 0 with the error; 0 with the
// last error on failure.
template <class Body>
long StartWithDevice(long loginId, Body body)
{
    // Filled through the capture, because WithDevice can only return an int and a handle is a
    // long.
    long handle = 0;
    const int result = WithDevice(loginId, [&](CDvrDevice *device) {
        int error = 0;
        handle = body(device, error);
        // A non-zero handle wins whatever error says. Without a handle there must be a failure
        // code: error 0 and handle 0 would otherwise look like success, so anything not negative
        // becomes NET_SDK_ERR_OPEN_CHANNEL.
        return handle ? 0 : (error < 0 ? error : NET_SDK_ERR_OPEN_CHANNEL);
    });
    // Truth stores the error and yields 0 on failure. With handle 7 the body gives 0, Truth gives
    // 1 and the caller receives 7.
    return Truth(result) ? handle : 0;
}

// A device command of 8 data bytes (the value, low byte first), answer
// awaited 2,000 ms.
int SendValue(long loginId, uint16_t command, uint32_t subType, long value)
{
    return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
        uint8_t bytes[8];
        // Converting to 64 bits first keeps the shifts below defined for all eight bytes, even
        // where long has 32 bits. A negative value is sign-extended: -1 becomes eight bytes of
        // 0xFF.
        const auto v = static_cast<uint64_t>(value);
        // Byte i takes bits 8*i to 8*i+7. The value 258 (0x0102) is sent as 02 01 00 00 00 00 00
        // 00, whatever the byte order of the host.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        return g_Manager.DeviceConfig().SetupConfig(device, command, subType, -1, bytes, sizeof bytes, 2000);
    }));
}

} // namespace

extern "C" {

// Returns 1 on success and 0 on failure. The manager's own code is not passed on: every non-zero
// result is reported as NET_SDK_ERR_NO_MEMORY.
NET_SDK_API int NET_SDK_Init(NET_SDK_DisConnectCallBack callback, unsigned long user)
{
    return Guarded(0, [&] {
        if (g_Manager.Init(callback, user) == 0)
            return 1;
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
        return 0;
    });
}

NET_SDK_API int NET_SDK_Cleanup(void)
{
    return Guarded(0, [&] {
        g_Manager.Uninit();
        // Cleared after Uninit, so that neither an old error nor one stored during the shutdown is
        // left for the caller to read.
        CManager::SetLastError(0);
        return 1;
    });
}

// Read this only after a call has reported failure. Most wrappers leave the value alone when they
// succeed, so it says nothing about whether the latest call worked.
NET_SDK_API long NET_SDK_GetLastError(void)
{
    return CManager::GetLastError();
}

NET_SDK_API int NET_SDK_SetConnectTime(unsigned long wait_ms, unsigned long tries)
{
    // Here the manager answers 1 for success, not 0 as in most calls below, so Truth cannot be
    // used: it would store the 1 as an error.
    const int result = g_Manager.SetConnectTime(wait_ms, tries);
    if (result != 1) {
        CManager::SetLastError(result);
        return 0;
    }
    return 1;
}

NET_SDK_API int NET_SDK_SetDVRMessCallBack(NET_SDK_MessCallBack callback, unsigned long user)
{
    // The manager's answer goes back unchanged and the last error is not set here.
    return g_Manager.SetMessCallBack(callback, user);
}

NET_SDK_API long NET_SDK_Login(const char *address, int port, const char *user, const char *password,
                               NET_SDK_DEVICEINFO *info, int flags, int *error, int wait_ms, int tries)
{
    return Guarded(0L, [&]() -> long {
        // A cloud ID's address comes from the P2P kit: its port may be 0.
        const int lowest = (flags & NET_SDK_LOGIN_CLOUD_ID) ? 0 : 1;
        // The range has to be checked while port is still an int. The cast below keeps only 16
        // bits, so 65616 would silently become port 80.
        if (port < lowest || port > 65535) {
            // A rejected port is reported in both places, the optional error output and the last
            // error. If Login_Dev throws instead, Guarded sets only the last error and the
            // caller's error variable gets nothing from this function.
            if (error)
                *error = NET_SDK_ERR_INVALID_ARG;
            CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
            return 0;
        }
        return g_Manager.Login_Dev(address, static_cast<unsigned short>(port), user, password, info,
                                   error, flags, wait_ms, tries);
    });
}

NET_SDK_API int NET_SDK_RefuseLogins(int refuse)
{
    // The fallback after an exception is 1 here, where most of the yes/no calls use 0. Otherwise
    // the manager's answer is returned as it is.
    return Guarded(1, [&] { return g_Manager.RefuseLogins(refuse != 0); });
}

NET_SDK_API int NET_SDK_Logout(long loginId)
{
    return Guarded(0, [&] {
        // The handle goes straight to the manager without WithDevice, so this call holds no
        // reference of its own on the device that is being logged out.
        const int result = g_Manager.Logout_Dev(loginId);
        if (result != 0) {
            CManager::SetLastError(result);
            return 0;
        }
        return 1;
    });
}

// ---- Device configuration, information, record search, device log.

NET_SDK_API int NET_SDK_GetDevConfig(long loginId, unsigned long id, int channel, char *buffer,
                                     unsigned long size, unsigned long *returned, int wait)
{
    return GuardedCode([&] {
        // Code stores a negative result as the last error, and the lambda then returns that same
        // value. A handle that is not logged in takes this path too.
        const int result = Code(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DeviceConfig().GetDevConfig(device, id, channel, buffer, size, returned, wait);
        }));
        // Three outcomes reach the caller: 0 from the device layer is turned into 1 for success, a
        // negative error stays negative, and a positive result is passed on unchanged. A test for
        // non-zero is therefore not a test for success.
        return result == 0 ? 1 : result;
    });
}

NET_SDK_API int NET_SDK_SetDevConfig(long loginId, unsigned long id, int channel, char *data,
                                     unsigned long size, int wait_ms)
{
    return GuardedCode([&] {
        const int result = Code(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DeviceConfig().SetDevConfig(device, id, channel, data, size, wait_ms);
        }));
        // Same mapping as in NET_SDK_GetDevConfig: 0 becomes 1, while negative and positive
        // results are returned as they are.
        return result == 0 ? 1 : result;
    });
}

NET_SDK_API int NET_SDK_GetOEMInfo(long loginId, NET_SDK_OEMInfo *info)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            // Checked inside the device body, so a bad login handle is reported ahead of a null
            // pointer. It must precede the query, which uses info->info. The cast gives both
            // returns of the lambda the type int, which deduction needs.
            if (!info)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            // The value stored here is not handed to the caller.
            int got = 0;
            return g_Manager.DeviceConfig().QueryConfig(device, kCmdDeviceInfo, 4, -1, info->info,
                                                        sizeof info->info, &got, true, 5000);
        }));
    });
}

NET_SDK_API int NET_SDK_GetDVRWorkState(long loginId, NET_SDK_WORKSTATE *state)
{
    // The structure is filled as raw bytes through the cast below, so its layout has to match what
    // the device sends. A changed field or new padding stops the build here.
    static_assert(sizeof(NET_SDK_WORKSTATE) == 2500, "the device's disk information");
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            unsigned long returned = 0;
            // A null state is passed on with size 0, so the size given never claims room that does
            // not exist.
            return g_Manager.DeviceConfig().GetDevConfig(device, 34, -1, reinterpret_cast<char *>(state),
                                                         state ? sizeof *state : 0, &returned, 1);
        }));
    });
}

NET_SDK_API int NET_SDK_SetSystemDateTime(long loginId, const NET_SDK_SYSTEM_TIME *time)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            if (!time)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            // The structure is sent byte for byte under configuration id 45, so its layout is part
            // of what the device receives.
            return g_Manager.DeviceConfig().SetDevConfig(device, 45, -1, reinterpret_cast<const char *>(time),
                                                         sizeof *time, 2000);
        }));
    });
}

NET_SDK_API int NET_SDK_StartDVRRecord(long loginId, int channel, int mode)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            // Channels -1 to 31 are accepted. Mode 0 is refused, because that is the value
            // NET_SDK_StopDVRRecord sends; a start call can therefore never stop a recording.
            if (channel < -1 || channel > 31 || (mode != 1 && mode != 2))
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            return g_Manager.DeviceConfig().SetRecordMode(device, channel, mode);
        }));
    });
}

NET_SDK_API int NET_SDK_StopDVRRecord(long loginId, int channel)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            if (channel < -1 || channel > 31)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            // Stopping is the same request as starting, with mode 0.
            return g_Manager.DeviceConfig().SetRecordMode(device, channel, 0);
        }));
    });
}

NET_SDK_API int NET_SDK_ControlDVR(long loginId, int what, int wait_ms)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            // Values other than 0 and 1 send nothing and still give 1, provided the login handle
            // is valid.
            if (what != 0 && what != 1)
                return 0;
            const uint8_t value[4] = {};
            // what 0 is sent as sub-type 0 and what 1 as sub-type 7, each with four zero bytes. A
            // wait of 0 or less is replaced by 5000.
            return g_Manager.DeviceConfig().SetupConfig(device, kCmdDeviceCommand, what == 0 ? 0 : 7, -1,
                                                        value, sizeof value, wait_ms > 0 ? wait_ms : 5000);
        }));
    });
}

NET_SDK_API int NET_SDK_ClickKey(long loginId, long value)
{
    // Shares SendValue with NET_SDK_SendNetAlarmMsg; only the command and the sub-type differ, 12
    // here and 13 there.
    return Guarded(0, [&] { return SendValue(loginId, kCmdClickKey, 12, value); });
}

NET_SDK_API int NET_SDK_SendNetAlarmMsg(long loginId, long value)
{
    return Guarded(0, [&] { return SendValue(loginId, kCmdNetAlarm, 13, value); });
}

NET_SDK_API int NET_SDK_StorageManage(long loginId, const NET_SDK_DISK_CONTROL *control)
{
    // The record is sent as raw bytes, so its size is fixed at build time.
    static_assert(sizeof(NET_SDK_DISK_CONTROL) == 24, "the disk-control record");
    return GuardedCode([&] {
        // Code is used without the mapping of 0 to 1 found in NET_SDK_SetDevConfig, so success is
        // 0 here and a negative value is the error.
        return Code(WithDevice(loginId, [&](CDvrDevice *device) {
            if (!control)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            // The wait is 300,000 ms, five minutes. The call can block that long, and the device
            // reference is held throughout.
            return g_Manager.DeviceConfig().SetDevConfig(
                device, 29, -1, reinterpret_cast<const char *>(control), sizeof *control, 300000);
        }));
    });
}

NET_SDK_API int NET_SDK_FindFileByName(long loginId, NET_SDK_FINDINFO *find, NET_SDK_FILE_DATA *files,
                                       int capacity, int *count, int wait_ms)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            // find is passed on by reference, so it has to be tested before it is dereferenced.
            // The other pointers go on as they came.
            if (!find)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            return g_Manager.DeviceConfig().QueryRecordFileByName(device, *find, files, capacity, count,
                                                                  wait_ms);
        }));
    });
}

NET_SDK_API int NET_SDK_FindFileByTime(long loginId, NET_SDK_SearchByTime *find,
                                       NET_SDK_SearchByTimeResult *result, int wait_ms)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            if (!find)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            return g_Manager.DeviceConfig().QueryRecordFileByTime(device, *find, result, wait_ms);
        }));
    });
}

NET_SDK_API int NET_SDK_FindDVRLog(long loginId, NET_SDK_LogSearchCondition *condition, int *buffer,
                                   unsigned long size)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            // The size must match exactly; a larger buffer is refused as well. This is tested
            // before the pointers, so a wrong size together with a null buffer gives
            // NET_SDK_ERR_NO_RESULT. The match also backs the cast of the int buffer to
            // NET_SDK_LogList below.
            if (size != sizeof(NET_SDK_LogList))
                return static_cast<int>(NET_SDK_ERR_NO_RESULT);
            if (!condition || !buffer)
                return static_cast<int>(NET_SDK_ERR_INVALID_ARG);
            return g_Manager.DeviceConfig().FindDVRLog(device, *condition,
                                                       reinterpret_cast<NET_SDK_LogList *>(buffer));
        }));
    });
}

NET_SDK_API int NET_SDK_SearchDeviceByRemote(long loginId, int protocol,
                                             NET_SDK_SearchByRemote_DeviceAll *result, int wait_ms)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DeviceConfig().SearchDeviceByRemote(device, protocol, result, wait_ms);
        }));
    });
}

// ---- Live video and PTZ.

NET_SDK_API long NET_SDK_RealPlay(long loginId, const NET_SDK_CLIENTINFO *info)
{
    return Guarded(0L, [&]() -> long {
        // Tested before the device is looked up, so a null info is reported even when the login
        // handle is bad too. The find and configuration calls above test in the opposite order.
        if (!info) {
            CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
            return 0;
        }
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) {
            return g_Manager.RealPlay().StartRealPlay(device, info->channel, info->streamType, info->mode, 0,
                                                      &error);
        });
    });
}

NET_SDK_API int NET_SDK_StopRealPlay(long liveHandle)
{
    // Calls on a running stream take the live handle alone. They look up no login and take no
    // device reference in this layer.
    return Guarded(0, [&] { return Truth(g_Manager.RealPlay().StopRealPlay(liveHandle)); });
}

NET_SDK_API int NET_SDK_PauseRealPlay(long liveHandle, int pause)
{
    return Guarded(0, [&] { return Truth(g_Manager.RealPlay().PauseRealPlay(liveHandle, pause != 0)); });
}

NET_SDK_API int NET_SDK_SetRealDataCallBack(long liveHandle, NET_SDK_RealDataCallBack callback, long user)
{
    return Guarded(0, [&] { return Truth(g_Manager.RealPlay().SetRealDataCallBack(liveHandle, callback, user)); });
}

// The last parameter is unnamed and ignored: handle and callback alone select what is removed, so
// the user value given at registration need not be repeated.
NET_SDK_API int NET_SDK_DelRealDataCallBack(long liveHandle, NET_SDK_RealDataCallBack callback, long)
{
    return Guarded(0, [&] { return Truth(g_Manager.RealPlay().DelRealDataCallBack(liveHandle, callback)); });
}

NET_SDK_API int NET_SDK_SetRealDataCallBack_EX(long liveHandle, NET_SDK_RealDataCallBackEx callback,
                                               unsigned long user)
{
    return Guarded(0, [&] {
        return Truth(g_Manager.RealPlay().SetRealDataCallBack_EX(liveHandle, callback, user));
    });
}

NET_SDK_API int NET_SDK_DelRealDataCallBack_EX(long liveHandle, NET_SDK_RealDataCallBackEx callback,
                                               unsigned long)
{
    // As in the plain variant, the user value plays no part in the removal.
    return Guarded(0, [&] { return Truth(g_Manager.RealPlay().DelRealDataCallBack_EX(liveHandle, callback)); });
}

NET_SDK_API int NET_SDK_PTZControl(long loginId, int channel, long command, long param1, long param2, long param3,
                                   bool stop)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.Ptz().PTZControl(device, channel, command, param1, param2, param3, stop);
        }));
    });
}

// ---- Devices reached by cloud ID. They need no NET_SDK_Init.

NET_SDK_API int NET_SDK_InitGlink(const char *appName, const char *text, const char *key, int value1, int value2)
{
    // An exception gives -1 here; otherwise the result of Init goes back unchanged and is not
    // stored as the last error.
    return Guarded(-1, [&] { return CGlinkClientManager::Instance().Init(appName, text, key, value1, value2); });
}

NET_SDK_API int NET_SDK_AddPreLink(const char *cloudId)
{
    // Both paths answer 1, even after an exception, which then shows only in the last error. The
    // state of an ID is asked for with NET_SDK_GetIDPreStatus.
    return Guarded(1, [&] {
        CGlinkClientManager::Instance().AddPreLink(cloudId);
        return 1;
    });
}

NET_SDK_API int NET_SDK_GetIDPreStatus(const char *cloudId)
{
    // The fallback is a status value instead of 0, because the caller reads the result as a
    // status. The cast makes Guarded's return type int.
    return Guarded(static_cast<int>(NET_SDK_ERR_P2P_NO_STATUS),
                   [&] { return CGlinkClientManager::Instance().GetStatus(cloudId); });
}

NET_SDK_API int NET_SDK_GlinkStatusChangeCallback(NET_SDK_GlinkStatusCallBack callback, unsigned long user)
{
    return Guarded(0, [&] {
        CGlinkClientManager::Instance().SetLinkStausCallback(callback, user);
        return 1;
    });
}

// ---- Voice talk.

NET_SDK_API long NET_SDK_StartVoiceCom_MR(long loginId, NET_SDK_VoiceDataCallBack callback, long user)
{
    // StartWithDevice does not fit here: it would turn a handle of 0 without an error into
    // NET_SDK_ERR_OPEN_CHANNEL, whereas this call reports that case as handle 0 with last error 0.
    return Guarded(0L, [&]() -> long {
        long handle = 0;
        const int result = WithDevice(loginId, [&](CDvrDevice *device) {
            int error = 0;
            handle = g_Manager.Talk().StartTalk(device, callback, user, &error);
            // The error decides the result, not the handle, so a handle that came with an error is
            // dropped below.
            return error;
        });
        // A device that already talks gives no handle and last error 0.
        CManager::SetLastError(result);
        return result == 0 ? handle : 0;
    });
}

NET_SDK_API int NET_SDK_VoiceComSendData(long talkHandle, const char *data, long length)
{
    return Guarded(0, [&] {
        // A positive result becomes 1. A negative one becomes the last error, and 0 returns 0
        // without touching the last error, so an older error may still be stored then.
        const int sent = g_Manager.Talk().TalkSendData(talkHandle, data, length);
        if (sent > 0)
            return 1;
        if (sent < 0)
            CManager::SetLastError(sent);
        return 0;
    });
}

NET_SDK_API int NET_SDK_StopVoiceCom(long talkHandle)
{
    return Guarded(0, [&] { return Truth(g_Manager.Talk().StopTalk(talkHandle)); });
}

NET_SDK_API int NET_SDK_SetTalkMode(long loginId, const NET_SDK_AudioInFormatConfig *format)
{
    return Guarded(0, [&] {
        // SetTalkMode is a static function, so no talk has to be running in this layer; only the
        // login must be valid.
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) { return CTalk::SetTalkMode(device, format); }));
    });
}

// ---- Alarms.

NET_SDK_API int NET_SDK_SetupAlarmChan(long loginId)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) { return g_Manager.AlarmDeal().SetupAlarmChan(device); }));
    });
}

NET_SDK_API int NET_SDK_CloseAlarmChan(long loginId)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) { return g_Manager.AlarmDeal().CloseAlarmChan(device); }));
    });
}

NET_SDK_API int NET_SDK_StartAlarmCenterListen(int port, NET_SDK_AlarmCenterCallBack callback, long user)
{
    // The listener belongs to the manager and not to a login, so no login handle is involved in
    // starting or stopping it.
    return Guarded(0, [&] { return Truth(g_Manager.AlarmCenter().Start(port, callback, user)); });
}

NET_SDK_API int NET_SDK_StopAlarmCenterListen(void)
{
    return Guarded(0, [&] { return Truth(g_Manager.AlarmCenter().Stop()); });
}

// ---- Device control, snapshots and firmware upgrade.

NET_SDK_API int NET_SDK_MakeKeyFrame(long loginId, int channel, int stream)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DevControl().MakeKeyFrame(device, channel, stream);
        }));
    });
}

NET_SDK_API int NET_SDK_SerialRead(long loginId, int portType, char *buffer, int size, int *length)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DevControl().SerialRead(device, portType, buffer, size, length);
        }));
    });
}

NET_SDK_API int NET_SDK_SerialWrite(long loginId, int portType, const char *data, int length)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DevControl().SerialWrite(device, portType, data, length);
        }));
    });
}

NET_SDK_API int NET_SDK_CatchPic(long loginId, int channel, const char *fileName)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DevControl().CatchPic(device, channel, fileName);
        }));
    });
}

NET_SDK_API int NET_SDK_CatchPicInBuffer(long loginId, int channel, char *buffer, int size, int *length)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            return g_Manager.DevControl().CatchPicInBuffer(device, channel, buffer, size, length);
        }));
    });
}

NET_SDK_API long NET_SDK_Upgrade(long loginId, const char *fileName, int type, NET_SDK_UpgradeCallBack callback,
                                 long user)
{
    return Guarded(0L, [&] {
        // The handle returned here is the one that NET_SDK_GetUpgradeState and
        // NET_SDK_CloseUpgradeHandle expect; the login handle does not work for them.
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) {
            return g_Manager.DevControl().StartUpgrade(device, type, fileName, callback, user, &error);
        });
    });
}

NET_SDK_API int NET_SDK_GetUpgradeState(long upgradeHandle)
{
    // States of 0 and above are returned as they are, so failure needs a fallback other than 0.
    // After an exception the last error can differ from the returned value: out of memory is
    // stored while NET_SDK_ERR_INVALID_HANDLE is returned.
    return Guarded(NET_SDK_ERR_INVALID_HANDLE,
                   [&] { return Code(g_Manager.DevControl().GetUpgradeState(upgradeHandle)); });
}

NET_SDK_API int NET_SDK_CloseUpgradeHandle(long upgradeHandle)
{
    return Guarded(0, [&] { return Truth(g_Manager.DevControl().StopUpgrade(upgradeHandle)); });
}

// ---- LAN search, network setting by broadcast, DDNS lookup. They need no
// NET_SDK_Init.

NET_SDK_API int NET_SDK_SearchDevice(char *buffer, int size, int *bytes, int wait_ms)
{
    // The search object is a temporary that lives for this one call, so nothing is kept between
    // searches.
    return Guarded(0, [&] { return Truth(CLanSearch().SearchDevice(buffer, size, bytes, wait_ms)); });
}

NET_SDK_API long NET_SDK_SetConfigOverNet(unsigned long type, int, const char *record, unsigned long size,
                                          int wait_ms)
{
    // Success is 0 here, and any other result is both stored and returned. The cast to long makes
    // Guarded return the exported type.
    return Guarded(static_cast<long>(NET_SDK_ERR_INVALID_ARG), [&]() -> long {
        const int result = CLanSearch().SetConfigOverNet(type, record, size, wait_ms);
        if (result != 0)
            CManager::SetLastError(result);
        return result;
    });
}

NET_SDK_API int NET_SDK_GetDDNSInfo(const NET_SearchMode *mode, NET_DDNS_INFO *entries, int capacity, int *count)
{
    return Guarded(0, [&] {
        // mode is dereferenced for the lookup, so null has to be turned away first.
        if (!mode)
            return Truth(NET_SDK_ERR_INVALID_ARG);
        return Truth(DdnsLookup(*mode, entries, capacity, count));
    });
}

// ---- Record playback and download.

NET_SDK_API long NET_SDK_PlayBackByTime(long loginId, NET_SDK_FINDINFO *find,
                                        NET_SDK_PlayBackDataCallBack data, long user, NET_SDK_PosCallBack pos,
                                        long posUser)
{
    return Guarded(0L, [&] {
        // The return type is written out because the two returns differ in type, an int 0 and the
        // handle, and deduction would fail.
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) -> long {
            if (!find) {
                // Setting error before returning 0 lets StartWithDevice report the bad argument.
                // Left at 0, it would become NET_SDK_ERR_OPEN_CHANNEL.
                error = NET_SDK_ERR_INVALID_ARG;
                return 0;
            }
            return g_Manager.PlayBack().PlayBackByTime(device, *find, data, user, pos, posUser, error);
        });
    });
}

NET_SDK_API long NET_SDK_PlayBackByName(long loginId, NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                                        NET_SDK_PlayBackDataCallBack data, long user)
{
    return Guarded(0L, [&] {
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) {
            // Unlike the search by time, file is passed on as a pointer and is not tested in this
            // layer.
            return g_Manager.PlayBack().PlayBackByName(device, file, pos, data, user, error);
        });
    });
}

NET_SDK_API long NET_SDK_PlayBackByName_Ex(long loginId, NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                                           NET_SDK_PlayBackFrameCallBack frames, long user)
{
    return Guarded(0L, [&] {
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) {
            return g_Manager.PlayBack().PlayBackByName_Ex(device, file, pos, frames, user, error);
        });
    });
}

NET_SDK_API int NET_SDK_PlayBackControl(long playHandle, long code, long value)
{
    // Works on the handle from one of the playback starters. The result is only success or
    // failure; a code that had to return a number could not do so through Truth.
    return Guarded(0, [&] { return Truth(g_Manager.PlayBack().PlayBackControl(playHandle, code, value)); });
}

NET_SDK_API int NET_SDK_StopPlayBack(long playHandle)
{
    return Guarded(0, [&] { return Truth(g_Manager.PlayBack().StopPlayBack(playHandle)); });
}

NET_SDK_API long NET_SDK_GetFileByName(long loginId, NET_SDK_FILE_DATA *file, char *path,
                                       NET_SDK_PosCallBack pos, long user)
{
    return Guarded(0L, [&] {
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) {
            return g_Manager.DownLoad().GetFileByName(device, file, path, pos, user, error);
        });
    });
}

NET_SDK_API long NET_SDK_GetFileByTime_V2(long loginId, NET_SDK_FINDINFO *find, char *folder, int singleFile,
                                          NET_SDK_PosCallBack pos, long user, int asAvi)
{
    return Guarded(0L, [&] {
        return StartWithDevice(loginId, [&](CDvrDevice *device, int &error) -> long {
            // Same order as in NET_SDK_PlayBackByTime: the device is looked up first, then find is
            // tested, since it is passed on by reference.
            if (!find) {
                error = NET_SDK_ERR_INVALID_ARG;
                return 0;
            }
            return g_Manager.DownLoad().GetFileByTime(device, *find, folder, singleFile != 0, pos, user,
                                                      asAvi != 0, error);
        });
    });
}

NET_SDK_API long NET_SDK_GetFileByTime(long loginId, NET_SDK_FINDINFO *find, char *folder, int singleFile,
                                       NET_SDK_PosCallBack pos, long user)
{
    // No guard is needed here, because the V2 call already contains one and does not throw. The
    // final 0 is asAvi, switched off.
    return NET_SDK_GetFileByTime_V2(loginId, find, folder, singleFile, pos, user, 0);
}

NET_SDK_API int NET_SDK_StopGetFile(long downloadHandle)
{
    return Guarded(0, [&] { return Truth(g_Manager.DownLoad().StopGetFile(downloadHandle)); });
}

NET_SDK_API int NET_SDK_GetDownloadPos(long downloadHandle)
{
    // A position of 0 is a valid answer, so Truth would lose it. Code lets 0 and above through and
    // marks only negative values as errors.
    return GuardedCode([&] { return Code(g_Manager.DownLoad().GetDownloadPos(downloadHandle)); });
}

} // extern "C"
