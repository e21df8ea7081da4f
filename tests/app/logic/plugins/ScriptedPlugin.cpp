// A NetSDK plug-in for the login module's tests, without a network: the test
// says which devices accept a login (by address and port) and what they
// report, and fires disconnects, alarm states and broken live streams at
// will; it can hold the start of a live stream until the test lets it answer,
// a login's read until its logout, and a logout, a refusal of logins or an
// unregistration until released. Its controls are the WdTest_* exports; the
// KQRv_* exports follow the plug-in API.
#include <NetSDKApi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <chrono>
#include <algorithm>
#include <condition_variable>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Device
{
    bool accept = true;
    int channels = 4;
    int alarmInputs = 2;
    int deviceType = 1;
    int attempts = 0;
    int delayMs = 0;        // how long a refused login takes (an unreachable address)
    std::string password;   // the password of the last attempt
};

struct State
{
    std::mutex mutex;
    int family = -1;
    std::map<std::string, Device> devices;     // "address:port"
    std::map<long, std::string> loggedIn;      // handle -> key
    std::set<long> loggedOut;
    long nextHandle = 1000;
    bool configFails = false;
    int configCalls = 0;
    int32_t divisionWord = 3;
    long lastSetCode = 0;
    int lastSetChannel = 0;
    std::string lastSet;    // the block of the last configuration write
    void *callbacks[16] = {};
    unsigned long users[16] = {};
    // Called on the login's thread at its steps (WdTest_SetLoginHook).
    void (*loginHook)(int step, long handle, void *user) = nullptr;
    void *loginHookUser = nullptr;
};

State &S()
{
    static State state;
    return state;
}

std::string Key(const char *address, int port)
{
    return std::string(address ? address : "") + ":" + std::to_string(port);
}

// The steps of a login the hook is called at.
enum LoginStep { kInLogin = 0, kNamesRead = 1, kFormatsRead = 2 };

void LoginStepReached(int step, long handle)
{
    void (*hook)(int, long, void *);
    void *user;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        hook = S().loginHook;
        user = S().loginHookUser;
    }
    if (hook)
        hook(step, handle, user);
}

} // namespace

namespace {

// Calls that block until released, as a device or plug-in that never
// answers them.
enum HangKind { kHangLogout = 1, kHangRefusal = 2, kHangUnregistration = 4 };

struct HangGate
{
    std::mutex mutex;
    std::condition_variable changed;
    int hang = 0;           // the kinds that hang
    int waiting = 0;        // calls hanging now
    // Reads of a login's channel names held until its logout is called, as a
    // device that answers nothing until its connection ends.
    bool holdNames = false;
    long heldNames = 0;     // the login whose read is held, 0 none
    std::set<long> logoutCalled;
};

HangGate &Hangs()
{
    static HangGate gate;
    return gate;
}

void WaitWhileHung(int kind)
{
    HangGate &gate = Hangs();
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.waiting;
    gate.changed.wait(lock, [&] { return (gate.hang & kind) == 0; });
    --gate.waiting;
}

} // namespace

// The kinds of call that hang from now on (HangKind bits); 0 lets go of
// every call hanging.
EXPORT void WdTest_HangCalls(int kinds)
{
    HangGate &gate = Hangs();
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.hang = kinds;
    }
    gate.changed.notify_all();
}

EXPORT int WdTest_CallsHanging()
{
    HangGate &gate = Hangs();
    std::lock_guard<std::mutex> lock(gate.mutex);
    return gate.waiting;
}

EXPORT bool KQRv_InitSDK(int family)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().family = family;
    return true;
}

EXPORT void KQRv_UnInitSDK() {}

EXPORT void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, unsigned long user)
{
    if (type < 0 || type >= 16)
        return;
    if (!callback)
        WaitWhileHung(kHangUnregistration);
    std::lock_guard<std::mutex> lock(S().mutex);
    S().callbacks[type] = callback;
    S().users[type] = user;
}

