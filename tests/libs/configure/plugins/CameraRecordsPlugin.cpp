// A NetSDK plug-in for the configuration tests: it answers the camera image
// record (code 10), the SVAC record (code 6) and the camera ability (code 110
// on channel 1) from records it keeps per device and channel, and hands every
// other call to libKQSDK, so the rest comes from the device simulator. The
// WdTestCamera_* exports are its test controls; CameraRecordsPlugin.h says
// how a test uses them.
#include <KQSDK.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Answers configuration reads and writes from records held in memory and passes the remaining API
// calls on through function pointers looked up at run time. A login ties the two sides together:
// libKQSDK makes the handle, and the handle is noted with its address and port, so that a later
// call carrying only the handle finds the records a test named by address. The test controls and
// the API calls share one state under one mutex. Looking up a libKQSDK function takes that same
// mutex, so it must be free before a call is forwarded. Preloading may come before or after the
// login.
#define WD_CAMERA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The codes kept here whatever was preloaded, with the size the host lends
// for them; everything else is kept here only once a test preloaded it.
struct CameraKeptCode {
    int64_t code;
    // -2 serves as the wildcard so that -1 stays usable as an ordinary channel: records for
    // channels -1 and 0 of the same code are separate entries.
    int32_t channel; // -2: any channel
    size_t bytes;
};
// The ability is kept for channel 1 alone, so a read of CFG_ABILITY on channel 0 goes on to
// libKQSDK unless a test preloaded that pair.
constexpr CameraKeptCode kCameraKeptCodes[] = {{CFG_SVAC, -2, sizeof(RQ_CFG_SVAC)},
                                               {CFG_CAMERA_IMAGE, -2, sizeof(RQ_CFG_CAMERA_IMAGE)},
                                               {CFG_ABILITY, 1, sizeof(RQ_CFG_CAMERA_ABILITY)}};

// Returns a pointer into the constant table, valid for as long as the plug-in is loaded, or null
// when the pair is answered only if preloaded.
const CameraKeptCode *CameraKept(int64_t code, int32_t channel)
{
    for (const CameraKeptCode &kept : kCameraKeptCodes)
        if (kept.code == code && (kept.channel == -2 || kept.channel == channel))
            return &kept;
    return nullptr;
}

using CameraRecordKey = std::tuple<std::string, int64_t, int32_t>; // device, code, channel

// Records and counts are keyed by the device's name and not by its login handle, so they outlive a
// logout and are shared by every login to the same address and port.
struct CameraState {
    // Guards every member below. It is not recursive, so code that holds it must not call
    // KqsdkLibrary or Kqsdk.
    std::mutex mutex;
    std::map<int64_t, std::string> devices; // login handle -> "address:port"
    std::map<CameraRecordKey, std::vector<unsigned char>> records;
    std::map<std::tuple<std::string, int64_t, int32_t, int32_t>, int32_t> served; // ..., write
    std::set<std::pair<int64_t, int32_t>> refused;                                // code, write
    void *kqsdk = nullptr;
};

CameraState &Camera()
{
    // Built on first use, which the language makes safe between threads, so an exported function
    // can be called without any set-up call before it.
    static CameraState state;
    return state;
}

std::string CameraDevice(const char *address, int32_t port)
{
    return std::string(address ? address : "") + ":" + std::to_string(port);
}

// libKQSDK as the process already has it (the program's or the test's copy),
// else the one beside this plug-in, else the build's.
void *KqsdkLibrary()
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.kqsdk)
        return s.kqsdk;
    // RTLD_NOLOAD only finds a library that is already loaded. Taking that copy first matters
    // because a second one would have its own state, and handles made in one would mean nothing in
    // the other.
    s.kqsdk = dlopen("libKQSDK.so", RTLD_NOW | RTLD_NOLOAD);
    if (!s.kqsdk) {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void *>(&KqsdkLibrary), &self) && self.dli_fname) {
            std::string beside = self.dli_fname;
            // "/opt/sdk/plugin.so" becomes "/opt/sdk/libKQSDK.so". A path without a slash also
            // works: npos + 1 wraps to 0, the folder part is empty and the bare library name is
            // left.
            beside = beside.substr(0, beside.find_last_of('/') + 1) + "libKQSDK.so";
            s.kqsdk = dlopen(beside.c_str(), RTLD_NOW | RTLD_NOLOAD);
            if (!s.kqsdk)
                s.kqsdk = dlopen(beside.c_str(), RTLD_NOW);
        }
    }
    if (!s.kqsdk)
        s.kqsdk = dlopen(WD_KQSDK_LIB, RTLD_NOW);
    return s.kqsdk;
}

