// The exported NET_SDK_* functions: thin wrappers over the manager that never
// let an exception out.

#include <LinkCore.h>

#include "session/DdnsLookup.h"
#include "session/DvrDevice.h"
#include "session/LanSearch.h"
#include "session/Manager.h"
#include "transport/GlinkClientManager.h"

#include <new>

namespace {

template <class Result, class Body>
Result Guarded(Result onFailure, Body body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
    } catch (...) {
        CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
    }
    return onFailure;
}

// ---- Live video, PTZ, talk, alarms, device control.

// Runs body with a reference on the device of a login handle; -10003 when
// the handle is not logged in.
template <class Body>
int WithDevice(long loginId, Body body)
{
    CDvrDevice *device = nullptr;
    if (g_Manager.IsDeviceValid(loginId, &device, nullptr, nullptr) != 0)
        return NET_SDK_ERR_INVALID_HANDLE;
    const int result = body(device);
    g_Manager.EndDeviceUse(device);
    return result;
}

// 1 for a family result of 0; else the result becomes the last error and 0.
int Truth(int result)
{
    if (result == 0)
        return 1;
    CManager::SetLastError(result);
    return 0;
}

} // namespace

extern "C" {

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
        CManager::SetLastError(0);
        return 1;
    });
}

NET_SDK_API long NET_SDK_GetLastError(void)
{
    return CManager::GetLastError();
}

NET_SDK_API int NET_SDK_SetConnectTime(unsigned long wait_ms, unsigned long tries)
{
    const int result = g_Manager.SetConnectTime(wait_ms, tries);
    if (result != 1) {
        CManager::SetLastError(result);
        return 0;
    }
    return 1;
}

NET_SDK_API int NET_SDK_SetDVRMessCallBack(NET_SDK_MessCallBack callback, unsigned long user)
{
    return g_Manager.SetMessCallBack(callback, user);
}

NET_SDK_API long NET_SDK_Login(const char *address, int port, const char *user, const char *password,
                               NET_SDK_DEVICEINFO *info, int flags, int *error, int wait_ms, int tries)
{
    return Guarded(0L, [&]() -> long {
        // A cloud ID's address comes from the P2P kit: its port may be 0.
        const int lowest = (flags & NET_SDK_LOGIN_CLOUD_ID) ? 0 : 1;
        if (port < lowest || port > 65535) {
            if (error)
                *error = NET_SDK_ERR_INVALID_ARG;
            CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
            return 0;
        }
        return g_Manager.Login_Dev(address, static_cast<unsigned short>(port), user, password, info,
                                   error, flags, wait_ms, tries);
    });
}

NET_SDK_API int NET_SDK_Logout(long loginId)
{
    return Guarded(0, [&] {
        const int result = g_Manager.Logout_Dev(loginId);
        if (result != 0) {
            CManager::SetLastError(result);
            return 0;
        }
        return 1;
    });
}

// ---- Live video and PTZ.

NET_SDK_API long NET_SDK_RealPlay(long loginId, const NET_SDK_CLIENTINFO *info)
{
    return Guarded(0L, [&]() -> long {
        if (!info) {
            CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
            return 0;
        }
        long handle = 0;
        const int result = WithDevice(loginId, [&](CDvrDevice *device) {
            int error = 0;
            handle = g_Manager.RealPlay().StartRealPlay(device, info->channel, info->streamType, info->mode, 0,
                                                        &error);
            return error;
        });
        return Truth(result) ? handle : 0;
    });
}

NET_SDK_API int NET_SDK_StopRealPlay(long liveHandle)
{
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
    return Guarded(-1, [&] { return CGlinkClientManager::Instance().Init(appName, text, key, value1, value2); });
}

NET_SDK_API int NET_SDK_AddPreLink(const char *cloudId)
{
    return Guarded(1, [&] {
        CGlinkClientManager::Instance().AddPreLink(cloudId);
        return 1;
    });
}

NET_SDK_API int NET_SDK_GetIDPreStatus(const char *cloudId)
{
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
    return Guarded(0L, [&]() -> long {
        long handle = 0;
        const int result = WithDevice(loginId, [&](CDvrDevice *device) {
            int error = 0;
            handle = g_Manager.Talk().StartTalk(device, callback, user, &error);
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

NET_SDK_API int NET_SDK_ControlDVR(long loginId, int what, int wait_ms)
{
    return Guarded(0, [&] {
        return Truth(WithDevice(loginId, [&](CDvrDevice *device) {
            if (what != 0 && what != 1)
                return 0;
            const uint8_t value[4] = {};
            return g_Manager.DeviceConfig().SetupConfig(device, 1450, what == 0 ? 0 : 7, -1, value, sizeof value,
                                                        wait_ms > 0 ? wait_ms : 5000);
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
    return Guarded(0L, [&]() -> long {
        long handle = 0;
        const int result = WithDevice(loginId, [&](CDvrDevice *device) {
            int error = 0;
            handle = g_Manager.DevControl().StartUpgrade(device, type, fileName, callback, user, &error);
            return error;
        });
        return Truth(result) ? handle : 0;
    });
}

NET_SDK_API int NET_SDK_GetUpgradeState(long upgradeHandle)
{
    return Guarded(NET_SDK_ERR_INVALID_HANDLE, [&] {
        const int state = g_Manager.DevControl().GetUpgradeState(upgradeHandle);
        if (state < 0)
            CManager::SetLastError(state);
        return state;
    });
}

NET_SDK_API int NET_SDK_CloseUpgradeHandle(long upgradeHandle)
{
    return Guarded(0, [&] { return Truth(g_Manager.DevControl().StopUpgrade(upgradeHandle)); });
}

// ---- LAN search, network setting by broadcast, DDNS lookup. They need no
// NET_SDK_Init.

NET_SDK_API int NET_SDK_SearchDevice(char *buffer, int size, int *bytes, int wait_ms)
{
    return Guarded(0, [&] { return Truth(CLanSearch().SearchDevice(buffer, size, bytes, wait_ms)); });
}

NET_SDK_API long NET_SDK_SetConfigOverNet(unsigned long type, int, const char *record, unsigned long size,
                                          int wait_ms)
{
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
        if (!mode)
            return Truth(NET_SDK_ERR_INVALID_ARG);
        return Truth(DdnsLookup(*mode, entries, capacity, count));
    });
}

} // extern "C"
