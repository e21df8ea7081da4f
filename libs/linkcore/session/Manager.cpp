#include "session/Manager.h"

#include "Log.h"
#include "protocol/CommandCodes.h"
#include "protocol/FrameHeader.h"
#include "protocol/LoginReply.h"
#include "protocol/Md5.h"
#include "protocol/TextCodec.h"
#include "request/PackSenddata.h"
#include "session/DvrDevice.h"
#include "session/ReplyDispatcher.h"
#include "transport/GlinkClientManager.h"
#include "transport/TcpCliSocket.h"
#include "transport/TransportFactory.h"

#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <pthread.h>
#include <new>
#include <string.h>
#include <thread>
#include <vector>

CManager g_Manager;

namespace {

// In the static TLS block the loader keeps for libraries loaded later, not in
// a block allocated per thread: the leak checker of clang 14's sanitizers
// takes an allocated TLS block that happens to start 16 bytes into a page for
// one of glibc's own, reads a range from the heap before it, and stops.
thread_local long t_lastError __attribute__((tls_model("initial-exec"))) = 0;

constexpr int kDeviceInfoWait_ms = 5000;
constexpr int kMaxUserName = 64;
constexpr int kCapturedReplyMax = kFrameHeaderSize + CTcpCliSocket::kCaptureLimit;
constexpr int kP2PLoginWait_ms = 10000;

// The first IPv4 address of a name, in dotted form; empty when none.
std::string ResolveIpv4(const char *address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(address, nullptr, &hints, &result) != 0 || !result)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return text;
}

void DropConnection(CTcpSocket *connection)
{
    connection->SetCallBack(nullptr, nullptr, nullptr, nullptr);
    connection->Disconnect();
    delete connection;
}

} // namespace

CManager::CManager(unsigned long threadStopWait_ms) : m_threadStopWait_ms(threadStopWait_ms)
{
    KQ_LIB::CreateEventEx(m_disconnectEvent, 0, 0);
    KQ_LIB::CreateEventEx(m_exitEvent, 1, 0);
    KQ_LIB::CreateEventEx(m_alarmEvent, 0, 0);
}

CManager::~CManager()
{
    if (m_initialised.load())
        Uninit();
    // A routine thread handed to the reaper in a callback still uses this object.
    KQ_LIB::ReapRetiredThreads(m_threadStopWait_ms);
    KQ_LIB::CloseEventEx(m_disconnectEvent);
    KQ_LIB::CloseEventEx(m_exitEvent);
    KQ_LIB::CloseEventEx(m_alarmEvent);
}

long CManager::GetLastError()
{
    return t_lastError;
}

void CManager::SetLastError(long error)
{
    t_lastError = error;
}

int CManager::Init(NET_SDK_DisConnectCallBack callback, unsigned long user)
{
    std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_disconnectCallback = callback;
        m_disconnectUser = user;
    }
    {
        std::lock_guard<std::mutex> lock(m_loginsMutex);
        m_refusingLogins = false;
    }
    if (m_initialised.load())
        return 0;
    KQ_LIB::ReapFinishedThreads();
    CTcpCliSocket::InitNetwork();
    KQ_LIB::ResetEventEx(m_exitEvent);
    if (StartThread(m_routineThread, RoutineThreadProc) < 0 ||
        StartThread(m_heartbeatThread, HeartbeatThreadProc) < 0) {
        UninitLocked();
        return -1;
    }
    m_initialised.store(true);
    return 0;
}

int CManager::StartThread(KQ_LIB::COSThread &thread, KQ_LIB::ThreadProc proc)
{
    auto *start = new (std::nothrow) ThreadStart{this, m_generation.load()};
    if (!start)
        return -1;
    if (KQ_LIB::CreateThreadEx(thread, 0, proc, start, 0, nullptr) < 0) {
        delete start;
        return -1;
    }
    return 0;
}

