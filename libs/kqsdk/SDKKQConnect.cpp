/*
 * Connects an application to libLinkCore: one shared adapter object logs in to devices, runs live,
 * talk, playback and download streams, and passes events back. libLinkCore calls static functions
 * whose user value is either the adapter, for messages, disconnects and live frames, or the
 * StreamContext of one stream. These look up the application's callback and call it with the
 * application's own user value. Tables keyed by login or stream handle hold the state between
 * calls, each under a mutex. Init has to run before events can arrive, and Destroy stops
 * libLinkCore before it waits for the search threads.
 */
#include "SDKKQConnect.h"

#include "NetTimes.h"
#include "kqsdk/LoginDeviceInfo.h"
#include "kqsdk/P2PSettings.h"
#include "kqsdk/TextCodec.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<CSDKKQConnect> g_instance;

constexpr int kChannelsPerBlock = 32;
constexpr size_t kAlarmStateSize = 12; // {i32 channel, i32 kind, i32 value}

template <typename T>
T *FromUser(unsigned long user)
{
    // The round trip through an integer needs a long that is as wide as a pointer.
    return reinterpret_cast<T *>(user);
}

// libLinkCore's callbacks carry the context of one stream as their user
// value; the application's callback takes its own.
int PlaybackData(long handle, long dataType, unsigned char *data, long length, long user)
{
    const auto *context = FromUser<CSDKKQConnect::StreamContext>(static_cast<unsigned long>(user));
    if (context->data && length > 0)
        context->data(static_cast<uint64_t>(handle), static_cast<uint64_t>(dataType), data,
                      static_cast<uint64_t>(length), context->user);
    return 1; // the application always takes the block
}

void Position(long handle, long total, long position, long user)
{
    const auto *context = FromUser<CSDKKQConnect::StreamContext>(static_cast<unsigned long>(user));
    if (context->pos)
        context->pos(handle, static_cast<uint64_t>(total), static_cast<uint64_t>(position), context->user);
}

void TalkData(long handle, char *data, long length, char direction, long user)
{
    const auto *context = FromUser<CSDKKQConnect::StreamContext>(static_cast<unsigned long>(user));
    // Unlike playback, a length of zero is passed on; only a negative one, which would turn into a
    // huge unsigned length, is held back.
    if (context->talk && length >= 0)
        context->talk(static_cast<uint64_t>(handle), reinterpret_cast<const uint8_t *>(data),
                      static_cast<uint64_t>(length), static_cast<uint8_t>(direction), context->user);
}

} // namespace

std::shared_ptr<CSDKKQConnect> CSDKKQConnect::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new CSDKKQConnect);
    return g_instance;
}

void CSDKKQConnect::Destroy()
{
    std::shared_ptr<CSDKKQConnect> adapter;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // Works on a copy, so the mutex is free during the cleanup and the wait below and Instance
        // does not block for that time.
        adapter = g_instance;
    }
    if (adapter)
        adapter->m_stopping = true;
    NET_SDK_Cleanup();
    if (adapter)
        adapter->Shutdown();
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Another thread may have replaced the instance while the mutex was free; only the adapter
    // shut down here is dropped.
    if (g_instance == adapter)
        g_instance.reset();
}

CSDKKQConnect::CSDKKQConnect() = default;

CSDKKQConnect::~CSDKKQConnect()
{
    Shutdown();
}

void CSDKKQConnect::Shutdown()
{
    m_stopping = true;
    // The search's device calls fail once libLinkCore has stopped, so it
    // ends with what it found.
    std::vector<std::unique_ptr<CMyThread>> threads;
    {
        // The threads are moved out under the lock and waited for outside it. A second run, from
        // the destructor after Destroy, finds nothing to wait for if no search was started in
        // between.
        std::lock_guard<std::mutex> lock(m_queryMutex);
        threads.swap(m_endingQueries);
        threads.push_back(std::move(m_queryThread));
    }
    threads.clear(); // waits for them to end; their callbacks may still call in
}