EXPORT int64_t KQRv_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                                _Out_DevInfo *info, int32_t mode)
{
    (void)user;
    (void)mode;
    std::unique_lock<std::mutex> lock(S().mutex);
    auto found = S().devices.find(Key(address, port));
    if (found == S().devices.end())
        return 0;
    Device &device = found->second;
    ++device.attempts;
    device.password = password ? password : "";
    if (!device.accept) {
        const int delayMs = device.delayMs;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return 0;
    }
    info->channels = device.channels;
    info->alarmInputs = device.alarmInputs;
    info->alarmOutputs = 1;
    info->value12 = device.channels;
    info->digitalChannels = 0;
    info->value20 = 7;
    info->deviceType = device.deviceType;
    const long handle = S().nextHandle++;
    S().loggedIn[handle] = found->first;
    lock.unlock();
    // As a device reports its states once its alarm channel is open, before
    // the login returns.
    LoginStepReached(kInLogin, handle);
    return handle;
}

EXPORT void WdTest_HoldNamesReads(int hold)
{
    HangGate &gate = Hangs();
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.holdNames = hold != 0;
    }
    gate.changed.notify_all();
}

EXPORT long WdTest_HeldNamesRead()
{
    HangGate &gate = Hangs();
    std::lock_guard<std::mutex> lock(gate.mutex);
    return gate.heldNames;
}

namespace {

void HoldNamesRead(long login)
{
    HangGate &gate = Hangs();
    std::unique_lock<std::mutex> lock(gate.mutex);
    if (!gate.holdNames)
        return;
    gate.heldNames = login;
    gate.changed.wait(lock, [&] { return !gate.holdNames || gate.logoutCalled.count(login) != 0; });
    gate.heldNames = 0;
}

} // namespace

EXPORT bool KQRv_Logout(int64_t handle)
{
    {
        HangGate &gate = Hangs();
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.logoutCalled.insert(static_cast<long>(handle));
    }
    Hangs().changed.notify_all();
    WaitWhileHung(kHangLogout);
    std::lock_guard<std::mutex> lock(S().mutex);
    S().loggedOut.insert(handle);
    return S().loggedIn.erase(handle) != 0;
}

// No login here waits on a network, so there is nothing to end.
EXPORT void KQRv_RefuseLogins(bool)
{
    WaitWhileHung(kHangRefusal);
}

EXPORT bool KQRv_GetDevConfig(long login, long code, int channel, void *in, void *out, int wait, unsigned long size,
                              bool passThrough)
{
    (void)channel;
    (void)in;
    (void)wait;
    (void)size;
    (void)passThrough;
    if (code == 1 || code == 2)
        LoginStepReached(code == 1 ? kNamesRead : kFormatsRead, login);
    if (code == 1)
        HoldNamesRead(login);
    std::lock_guard<std::mutex> lock(S().mutex);
    ++S().configCalls;
    if (S().configFails || !S().loggedIn.count(login))
        return false;
    if (code == 1) {
        auto *names = static_cast<RQ_CHANNELNAME_CFG *>(out);
        for (int i = 0; i < RQ_CHANNELNAME_MAX; ++i) {
            names->entries[i].channel = i;
            std::snprintf(names->entries[i].name, sizeof names->entries[i].name, "Cam %d", i + 1);
        }
        return true;
    }
    if (code == CFG_DIGITAL_CHANNELS || code == CFG_DECODER_DIVISION) {
        // A decoder's digital channels or screen division: the whole block
        // is written, as a plug-in does.
        std::memset(out, 0x5A, size);
        if (code == CFG_DECODER_DIVISION)
            std::memcpy(out, &S().divisionWord, sizeof S().divisionWord);
        return true;
    }
    if (code == 2) {
        auto *formats = static_cast<RQ_TALKFORMAT_LIST *>(out);
        // More entries claimed than the list holds: the caller must not trust it.
        formats->count = 500;
        formats->formats[0] = RQ_TALKDECODE_INFO{2, 16, 8000, 0};
        return true;
    }
    return false;
}