void CManager::StopThread(KQ_LIB::COSThread &thread, bool handOver)
{
    if (!handOver && KQ_LIB::WaitForSingleObjectEx(thread, m_threadStopWait_ms) == 1)
        KQ_LIB::TerminateThreadEx(thread, 0xFFFFFFFFul);
    KQ_LIB::CloseThreadEx(thread);
}

int CManager::Uninit()
{
    bool outsideCallback;
    {
        std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
        outsideCallback = UninitLocked();
    }
    // Not under the lifecycle lock: the callback waited for may itself call
    // Cleanup or Init.
    if (outsideCallback)
        WaitForDeliveries(0);
    // Joins a routine thread that was handed over in a callback, once ended.
    CTcpCliSocket::ClearNetwork();
    return 1;
}

bool CManager::UninitLocked()
{
    m_initialised.store(false);
    bool insideCallback, callbackRunning;
    {
        std::lock_guard<std::mutex> lock(m_deliveryMutex);
        // Threads of the old generation end, and start no callback any more.
        m_generation.fetch_add(1);
        callbackRunning = m_delivering;
        insideCallback = m_delivering && m_deliveringThread == std::this_thread::get_id();
        m_deliveryEnded.notify_all();
    }
    KQ_LIB::SetEventEx(m_exitEvent);
    // A routine thread in a callback ends when the callback returns; the
    // reaper joins it then.
    StopThread(m_routineThread, callbackRunning);
    StopThread(m_heartbeatThread, false);
    KQ_LIB::ResetEventEx(m_exitEvent);
    for (;;) {
        long handle;
        {
            std::lock_guard<std::mutex> lock(m_deviceListMutex);
            if (m_devices.empty())
                break;
            handle = m_devices.front()->Handle();
        }
        // The callbacks are waited for once, after the lifecycle lock.
        LogoutDevice(handle, false);
    }
    {
        std::lock_guard<std::mutex> lock(m_disconnectQueueMutex);
        m_disconnectQueue.clear();
    }
    m_alarmQueue.ClearAll();
    m_alarmCenter.Stop();
    return !insideCallback;
}

int CManager::SetConnectTime(unsigned long wait_ms, unsigned long tries)
{
    // Logins take both as int.
    if (wait_ms == 0 || tries == 0 || wait_ms > INT_MAX || tries > INT_MAX)
        return NET_SDK_ERR_INVALID_ARG;
    m_connectWait_ms.store(static_cast<int>(wait_ms));
    m_connectTries.store(static_cast<int>(tries));
    return 1;
}

int CManager::SetMessCallBack(NET_SDK_MessCallBack callback, unsigned long user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_messCallback = callback;
    m_messUser = user;
    return 1;
}

