#include "LoginDeviceMdl.h"

#include "AppClock.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "LogicLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// Alarm intake of the login module: reports queued on the plug-in's thread,
// compared with the device's last known state on the parsing thread, motion
// alarms ended by the deal thread.

namespace {

constexpr int kDiskFull = 4;
constexpr int kMotion = 1;
// How long an idle parsing thread waits before looking at its stop flag.
constexpr auto kParseIdle = std::chrono::seconds(1);
// Reports waiting beyond this many are folded: a new report replaces the
// newest one still waiting for its device and alarm type, so the last state
// of each stays and a device flooding reports cannot grow the queue past
// this plus one report per device and type.
constexpr size_t kAlarmQueueFold = 4096;
// The same for the reports kept for one login under way: a login's reads take
// seconds, in which a device changes few of its states.
constexpr size_t kHeldReportsFold = 256;

// Appends a report, or beyond the fold folds it into the newest waiting one
// of its device and type; true when folded.
bool FoldIn(std::deque<AlarmMessageInfo> &queue, const AlarmMessageInfo &report, size_t fold)
{
    if (queue.size() >= fold) {
        const auto same = std::find_if(queue.rbegin(), queue.rend(), [&](const AlarmMessageInfo &r) {
            return r.devId == report.devId && r.alarmType == report.alarmType;
        });
        if (same != queue.rend()) {
            *same = report;
            return true;
        }
    }
    queue.push_back(report);
    return false;
}

} // namespace

int64_t CLoginDeviceMdl::Now() const
{
    return m_options.nowSeconds ? m_options.nowSeconds() : CAppClock::Seconds();
}

void CLoginDeviceMdl::DevAlarmMsgCallback(long loginHandle, long alarmType, const unsigned char *state,
                                          unsigned long length, unsigned long user)
{
    CCallbackGate::Entry entry(user);
    if (auto *module = static_cast<CLoginDeviceMdl *>(entry.object()))
        module->DealWithOneAlarm(loginHandle, alarmType, state, length);
}

void CLoginDeviceMdl::DealWithOneAlarm(int64_t loginHandle, int64_t alarmType, const unsigned char *state,
                                       unsigned long length)
{
    // Types the intake does not read change nothing, and are not kept.
    if (loginHandle == 0 || alarmType < 0 || alarmType >= DeviceAlarmStatus::kTypes)
        return;
    AlarmMessageInfo report;
    report.loginHandle = loginHandle;
    report.alarmType = alarmType;
    const size_t kept = std::min<unsigned long>(length, sizeof report.state);
    if (state && kept)
        std::memcpy(report.state, state, kept);
    report.length = state ? static_cast<int32_t>(kept) : 0;
    {
        // A login under way: kept until its device is online.
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        if (LoginUnderWay *login = UnderWayFor(loginHandle)) {
            report.devId = login->devId;
            FoldIn(login->alarms, report, kHeldReportsFold);
            return;
        }
    }
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfobyLoginID(loginHandle));
        if (!device)
            return;
        report.devId = device->id;
    }
    QueueAlarm(report);
    m_alarmWake.notify_one();
}

void CLoginDeviceMdl::QueueAlarm(const AlarmMessageInfo &report)
{
    std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
    if (FoldIn(m_alarmQueue, report, kAlarmQueueFold))
        ++m_alarmsMerged;
}

void CLoginDeviceMdl::QueueHeldAlarms(LoginUnderWay &login)
{
    for (AlarmMessageInfo &report : login.alarms) {
        report.devId = login.devId;
        QueueAlarm(report);
    }
    login.alarms.clear();
}

size_t CLoginDeviceMdl::AlarmReportsWaiting() const
{
    size_t held = 0;
    {
        std::lock_guard<std::mutex> lock(m_underWayMutex);
        for (const auto &entry : m_loginsUnderWay)
            held += entry.second.alarms.size();
    }
    std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
    return held + m_alarmQueue.size();
}

unsigned long CLoginDeviceMdl::AlarmParaseThread(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->Heartbeat_Alarm();
    return 0;
}