template <typename F>
F Kqsdk(F, const char *name)
{
    void *library = KqsdkLibrary();
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// Calls libKQSDK's function of the same name; a missing one gives fail.
#define WD_CAMERA_FORWARD(name, fail, ...)                                                                   \
    do {                                                                                                     \
        auto real = Kqsdk(&name, #name);                                                                     \
        return real ? real(__VA_ARGS__) : fail;                                                              \
    } while (0)

// A read or write this plug-in answers: found is false when the call goes on
// to libKQSDK.
bool CameraAnswer(int64_t login, int64_t code, int32_t channel, void *buffer, bool write, bool *found)
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto device = s.devices.find(login);
    const CameraKeptCode *kept = CameraKept(code, channel);
    // An unknown login gets an empty name. CameraDevice always puts a colon in its names, so no
    // record can match it, and only the kept codes are still found for such a login.
    const std::string name = device == s.devices.end() ? std::string() : device->second;
    const auto record = s.records.find({name, code, channel});
    *found = kept || record != s.records.end();
    if (!*found)
        return false;
    // Counted before the checks below, so refused calls, null buffers and unknown logins count as
    // well.
    ++s.served[{name, code, channel, write ? 1 : 0}];
    // found is already true here, so these cases reach the caller as a failure and are not handed
    // to libKQSDK.
    if (device == s.devices.end() || !buffer || s.refused.count({code, write ? 1 : 0}))
        return false;
    // The caller's own size is not consulted: the buffer must hold at least this many bytes. For a
    // code that is not kept, a record exists at this point, since found would otherwise be false.
    const size_t bytes = kept ? kept->bytes : record->second.size();
    if (write) {
        const auto *from = static_cast<const unsigned char *>(buffer);
        s.records[{name, code, channel}].assign(from, from + bytes);
        return true;
    }
    // Only a kept code that was neither preloaded nor written gets here.
    if (record == s.records.end())
        return false;
    // A record shorter than the kept size is padded with zeros and a longer one is cut: 10 bytes
    // preloaded for the 224-byte SVAC record read back as those 10 and 214 zeros.
    std::memset(buffer, 0, bytes);
    std::memcpy(buffer, record->second.data(), std::min(bytes, record->second.size()));
    return true;
}

} // namespace

// ---- Test controls --------------------------------------------------------

WD_CAMERA_EXPORT void WdTestCamera_Preload(const char *address, int32_t port, int64_t code, int32_t channel,
                                           const void *record, uint64_t size)
{
    // Replaces what was stored before. A null record stores an empty one that still counts as
    // preloaded: a kept code then reads as all zeros, and another code's read succeeds without
    // touching the buffer.
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto *from = static_cast<const unsigned char *>(record);
    s.records[{CameraDevice(address, port), code, channel}].assign(from, from + (record ? size : 0));
}

// Returns the record's full size even when out is null or smaller, so a caller can ask for the
// size first and fetch the bytes with a second call. -1 means no record, while 0 means an empty
// one.
WD_CAMERA_EXPORT int64_t WdTestCamera_Stored(const char *address, int32_t port, int64_t code, int32_t channel,
                                             void *out, uint64_t size)
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto record = s.records.find({CameraDevice(address, port), code, channel});
    if (record == s.records.end())
        return -1;
    if (out)
        std::memcpy(out, record->second.data(), std::min<size_t>(size, record->second.size()));
    return static_cast<int64_t>(record->second.size());
}

// Any write value other than 0 asks for the writes. A pair that was never counted gives 0, and
// looking it up adds no entry.
WD_CAMERA_EXPORT int32_t WdTestCamera_Served(const char *address, int32_t port, int64_t code, int32_t channel,
                                             int32_t write)
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.served.find({CameraDevice(address, port), code, channel, write ? 1 : 0});
    return found == s.served.end() ? 0 : found->second;
}

// Holds for every device and channel, since the key is only the code and the direction. It affects
// only calls the store would answer: refusing a code that is neither kept nor preloaded changes
// nothing, and the call still goes to libKQSDK.
WD_CAMERA_EXPORT void WdTestCamera_Refuse(int64_t code, int32_t write, int32_t refuse)
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (refuse)
        s.refused.insert({code, write ? 1 : 0});
    else
        s.refused.erase({code, write ? 1 : 0});
}

// Logins and the library handle are left alone, so a device that is logged in can be preloaded
// again without a new login.
WD_CAMERA_EXPORT void WdTestCamera_Reset(void)
{
    CameraState &s = Camera();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.records.clear();
    s.served.clear();
    s.refused.clear();
}

// ---- The plug-in API ------------------------------------------------------