bool CSDKKQConnect::Init(int32_t family)
{
    m_family = family;
    // libLinkCore hands this raw pointer back with each event, so the adapter must outlive the
    // callbacks; Destroy therefore holds on to it during NET_SDK_Cleanup.
    bool ok = NET_SDK_Init(DisConnectBackCallFunc, reinterpret_cast<unsigned long>(this)) > 0;
    if (ok)
        ok = NET_SDK_SetDVRMessCallBack(MessCallBack, reinterpret_cast<unsigned long>(this)) != 0;
    if (ok)
        ok = NET_SDK_SetConnectTime(5000, 1) != 0;
    // Without readable settings this step is skipped, and its outcome does not change the result.
    // It runs even if a call above failed.
    kq::P2PSettings p2p;
    if (kq::ReadP2PSettings(&p2p))
        NET_SDK_InitGlink(p2p.appName.c_str(), p2p.text.c_str(), p2p.accessKey.c_str(), 101, 1);
    return ok;
}

void CSDKKQConnect::SetMessageCallback(CALLBACK_TYPE type, void *callback, uint64_t user)
{
    // Function and user value change under one lock, so a delivery never pairs a new callback with
    // an old user value. A null callback turns that delivery off; other types are ignored.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (type == KQ_CALLBACK_DEVICE_MESSAGE) {
        m_messCallback = reinterpret_cast<KQ_DeviceMsgCallBack>(callback);
        m_messUser = user;
    } else if (type == KQ_CALLBACK_DISCONNECT) {
        m_disconnectCallback = reinterpret_cast<KQ_DisConnectCallBack>(callback);
        m_disconnectUser = user;
    }
}

int64_t CSDKKQConnect::Login(const char *address, int32_t port, const char *user, const char *password,
                             _Out_DevInfo *info, int32_t mode)
{
    // An address may have at most 63 characters.
    if (!address || !user || !password || strnlen(address, 64) >= 64)
        return 0;
    int flags = 0;
    // Mode 1 treats the address as a cloud ID, which needs a link prepared beforehand. With no
    // status yet, the preparation is requested and this login returns 0; the caller has to try
    // again later.
    if (mode == 1) {
        const int status = NET_SDK_GetIDPreStatus(address);
        if (status == NET_SDK_ERR_P2P_NO_STATUS) {
            NET_SDK_AddPreLink(address);
            return 0;
        }
        if (status < 0)
            return 0;
        flags = NET_SDK_LOGIN_CLOUD_ID;
    }
    // libLinkCore takes the user name in GBK (it sends the device UTF-8) and
    // refuses one longer than 64 bytes, so a long name is never cut to
    // another. A name GBK cannot carry is refused the same way rather than
    // sent with a stand-in character, which could name another account:
    // libLinkCore's login refuses a null name before any traffic, recording
    // NET_SDK_ERR_INVALID_ARG as the thread's last error for the caller.
    char gbkUser[256];
    // The buffer is larger than the 64-byte limit, so a name of 100 GBK bytes still arrives whole
    // and is refused by libLinkCore, while one over 255 bytes fails here.
    if (!kq::Utf8ToGbkExact(user, gbkUser, sizeof gbkUser)) {
        int refused = 0;
        NET_SDK_Login(address, static_cast<uint16_t>(port), nullptr, password, nullptr, flags, &refused, 0, 0);
        return 0;
    }
    NET_SDK_DEVICEINFO device;
    std::memset(&device, 0, sizeof device);
    int error = 0;
    const long login = NET_SDK_Login(address, static_cast<uint16_t>(port), gbkUser, password, &device, flags,
                                     &error, 0, 0);
    if (login == 0)
        return 0;

    NET_SDK_SetupAlarmChan(login);
    if (info)
        kq::FillLoginInfo(device, *info);
    return login;
}

bool CSDKKQConnect::Logout(int64_t login)
{
    // The alarm channel is closed while the login still exists. The returned result tells of this
    // step alone, not of the logout.
    const bool closed = NET_SDK_CloseAlarmChan(login) != 0;
    NET_SDK_Logout(login);
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        // Drops what was kept for this login, so that a later login with the same value starts
        // with clear alarm states and reads its firmware again.
        m_alarms.erase(login);
    }
    std::lock_guard<std::mutex> lock(m_firmwareMutex);
    m_newFirmware.erase(login);
    return closed;
}

bool CSDKKQConnect::MessCallBack(long login, char *data, unsigned long length, long user)
{
    FromUser<CSDKKQConnect>(static_cast<unsigned long>(user))->DeviceMsgCallback(login, data, length);
    return true;
}

