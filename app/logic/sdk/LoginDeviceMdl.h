#pragma once

#include "ProcessBase.h"

#include <MyThread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class CNetSDKMoudle;

// A device waiting in the relogin queue.
struct ReLoginDev
{
    int64_t devId = 0;
    int32_t tries = 0;        // 0 to 3
    int32_t tick = 0;         // 0 to 5
};

// One alarm state a plug-in reported, waiting for the parsing thread.
struct AlarmMessageInfo
{
    int64_t devId = 0;
    int64_t loginHandle = 0;
    int64_t alarmType = 0;
    uint8_t state[256] = {};  // one byte per channel, 0 inactive
    int32_t length = 0;
};

// The last known alarm state of one device: per alarm type 0-5, per channel
// 0-31 the status byte, the start time of its alarm and whether its end was
// reported. Type 4 (disk full) uses entry 0 only.
struct DeviceAlarmStatus
{
    static constexpr int kTypes = 6;
    static constexpr int kChannels = 32;
    struct Type
    {
        uint8_t status[kChannels] = {};
        int64_t start[kChannels] = {}; // seconds since 1970
        bool endSent[kChannels] = {};
    };
    std::array<Type, kTypes> types{};
    int64_t devId = 0;
};

// The device login module (id 7): logs devices in on request (202), keeps
// every device that is not online (but one whose stored password cannot be
// read) in a relogin queue worked through one device a period by its own
// thread, logs devices out (206), reacts to devices being added (203),
// deleted (204) or changed (205), and turns a broken connection reported by
// a plug-in into a device status notify. After each login it stores the
// device's counts, channel names and talk formats.
// It also takes the plug-ins' alarm states: a parsing thread turns changes
// into alarm start and end notifies, a deal thread ends motion alarms that
// outlive the hold time.
//
// Only one login or logout of a device runs at a time: a message about a
// device waits while that device's login attempt is in progress, while the
// attempts for other devices do not hold it up.
class CLoginDeviceMdl : public CProcessBase
{
public:
    struct Options
    {
        int reloginPeriodMs = 1000;    // one queued device per period
        int alarmDealPeriodMs = 1000;  // how often motion alarms are checked for their end
        int motionHoldSeconds = 10;    // a motion alarm lasts at least this long
        // Seconds since 1970 for alarm times; null: the system clock.
        std::function<int64_t()> nowSeconds;
        // Runs on the alarm parsing thread before each report; null: nothing.
        std::function<void()> beforeAlarmReport;
    };

    // Registers the disconnect and alarm callbacks with every loaded NetSDK
    // plug-in and starts the relogin, alarm parsing and alarm deal threads.
    explicit CLoginDeviceMdl(CProcessBase *hub);
    CLoginDeviceMdl(CProcessBase *hub, const Options &options);
    // Unregisters the callbacks (none runs once this returns), stops the
    // three threads, then logs out every device that has a login handle
    // (records and statuses are left as they are). The module's own thread
    // must have been stopped.
    ~CLoginDeviceMdl() override;
    // The relogin, alarm parse and alarm deal threads.
    bool StopHelperThreads(const ThreadsLeftBehind::Budget &budget) override;
    // Every login under way fails: a login that returns from now on logs
    // itself out, and the calls returned have the plug-ins end those still
    // in them and refuse new ones, unregister the callbacks and log out a
    // login reading its device (its handle known), which ends that read.
    std::function<void()> TakeClosePluginCalls() override;

protected:
    // The devices are logged out on the module's thread as it ends.
    void OnThreadEnding() override;

public:

    // Logs a device in: 0 logged in, 1 already online, -1 no record, no
    // plug-in for its family, or a stored password no key reads (nothing is
    // tried), or the record deleted meanwhile, -2 the plug-in refused or the
    // connection broke before the device was online. The record gets its
    // login handle together with the online status, after the channel
    // names and talk formats are read. changed is set when the device
    // reports another channel or alarm input count than its record.
    int LoginDevice(int64_t devId, bool &changed);
    // A login handle other than 0 with a family other than 11: logs that
    // handle out. Family 11: a broken login, logged out and the device
    // queued for relogin. Handle 0: the operator's logout of the device.
    // 0, or -1 when the record or the family's plug-in is missing.
    int LogoutDevice(int64_t devId, int64_t loginHandle, int family);
    void LogoutAllDevice();
    // A plug-in reported the connection of a login handle broken.
    void DealWithDevDisConnect(int64_t loginHandle);
    // Queues one alarm state report (at most 256 bytes are kept). A report
    // for a login under way is kept until the device is online and its
    // alarm state reset, then queued in order; it goes when that login does
    // not complete.
    void DealWithOneAlarm(int64_t loginHandle, int64_t alarmType, const unsigned char *state,
                          unsigned long length);
    // Reports waiting for the parsing thread, those kept for logins under
    // way among them.
    size_t AlarmReportsWaiting() const;

    // The plug-in login mode of a login model: 3 -> 1 (cloud ID), 4 -> 2,
    // 5 -> 3, else 0.
    static int GetLoginType(int loginModel);
    // The family that marks a broken login in MSG_LOGOUT_DEVICE.
    static constexpr int kBrokenLoginFamily = 11;
    // The notifies with which the application answers a device status
    // notify that reports a login broken (value: the handle), in order: the
    // handle logged out and the device queued for relogin (206 with the
    // broken-login family), then the device's sessions checked (101).
    static std::array<Inner_Msg, 2> BrokenLoginAnswer(int64_t devId, int64_t loginHandle);