EXPORT bool KQRv_SetDevConfig(long login, long code, int channel, void *buffer, unsigned long size, bool passThrough)
{
    (void)passThrough;
    std::lock_guard<std::mutex> lock(S().mutex);
    if (S().configFails || !S().loggedIn.count(login) || !buffer)
        return false;
    // The digital channels and the division are written whole whatever size says.
    const unsigned long length = code == CFG_DIGITAL_CHANNELS   ? sizeof(RQ_CFG_DIGITAL_CHANNELS)
                                 : code == CFG_DECODER_DIVISION ? sizeof(RQ_CFG_DECODER_DIVISION)
                                                                : size;
    S().lastSetCode = code;
    S().lastSetChannel = channel;
    S().lastSet.assign(static_cast<const char *>(buffer), length);
    return true;
}

// --- Controls ------------------------------------------------------------

// The last configuration write: its code and channel, and up to max bytes
// of its block; the block's length.
EXPORT long WdTest_LastSet(long *code, int *channel, unsigned char *out, long max)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    *code = S().lastSetCode;
    *channel = S().lastSetChannel;
    const long length = static_cast<long>(S().lastSet.size());
    std::memcpy(out, S().lastSet.data(), static_cast<size_t>(std::min(length, max)));
    return length;
}

EXPORT void WdTest_Reset()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().devices.clear();
    S().loggedIn.clear();
    S().loggedOut.clear();
    S().configFails = false;
    S().configCalls = 0;
    S().lastSetCode = 0;
    S().lastSet.clear();
    S().loginHook = nullptr;
    S().loginHookUser = nullptr;
}

EXPORT void WdTest_SetDevice(const char *address, int port, int accept, int channels, int alarmInputs,
                             int deviceType)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    Device &device = S().devices[Key(address, port)];
    device.accept = accept != 0;
    device.channels = channels;
    device.alarmInputs = alarmInputs;
    device.deviceType = deviceType;
}

// A refused login of the device takes this long, as a connect to an
// unreachable address waits out its time.
EXPORT void WdTest_SetRefusalDelay(const char *address, int port, int delayMs)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().devices[Key(address, port)].delayMs = delayMs;
}

EXPORT int WdTest_Attempts(const char *address, int port)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto found = S().devices.find(Key(address, port));
    return found == S().devices.end() ? 0 : found->second.attempts;
}

// Copies the password of the device's last login attempt.
EXPORT void WdTest_LastPassword(const char *address, int port, char *out, int size)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto found = S().devices.find(Key(address, port));
    std::snprintf(out, static_cast<size_t>(size), "%s", found == S().devices.end() ? "" : found->second.password.c_str());
}

EXPORT void WdTest_SetConfigFails(int fails)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().configFails = fails != 0;
}

EXPORT int WdTest_IsLoggedIn(long handle)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().loggedIn.count(handle) ? 1 : 0;
}

EXPORT int WdTest_WasLoggedOut(long handle)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().loggedOut.count(handle) ? 1 : 0;
}

EXPORT int WdTest_Family()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().family;
}

EXPORT int WdTest_HasCallback(int type)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return type >= 0 && type < 16 && S().callbacks[type] ? 1 : 0;
}

// A hook called on the login's thread: in the login once the handle is made
// (step 0), at the read of the channel names (1) and of the talk formats (2).
EXPORT void WdTest_SetLoginHook(void (*hook)(int step, long handle, void *user), void *user)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().loginHook = hook;
    S().loginHookUser = user;
}

// Calls the registered disconnect callback on the calling thread.
EXPORT void WdTest_Disconnect(long handle)
{
    KQ_DisConnectCallBack callback;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        callback = reinterpret_cast<KQ_DisConnectCallBack>(S().callbacks[CALLBACK_DISCONNECT]);
        user = S().users[CALLBACK_DISCONNECT];
    }
    char address[] = "127.0.0.1";
    if (callback)
        callback(handle, address, 0, user);
}

