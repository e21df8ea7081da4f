/*
 * Logs devices in and out through the plug-in of their family, retries failed logins from a queue
 * and turns a plug-in's disconnect reports into device states and messages. Requests and notices
 * arrive through DealWithOneRequest and DealWithOneNotify, while a helper thread takes one queue
 * entry per period; both reach LoginDevice through AttemptLogin. m_reloginMutex guards the queue
 * and the set of devices being worked on, and is released during plug-in logins and logouts.
 * m_underWayMutex guards the logins whose handle is not yet in the store, where callbacks leave
 * their disconnects and alarms until the login ends. A login publishes its handle as one of its
 * last steps, so a device with a handle has its record filled in.
 */
#include "LoginDeviceMdl.h"

#include "CallbackGate.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "LogicLog.h"
#include "SDKManager.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <iterator>
#include <memory>
#include <netdb.h>
#include <string.h>
#include <sys/socket.h>
#include <utility>
#include <vector>

// Device login, relogin and logout; the alarm intake is in LoginDeviceAlarm.cpp.

namespace {

constexpr int kNamesCode = 1;           // configuration code: channel names
constexpr int kTalkFormatsCode = 2;     // configuration code: talk formats
constexpr int kTalkFormatsWaitMs = 1000;
// Handles reported while plug-in logins run, before any of them returned its
// handle, kept with what was reported for them.
constexpr long kMostUnclaimedHandles = 16;

// Gives null when no plug-in of that family is loaded, which each caller checks before using it.
CNetSDKMoudle *NetSDKOf(int family)
{
    return CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(family));
}

// The first IPv4 address of a host name as text; empty when the lookup fails.
QByteArray ResolveHost(const QByteArray &name)
{
    // Only IPv4 is asked for, which is what makes the cast to sockaddr_in below valid.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (name.isEmpty() || getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return QByteArray();
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    // The address lies inside the list getaddrinfo allocated, so it is turned into text before the
    // list is freed.
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? QByteArray(text) : QByteArray();
}

} // namespace

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *hub) : CLoginDeviceMdl(hub, Options()) {}

// The token is opened before the callbacks are registered with it, and the threads start last.
// Reports that come in between wait in the alarm queue until the parsing thread runs.
CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *hub, const Options &options)
    : CProcessBase(hub, false), m_options(options)
{
    m_callbackToken = CCallbackGate::Open(this);
    CSDKManager *manager = CSDKManager::Instance();
    SDKCursor cursor;
    for (CNetSDKMoudle *module = manager->GetFirstNetSDK(cursor); module; module = manager->GetNextNetSDK(cursor)) {
        module->KQRv_SetMessageCallback(CALLBACK_DISCONNECT,
                                        MessageCallbackArg<KQ_DisConnectCallBack>(&DevDisconnectCallback),
                                        m_callbackToken);
        module->KQRv_SetMessageCallback(CALLBACK_DEVICE_MESSAGE,
                                        MessageCallbackArg<KQ_DeviceMsgCallBack>(&DevAlarmMsgCallback),
                                        m_callbackToken);
    }
    m_reloginThread.SetThreadProcess(ReloginThread, this);
    m_alarmParseThread.SetThreadProcess(AlarmParaseThread, this);
    m_alarmDealThread.SetThreadProcess(ALarmDealThread, this);
    m_reloginThread.start();
    m_alarmParseThread.start();
    m_alarmDealThread.start();
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    // A hub deleted after its close left a thread running outlives the
    // manager; the gate below ends its callbacks all the same. After a close
    // the callbacks went with its plug-in calls.
    if (!m_closeTaken && CSDKManager::Exists()) {
        CSDKManager *manager = CSDKManager::Instance();
        SDKCursor cursor;
        for (CNetSDKMoudle *module = manager->GetFirstNetSDK(cursor); module;
             module = manager->GetNextNetSDK(cursor)) {
            module->KQRv_SetMessageCallback(CALLBACK_DISCONNECT, nullptr, 0);
            module->KQRv_SetMessageCallback(CALLBACK_DEVICE_MESSAGE, nullptr, 0);
        }
    }
    // Closed before the threads are stopped and the devices logged out, so no callback touches the
    // members while they are being taken down.
    CCallbackGate::Close(m_callbackToken);
    StopHelperThreads(ThreadsLeftBehind::Budget(-1));
    // OnThreadEnding may have logged every device out already; the flag keeps the same handles
    // from being logged out twice.
    if (!m_loggedOutAll.load())
        LogoutAllDevice();
}