CTcpSocket *CManager::ConnectAndLogin(const std::string &ip, unsigned short port, bool p2p,
                                      const char *userUtf8, const char *password, int wait_ms,
                                      int tries, LoginReply &reply, int &error, LoginUnderWay &login)
{
    CTcpSocket *connection = NewDeviceConnection(p2p);
    if (!connection) {
        error = -1;
        return nullptr;
    }
    if (!SetLoginConnection(login, connection)) {
        delete connection;
        error = NET_SDK_ERR_LOGINS_REFUSED;
        return nullptr;
    }
    // Every failure: out of RefuseLogins' reach first, then gone.
    const auto fail = [&](int code, bool connected) -> CTcpSocket * {
        SetLoginConnection(login, nullptr);
        if (connected)
            DropConnection(connection);
        else
            delete connection;
        error = LoginEnded(login) ? NET_SDK_ERR_LOGINS_REFUSED : code;
        return nullptr;
    };
    bool connected = false;
    for (int attempt = 0; attempt < tries && !connected && !LoginEnded(login); ++attempt)
        connected = connection->ConnectHost(ip.c_str(), port, wait_ms) >= 0;
    if (!connected)
        return fail(NET_SDK_ERR_CONNECT, false);

    unsigned char digest[8] = {};
    MD5Encrypt(reinterpret_cast<const signed char *>(password), digest);
    Frame request = CPackSenddata::BuildLogin(userUtf8, digest);
    explicit_bzero(digest, sizeof digest);
    // Some devices drop a request that arrives right after the connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool sent = !LoginEnded(login) && CPackSenddata::Send(connection, request);
    explicit_bzero(request.data(), request.size());
    if (!sent)
        return fail(NET_SDK_ERR_TIMEOUT, true);

    // RefuseLogins sets the event too.
    const int waited = KQ_LIB::WaitForSingleObjectEx(connection->GetEvent(), static_cast<unsigned long>(wait_ms));
    KQ_LIB::ResetEventEx(connection->GetEvent());
    unsigned char captured[kCapturedReplyMax];
    const int capturedLength =
        waited == 0 && !LoginEnded(login) ? connection->GetSpecialData(captured, sizeof captured) : 0;
    if (capturedLength <= 0)
        return fail(NET_SDK_ERR_TIMEOUT, true);
    const int parsed = ParseLoginReply(captured, capturedLength, reply);
    if (parsed != 0)
        return fail(parsed, true);
    // The connection goes on to the device, which the login lists next.
    SetLoginConnection(login, nullptr);
    return connection;
}

bool CManager::BeginLogin(LoginUnderWay &login)
{
    std::lock_guard<std::mutex> lock(m_loginsMutex);
    if (m_refusingLogins)
        return false;
    m_logins.push_back(&login);
    login.listed = true;
    return true;
}

bool CManager::EndLogin(LoginUnderWay &login)
{
    std::lock_guard<std::mutex> lock(m_loginsMutex);
    if (login.listed) {
        m_logins.remove(&login);
        login.listed = false;
    }
    return login.ended;
}

bool CManager::SetLoginConnection(LoginUnderWay &login, CTcpSocket *connection)
{
    std::lock_guard<std::mutex> lock(m_loginsMutex);
    if (connection && login.ended)
        return false;
    login.connection = connection;
    return true;
}

bool CManager::SetLoginHandle(LoginUnderWay &login, long handle)
{
    std::lock_guard<std::mutex> lock(m_loginsMutex);
    if (handle && login.ended)
        return false;
    login.handle = handle;
    return true;
}

bool CManager::LoginEnded(LoginUnderWay &login)
{
    std::lock_guard<std::mutex> lock(m_loginsMutex);
    return login.ended;
}

int CManager::RefuseLogins(bool refuse)
{
    std::vector<long> handles;
    {
        std::lock_guard<std::mutex> lock(m_loginsMutex);
        m_refusingLogins = refuse;
        if (!refuse)
            return 1;
        for (LoginUnderWay *login : m_logins) {
            login->ended = true;
            if (login->connection) {
                login->connection->AbortConnect();
                KQ_LIB::SetEventEx(login->connection->GetEvent());
            }
            if (login->handle)
                handles.push_back(login->handle);
        }
    }
    // Outside the lock: a logout waits for the device's callback under way.
    // Its read of the device information ends with the device's connections.
    for (long handle : handles)
        Logout_Dev(handle);
    return 1;
}

