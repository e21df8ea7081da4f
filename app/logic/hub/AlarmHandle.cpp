/*
 * Works through queued alarms on a thread of its own and answers them with new messages in the
 * application queue. PushInnerMsg fills the queue from other threads, run takes one message at a
 * time, and the DealWith methods decide between a linkage notification, a prompt, both or neither.
 * m_mutex guards the queue, while the linkage configuration has its own mutex in CDataCenter.
 * Stopping is final for a handle, as m_stop is never cleared; Instance makes a new one afterwards.
 */
#include "AlarmHandle.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "LazyInstance.h"
#include "ThreadsLeftBehind.h"

#include <vector>

namespace {

CLazyInstance<CAlarmHandle> g_alarmHandle;
// Handles whose thread a bounded stop left running, kept until it ends; the
// list is never destroyed, so that they stay reachable to the end.
std::mutex g_leftBehindMutex;
std::vector<CAlarmHandle *> *const g_leftBehind = new std::vector<CAlarmHandle *>;

constexpr int kDiskFull = 4;
constexpr int kDiskError = 5;
constexpr int kAlarmInput = 0;
// Channel kinds of an alarm source: alarm inputs, video channels.
constexpr int kSourceAlarmInput = 1;
constexpr int kSourceVideo = 0;
constexpr auto kIdleWait = std::chrono::milliseconds(10);

} // namespace

CAlarmHandle *CAlarmHandle::Instance()
{
    return g_alarmHandle.Get([] {
        auto *handle = new CAlarmHandle;
        handle->start();
        return handle;
    });
}

void CAlarmHandle::Uninstance()
{
    delete g_alarmHandle.Take();
}

void CAlarmHandle::Uninstance(int timeout_ms)
{
    CAlarmHandle *handle = g_alarmHandle.Take();
    if (!handle)
        return;
    // The handle may be deleted only once its thread has ended, because run keeps using its
    // members until then.
    if (handle->StopThread(timeout_ms)) {
        delete handle;
        return;
    }
    ThreadsLeftBehind::Note("the alarm handle's thread", timeout_ms);
    std::lock_guard<std::mutex> lock(g_leftBehindMutex);
    g_leftBehind->push_back(handle);
}

void CAlarmHandle::EndLeftBehind()
{
    std::vector<CAlarmHandle *> handles;
    {
        // The list is swapped out under the lock and the handles are deleted after it is released,
        // so an unlimited wait for a thread does not block Uninstance.
        std::lock_guard<std::mutex> lock(g_leftBehindMutex);
        handles.swap(*g_leftBehind);
    }
    for (CAlarmHandle *handle : handles) {
        delete handle;  // stops its thread without limit
        ThreadsLeftBehind::Ended();
    }
}

bool CAlarmHandle::Exists()
{
    // The factory returns null, so asking does not create a handle or start a thread.
    return g_alarmHandle.Get([]() -> CAlarmHandle * { return nullptr; }) != nullptr;
}

CAlarmHandle::CAlarmHandle() = default;

CAlarmHandle::~CAlarmHandle()
{
    StopThread(-1);
}

void CAlarmHandle::PushInnerMsg(Inner_Msg &msg)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(msg);
    }
    m_wake.notify_one();
}

bool CAlarmHandle::StopThread(int timeout_ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        // Set under the mutex so that run cannot miss the wake-up between testing its condition
        // and going to sleep. A message already taken from the queue is still handled to its end.
        m_stop = true;
    }
    m_wake.notify_all();
    return m_end.Join(*this, timeout_ms);
}

void CAlarmHandle::run()
{
    m_end.Begin();
    while (!m_stop) {
        Inner_Msg msg;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.empty()) {
                m_wake.wait_for(lock, kIdleWait, [this] { return m_stop || !m_queue.empty(); });
                // Goes back to the loop condition, so a stop request is noticed before the queue
                // is looked at again.
                continue;
            }
            msg = m_queue.front();
            m_queue.pop_front();
        }
        if (msg.type == MSG_ALARM)
            DealWithOneAlarm(msg);
    }
}

void CAlarmHandle::DealWithOneAlarm(const Inner_Msg &msg)
{
    if (msg.param == kDiskFull || msg.param == kDiskError)
        SendPrompt(msg);
    else
        DealWithOneAlarmLink(msg);
}

void CAlarmHandle::DealWithOneAlarmLink(const Inner_Msg &msg)
{
    CDataCenter *store = CDataCenter::Instance();
    {
        CDeviceRef device(store->GetDevcInfo(msg.devId));
        if (!device)
            return;
    }
    const bool acceptAll = store->GetAlarmConfig().AcceptAll;
    std::unique_ptr<XMLAlarmType> linkage;
    {
        // The linkage is cloned under the configuration's lock, so the copy can be used after the
        // lock is released even if the configuration changes.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        const int kind = msg.param == kAlarmInput ? kSourceAlarmInput : kSourceVideo;
        if (XMLAlarmSource *source = store->m_alarmLink.getSource(static_cast<uint64_t>(msg.devId), msg.channel, kind))
            if (XMLAlarmType *type = source->getAlarmType(static_cast<short>(msg.param)))
                if (!type->isEmpty())
                    linkage = type->clone();
    }
    // Recorded now because the move below empties linkage, and the prompt decision at the end
    // still needs the answer.
    const bool linked = linkage != nullptr;
    if (linked) {
        Alarm_Link_Info info;
        info.devId = msg.devId;
        info.channel = msg.channel;
        info.alarmType = msg.param;
        info.linkage = std::move(linkage);
        Inner_Msg notify;
        notify.type = MSG_ALARM_LINK_VIDEO;
        notify.kind = LOGIC_MSG_NOTIFY;
        // The message carries only the record's id, in channel; CAppMsgDispatch reads it from
        // there to drop the record when no monitor receiver is set.
        notify.channel = static_cast<int32_t>(CGlobalAppData::Instance()->PushAlarmLinkInfo(info));
        notify.param2 = msg.param2;
        CGlobalAppData::Instance()->PushInnerMsg(notify);
    }
    if ((linked || acceptAll) && msg.param2 == 1)
        SendPrompt(msg);
}

void CAlarmHandle::SendPrompt(const Inner_Msg &alarm)
{
    Inner_Msg prompt;
    prompt.type = MSG_PROMPT_INFO;
    prompt.kind = LOGIC_MSG_NOTIFY;
    prompt.devId = alarm.devId;
    prompt.channel = alarm.channel;
    prompt.param = alarm.param;
    prompt.value = alarm.value;
    // The upper half holds 1 and the lower half param2. The cast to uint32_t keeps a negative
    // param2 from spreading its sign into the upper half; param2 1 gives 4294967297.
    prompt.value2 = (int64_t(1) << 32) | static_cast<uint32_t>(alarm.param2);
    CGlobalAppData::Instance()->PushInnerMsg(prompt);
}