void CLoginDeviceMdl::OnThreadEnding()
{
    LogoutAllDevice();
    m_loggedOutAll.store(true);
}

// Each flag is set under the mutex its thread waits with. Otherwise a thread that had just tested
// its flag but was not yet asleep would miss the wake-up and sleep out its whole period. All three
// flags are set before the first wait, so the threads wind down side by side. A relogin thread
// inside a plug-in call sees its flag only when that call returns.
bool CLoginDeviceMdl::StopHelperThreads(const ThreadsLeftBehind::Budget &budget)
{
    {
        std::lock_guard<std::mutex> lock(m_reloginMutex);
        m_stopRelogin = true;
    }
    m_reloginWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
        m_stopAlarmParse = true;
    }
    m_alarmWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_dealMutex);
        m_stopAlarmDeal = true;
    }
    m_dealWake.notify_all();
    const bool relogin = budget.Wait(m_reloginThread);
    const bool parse = budget.Wait(m_alarmParseThread);
    // The third wait stands first in the expression, and the other two are already done, so a
    // thread that does not end in time cannot cut short the waiting for the rest.
    return budget.Wait(m_alarmDealThread) && relogin && parse;
}

// Collects under the lock what has to be shut down and returns the plug-in calls as a function for
// the caller to run. The function captures the plug-in list and the handles but not this object,
// so it uses none of its members.
std::function<void()> CLoginDeviceMdl::TakeClosePluginCalls()
{
    std::vector<std::pair<CNetSDKMoudle *, long>> reading;
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        // A login that returns from now on logs itself out.
        m_loggingOutAll = true;
        // An unclaimed entry has no module to log out with; it was made by a callback before any
        // login returned its handle.
        for (const auto &entry : m_loginsUnderWay)
            if (entry.second.claimed && entry.second.module)
                reading.emplace_back(entry.second.module, static_cast<long>(entry.first));
    }
    m_closeTaken = true;
    return [plugins = CSDKManager::LoadedNetSDKs(), reading] {
        for (CNetSDKMoudle *module : plugins) {
            // Logins are refused before the logouts below, so no new connection opens behind them.
            module->KQRv_RefuseLogins(true);
            module->KQRv_SetMessageCallback(CALLBACK_DISCONNECT, nullptr, 0);
            module->KQRv_SetMessageCallback(CALLBACK_DEVICE_MESSAGE, nullptr, 0);
        }
        // Their reads of the devices end with the connections.
        for (const auto &login : reading)
            login.first->KQRv_Logout(login.second);
    };
}

// Translates the stored login model into the number the plug-in's login takes: 3 gives 1, 4 gives
// 2, 5 gives 3, the rest 0. Model 1 therefore also gives 0; its host name has been resolved by
// LoginDevice before the call.
int CLoginDeviceMdl::GetLoginType(int loginModel)
{
    switch (loginModel) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    default:
        return 0;
    }
}

// --- Messages -------------------------------------------------------------

int CLoginDeviceMdl::DealWithOneRequest(Logic_Msg &msg)
{
    if (msg.msg.type == MSG_LOGIN_DEVICE)
        return HandelLoginDevice(msg);
    return -1;
}

int CLoginDeviceMdl::DealWithOneNotify(Logic_Msg &msg)
{
    const int64_t devId = msg.msg.devId;
    switch (msg.msg.type) {
    case MSG_ADD_DEVICE:
        HandleAddDevice(devId);
        break;
    case MSG_DEL_DEVICE:
        HandleDelDevice(devId);
        break;
    case MSG_CHANGE_DEVICE:
        HandleChangeDevice(devId);
        break;
    case MSG_LOGOUT_DEVICE:
        // The value carries the login handle and the param the plug-in family; together they
        // choose among the three kinds of logout in LogoutDevice.
        LogoutDevice(devId, msg.msg.value, msg.msg.param);
        break;
    default:
        break;
    }
    return 0;
}