long CManager::Login_Dev(const char *address, unsigned short port, const char *user,
                         const char *password, NET_SDK_DEVICEINFO *info, int *error, int flags,
                         int wait_ms, int tries)
{
    auto fail = [error](int code) -> long {
        if (error)
            *error = code;
        SetLastError(code);
        return 0;
    };
    if (!m_initialised.load())
        return fail(NET_SDK_ERR_NOT_INIT);
    if (!address || !user || !password || strnlen(user, kMaxUserName + 1) > kMaxUserName)
        return fail(NET_SDK_ERR_INVALID_ARG);
    const bool p2p = (flags & NET_SDK_LOGIN_CLOUD_ID) != 0;
    char userUtf8[130];
    if (Change_Unicode_UTF8(user, kMaxUserName, userUtf8, sizeof userUtf8) < 0)
        return fail(NET_SDK_ERR_INVALID_ARG);
    if (wait_ms <= 0)
        wait_ms = m_connectWait_ms.load();
    if (tries <= 0)
        tries = m_connectTries.load();

    std::string ip;
    if (p2p) {
        // A cloud ID is used as it is, through the P2P kit, with a longer wait.
        ip = address;
        wait_ms = kP2PLoginWait_ms;
        CGlinkClientManager::Instance().AddPreLink(address);
    } else {
        ip = ResolveIpv4(address);
    }
    if (ip.empty())
        return fail(NET_SDK_ERR_CONNECT);
    if (error)
        *error = 0;

    LoginUnderWay login;
    if (!BeginLogin(login))
        return fail(NET_SDK_ERR_LOGINS_REFUSED);
    // Unlisted on every way out.
    struct Unlist {
        CManager &manager;
        LoginUnderWay &login;
        ~Unlist() { manager.EndLogin(login); }
    } unlist{*this, login};

    LoginReply reply;
    int code = 0;
    CTcpSocket *connection = ConnectAndLogin(ip, port, p2p, userUtf8, password, wait_ms, tries, reply, code, login);
    if (!connection)
        return fail(code);

    DvrDeviceInfo block;
    block.words[0] = reply.information;
    block.words[1] = reply.channels;
    block.words[7] = reply.extraChannels;
    const long handle = m_nextHandle.fetch_add(1);
    auto *device = new (std::nothrow)
        CDvrDevice(handle, block, connection, ip.c_str(), port, userUtf8, DisConnect, this);
    if (!device) {
        DropConnection(connection);
        return fail(NET_SDK_ERR_NO_MEMORY);
    }
    device->SetP2P(p2p);
    device->SetSessionId(reply.session);
    device->SetKeepLifePacket();
    // The P2P channel does its own keep-alive and silence check, driven by
    // the device's heartbeat thread.
    if (p2p && device->StartHeartbeatThread() != 0) {
        device->device_close();
        device->device_DecRef();
        return fail(NET_SDK_ERR_NO_MEMORY);
    }

    // The login's own reference: a Cleanup on another thread may log the
    // device out while the login finishes.
    device->device_AddRef();
    {
        std::lock_guard<std::mutex> lock(m_deviceListMutex);
        if (!m_initialised.load()) {
            device->device_DecRef();
            device->device_DecRef();
            return fail(NET_SDK_ERR_NOT_INIT);
        }
        m_devices.push_back(device);
    }
    connection->SetIsDetectDisconn(1);
    connection->SetCallBack(OnDisconnect, OnOtherPacket, nullptr, device);
    // A connection that broke before its handlers were in place was never
    // reported: the login fails instead.
    if (!connection->IsConnected()) {
        Logout_Dev(handle);
        device->device_DecRef();
        return fail(NET_SDK_ERR_CONNECT);
    }
    // From here RefuseLogins ends the login by logging the device out.
    if (!SetLoginHandle(login, handle)) {
        Logout_Dev(handle);
        device->device_DecRef();
        return fail(NET_SDK_ERR_LOGINS_REFUSED);
    }
    if (info) {
        std::memset(info, 0, sizeof *info);
        GetDeviceInfo(device, info);
    }
    device->device_DecRef();
    if (EndLogin(login)) {
        // Ended while reading: the device is logged out (again, harmlessly).
        Logout_Dev(handle);
        return fail(NET_SDK_ERR_LOGINS_REFUSED);
    }
    return handle;
}

int CManager::IsDeviceValid(long handle, CDvrDevice **device, std::string *address, int *port)
{
    std::lock_guard<std::mutex> lock(m_deviceListMutex);
    for (CDvrDevice *listed : m_devices) {
        if (listed->Handle() != handle)
            continue;
        if (device) {
            if (!listed->device_AddRef())
                return -1;
            *device = listed;
        }
        if (address)
            *address = listed->Address();
        if (port)
            *port = listed->Port();
        return 0;
    }
    return -1;
}