// Not exported under the API's name: a libKQSDK loaded first would take
// calls made through that name from inside this library.
static int64_t CameraLoginDevice(const char *address, int32_t port, const char *user, const char *password,
                                 _Out_DevInfo *info, int32_t mode)
{
    auto real = Kqsdk(&KQRv_LoginDevice, "KQRv_LoginDevice");
    const int64_t login = real ? real(address, port, user, password, info, mode) : 0;
    // Only a successful login is noted. Assigning through the index also replaces an old entry if
    // libKQSDK hands out the same handle again.
    if (login) {
        CameraState &s = Camera();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.devices[login] = CameraDevice(address, port);
    }
    return login;
}

extern "C" {

bool KQRv_InitSDK(int32_t family)
{
    WD_CAMERA_FORWARD(KQRv_InitSDK, false, family);
}

void KQRv_UnInitSDK(void)
{
    // Written out because WD_CAMERA_FORWARD returns a value, which a void function cannot do. With
    // no libKQSDK the call does nothing.
    if (auto real = Kqsdk(&KQRv_UnInitSDK, "KQRv_UnInitSDK"))
        real();
}

void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, uint64_t user)
{
    if (auto real = Kqsdk(&KQRv_SetMessageCallback, "KQRv_SetMessageCallback"))
        real(type, callback, user);
}

int64_t KQRv_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                         _Out_DevInfo *info, int32_t mode)
{
    return CameraLoginDevice(address, port, user, password, info, mode);
}

// The login the test header calls: the same call, typed without the API's
// record so that callers need none of its headers.
WD_CAMERA_EXPORT int64_t WdTestCamera_LoginDevice(const char *address, int32_t port, const char *user,
                                                  const char *password, void *info, int32_t mode)
{
    return CameraLoginDevice(address, port, user, password, static_cast<_Out_DevInfo *>(info), mode);
}

bool KQRv_Logout(int64_t login)
{
    {
        CameraState &s = Camera();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.devices.erase(login);
    }
    WD_CAMERA_FORWARD(KQRv_Logout, false, login);
}

bool KQRv_SynDeviceTime(int64_t login)
{
    WD_CAMERA_FORWARD(KQRv_SynDeviceTime, false, login);
}

// The login handle is libKQSDK's own, so it is passed on unchanged here and in the calls below.
bool KQRv_IoControl(int64_t login, RQ_IO_TYPE type, void *buffer, int32_t size)
{
    WD_CAMERA_FORWARD(KQRv_IoControl, false, login, type, buffer, size);
}

bool KQRV_InitP2PServerAddress(const char *address, int32_t port, const char *text1, const char *text2,
                               int32_t type)
{
    WD_CAMERA_FORWARD(KQRV_InitP2PServerAddress, false, address, port, text1, text2, type);
}

// The callback goes straight to libKQSDK, and the mutex is not held during the forwarded call, so
// a callback may itself call into this plug-in.
int64_t KQRv_StartRealPlay(int64_t login, int64_t channel, int32_t streamType, void *window,
                           KQ_RealDataCallBack callback, uint64_t user, int64_t *error)
{
    WD_CAMERA_FORWARD(KQRv_StartRealPlay, 0, login, channel, streamType, window, callback, user, error);
}

int64_t KQRv_StopRealPlay(int64_t playHandle, int64_t unused1, int64_t unused2)
{
    WD_CAMERA_FORWARD(KQRv_StopRealPlay, 0, playHandle, unused1, unused2);
}

bool KQRv_MakeKeyFrame(int64_t login, int32_t channel, int32_t streamType)
{
    WD_CAMERA_FORWARD(KQRv_MakeKeyFrame, false, login, channel, streamType);
}

int64_t KQRv_StartTalk(int64_t login, const RQ_TALKDECODE_INFO *format, KQ_TalkDataCallBack callback,
                       uint64_t user)
{
    WD_CAMERA_FORWARD(KQRv_StartTalk, 0, login, format, callback, user);
}

int64_t KQRv_SendTalkData(int64_t talkHandle, const char *data, uint64_t length)
{
    WD_CAMERA_FORWARD(KQRv_SendTalkData, 0, talkHandle, data, length);
}

bool KQRv_StopTalk(int64_t talkHandle, int64_t unused)
{
    WD_CAMERA_FORWARD(KQRv_StopTalk, false, talkHandle, unused);
}

bool KQRv_SendPtzCtrl(int64_t login, int32_t channel, int64_t command, const Qon_PtzCfgParam *param,
                      void *result, uint64_t count, bool flag)
{
    WD_CAMERA_FORWARD(KQRv_SendPtzCtrl, false, login, channel, command, param, result, count, flag);
}