// For MSG_DEV_STATUS the value tells the cases apart: 0 after a login or an operator's logout, the
// handle of the broken login after a disconnect.
void CLoginDeviceMdl::SendToApp(int32_t type, int64_t devId, int64_t value)
{
    Logic_Msg msg;
    msg.msg.type = type;
    msg.msg.kind = LOGIC_MSG_NOTIFY;
    msg.msg.devId = devId;
    msg.msg.value = value;
    msg.src = MODULE_LOGIN_DEVICE;
    msg.dst = MODULE_APPLICATION;
    SendMsg(msg);
}

// Answers a login request according to where the device stands: queued devices are tried at once,
// online ones confirmed, logged out ones logged in. A negative result goes back to the caller; the
// acknowledgement and the status notice are sent here only for 0 (logged in now) and 1 (online
// already).
int CLoginDeviceMdl::HandelLoginDevice(const Logic_Msg &request)
{
    const int64_t devId = request.msg.devId;
    bool changed = false;
    int result;
    {
        std::unique_lock<std::mutex> lock(m_reloginMutex);
        WaitNoAttempt(lock, devId);
        auto queued = std::find_if(m_relogin.begin(), m_relogin.end(),
                                   [devId](const ReLoginDev &e) { return e.devId == devId; });
        if (queued != m_relogin.end()) {
            // Copied and taken out before the attempt, which releases the mutex: the queue may
            // change meanwhile and the iterator would not survive it. After a failure the copy
            // goes back with its count of tries moved on.
            const ReLoginDev entry = *queued;
            m_relogin.erase(queued);
            result = AttemptLogin(lock, devId, changed);
            if (result < 0)
                Requeue(entry);
            if (result == -2)
                result = LOGIN_RESULT_RETRYING;
        } else {
            switch (CDataCenter::Instance()->GetDevStatus(devId)) {
            case DEV_STATUS_ONLINE:
                result = 1;
                break;
            case DEV_STATUS_LOGGED_OUT:
                // Logged out by the operator (or never logged in): the
                // request is the operator's wish to log in again.
                result = AttemptLogin(lock, devId, changed);
                break;
            default:
                // Disconnected: waits for the broken login to be logged out.
                result = -1;
                break;
            }
        }
    }
    if (result < 0)
        return result;
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    SendMsg(ack);
    SendToApp(MSG_DEV_STATUS, devId, 0);
    if (changed)
        SendToApp(MSG_UPDATE_DEV_XML, devId, 0);
    return 0;
}

void CLoginDeviceMdl::HandleAddDevice(int64_t devId)
{
    {
        std::unique_lock<std::mutex> lock(m_reloginMutex);
        WaitNoAttempt(lock, devId);
        // An entry already queued keeps its count of tries, so adding a device again does not
        // restart its quick attempts.
        if (IsQueued(devId) || PasswordUnreadable(devId))
            return;
        m_relogin.push_back(ReLoginDev{devId, 0, 0});
    }
    m_reloginWake.notify_all();
}

// Waits for a running attempt first: that attempt has taken its entry out of the queue and may put
// it back on failure, after which it can be removed here.
void CLoginDeviceMdl::HandleDelDevice(int64_t devId)
{
    std::unique_lock<std::mutex> lock(m_reloginMutex);
    WaitNoAttempt(lock, devId);
    auto queued = std::find_if(m_relogin.begin(), m_relogin.end(),
                               [devId](const ReLoginDev &e) { return e.devId == devId; });
    if (queued != m_relogin.end())
        m_relogin.erase(queued);
}

// Treats changed settings as a broken login: the device is marked disconnected and the application
// gets its handle, just as after a real disconnect. The login itself ends when a logout notice
// with that handle arrives, and the relogin then reads the new record.
void CLoginDeviceMdl::HandleChangeDevice(int64_t devId)
{
    int64_t handle = 0;
    {
        std::unique_lock<std::mutex> lock(m_reloginMutex);
        WaitNoAttempt(lock, devId);
        // A queued device needs nothing here, since LoginDevice reads the record afresh at each
        // attempt.
        if (IsQueued(devId))
            return;
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device || device->loginHandle == 0)
            return;
        handle = device->loginHandle;
        CDataCenter::Instance()->SetDevStatus(devId, DEV_STATUS_DISCONNECTED);
    }
    SendToApp(MSG_DEV_STATUS, devId, handle);
}