void CSDKKQConnect::DeviceMsgCallback(int64_t login, const char *state, unsigned long length)
{
    KQ_DeviceMsgCallBack callback;
    uint64_t user;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_messCallback;
        user = m_messUser;
    }
    if (!callback || !state || length < kAlarmStateSize)
        return;
    int32_t channel, kind, value;
    std::memcpy(&channel, state, 4);
    std::memcpy(&kind, state + 4, 4);
    std::memcpy(&value, state + 8, 4);
    // The state keeps one byte for each of 32 channels.
    if (channel < 0 || channel >= kChannelsPerBlock)
        return;
    int block, alarmType;
    switch (kind) {
    case 1:
    case 2: block = 1; alarmType = KQ_ALARM_INPUT; break;
    case 4: block = 0; alarmType = KQ_ALARM_MOTION; break;
    case 5: block = 2; alarmType = KQ_ALARM_VIDEO_LOSS; break;
    case 6: block = 3; alarmType = KQ_ALARM_VIDEO_BLIND; break;
    default: return;
    }
    uint8_t states[kChannelsPerBlock];
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        // Each block holds 32 channels: kind 5 on channel 3 sets byte 2 * 32 + 3 = 67. The stored
        // flag is the reverse of value, 1 for a value of 0. The first message of a login starts
        // from all zeros.
        AlarmStatus &status = m_alarms.try_emplace(login, AlarmStatus{}).first->second;
        status[size_t(block * kChannelsPerBlock + channel)] = value == 0 ? 1 : 0;
        // The application gets all 32 states of the block, not just the changed one. The copy lets
        // the callback run after the lock is released.
        std::memcpy(states, status.data() + block * kChannelsPerBlock, sizeof states);
    }
    callback(login, alarmType, states, sizeof states, user);
}

void CSDKKQConnect::DisConnectBackCallFunc(long login, char *address, long port, unsigned long user)
{
    CSDKKQConnect *adapter = FromUser<CSDKKQConnect>(user);
    KQ_DisConnectCallBack callback;
    uint64_t callbackUser;
    {
        std::lock_guard<std::mutex> lock(adapter->m_callbackMutex);
        callback = adapter->m_disconnectCallback;
        callbackUser = adapter->m_disconnectUser;
    }
    if (callback)
        callback(login, address, static_cast<uint64_t>(port), callbackUser);
}

