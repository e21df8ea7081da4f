/*
 * Moves messages between modules and pairs answers with the requests that caused them. SendMsg
 * numbers and remembers a request, then PushMsg puts it on the target's queue; the target's run
 * loop takes whole batches and passes each message through Handle to a virtual handler. A response
 * coming back is matched by seq before its handler sees it. Messages that must wait sit in the
 * park map until PopOriginalMsg takes them or ExpireParked times them out between messages. Queue,
 * requests and parked messages have separate locks, none held while a handler runs.
 */
#include "ProcessBase.h"

#include "LogicMsgTable.h"

#include <algorithm>

namespace {

// The next number of a counter, skipping 0 (which means "none" in parkKey
// and in seq) when the counter wraps.
uint32_t NextNumber(std::atomic<uint32_t> &counter)
{
    // With the counter at 4294967295 the first pass yields 0 and is repeated, so the caller gets
    // 1.
    uint32_t value;
    do
        value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    while (value == 0);
    return value;
}

} // namespace

// A non-direct object without a parent keeps a null one: SendMsg then needs an explicit target,
// and automatic answers are dropped.
CProcessBase::CProcessBase(CProcessBase *parent, bool direct)
    : m_parent(parent ? parent : (direct ? this : nullptr)), m_direct(direct)
{
}

CProcessBase::~CProcessBase()
{
    if (isRunning())
        StopThread(-1);
    m_end.WaitEnded();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    for (Logic_Msg &msg : m_queue)
        WipeLogicMsgSecret(msg.msg);
}

void CProcessBase::StartThread(QThread::Priority priority)
{
    // Cleared before the start, since run would otherwise leave its loop at once after an earlier
    // stop.
    m_stop.store(false, std::memory_order_release);
    start(priority);
}

bool CProcessBase::StopThread(int timeout_ms)
{
    {
        // Setting the flag under the queue lock keeps it from falling between the thread's check
        // in WaitForWork and its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop.store(true, std::memory_order_release);
    }
    m_queueWake.notify_all();
    return m_end.Join(*this, timeout_ms);
}

int CProcessBase::SendMsg(Logic_Msg &msg, CProcessBase *target)
{
    CProcessBase *to = target ? target : m_parent;
    if (!to)
        return -1;
    if (msg.msg.kind == LOGIC_MSG_REQUEST) {
        // The request is remembered before it is pushed: the target may answer on its own thread
        // before this call returns, and a response without a remembered request is dropped.
        msg.msg.seq = NextNumber(m_requestSeq);
        PushRequestMsg(msg);
    }
    to->PushMsg(msg);
    return 0;
}

int CProcessBase::PushMsg(const Logic_Msg &msg)
{
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        wasEmpty = m_queue.empty();
        m_queue.push_back(msg);
    }
    // The thread waits only after finding the queue empty under the lock, so
    // a push onto a queue that still holds messages needs no wake-up.
    if (wasEmpty)
        m_queueWake.notify_one();
    return 0;
}

int CProcessBase::PushRequestMsg(const Logic_Msg &msg)
{
    Logic_Msg copy = msg;
    // Only the remembered copy loses its secret; the caller's message still carries it to the
    // target.
    WipeLogicMsgSecret(copy.msg);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requests.insert_or_assign(copy.msg.seq, copy);
    return 0;
}

int CProcessBase::PopRequestMsg(uint32_t seq, Logic_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    auto found = m_requests.find(seq);
    if (found == m_requests.end())
        return -1;
    msg = found->second;
    m_requests.erase(found);
    return 0;
}

uint32_t CProcessBase::PushOriginalMsg(const Logic_Msg &msg, int timeout_ms)
{
    const uint32_t key = NextNumber(m_parkKey);
    Parked parked;
    parked.msg = msg;
    parked.timed = timeout_ms >= 0;
    if (parked.timed)
        parked.deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_parked.insert_or_assign(key, parked);
    if (parked.timed) {
        m_parkDeadlines.emplace(parked.deadline, key);
        m_nextDeadline.store(m_parkDeadlines.begin()->first.time_since_epoch().count(),
                             std::memory_order_relaxed);
    }
    return key;
}

int CProcessBase::PopOriginalMsg(uint32_t key, Logic_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    auto found = m_parked.find(key);
    if (found == m_parked.end())
        return -1;
    if (found->second.timed) {
        // Several messages can share one deadline, so the key picks the right entry among them.
        auto range = m_parkDeadlines.equal_range(found->second.deadline);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == key) {
                m_parkDeadlines.erase(it);
                break;
            }
    }
    // m_nextDeadline is left as it is and may now be too early. That costs one needless pass: when
    // the time comes, ExpireParked finds nothing due and stores the true earliest deadline.
    msg = found->second.msg;
    m_parked.erase(found);
    return 0;
}

void CProcessBase::CreateMsgAck(const Logic_Msg &request, Logic_Msg &ack, int result)
{
    // The reset comes first, so ack must not be the same object as request. The seq copied next is
    // what lets the sender find its request again.
    ack = Logic_Msg();
    ack.msg = request.msg;
    WipeLogicMsgSecret(ack.msg);
    ack.msg.kind = LOGIC_MSG_RESPONSE;
    ack.msg.result = result;
    ack.src = request.dst;
    ack.dst = request.src;
}

void CProcessBase::AnswerAutomatically(const Logic_Msg &request, int result)
{
    if (!m_parent)
        return;
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    m_parent->PushMsg(ack);
}