// --- Relogin queue ----------------------------------------------------------

void CLoginDeviceMdl::WaitNoAttempt(std::unique_lock<std::mutex> &lock, int64_t devId)
{
    // Waiting releases the mutex, so callers do this before they look at the queue or the store;
    // whatever was read earlier could be out of date.
    m_attemptEnded.wait(lock, [&] { return m_attempting.count(devId) == 0; });
}

// Runs work without the mutex while devId is marked as busy, so other devices' messages go on
// during a slow plug-in call and those for this device wait in WaitNoAttempt. It returns with the
// mutex held, so the caller can requeue or change the store before a waiter gets to run. The work
// must not throw, or the mark would stay and the waiters never go on.
template <class Work>
void CLoginDeviceMdl::OutsideLock(std::unique_lock<std::mutex> &lock, int64_t devId, Work work)
{
    m_attempting.insert(devId);
    lock.unlock();
    work();
    lock.lock();
    m_attempting.erase(devId);
    m_attemptEnded.notify_all();
}

// To be called with the mutex held and no attempt running for the device. The mutex is released
// inside, so iterators into the queue are not valid afterwards.
int CLoginDeviceMdl::AttemptLogin(std::unique_lock<std::mutex> &lock, int64_t devId, bool &changed)
{
    int result = -1;
    OutsideLock(lock, devId, [&] { result = LoginDevice(devId, changed); });
    return result;
}

// A device missing from the store counts as readable; its queued login then fails with -1 and is
// dropped.
bool CLoginDeviceMdl::PasswordUnreadable(int64_t devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    return device && device->passwordUnreadable;
}

// The caller holds m_reloginMutex.
bool CLoginDeviceMdl::IsQueued(int64_t devId) const
{
    return std::any_of(m_relogin.begin(), m_relogin.end(), [devId](const ReLoginDev &e) { return e.devId == devId; });
}

// Tries stop counting at 3, ticks run from 1 to 5 and start over. From 0/0 the entry becomes 1/1,
// 2/2, 3/3, 3/4, 3/5, then 3/1.
ReLoginDev CLoginDeviceMdl::Advanced(ReLoginDev entry)
{
    entry.tries = std::min(entry.tries + 1, 3);
    entry.tick = entry.tick + 1 > 5 ? 1 : entry.tick + 1;
    return entry;
}

void CLoginDeviceMdl::Requeue(const ReLoginDev &entry)
{
    if (!IsQueued(entry.devId))
        m_relogin.push_back(Advanced(entry));
}

// An entry is out of the queue during its attempt, so the copy waits until no attempt runs;
// otherwise a device being tried would be missing from it.
std::vector<ReLoginDev> CLoginDeviceMdl::ReloginQueue() const
{
    std::unique_lock<std::mutex> lock(m_reloginMutex);
    m_attemptEnded.wait(lock, [this] { return m_attempting.empty(); });
    return std::vector<ReLoginDev>(m_relogin.begin(), m_relogin.end());
}

unsigned long CLoginDeviceMdl::ReloginThread(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->Heartbeat_Login();
    return 0;
}

// Handles one entry per period. An empty queue is left as soon as a device is added, but after a
// turn only the stop flag shortens the wait, so with ten devices queued each gets a turn about
// every ten periods.
void CLoginDeviceMdl::Heartbeat_Login()
{
    const auto period = std::chrono::milliseconds(m_options.reloginPeriodMs);
    std::unique_lock<std::mutex> lock(m_reloginMutex);
    while (!m_stopRelogin) {
        if (m_relogin.empty()) {
            m_reloginWake.wait_for(lock, period, [this] { return m_stopRelogin || !m_relogin.empty(); });
            continue;
        }
        ReloginTurn(lock);
        m_reloginWake.wait_for(lock, period, [this] { return m_stopRelogin.load(); });
    }
}

// One turn on the calling thread, without the wait between turns.
void CLoginDeviceMdl::ReloginOnce()
{
    std::unique_lock<std::mutex> lock(m_reloginMutex);
    if (!m_relogin.empty())
        ReloginTurn(lock);
}