    // Works one turn of the relogin queue: the first device is tried when
    // its turn counts (its first three turns, then every fifth) and goes back
    // to the end unless it logged in or cannot be logged in at all. The
    // relogin thread runs one turn a period.
    void ReloginOnce();
    // A copy of the relogin queue, front first, taken once no login or
    // logout is under way (a device being tried is out of the queue).
    std::vector<ReLoginDev> ReloginQueue() const;
    bool HasAlarmState(int64_t devId) const;

    // The callbacks registered with the plug-ins (user value: a gate token).
    static void DevDisconnectCallback(long loginHandle, const char *address, unsigned long port,
                                      unsigned long user);
    static void DevAlarmMsgCallback(long loginHandle, long alarmType, const unsigned char *state,
                                    unsigned long length, unsigned long user);

protected:
    int DealWithOneRequest(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &msg) override;

private:
    // An alarm notify to send once the state lock is released.
    struct AlarmChange
    {
        int64_t devId;
        int channel;
        int alarmType;
        int start;
        int64_t time;
    };

    int HandelLoginDevice(const Logic_Msg &request);
    void HandleAddDevice(int64_t devId);
    void HandleDelDevice(int64_t devId);
    void HandleChangeDevice(int64_t devId);

    // Relogin queue helpers; lock holds m_reloginMutex.
    void WaitNoAttempt(std::unique_lock<std::mutex> &lock, int64_t devId);
    int AttemptLogin(std::unique_lock<std::mutex> &lock, int64_t devId, bool &changed);
    template <class Work>
    void OutsideLock(std::unique_lock<std::mutex> &lock, int64_t devId, Work work);
    bool IsQueued(int64_t devId) const;
    // The device's stored password no key reads: it is neither queued nor
    // tried until its password is typed again.
    static bool PasswordUnreadable(int64_t devId);
    void Requeue(const ReLoginDev &entry);
    static ReLoginDev Advanced(ReLoginDev entry);

    static unsigned long ReloginThread(void *user);
    void Heartbeat_Login();
    // One turn with the first entry taken out; lock holds m_reloginMutex.
    void ReloginTurn(std::unique_lock<std::mutex> &lock);

    // The end of a login whose handle is not stored yet: true when a
    // disconnect was reported for it meanwhile (the entry then goes).
    bool EndsBroken(int64_t handle);
    // The login of the handle is online: its entry goes and the alarm
    // reports kept for it are queued, unless every device is being logged
    // out. True when a disconnect was reported for it meanwhile.
    bool EndLoginUnderWay(int64_t handle);
    // Logs out the handle of a login that does not complete; result.
    int AbandonLogin(CNetSDKMoudle *module, int64_t handle, int result);

    void SendToApp(int32_t type, int64_t devId, int64_t value);
    void SendAlarm(const AlarmChange &change);

    // Alarm intake.
    static unsigned long AlarmParaseThread(void *user);
    static unsigned long ALarmDealThread(void *user);
    void Heartbeat_Alarm();
    void DealWithOldAlarm();
    void ParaseAlarm(DeviceAlarmStatus &status, const AlarmMessageInfo &report, std::vector<AlarmChange> &changes);
    void ResetAlarmState(int64_t devId);
    void RemoveAlarmState(int64_t devId);
    int64_t Now() const;

    const Options m_options;
    // Set once the module's thread has logged every device out.
    std::atomic<bool> m_loggedOutAll{false};
    // The close took the plug-in calls that unregister the callbacks.
    bool m_closeTaken = false;
    unsigned long m_callbackToken = 0;

    mutable std::mutex m_reloginMutex;
    std::condition_variable m_reloginWake;  // a device queued, or stop
    mutable std::condition_variable m_attemptEnded;
    std::deque<ReLoginDev> m_relogin;
    std::set<int64_t> m_attempting;         // devices whose login or logout runs
    std::atomic<bool> m_stopRelogin{false};
    CMyThread m_reloginThread;

    // Logins between the plug-in's login and the device being online, by
    // login handle. While a plug-in's login runs, a handle no device holds
    // may be its login's: what is reported for it waits here unclaimed
    // until that login returns its handle, and goes when no plug-in login
    // runs any more.
    struct LoginUnderWay
    {
        bool claimed = false;                 // the plug-in's login returned the handle
        int64_t devId = 0;
        CNetSDKMoudle *module = nullptr;      // its plug-in, once claimed
        bool broken = false;                  // a disconnect was reported
        std::deque<AlarmMessageInfo> alarms;  // reports kept until online
    };
    // The login under way of a reported handle, an unclaimed one made while a
    // plug-in's login runs; null when the handle is no login's under way.
    // The caller holds m_underWayMutex.
    LoginUnderWay *UnderWayFor(int64_t handle);
    // Queues the reports kept for a login once it is online. The caller
    // holds m_underWayMutex.
    void QueueHeldAlarms(LoginUnderWay &login);
    // Appends a report to the parsing thread's queue.
    void QueueAlarm(const AlarmMessageInfo &report);
    mutable std::mutex m_underWayMutex;
    std::map<int64_t, LoginUnderWay> m_loginsUnderWay;
    int m_pluginLogins = 0;       // under m_underWayMutex: plug-in login calls running
    bool m_loggingOutAll = false; // under m_underWayMutex: the logic is ending

    mutable std::mutex m_alarmQueueMutex;
    std::condition_variable m_alarmWake;
    std::deque<AlarmMessageInfo> m_alarmQueue;
    uint64_t m_alarmsMerged = 0;             // reports folded into a waiting one (under the queue's lock)
    mutable std::mutex m_alarmStateMutex;
    std::map<int64_t, DeviceAlarmStatus> m_alarmStates;
    std::mutex m_dealMutex;
    std::condition_variable m_dealWake;
    std::atomic<bool> m_stopAlarmParse{false};
    std::atomic<bool> m_stopAlarmDeal{false};
    CMyThread m_alarmParseThread;
    CMyThread m_alarmDealThread;
};
