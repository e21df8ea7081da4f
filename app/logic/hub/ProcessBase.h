#pragma once

#include "LogicMsg.h"
#include "ThreadsLeftBehind.h"

#include <MyThread.h>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

// The thread base of the logic hub and of every logic module: a message
// queue drained by the object's own thread, the map of the requests it sent
// and waits to see answered (by sequence number), and the map of messages it
// parked until a device is logged in or a plug-in completes (by key).
//
// Every operation may be called from any thread. The message handlers run on
// the object's own thread only, one message at a time. Each container has a
// mutex of its own, held for the copy into or out of it only, never across a
// handler.
//
// The thread waits for work on a condition variable: a push wakes it at once;
// with nothing queued it looks again every kIdlePollMs (to expire parked
// messages and to see the stop flag).
class CProcessBase : public QThread
{
public:
    static constexpr int kIdlePollMs = 10;
    // The time a parked message waits for what it was parked for, unless the
    // parker chooses another.
    static constexpr int kDefaultParkTimeoutMs = 60000;
    // The result of the answer to a parked request whose wait timed out.
    static constexpr int32_t kParkTimeoutResult = -1;

    // parent: the object to which SendMsg sends by default (the hub for every
    // module). direct: true for the hub only, whose queued messages all go to
    // DispatchMsg; a direct object without a parent is its own parent. The
    // thread is not started.
    CProcessBase(CProcessBase *parent, bool direct);
    // Stops the thread if it still runs (waiting without limit), then
    // discards the queued, outstanding and parked messages unanswered.
    ~CProcessBase() override;

    CProcessBase(const CProcessBase &) = delete;
    CProcessBase &operator=(const CProcessBase &) = delete;

    virtual void StartThread(QThread::Priority priority = QThread::InheritPriority);
    // Sets the stop flag and waits up to timeout_ms (-1: without limit) for
    // the thread to end. True when it has ended (or never ran). From the
    // object's own thread it only sets the flag and returns false.
    virtual bool StopThread(int timeout_ms);
    // The threads a module runs beside its own: sets their stop flags and
    // waits for them until the budget runs out; true when all have ended.
    // May be called again to see whether they have ended since.
    virtual bool StopHelperThreads(const ThreadsLeftBehind::Budget &) { return true; }
    // The close's plug-in calls of the module: those that end the device
    // waits of the work it started that hold its threads (a login under way
    // and its reads of the device), so that the close's wait for them ends
    // within its bound, and its callbacks' unregistration. Called once, on the
    // closing thread before that wait: takes there what the calls need and
    // returns them (empty: none), for the close to make on a thread of its
    // own within the same bound. They may still run after the close has
    // returned: they reach the plug-ins through the modules taken here, never
    // through the plug-in manager, which the close lets go.
    virtual std::function<void()> TakeClosePluginCalls() { return {}; }

    // Sends to target, or to the parent when target is null: -1 and nothing
    // sent when both are null, else 0. A request first takes this object's
    // next sequence number (msg.msg.seq is updated) and is remembered until
    // its response comes back.
    int SendMsg(Logic_Msg &msg, CProcessBase *target = nullptr);
    // Appends a copy to this object's queue and wakes its thread; 0.
    int PushMsg(const Logic_Msg &msg);
    // Remembers a copy of a sent request under its seq (replacing one with
    // the same number); 0.
    int PushRequestMsg(const Logic_Msg &msg);
    // Takes the remembered request of seq: 0, or -1 with msg untouched.
    int PopRequestMsg(uint32_t seq, Logic_Msg &msg);
    // Parks a copy under a fresh key (never 0) and returns the key. After
    // timeout_ms the message is taken out and handed to OnParkTimeout on this
    // object's thread (-1: it waits without limit).
    uint32_t PushOriginalMsg(const Logic_Msg &msg, int timeout_ms = kDefaultParkTimeoutMs);
    // Takes the message parked under key: 0, or -1 with msg untouched (never
    // parked, already taken, or timed out).
    int PopOriginalMsg(uint32_t key, Logic_Msg &msg);
    // Fills ack with the request's first 600 bytes, kind response, result,
    // and src and dst swapped. A secret the request carried is not copied.
    static void CreateMsgAck(const Logic_Msg &request, Logic_Msg &ack, int result);

    // Handles at most one queued message on the calling thread: 1 when the
    // queue was empty, else 0.
    int Heartbeat();

    // Counts for tests and diagnostics. A message counts as queued until its
    // handler has returned.
    size_t QueuedCount() const;
    size_t OutstandingCount() const;
    size_t ParkedCount() const;

protected:
    void run() override;
    // Last on the object's own thread once it is told to stop: the place for
    // plug-in calls that end the module's work, so that the close's bounded
    // wait for the thread covers them.
    virtual void OnThreadEnding() {}

    // Direct mode only: every queued message. Returns 0.
    virtual int DispatchMsg(Logic_Msg &msg);
    // 0 when the handler answered (or will answer) the request itself; any
    // other value is answered automatically as the result.
    virtual int DealWithOneRequest(Logic_Msg &msg);
    virtual int DealWithOneNotify(Logic_Msg &msg);
    // A response and the request it answers, which this object sent.
    virtual int DealWithOneResponse(Logic_Msg &response, Logic_Msg &request);
    // A parked message whose wait ran out (already taken out of the park
    // map): a request is answered with kParkTimeoutResult; anything else is
    // dropped. Runs on this object's thread.
    virtual void OnParkTimeout(Logic_Msg &parked);

    // Hands a message to the handler its kind names: a request's non-zero
    // result is answered automatically, a response pairs with the request
    // it answers (or is dropped).
    void HandleByKind(Logic_Msg &msg);
    // Appends the automatic answer of a request to the parent's queue.
    void AnswerAutomatically(const Logic_Msg &request, int result);
    CProcessBase *Parent() const { return m_parent; }
    bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }

private:
    using Clock = std::chrono::steady_clock;
    struct Parked
    {
        Logic_Msg msg;
        Clock::time_point deadline;
        bool timed = false;
    };

    // Hands one message to the handlers its kind names.
    void Handle(Logic_Msg &msg);
    void WaitForWork();
    void ExpireParked();

    CProcessBase *const m_parent;
    const bool m_direct;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<Logic_Msg> m_queue;
    // Taken from the queue by the thread and not yet handled; set under
    // m_queueMutex when taken.
    std::atomic<size_t> m_inHand{0};

    mutable std::mutex m_requestMutex;
    std::map<uint32_t, Logic_Msg> m_requests;
    std::atomic<uint32_t> m_requestSeq{0};

    mutable std::mutex m_parkMutex;
    std::map<uint32_t, Parked> m_parked;
    std::multimap<Clock::time_point, uint32_t> m_parkDeadlines;
    std::atomic<uint32_t> m_parkKey{0};
    // Earliest deadline in ticks of Clock (max when none), read without the lock.
    std::atomic<Clock::rep> m_nextDeadline{Clock::time_point::max().time_since_epoch().count()};

    CThreadEndSignal m_end;
};