// Takes the front entry and tries it or lets it pass. A device that keeps failing is tried on its
// first three turns, then on every fifth: after the third failure it stands at 3/3, passes at
// ticks 3 and 4, is tried at 5 on its sixth turn, and again on its eleventh.
void CLoginDeviceMdl::ReloginTurn(std::unique_lock<std::mutex> &lock)
{
    const ReLoginDev entry = m_relogin.front();
    m_relogin.pop_front();
    if (entry.tries >= 3 && entry.tick % 5 != 0) {
        Requeue(entry);
        return;
    }
    bool changed = false;
    const int result = AttemptLogin(lock, entry.devId, changed);
    // Only -2 leads to another try. With -1 the entry is dropped, as the device is gone, has no
    // plug-in or has no readable password, or every device is being logged out.
    if (result >= 0) {
        lock.unlock();
        SendToApp(MSG_DEV_STATUS, entry.devId, 0);
        lock.lock();
    } else if (result == -2) {
        Requeue(entry);
    }
}

// --- Login and logout -------------------------------------------------------

int CLoginDeviceMdl::LoginDevice(int64_t devId, bool &changed)
{
    // Runs without m_reloginMutex, with the device marked as busy by OutsideLock. Returns 0 when
    // logged in, 1 when online already, -2 when the plug-in refused or the connection broke, and
    // -1 when trying again would not help.
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return -1;
    CNetSDKMoudle *module = NetSDKOf(device->vendor);
    if (!module) {
        qCWarning(lcLogic) << "no NetSDK plug-in for family" << device->vendor << "of device" << devId;
        return -1;
    }
    if (store->GetDevStatus(devId) == DEV_STATUS_ONLINE)
        return 1;
    // Its password is not known here: a login without it is a wrong one,
    // which may lock the device's account.
    if (device->passwordUnreadable) {
        qCWarning(lcLogic) << "device" << devId << "not logged in: its stored password cannot be read";
        return -1;
    }

    QByteArray address = FixedText::Get(device->address);
    if (device->loginType == 1)
        address = ResolveHost(address);

    // Filled with the stored values first: what the plug-in leaves untouched is then written back
    // unchanged by the update below and does not count as a change.
    _Out_DevInfo info{};
    info.channels = device->channelCount;
    info.alarmInputs = device->alarmInputs;
    info.alarmOutputs = device->alarmOutputs;
    info.digitalChannels = device->digitalChannels;
    info.deviceType = device->devType;
    info.callerValues[0] = device->versionHigh;
    info.callerValues[1] = device->versionLow;

    char addressText[sizeof device->address] = {};
    char user[sizeof device->userName] = {};
    char password[sizeof device->password] = {};
    FixedText::Copy(addressText, address);
    FixedText::Copy(user, FixedText::Get(device->userName));
    std::memcpy(password, device->password, sizeof password);
    // The field is copied as raw bytes and may lack a terminator.
    password[sizeof password - 1] = '\0';
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        // Counted before the call, since UnderWayFor keeps reports for unknown handles only while
        // a plug-in login runs.
        ++m_pluginLogins;
    }
    // The plug-in opens the alarm channel inside its login: alarms and
    // disconnects may come for the handle before it is returned.
    const long handle = module->KQRv_LoginDevice(addressText, static_cast<int>(device->port), user, password, info,
                                                 GetLoginType(device->loginType));
    // Unlike a plain memset, this is not dropped by the optimizer although the buffer is not read
    // again. It comes before the handle is checked, so a failed login wipes the copy too.
    explicit_bzero(password, sizeof password);
    // Until the device is online its handle is known here only: a record
    // with a handle is a device logged in, which its openers rely on. A
    // disconnect or an alarm reported meanwhile finds the login through this
    // entry.
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        if (handle != 0) {
            // A callback may have made this entry already; claiming it keeps the broken mark and
            // the alarms it has gathered.
            LoginUnderWay &login = m_loginsUnderWay[handle];
            login.claimed = true;
            login.devId = devId;
            login.module = module;
        }
        // While another login runs, an unclaimed handle may still turn out to be its own. Once the
        // last one has returned, the unclaimed ones belong to no login and go.
        if (--m_pluginLogins == 0) {
            for (auto it = m_loginsUnderWay.begin(); it != m_loginsUnderWay.end();)
                it = it->second.claimed ? std::next(it) : m_loginsUnderWay.erase(it);
        }
    }
    if (handle == 0)
        return -2;

    // Compared before the update below stores the new counts.
    changed = info.channels != device->channelCount || info.alarmInputs != device->alarmInputs;
    const int counted = store->UpdateDevFields(devId, [&](DeviceInfoFields &fields) {
        fields.channelCount = info.channels;
        fields.alarmInputs = info.alarmInputs;
        fields.alarmOutputs = info.alarmOutputs;
        fields.digitalChannels = info.digitalChannels;
        fields.channelBound = info.value12;
        fields.loginExtra = info.value20;
        fields.devType = info.deviceType;
        fields.versionHigh = info.callerValues[0];
        fields.versionLow = info.callerValues[1];
    });
    // The store has no such device any more, so the fresh connection is given up.
    if (counted != 0)
        return AbandonLogin(module, handle, -1);

    // Names and talk formats are extras: when a fetch fails, the store keeps what it has and the
    // login goes on.
    auto names = std::make_unique<RQ_CHANNELNAME_CFG>();
    if (module->KQRv_GetDevConfig(handle, kNamesCode, -1, nullptr, names.get(), -1, 0, false)) {
        for (RQ_CHANNELNAME_ENTRY &entry : names->entries)
            FixedText::Terminate(entry.name);
        store->SetDevChannelName(static_cast<uint64_t>(devId), *names);
    }
    auto formats = std::make_unique<RQ_TALKFORMAT_LIST>();
    if (module->KQRv_GetDevConfig(handle, kTalkFormatsCode, -1, nullptr, formats.get(), kTalkFormatsWaitMs, 0,
                                  false)) {
        // The count comes from the device side; a negative one becomes 0 and one above
        // RQ_TALKFORMAT_MAX becomes that maximum, so it fits the list.
        formats->count = std::clamp(formats->count, 0, RQ_TALKFORMAT_MAX);
        store->SetDevAccTalkFormat(static_cast<uint64_t>(devId), *formats);
    }

    // Broken during the fetches: the login failed and is tried again.
    if (EndsBroken(handle))
        return AbandonLogin(module, handle, -2);
    int stored;
    {
        // With the logout of every device, so that it either finds this
        // handle in the record or this login finds it has begun.
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        // Takes the same way out as a device missing from the store: the connection is logged out
        // and not tried again.
        if (m_loggingOutAll) {
            stored = 1;
        } else {
            // Online first: whoever meets the handle meets an online device.
            store->SetDevStatus(devId, DEV_STATUS_ONLINE);
            stored = store->UpdateDevFields(devId, [&](DeviceInfoFields &fields) { fields.loginHandle = handle; });
            // Deleted during the login.
            if (stored != 0)
                store->DelDevStatus(devId);
        }
    }
    if (stored != 0)
        return AbandonLogin(module, handle, -1);
    // Must come before EndLoginUnderWay queues the held alarms: the parsing thread drops reports
    // of a device without alarm state, and a later reset would wipe what they set.
    ResetAlarmState(devId);
    // Broken between the look above and the handle's storing: as any
    // disconnect of an online device.
    if (EndLoginUnderWay(handle)) {
        store->SetDevStatus(devId, DEV_STATUS_DISCONNECTED);
        SendToApp(MSG_DEV_STATUS, devId, handle);
    }
    return 0;
}