int64_t CSDKKQConnect::StartRealPlay(int64_t login, int64_t channel, int32_t streamType,
                                     KQ_RealDataCallBack callback, uint64_t user, int64_t *error)
{
    if (channel < 0 || channel > INT_MAX) {
        if (error)
            *error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    // Types above 1 select stream 1, all others 0: type 2 gives 1, while 1 and 0 both give 0.
    const NET_SDK_CLIENTINFO info{static_cast<int>(channel), streamType > 1 ? 1 : 0, 0, 0};
    const long handle = NET_SDK_RealPlay(login, &info);
    if (handle == 0) {
        if (error)
            *error = NET_SDK_GetLastError();
        return 0;
    }
    if (NET_SDK_SetRealDataCallBack_EX(handle, KQCallBackRealData, reinterpret_cast<unsigned long>(this))) {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live[handle] = LiveEntry{callback, user};
    }
    return handle;
}

int CSDKKQConnect::KQCallBackRealData(long handle, const NET_SDK_PACKET_INFO_EX *frame, unsigned long user)
{
    CSDKKQConnect *adapter = FromUser<CSDKKQConnect>(user);
    LiveEntry entry;
    {
        std::lock_guard<std::mutex> lock(adapter->m_liveMutex);
        const auto it = adapter->m_live.find(handle);
        // A frame without an entry, such as one that arrives before StartRealPlay has stored it,
        // counts as taken and is dropped.
        if (it == adapter->m_live.end())
            return 1;
        entry = it->second;
    }
    // Live frames need a user value other than 0 as well as a callback; the other streams ask only
    // for the callback. The call is made without m_liveMutex, which StopRealPlay takes too.
    if (entry.callback && entry.user && frame)
        entry.callback(static_cast<uint64_t>(handle), static_cast<uint64_t>(static_cast<int64_t>(frame->frameKind)),
                       frame->frame, frame->frameLength, entry.user);
    return 1;
}

int64_t CSDKKQConnect::StopRealPlay(int64_t playHandle)
{
    // The callback is removed first, then the stream is stopped, and the table entry goes last. If
    // either call fails, the entry stays and 0 is returned.
    if (!NET_SDK_DelRealDataCallBack_EX(playHandle, KQCallBackRealData, reinterpret_cast<unsigned long>(this)))
        return 0;
    if (!NET_SDK_StopRealPlay(playHandle))
        return 0;
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_live.erase(playHandle);
    return 1;
}

int64_t CSDKKQConnect::StartTalk(int64_t login, KQ_TalkDataCallBack callback, uint64_t user)
{
    auto context = std::make_unique<StreamContext>();
    context->talk = callback;
    context->user = user;
    // The context exists before the call, since data may arrive before the handle is returned.
    // Moving the unique_ptr into the table later keeps the object's address, which the callback
    // relies on; if the start fails, the context is freed on return.
    const long handle = NET_SDK_StartVoiceCom_MR(login, TalkData, reinterpret_cast<long>(context.get()));
    if (handle == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_talks[handle] = std::move(context);
    return handle;
}

bool CSDKKQConnect::StopTalk(int64_t talkHandle)
{
    const bool stopped = NET_SDK_StopVoiceCom(talkHandle) != 0;
    // Stopped or unknown to libLinkCore: no callback uses the context now.
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_talks.erase(talkHandle);
    return stopped;
}

int64_t CSDKKQConnect::StartPlayback(int64_t login, NET_SDK_FINDINFO *find, KQ_PosCallBack pos,
                                     KQ_PlayBackDataCallBack data, uint64_t user)
{
    auto context = std::make_unique<StreamContext>();
    context->pos = pos;
    context->data = data;
    context->user = user;
    const long contextUser = reinterpret_cast<long>(context.get());
    const long handle = NET_SDK_PlayBackByTime(login, find, data ? PlaybackData : nullptr, contextUser,
                                               pos ? Position : nullptr, contextUser);
    if (handle == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_playbacks[handle] = std::move(context);
    return handle;
}

bool CSDKKQConnect::StopPlayback(int64_t playbackHandle)
{
    // The stop comes before the erase, because the callbacks read the context for as long as the
    // stream runs.
    const bool stopped = NET_SDK_StopPlayBack(playbackHandle) != 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_playbacks.erase(playbackHandle);
    return stopped;
}

int64_t CSDKKQConnect::StartDownload(int64_t login, NET_SDK_FILE_DATA *file, const char *path, KQ_PosCallBack pos,
                                     uint64_t user)
{
    if (!path)
        return 0;
    auto context = std::make_unique<StreamContext>();
    context->pos = pos;
    context->user = user;
    std::vector<char> localPath(path, path + std::strlen(path) + 1);
    const long handle = NET_SDK_GetFileByName(login, file, localPath.data(), pos ? Position : nullptr,
                                              reinterpret_cast<long>(context.get()));
    if (handle == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_downloads[handle] = std::move(context);
    return handle;
}

bool CSDKKQConnect::StopDownload(int64_t downloadHandle)
{
    const bool stopped = NET_SDK_StopGetFile(downloadHandle) != 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_downloads.erase(downloadHandle);
    return stopped;
}

bool CSDKKQConnect::NewEncodeFirmware(int64_t login)
{
    {
        // The answer is cached per login until Logout. The lock is not held while the device is
        // asked, so a slow device does not hold up queries for others.
        std::lock_guard<std::mutex> lock(m_firmwareMutex);
        const auto it = m_newFirmware.find(login);
        if (it != m_newFirmware.end())
            return it->second;
    }
    NET_SDK_DEVICEINFO device;
    unsigned long returned = 0;
    bool isNew = true; // also when the information cannot be read
    if (NET_SDK_GetDevConfig(login, 17, 0, reinterpret_cast<char *>(&device), sizeof device, &returned, 1000) > 0) {
        const std::string version(device.version, strnlen(device.version, sizeof device.version));
        isNew = version.compare("V2.62.R07") >= 0;
    }
    std::lock_guard<std::mutex> lock(m_firmwareMutex);
    // Two threads may both have asked; try_emplace keeps the first answer and both return it. The
    // true that stands for a failed read is cached as well.
    return m_newFirmware.try_emplace(login, isNew).first->second;
}