// Calls the registered alarm callback on the calling thread.
EXPORT void WdTest_Alarm(long handle, long type, unsigned char *state, unsigned long length)
{
    KQ_DeviceMsgCallBack callback;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        callback = reinterpret_cast<KQ_DeviceMsgCallBack>(S().callbacks[CALLBACK_DEVICE_MESSAGE]);
        user = S().users[CALLBACK_DEVICE_MESSAGE];
    }
    if (callback)
        callback(handle, type, state, length, user);
}

// Playback and download: each start returns a fresh handle and keeps its
// callbacks, which the test fires with WdTest_Position and WdTest_Data.
namespace {

struct Stream
{
    KQ_PosCallBack position = nullptr;
    KQ_PlayBackDataCallBack data = nullptr;
    unsigned long user = 0;
    bool download = false; // stopped by KQRv_StopDownLoad, not KQRv_StopPlayback
};

std::map<long, Stream> &Streams()
{
    static std::map<long, Stream> streams;
    return streams;
}

long AddStream(KQ_PosCallBack position, KQ_PlayBackDataCallBack data, unsigned long user, bool download)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    const long handle = S().nextHandle++;
    Streams()[handle] = Stream{position, data, user, download};
    return handle;
}

bool RemoveStream(long handle, bool download)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto found = Streams().find(handle);
    if (found == Streams().end() || found->second.download != download)
        return false;
    Streams().erase(found);
    return true;
}

} // namespace

namespace {
long g_lastStart = -1;
}

EXPORT int64_t KQRv_PlaybackByTime(int64_t, int32_t, int64_t start, int64_t, KQ_PosCallBack position,
                                KQ_PlayBackDataCallBack data, unsigned long user, long)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        g_lastStart = start;
    }
    return AddStream(position, data, user, false);
}

// The start time of the last playback by time, -1 before any.
EXPORT long WdTest_LastStart()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return g_lastStart;
}

EXPORT int64_t KQRv_PlaybackByRecordFile(int64_t, int32_t, const RQ_RECORD_INFO *, KQ_PosCallBack position,
                                      KQ_PlayBackDataCallBack data, unsigned long user)
{
    return AddStream(position, data, user, false);
}

namespace {
long g_lastSeek = -1;
}

EXPORT bool KQRv_SeekPlayBack(long handle, unsigned int positionA, unsigned int positionB, long, int)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    g_lastSeek = positionA != 0xFFFFFFFFu ? positionA : positionB;
    return Streams().count(handle) != 0;
}

// The position of the last seek, -1 before any.
EXPORT long WdTest_LastSeek()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return g_lastSeek;
}

EXPORT int64_t KQRv_DownLoadByRecordFile(int64_t, int32_t, const RQ_RECORD_INFO *, const char *,
                                         KQ_PosCallBack position, uint64_t user)
{
    return AddStream(position, nullptr, user, true);
}

EXPORT bool KQRv_StopPlayback(long handle, long, int)
{
    return RemoveStream(handle, false);
}

EXPORT bool KQRv_StopDownLoad(long handle, long, int)
{
    return RemoveStream(handle, true);
}

// The open streams.
EXPORT int WdTest_StreamCount()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return static_cast<int>(Streams().size());
}

// Calls the position callback of every open stream on the calling thread.
EXPORT void WdTest_Position(unsigned long total, unsigned long done)
{
    std::map<long, Stream> streams;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        streams = Streams();
    }
    for (const auto &entry : streams)
        if (entry.second.position)
            entry.second.position(entry.first, total, done, entry.second.user);
}

// Calls the data callback of every open stream on the calling thread.
EXPORT void WdTest_Data(unsigned char *data, unsigned long length)
{
    std::map<long, Stream> streams;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        streams = Streams();
    }
    for (const auto &entry : streams)
        if (entry.second.data)
            entry.second.data(static_cast<unsigned long>(entry.first), 0, data, length, entry.second.user);
}