// Removes the entry only when it is broken. Otherwise it stays and goes on collecting reports
// until EndLoginUnderWay.
bool CLoginDeviceMdl::EndsBroken(int64_t handle)
{
    std::lock_guard<std::mutex> lock(m_underWayMutex);
    auto it = m_loginsUnderWay.find(handle);
    if (it == m_loginsUnderWay.end() || !it->second.broken)
        return false;
    m_loginsUnderWay.erase(it);
    return true;
}

// Finds or makes the entry that keeps reports for a handle not yet in the store. The caller holds
// m_underWayMutex, and the pointer is good only as long as it does.
CLoginDeviceMdl::LoginUnderWay *CLoginDeviceMdl::UnderWayFor(int64_t handle)
{
    auto it = m_loginsUnderWay.find(handle);
    // Looked up before the store: once the handle is stored, reports still go to the entry until
    // it ends, which keeps them in order.
    if (it != m_loginsUnderWay.end())
        return &it->second;
    if (m_pluginLogins == 0 || CDeviceRef(CDataCenter::Instance()->GetDevcInfobyLoginID(handle)))
        return nullptr;
    // Handles no login has claimed yet: those of the logins running, and
    // whatever else a plug-in reports meanwhile.
    const auto unclaimed = std::count_if(m_loginsUnderWay.begin(), m_loginsUnderWay.end(),
                                         [](const auto &entry) { return !entry.second.claimed; });
    // With 16 unclaimed handles kept, a report for a seventeenth gets null here; the caller then
    // finds no device in the store either and drops it.
    if (unclaimed >= kMostUnclaimedHandles)
        return nullptr;
    return &m_loginsUnderWay[handle];
}