int CProcessBase::Heartbeat()
{
    Logic_Msg msg;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return 1;
        msg = m_queue.front();
        // Wiped in place, because popping alone would leave the secret in the freed memory.
        WipeLogicMsgSecret(m_queue.front().msg);
        m_queue.pop_front();
        // Counted before the lock is released, so QueuedCount cannot miss a message that has left
        // the queue but is not yet handled.
        m_inHand.fetch_add(1, std::memory_order_relaxed);
    }
    Handle(msg);
    m_inHand.fetch_sub(1, std::memory_order_release);
    return 0;
}

void CProcessBase::HandleByKind(Logic_Msg &msg)
{
    switch (msg.msg.kind) {
    case LOGIC_MSG_REQUEST: {
        const int result = DealWithOneRequest(msg);
        if (result != 0)
            AnswerAutomatically(msg, result);
        break;
    }
    case LOGIC_MSG_RESPONSE: {
        Logic_Msg request;
        // Taking the request out means a second response with the same seq finds nothing and is
        // dropped.
        if (PopRequestMsg(msg.msg.seq, request) == 0)
            DealWithOneResponse(msg, request);
        break;
    }
    case LOGIC_MSG_NOTIFY:
        DealWithOneNotify(msg);
        break;
    default:
        break;
    }
}

void CProcessBase::Handle(Logic_Msg &msg)
{
    if (m_direct)
        DispatchMsg(msg);
    else
        HandleByKind(msg);
    // A handler that needs the secret later must take its own copy before it returns.
    WipeLogicMsgSecret(msg.msg);
}

size_t CProcessBase::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size() + m_inHand.load(std::memory_order_acquire);
}

size_t CProcessBase::OutstandingCount() const
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_requests.size();
}

size_t CProcessBase::ParkedCount() const
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    return m_parked.size();
}

void CProcessBase::run()
{
    m_end.Begin();
    std::deque<Logic_Msg> batch;
    while (!StopRequested()) {
        // Everything queued is taken at once, then handled in order; a
        // burst thus costs one lock and at most one wake-up.
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // batch is empty here, so the swap also empties the queue and the next push sends a
            // wake-up.
            batch.swap(m_queue);
            m_inHand.fetch_add(batch.size(), std::memory_order_relaxed);
        }
        const bool idle = batch.empty();
        while (!batch.empty() && !StopRequested()) {
            Handle(batch.front());
            batch.pop_front();
            m_inHand.fetch_sub(1, std::memory_order_release);
            ExpireParked();
        }
        // Messages remain here only when a stop came in mid-batch; with 5 taken and 2 handled, 3
        // are discarded unhandled and subtracted from the count below.
        for (Logic_Msg &left : batch)
            WipeLogicMsgSecret(left.msg);
        m_inHand.fetch_sub(batch.size(), std::memory_order_release);
        batch.clear();
        ExpireParked();
        // After a pass that had work the queue is looked at again first, as messages may have
        // arrived meanwhile.
        if (idle)
            WaitForWork();
    }
    OnThreadEnding();
}

void CProcessBase::WaitForWork()
{
    auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(kIdlePollMs));
    const Clock::time_point next{Clock::duration(m_nextDeadline.load(std::memory_order_relaxed))};
    const Clock::time_point now = Clock::now();
    // A deadline 4 ms away shortens the 10 ms wait to 4, one already past gives 0, and one 500 ms
    // away leaves 10.
    if (next != Clock::time_point::max())
        wait = std::max(Clock::duration::zero(), std::min(wait, next - now));
    // No yielding before blocking: on a busy machine a yield hands the
    // processor to other programs for their whole slice, and a message
    // pushed meanwhile waits that long.
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The condition is tested before sleeping, so a message pushed since the last swap is not
    // slept through.
    m_queueWake.wait_for(lock, wait, [this] { return !m_queue.empty() || StopRequested(); });
}

void CProcessBase::ExpireParked()
{
    const Clock::time_point now = Clock::now();
    if (Clock::time_point(Clock::duration(m_nextDeadline.load(std::memory_order_relaxed))) > now)
        return;
    // Expired messages are collected first and handed over after the lock is released, because
    // OnParkTimeout may park again and would deadlock on m_parkMutex.
    std::deque<Logic_Msg> expired;
    {
        std::lock_guard<std::mutex> lock(m_parkMutex);
        while (!m_parkDeadlines.empty() && m_parkDeadlines.begin()->first <= now) {
            auto found = m_parked.find(m_parkDeadlines.begin()->second);
            if (found != m_parked.end()) {
                expired.push_back(found->second.msg);
                m_parked.erase(found);
            }
            m_parkDeadlines.erase(m_parkDeadlines.begin());
        }
        m_nextDeadline.store(m_parkDeadlines.empty() ? Clock::time_point::max().time_since_epoch().count()
                                                     : m_parkDeadlines.begin()->first.time_since_epoch().count(),
                             std::memory_order_relaxed);
    }
    for (Logic_Msg &msg : expired)
        OnParkTimeout(msg);
}

int CProcessBase::DispatchMsg(Logic_Msg &)
{
    return 0;
}

int CProcessBase::DealWithOneRequest(Logic_Msg &)
{
    // Returning 0 tells HandleByKind to send no automatic answer, so a class that receives
    // requests overrides this.
    return 0;
}

int CProcessBase::DealWithOneNotify(Logic_Msg &)
{
    return 0;
}

int CProcessBase::DealWithOneResponse(Logic_Msg &, Logic_Msg &)
{
    return 0;
}

void CProcessBase::OnParkTimeout(Logic_Msg &parked)
{
    if (parked.msg.kind == LOGIC_MSG_REQUEST)
        AnswerAutomatically(parked, kParkTimeoutResult);
}