// --- LAN search ----------------------------------------------------------
// Each copy of the library loaded under another name is a plug-in of its own
// with its own hook; the test's hook decides when a search ends and what it
// finds.

typedef int (*WdTestSearchHook)(int family, Qon_DevSearchInfo *found, int *count, void *user);

namespace {
WdTestSearchHook g_searchHook = nullptr;
void *g_searchUser = nullptr;
} // namespace

EXPORT void WdTest_SetSearchHook(WdTestSearchHook hook, void *user)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    g_searchHook = hook;
    g_searchUser = user;
}

EXPORT bool KQRv_SearchDevice(Qon_DevSearchInfo *found, int32_t *count, uint64_t wait_ms)
{
    (void)wait_ms;
    WdTestSearchHook hook;
    void *user;
    int family;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        hook = g_searchHook;
        user = g_searchUser;
        family = S().family;
    }
    return hook && hook(family, found, count, user) != 0;
}

// --- Live streams ----------------------------------------------------------
// Each start returns a fresh handle. While starts are held, a start waits
// (as for a slow device's answer) until the test releases it.

namespace {

struct LiveStarts
{
    std::condition_variable changed;
    bool held = false;
    int waiting = 0;
    long lastHeld = 0;
    std::set<long> streams;
};

LiveStarts &Live()
{
    static LiveStarts live;
    return live;
}

} // namespace

EXPORT int64_t KQRv_StartRealPlay(int64_t login, int64_t channel, int32_t streamType, void *window,
                                  KQ_RealDataCallBack callback, uint64_t user, int64_t *error)
{
    (void)login;
    (void)channel;
    (void)streamType;
    (void)window;
    (void)callback;
    (void)user;
    std::unique_lock<std::mutex> lock(S().mutex);
    // Known before the answer, so that a test can break the stream meanwhile.
    const long handle = S().nextHandle++;
    Live().lastHeld = Live().held ? handle : Live().lastHeld;
    ++Live().waiting;
    Live().changed.notify_all();
    // Bounded, so that a failed test cannot leave the start waiting for good.
    Live().changed.wait_for(lock, std::chrono::minutes(2), [] { return !Live().held; });
    --Live().waiting;
    Live().changed.notify_all();
    if (error)
        *error = 0;
    Live().streams.insert(handle);
    return handle;
}

EXPORT int64_t KQRv_StopRealPlay(int64_t handle, int64_t, int64_t)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return Live().streams.erase(handle) != 0 ? 1 : 0;
}

EXPORT void WdTest_HoldLiveStarts(int hold)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        Live().held = hold != 0;
    }
    Live().changed.notify_all();
}

// Waits until count starts are held (or a minute passed); the number held.
EXPORT int WdTest_WaitHeldLiveStarts(int count)
{
    std::unique_lock<std::mutex> lock(S().mutex);
    Live().changed.wait_for(lock, std::chrono::minutes(1), [count] { return Live().waiting >= count; });
    return Live().waiting;
}

EXPORT int WdTest_HeldLiveStarts()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return Live().waiting;
}

// The handle the last held start will answer with.
EXPORT long WdTest_LastHeldLiveHandle()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return Live().lastHeld;
}

EXPORT int WdTest_IsLiveStreaming(long handle)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return Live().streams.count(handle) ? 1 : 0;
}

// Reports a live stream broken through the registered video-exception
// callback, on the calling thread.
EXPORT void WdTest_BreakLiveStream(long handle, int code)
{
    KQ_VideoExceptionCallBack callback;
    unsigned long user;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        callback = reinterpret_cast<KQ_VideoExceptionCallBack>(S().callbacks[CALLBACK_VIDEO_EXCEPTION]);
        user = S().users[CALLBACK_VIDEO_EXCEPTION];
    }
    if (callback)
        callback(handle, code, user);
}
