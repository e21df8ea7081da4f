#pragma once

#include "AppReceivers.h"

#include <MyThread.h>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// The alarm handle: a thread of its own that takes every alarm notification
// (2) the application receives, looks the alarm up in the alarm linkage
// configuration, hands a configured linkage to the monitor handle (notify 4
// with the id of an alarm-link record kept by CGlobalAppData) and enters
// alarm starts into the alarm list (notify 5) when a linkage exists or the
// setting Alarm/AcceptAll is on. Disk alarms (4, 5) enter the alarm list at
// start and end whatever the linkage. Its notifications go straight into the
// application queue.
class CAlarmHandle : public QThread, public IAlarmMsgReceiver
{
public:
    // The handle, created (and its thread started) on first use.
    static CAlarmHandle *Instance();
    // Stops (without limit) and destroys it; nothing when none exists.
    static void Uninstance();
    // Stops it, waiting up to timeout_ms, and destroys it; a thread that has
    // not ended by then is left running with its object kept (logged and
    // counted as left behind).
    static void Uninstance(int timeout_ms);
    static bool Exists();
    // Waits without limit for the threads Uninstance left running and
    // destroys their handles.
    static void EndLeftBehind();

    // Appends a copy; any type but MSG_ALARM is ignored by the thread.
    void PushInnerMsg(Inner_Msg &msg) override;
    // Discards the queued messages, sets the stop flag and waits up to
    // timeout_ms (-1: without limit). True when the thread has ended.
    bool StopThread(int timeout_ms);

protected:
    void run() override;

private:
    CAlarmHandle();
    ~CAlarmHandle() override;

    void DealWithOneAlarm(const Inner_Msg &msg);
    void DealWithOneAlarmLink(const Inner_Msg &msg);
    static void SendPrompt(const Inner_Msg &alarm);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Inner_Msg> m_queue;
    std::atomic<bool> m_stop{false};
    CThreadEndSignal m_end;
};
