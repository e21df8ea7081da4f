// A NetSDK plug-in over libLinkCore for the logic's tests against the device
// simulator: login and logout, the alarm channel with its states turned into
// per-type channel bytes, disconnects, and the channel names and talk
// formats a login fetches (names made up from the channel count, one talk
// format). It behaves as the system's own plug-in does in these calls, so a
// test that passes over it passes over that one.
#include <LinkCore.h>
#include <NetSDKApi.h>

#include "kqsdk/LoginDeviceInfo.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Registrations and per-login state, all guarded by the one mutex. It isn't recursive, so the
// handlers below copy what they need under it and call out only after releasing it; a callback may
// then call back into the exports without deadlocking.
struct Callbacks
{
    std::mutex mutex;
    KQ_DeviceMsgCallBack message = nullptr;
    unsigned long messageUser = 0;
    KQ_DisConnectCallBack disconnect = nullptr;
    unsigned long disconnectUser = 0;
    // Per login handle: motion, alarm input, video loss, video blind; 32 channels each.
    std::map<long, std::array<std::array<unsigned char, 32>, 4>> alarms;
    std::map<long, int> channels;
};

Callbacks &C()
{
    static Callbacks callbacks;
    return callbacks;
}

// Forwards the callback and user value as a pair read under one lock. The login's entries in the
// maps stay until KQRv_Logout or KQRv_UnInitSDK removes them.
void OnDisconnect(long login, char *address, long port, unsigned long)
{
    KQ_DisConnectCallBack callback;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(C().mutex);
        callback = C().disconnect;
        user = C().disconnectUser;
    }
    if (callback)
        callback(login, address, static_cast<unsigned long>(port), user);
}

// Reads three 32-bit words (channel, kind, value), updates one byte of the login's state and
// passes on the whole 32-byte block of that kind. For example, channel 2, kind 4, value 0 sets
// byte 2 of block 0 to 1 and reports type 1. Input it can't use is dropped, still with true.
bool OnMessage(long login, char *data, unsigned long length, long)
{
    if (!data || length < 12)
        return true;
    int32_t channel, kind, value;
    // Copied rather than cast, as a char pointer promises no alignment for int32_t.
    std::memcpy(&channel, data, 4);
    std::memcpy(&kind, data + 4, 4);
    std::memcpy(&value, data + 8, 4);
    int block, type;
    // The block is the index into the stored state, the type the number the callback gets; they
    // differ, so video loss is block 2 but type 3. Kinds 1 and 2 share a block, where the latest
    // message for a channel wins.
    switch (kind) {
    case 1:
    case 2:
        block = 1, type = 0;
        break;
    case 4:
        block = 0, type = 1;
        break;
    case 5:
        block = 2, type = 3;
        break;
    case 6:
        block = 3, type = 2;
        break;
    default:
        return true;
    }
    // The channel comes from the message and indexes a 32-byte array below.
    if (channel < 0 || channel >= 32)
        return true;
    unsigned char bytes[32];
    KQ_DeviceMsgCallBack callback;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(C().mutex);
        callback = C().message;
        user = C().messageUser;
        if (!callback)
            return true;
        // The device reports an active alarm as 0.
        auto &state = C().alarms[login];
        state[static_cast<size_t>(block)][static_cast<size_t>(channel)] = value == 0 ? 1 : 0;
        // A snapshot, so the callback can read it unlocked while another message changes the
        // state.
        std::memcpy(bytes, state[static_cast<size_t>(block)].data(), sizeof bytes);
    }
    callback(login, type, bytes, sizeof bytes, user);
    return true;
}

} // namespace

EXPORT bool KQRv_InitSDK(int)
{
    return NET_SDK_Init(OnDisconnect, 0) > 0 && NET_SDK_SetDVRMessCallBack(OnMessage, 0)
        && NET_SDK_SetConnectTime(5000, 1);
}

EXPORT void KQRv_UnInitSDK()
{
    // Called without the mutex, which OnMessage and OnDisconnect need if they run meanwhile.
    NET_SDK_Cleanup();
    std::lock_guard<std::mutex> lock(C().mutex);
    C().alarms.clear();
    C().channels.clear();
}

EXPORT void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, unsigned long user)
{
    std::lock_guard<std::mutex> lock(C().mutex);
    if (type == CALLBACK_DEVICE_MESSAGE) {
        C().message = reinterpret_cast<KQ_DeviceMsgCallBack>(callback);
        C().messageUser = user;
    } else if (type == CALLBACK_DISCONNECT) {
        C().disconnect = reinterpret_cast<KQ_DisConnectCallBack>(callback);
        C().disconnectUser = user;
    }
}

EXPORT int64_t KQRv_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                                _Out_DevInfo *info, int32_t)
{
    NET_SDK_DEVICEINFO device;
    std::memset(&device, 0, sizeof device);
    int error = 0;
    const long login = NET_SDK_Login(address, static_cast<uint16_t>(port), user, password, &device, 0, &error, 0, 0);
    if (login == 0)
        return 0;
    // Alarms may arrive from here on, before the handle is returned; OnMessage creates the login's
    // zeroed state itself on its first message.
    NET_SDK_SetupAlarmChan(login);
    kq::FillLoginInfo(device, *info);
    std::lock_guard<std::mutex> lock(C().mutex);
    C().channels[login] = info->channels;
    return login;
}

EXPORT void KQRv_RefuseLogins(bool refuse)
{
    NET_SDK_RefuseLogins(refuse ? 1 : 0);
}

// The result tells whether the alarm channel closed, not how the logout went. The state is erased
// last, so that messages handled up to then leave nothing behind.
EXPORT bool KQRv_Logout(long login)
{
    const bool closed = NET_SDK_CloseAlarmChan(login) != 0;
    NET_SDK_Logout(login);
    std::lock_guard<std::mutex> lock(C().mutex);
    C().alarms.erase(login);
    C().channels.erase(login);
    return closed;
}

// Serves only handles that KQRv_LoginDevice recorded, and only codes 1 and 2. The size argument is
// ignored, so out must hold the full structure for the code.
EXPORT bool KQRv_GetDevConfig(long login, long code, int, void *, void *out, int, unsigned long, bool)
{
    int channels;
    {
        std::lock_guard<std::mutex> lock(C().mutex);
        auto found = C().channels.find(login);
        if (found == C().channels.end())
            return false;
        channels = found->second;
    }
    if (code == 1) {
        auto *names = static_cast<RQ_CHANNELNAME_CFG *>(out);
        // Bounded by both the list and the login's channel count; entries past the count stay as
        // the caller left them. Index 0 becomes CH01, index 9 CH10.
        for (int i = 0; i < RQ_CHANNELNAME_MAX && i < channels; ++i) {
            names->entries[i].channel = i;
            std::snprintf(names->entries[i].name, sizeof names->entries[i].name, "CH%02d", i + 1);
        }
        return true;
    }
    if (code == 2) {
        auto *formats = static_cast<RQ_TALKFORMAT_LIST *>(out);
        formats->count = 1;
        formats->formats[0] = RQ_TALKDECODE_INFO{2, 16, 8000, 0};
        return true;
    }
    return false;
}