void CLoginDeviceMdl::Heartbeat_Alarm()
{
    std::vector<AlarmChange> changes;
    uint64_t mergedLogged = 0;
    auto lastMergeLog = std::chrono::steady_clock::now();
    while (!m_stopAlarmParse) {
        AlarmMessageInfo report;
        {
            std::unique_lock<std::mutex> lock(m_alarmQueueMutex);
            const auto now = std::chrono::steady_clock::now();
            if (m_alarmsMerged != mergedLogged && now - lastMergeLog >= std::chrono::seconds(1)) {
                qCWarning(lcLogic) << "alarm reports arrive faster than they are handled:"
                                   << m_alarmsMerged - mergedLogged << "folded into waiting ones";
                mergedLogged = m_alarmsMerged;
                lastMergeLog = now;
            }
            if (m_alarmQueue.empty()) {
                m_alarmWake.wait_for(lock, kParseIdle, [this] { return m_stopAlarmParse || !m_alarmQueue.empty(); });
                continue;
            }
            report = m_alarmQueue.front();
            m_alarmQueue.pop_front();
        }
        if (m_options.beforeAlarmReport)
            m_options.beforeAlarmReport();
        changes.clear();
        {
            std::lock_guard<std::mutex> lock(m_alarmStateMutex);
            auto found = m_alarmStates.find(report.devId);
            if (found != m_alarmStates.end())
                ParaseAlarm(found->second, report, changes);
        }
        for (const AlarmChange &change : changes)
            SendAlarm(change);
    }
}

void CLoginDeviceMdl::ParaseAlarm(DeviceAlarmStatus &status, const AlarmMessageInfo &report,
                                  std::vector<AlarmChange> &changes)
{
    const int64_t type = report.alarmType;
    int count;
    if (type == kDiskFull)
        count = report.length == 1 ? 1 : 0;
    else if (type >= 0 && type < DeviceAlarmStatus::kTypes)
        count = std::min(report.length, DeviceAlarmStatus::kChannels);
    else
        count = 0;
    if (count == 0)
        return;
    DeviceAlarmStatus::Type &state = status.types[static_cast<size_t>(type)];
    // Motion ends are counted per report, not carried from one to the next.
    if (type == kMotion)
        std::fill(std::begin(state.endSent), std::end(state.endSent), false);
    const int64_t now = Now();
    for (int i = 0; i < count; ++i) {
        const uint8_t value = report.state[i];
        if (value == state.status[i])
            continue;
        if (value != 0) {
            state.start[i] = now;
            state.status[i] = value;
            state.endSent[i] = false;
            changes.push_back({status.devId, i, static_cast<int>(type), 1, now});
            continue;
        }
        // A motion alarm lasts at least the hold time; the deal thread ends it.
        if (type == kMotion && now - state.start[i] < m_options.motionHoldSeconds)
            continue;
        state.status[i] = 0;
        if (!state.endSent[i]) {
            changes.push_back({status.devId, i, static_cast<int>(type), 0, now});
            state.endSent[i] = true;
        }
    }
}

unsigned long CLoginDeviceMdl::ALarmDealThread(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->DealWithOldAlarm();
    return 0;
}

void CLoginDeviceMdl::DealWithOldAlarm()
{
    const auto period = std::chrono::milliseconds(m_options.alarmDealPeriodMs);
    std::vector<AlarmChange> changes;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_dealMutex);
            if (m_dealWake.wait_for(lock, period, [this] { return m_stopAlarmDeal.load(); }))
                return;
        }
        changes.clear();
        const int64_t now = Now();
        {
            std::lock_guard<std::mutex> lock(m_alarmStateMutex);
            for (auto &entry : m_alarmStates) {
                DeviceAlarmStatus::Type &motion = entry.second.types[kMotion];
                for (int ch = 0; ch < DeviceAlarmStatus::kChannels; ++ch) {
                    if (motion.status[ch] == 0 || now - motion.start[ch] < m_options.motionHoldSeconds)
                        continue;
                    motion.status[ch] = 0;
                    motion.endSent[ch] = true;
                    changes.push_back({entry.first, ch, kMotion, 0, now});
                }
            }
        }
        for (const AlarmChange &change : changes)
            SendAlarm(change);
    }
}

void CLoginDeviceMdl::SendAlarm(const AlarmChange &change)
{
    Logic_Msg msg;
    msg.msg.type = MSG_ALARM;
    msg.msg.kind = LOGIC_MSG_NOTIFY;
    msg.msg.devId = change.devId;
    msg.msg.channel = change.channel;
    msg.msg.param = change.alarmType;
    msg.msg.param2 = change.start;
    msg.msg.value = change.time;
    msg.src = MODULE_LOGIN_DEVICE;
    msg.dst = MODULE_APPLICATION;
    SendMsg(msg);
}

void CLoginDeviceMdl::ResetAlarmState(int64_t devId)
{
    DeviceAlarmStatus fresh;
    fresh.devId = devId;
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    m_alarmStates[devId] = fresh;
}

void CLoginDeviceMdl::RemoveAlarmState(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    m_alarmStates.erase(devId);
}

bool CLoginDeviceMdl::HasAlarmState(int64_t devId) const
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    return m_alarmStates.count(devId) != 0;
}