// Ends the holding back of reports for a login whose handle is stored, and tells whether it broke
// meanwhile. The alarm queue's mutex is taken here inside m_underWayMutex, so code holding the
// queue's mutex must not take the other.
bool CLoginDeviceMdl::EndLoginUnderWay(int64_t handle)
{
    bool broken = false;
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        auto it = m_loginsUnderWay.find(handle);
        if (it == m_loginsUnderWay.end())
            return false;
        broken = it->second.broken;
        // Queued before the entry goes, so that a report that finds the
        // handle in the store from now on comes after them.
        if (!m_loggingOutAll)
            QueueHeldAlarms(it->second);
        m_loginsUnderWay.erase(it);
    }
    m_alarmWake.notify_one();
    return broken;
}

// Gives up a connection the plug-in has opened, along with the alarms held for it, and hands the
// result through for the caller to return. The logout is made without m_underWayMutex, which the
// disconnect and alarm callbacks take.
int CLoginDeviceMdl::AbandonLogin(CNetSDKMoudle *module, int64_t handle, int result)
{
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        m_loginsUnderWay.erase(handle);
    }
    module->KQRv_Logout(static_cast<long>(handle));
    return result;
}

// Three cases: a handle with a real family is just logged out, a handle with kBrokenLoginFamily is
// logged out and its device queued for relogin, and handle 0 is the operator's logout, which keeps
// the device out of the queue.
int CLoginDeviceMdl::LogoutDevice(int64_t devId, int64_t loginHandle, int family)
{
    CDataCenter *store = CDataCenter::Instance();
    std::unique_lock<std::mutex> lock(m_reloginMutex);
    WaitNoAttempt(lock, devId);

    // Works from the message alone, without the device's record, and removes the alarm state
    // instead of resetting it.
    if (loginHandle != 0 && family != kBrokenLoginFamily) {
        CNetSDKMoudle *module = NetSDKOf(family);
        if (!module)
            return -1;
        OutsideLock(lock, devId, [&] { module->KQRv_Logout(loginHandle); });
        RemoveAlarmState(devId);
        return 0;
    }

    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return -1;
    // Also stops a late notice about a broken login: after an operator's logout it must not bring
    // the device back into the relogin queue.
    if (store->GetDevStatus(devId) == DEV_STATUS_LOGGED_OUT)
        return 0;
    CNetSDKMoudle *module = NetSDKOf(device->vendor);
    if (!module)
        return -1;
    const auto clearHandle = [](DeviceInfoFields &fields) { fields.loginHandle = 0; };

    if (loginHandle != 0) {
        // A broken login: out with it, and back into the relogin queue.
        if (device->loginHandle == 0)
            return -1;
        OutsideLock(lock, devId, [&] { module->KQRv_Logout(loginHandle); });
        store->UpdateDevFields(devId, clearHandle);
        store->SetDevStatus(devId, DEV_STATUS_DISCONNECTED);
        store->SetDevChanStatus(devId, __CHANEL_STATUS{0, 0, 0, 1});
        // Before the device can be logged in again: a reset after that would
        // wipe what the new login reported, and lose the end of its alarms.
        ResetAlarmState(devId);
        if (!IsQueued(devId))
            m_relogin.push_back(ReLoginDev{devId, 0, 0});
        lock.unlock();
        m_reloginWake.notify_all();
        return 0;
    }

    // The operator's logout: the device stays logged out, so it leaves the
    // relogin queue too.
    const int64_t handle = device->loginHandle;
    if (handle != 0)
        OutsideLock(lock, devId, [&] { module->KQRv_Logout(handle); });
    // The handle and status change only after the plug-in's logout. A disconnect reported during
    // it still finds the device and marks it disconnected, which the logged-out status then
    // overwrites.
    store->UpdateDevFields(devId, clearHandle);
    store->SetDevStatus(devId, DEV_STATUS_LOGGED_OUT);
    ResetAlarmState(devId);
    m_relogin.erase(std::remove_if(m_relogin.begin(), m_relogin.end(),
                                   [devId](const ReLoginDev &e) { return e.devId == devId; }),
                    m_relogin.end());
    lock.unlock();
    SendToApp(MSG_DEV_STATUS, devId, 0);
    return 0;
}