// The macro turns the function's name into the symbol it looks up, so the spelling must stay as
// libKQSDK exports it; with another one the lookup would fail and the call would just return 0.
int64_t KQRv_QueryRecrodFile(const RQ_QUERY_RECORD *request, KQ_RecordQueryCallBack callback, uint64_t user)
{
    WD_CAMERA_FORWARD(KQRv_QueryRecrodFile, 0, request, callback, user);
}

int64_t KQRv_PlaybackByTime(int64_t login, int32_t channel, int64_t start, int64_t end, KQ_PosCallBack pos,
                            KQ_PlayBackDataCallBack data, uint64_t user, int64_t unused)
{
    WD_CAMERA_FORWARD(KQRv_PlaybackByTime, 0, login, channel, start, end, pos, data, user, unused);
}

int64_t KQRv_PlaybackByRecordFile(int64_t login, int32_t channel, const RQ_RECORD_INFO *record,
                                  KQ_PosCallBack pos, KQ_PlayBackDataCallBack data, uint64_t user)
{
    WD_CAMERA_FORWARD(KQRv_PlaybackByRecordFile, 0, login, channel, record, pos, data, user);
}

bool KQRv_PlaybackControl(int64_t playbackHandle, int32_t command, int32_t value, int64_t unused1,
                          int32_t unused2)
{
    WD_CAMERA_FORWARD(KQRv_PlaybackControl, false, playbackHandle, command, value, unused1, unused2);
}

bool KQRv_PausePlayback(int64_t playbackHandle, int64_t unused1, int32_t unused2, bool pause)
{
    WD_CAMERA_FORWARD(KQRv_PausePlayback, false, playbackHandle, unused1, unused2, pause);
}

bool KQRv_SeekPlayBack(int64_t playbackHandle, uint32_t positionA, uint32_t positionB, int64_t unused1,
                       int32_t unused2)
{
    WD_CAMERA_FORWARD(KQRv_SeekPlayBack, false, playbackHandle, positionA, positionB, unused1, unused2);
}

bool KQRv_StopPlayback(int64_t playbackHandle, int64_t unused1, int32_t unused2)
{
    WD_CAMERA_FORWARD(KQRv_StopPlayback, false, playbackHandle, unused1, unused2);
}

int64_t KQRv_DownLoadByRecordFile(int64_t login, int32_t channel, const RQ_RECORD_INFO *record,
                                  const char *localPath, KQ_PosCallBack pos, uint64_t user)
{
    WD_CAMERA_FORWARD(KQRv_DownLoadByRecordFile, 0, login, channel, record, localPath, pos, user);
}

bool KQRv_StopDownLoad(int64_t downloadHandle, int64_t unused1, int32_t unused2)
{
    WD_CAMERA_FORWARD(KQRv_StopDownLoad, false, downloadHandle, unused1, unused2);
}

// With passThrough set, the store is neither asked nor counted and libKQSDK answers even for a
// kept code. Otherwise in, wait_ms and outSize play no part in an answer from the store.
bool KQRv_GetDevConfig(int64_t login, int64_t code, int32_t channel, void *in, void *out, int32_t wait_ms,
                       uint64_t outSize, bool passThrough)
{
    if (!passThrough) {
        bool found = false;
        const bool answered = CameraAnswer(login, code, channel, out, false, &found);
        // Tests found and not answered: a refused or missing record must fail here, where
        // forwarding it would let the device's own answer hide the failure.
        if (found)
            return answered;
    }
    WD_CAMERA_FORWARD(KQRv_GetDevConfig, false, login, code, channel, in, out, wait_ms, outSize, passThrough);
}

// A write to a code that is not kept is stored only after a preload; before that it goes to the
// device. The store takes the record's known size and not the size argument.
bool KQRv_SetDevConfig(int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
                       bool passThrough)
{
    if (!passThrough) {
        bool found = false;
        const bool answered = CameraAnswer(login, code, channel, buffer, true, &found);
        if (found)
            return answered;
    }
    WD_CAMERA_FORWARD(KQRv_SetDevConfig, false, login, code, channel, buffer, size, passThrough);
}

bool KQRv_SearchDevice(Qon_DevSearchInfo *results, int32_t *count, uint64_t wait_ms)
{
    WD_CAMERA_FORWARD(KQRv_SearchDevice, false, results, count, wait_ms);
}

// A missing function gives -1 here, where the other forwards that return an integer give 0.
int64_t KQRV_SetConfigOverNet(uint64_t type, int32_t channel, const char *block, uint64_t size,
                              int32_t wait_ms)
{
    WD_CAMERA_FORWARD(KQRV_SetConfigOverNet, -1, type, channel, block, size, wait_ms);
}

} // extern "C"