void CManager::EndDeviceUse(CDvrDevice *device)
{
    if (device)
        device->device_DecRef();
}

int CManager::Logout_Dev(long handle)
{
    return LogoutDevice(handle, true);
}

int CManager::LogoutDevice(long handle, bool waitForCallback)
{
    CDvrDevice *device = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_deviceListMutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            if ((*it)->Handle() == handle) {
                device = *it;
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    CloseFamilies(device);
    ClearAlarm(handle);
    // Unlisted, the device gets no new callback; one already running ends first.
    if (waitForCallback)
        WaitForDeliveries(handle);
    device->device_close();
    device->device_DecRef();
    return 0;
}

int CManager::ClearAlarm(long handle)
{
    m_alarmQueue.Clear(handle);
    return 0;
}

int CManager::GetDeviceInfo(CDvrDevice *device, NET_SDK_DEVICEINFO *info)
{
    if (!device || !info)
        return -1;
    int returned = 0;
    return m_deviceConfig.QueryConfig(device, kCmdDeviceInfo, 0, -1,
                                      reinterpret_cast<unsigned char *>(info), sizeof *info,
                                      &returned, true, kDeviceInfoWait_ms);
}

int CManager::AllSendHeartBeat()
{
    std::vector<CDvrDevice *> devices;
    {
        std::lock_guard<std::mutex> lock(m_deviceListMutex);
        for (CDvrDevice *device : m_devices)
            if (!device->IsP2P() && device->device_AddRef())
                devices.push_back(device);
    }
    // Sent outside the list lock: a stalled connection must not hold up the API.
    for (CDvrDevice *device : devices) {
        device->SendHeartbeat();
        device->device_DecRef();
    }
    return 0;
}

void CManager::QueueAlarm(long handle, const char *state)
{
    if (!state)
        return;
    if (m_alarmQueue.Push(handle, state))
        KQ_LIB::SetEventEx(m_alarmEvent);
}

void CManager::DisConnect(CDvrDevice *device, void *manager)
{
    auto *self = static_cast<CManager *>(manager);
    if (!device || !self)
        return;
    {
        std::lock_guard<std::mutex> lock(self->m_disconnectQueueMutex);
        self->m_disconnectQueue.push_back(device->Handle());
    }
    KQ_LIB::SetEventEx(self->m_disconnectEvent);
}

bool CManager::BeginDelivery(unsigned int generation, long handle, std::string *address, int *port)
{
    std::unique_lock<std::mutex> lock(m_deliveryMutex);
    // One at a time, also with a routine thread that a Cleanup inside its
    // callback handed over and that is still in that callback.
    m_deliveryEnded.wait(lock, [&] { return !m_delivering || Stopping(generation); });
    if (Stopping(generation) || handle == 0 || IsDeviceValid(handle, nullptr, address, port) != 0)
        return false;
    m_delivering = true;
    m_deliveringHandle = handle;
    m_deliveringThread = std::this_thread::get_id();
    return true;
}

void CManager::EndDelivery()
{
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    m_delivering = false;
    m_deliveringHandle = 0;
    m_deliveringThread = std::thread::id();
    m_deliveryEnded.notify_all();
}

void CManager::WaitForDeliveries(long handle)
{
    std::unique_lock<std::mutex> lock(m_deliveryMutex);
    m_deliveryEnded.wait(lock, [&] {
        return !m_delivering || m_deliveringThread == std::this_thread::get_id() ||
               (handle != 0 && m_deliveringHandle != handle);
    });
}

unsigned long CManager::RoutineThreadProc(void *start)
{
    const ThreadStart s = *static_cast<ThreadStart *>(start);
    delete static_cast<ThreadStart *>(start);
    s.manager->RoutineLoop(s.generation);
    return 0;
}

unsigned long CManager::HeartbeatThreadProc(void *start)
{
    const ThreadStart s = *static_cast<ThreadStart *>(start);
    delete static_cast<ThreadStart *>(start);
    s.manager->HeartbeatLoop(s.generation);
    return 0;
}

void CManager::RoutineLoop(unsigned int generation)
{
    // Named for diagnostics: the application's callbacks run here.
    pthread_setname_np(pthread_self(), "lc-routine");
    auto lastReport = std::chrono::steady_clock::now();
    while (!Stopping(generation)) {
        if (std::chrono::steady_clock::now() - lastReport >= std::chrono::seconds(1)) {
            ReportAlarmDrops();
            lastReport = std::chrono::steady_clock::now();
        }
        if (KQ_LIB::WaitForSingleObjectEx(m_disconnectEvent, 0) == 0) {
            long handle;
            {
                std::lock_guard<std::mutex> lock(m_disconnectQueueMutex);
                if (m_disconnectQueue.empty())
                    continue;
                handle = m_disconnectQueue.front();
                m_disconnectQueue.pop_front();
            }
            std::string address;
            int port = 0;
            // A device logged out before its report was taken is skipped.
            if (BeginDelivery(generation, handle, &address, &port)) {
                char text[32] = {};
                std::strncpy(text, address.c_str(), sizeof text - 1);
                NET_SDK_DisConnectCallBack callback;
                unsigned long user;
                {
                    std::lock_guard<std::mutex> lock(m_callbackMutex);
                    callback = m_disconnectCallback;
                    user = m_disconnectUser;
                }
                if (callback)
                    callback(handle, text, port, user);
                EndDelivery();
            }
            KQ_LIB::SetEventEx(m_disconnectEvent);
            continue;
        }
        if (KQ_LIB::WaitForSingleObjectEx(m_exitEvent, 0) == 0)
            break;
        if (KQ_LIB::WaitForSingleObjectEx(m_alarmEvent, 0) == 0) {
            CAlarmQueue::Record entry;
            if (!m_alarmQueue.Pop(entry))
                continue;
            if (BeginDelivery(generation, entry.handle, nullptr, nullptr)) {
                NET_SDK_MessCallBack callback;
                unsigned long user;
                {
                    std::lock_guard<std::mutex> lock(m_callbackMutex);
                    callback = m_messCallback;
                    user = m_messUser;
                }
                if (callback)
                    callback(entry.handle, entry.state, sizeof entry.state, static_cast<long>(user));
                EndDelivery();
            } else if (!Stopping(generation) && IsDeviceValid(entry.handle, nullptr, nullptr, nullptr) != 0) {
                // A state that came in while its device logged out.
                m_alarmQueue.Clear(entry.handle);
            }
            KQ_LIB::SetEventEx(m_alarmEvent);
            continue;
        }
        // Idle: 60 ms, cut short by the exit event.
        KQ_LIB::WaitForSingleObjectEx(m_exitEvent, 60);
    }
}

void CManager::ReportAlarmDrops()
{
    for (const auto &entry : m_alarmQueue.TakeNewDrops()) {
        const CAlarmQueue::Drops &d = entry.second;
        LcLog("device %ld: %llu repeated alarm states and %llu flickers merged, %llu states dropped (queue full)",
              entry.first, static_cast<unsigned long long>(d.repeats), static_cast<unsigned long long>(d.flickers),
              static_cast<unsigned long long>(d.overflow));
    }
}

void CManager::HeartbeatLoop(unsigned int generation)
{
    // Steps of 500 ms, a pass on every second one: the first after 500 ms,
    // then every second.
    unsigned int step = 0;
    while (!Stopping(generation) && KQ_LIB::WaitForSingleObjectEx(m_exitEvent, 500) != 0) {
        if (step++ % 2 == 0 && !Stopping(generation))
            AllSendHeartBeat();
    }
}