// Ends the logins recorded in the store and makes those still under way end themselves. The
// store's handles and states stay as they are.
void CLoginDeviceMdl::LogoutAllDevice()
{
    // Taken first, the logouts made after: a logout that hangs then holds
    // nothing of the store, which the close may let go meanwhile.
    {
        // A login still reading its device logs itself out from now on.
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        m_loggingOutAll = true;
    }
    std::vector<std::pair<CNetSDKMoudle *, long>> logins;
    CDataCenter *store = CDataCenter::Instance();
    for (_DEVICE_INFO *info = store->GetFirstDevInfo(); info; info = store->GetNextDevInfo()) {
        CDeviceRef device(info);
        if (device->loginHandle == 0)
            continue;
        if (CNetSDKMoudle *module = NetSDKOf(device->vendor))
            logins.emplace_back(module, static_cast<long>(device->loginHandle));
    }
    for (const auto &login : logins)
        login.first->KQRv_Logout(login.second);
}

// For a login under way only a mark is left, which LoginDevice picks up through EndsBroken or
// EndLoginUnderWay. For a device in the store the state changes at once and the application is
// told. A handle known to neither is ignored.
void CLoginDeviceMdl::DealWithDevDisConnect(int64_t loginHandle)
{
    if (loginHandle == 0)
        return;
    {
        // A login still reading the device: it ends as a failure.
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        if (LoginUnderWay *login = UnderWayFor(loginHandle)) {
            // An unclaimed entry has no device id yet, so there is nothing to name in the log.
            if (login->claimed)
                qCInfo(lcLogic) << "device" << login->devId << "disconnected while logging in";
            login->broken = true;
            return;
        }
    }
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfobyLoginID(loginHandle));
    if (!device)
        return;
    qCInfo(lcLogic) << "device" << device->id << "disconnected";
    // The handle stays in the record: LogoutDevice needs it there to log the broken login out and
    // queue the device again.
    store->SetDevStatus(device->id, DEV_STATUS_DISCONNECTED);
    SendToApp(MSG_DEV_STATUS, device->id, loginHandle);
}

// The logout notice carries the handle as its value and kBrokenLoginFamily as its param, which
// takes LogoutDevice into the branch that requeues the device.
std::array<Inner_Msg, 2> CLoginDeviceMdl::BrokenLoginAnswer(int64_t devId, int64_t loginHandle)
{
    Inner_Msg logout = NewInnerMsg(MSG_LOGOUT_DEVICE, LOGIC_MSG_NOTIFY, devId);
    logout.value = loginHandle;
    logout.param = kBrokenLoginFamily;
    return {logout, NewInnerMsg(MSG_DEVICE_BROKEN, LOGIC_MSG_NOTIFY, devId)};
}

void CLoginDeviceMdl::DevDisconnectCallback(long loginHandle, const char *, unsigned long, unsigned long user)
{
    // The entry has to live until the handler returns, as it is what makes the closing of the
    // token wait.
    CCallbackGate::Entry entry(user);
    if (auto *module = static_cast<CLoginDeviceMdl *>(entry.object()))
        module->DealWithDevDisConnect(loginHandle);
}
