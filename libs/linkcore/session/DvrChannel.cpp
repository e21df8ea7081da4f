/*
 * Counts a channel's references and runs its reply callback in a way that a close can wait for. A
 * call enters itself in a list under the callback mutex, runs without the lock, then leaves the
 * list and wakes the waiters. Clearing the callback or ending an answer wait blocks until the
 * calls begun so far on other threads have left. An answer wait ties the callback to a connection,
 * which is told once, by the start of the wait or by the end of a call, whichever first finds the
 * event set.
 */
#include "session/DvrChannel.h"

#include "session/DvrDevice.h"
#include "transport/TcpSocket.h"

#include <mortar/OSEvent.h>

#include <algorithm>
#include <utility>

CDvrChannel::CDvrChannel(CDvrDevice *device, int kind) : m_device(device), m_kind(kind) {}

int CDvrChannel::channel_addRef()
{
    return m_refs.tryRef();
}

int CDvrChannel::channel_decRef()
{
    const int count = m_refs.deref();
    if (count == 0)
        delete this;
    return count;
}

bool CDvrChannel::channel_close()
{
    ClearCallback();
    if (m_device)
        m_device->removechannel(this);
    return true;
}

int CDvrChannel::OnRespond(unsigned char *, int length)
{
    return length < 0 ? -1 : 1;
}

void CDvrChannel::SetKeys(int channelNumber, uint32_t requestId, int querySubType)
{
    m_channelNumber = channelNumber;
    m_requestId = requestId;
    m_querySubType = querySubType;
}

int CDvrChannel::CallBack(unsigned char *data, int length, int *result)
{
    ChannelDataCallback callback;
    void *user;
    uint64_t call;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_callback)
            return -1;
        // Copied in the same locked step that enters the call: a clear either came first and
        // nothing runs, or it finds the entry and waits for it.
        callback = m_callback;
        user = m_user;
        call = ++m_calls;
        m_inCallback.push_back({std::this_thread::get_id(), call});
    }
    const int taken = callback(this, data, length, result, user);
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // Before the thread can go on to judge the connection.
    TellDeliveredLocked();
    // Found by number, since a callback that causes another delivery on its own thread has two
    // entries with the same thread id.
    m_inCallback.erase(std::find_if(m_inCallback.begin(), m_inCallback.end(),
                                    [call](const Call &running) { return running.number == call; }));
    m_callbackEnded.notify_all();
    return taken;
}

void CDvrChannel::SetCallback(ChannelDataCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

uint64_t CDvrChannel::BeginAnswerWait(CTcpSocket &connection, KQ_LIB::COSEvent &answerSet, int wait_ms)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    const uint64_t token = connection.BeginAnswerWait(wait_ms);
    if (token != 0) {
        m_answerWait = {&connection, token, &answerSet};
        TellDeliveredLocked();
    }
    return token;
}

void CDvrChannel::EndAnswerWait()
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    // An answer a call running now delivers counts as delivered, whenever
    // its caller saw it. Later calls are not waited for: a device that
    // floods the channel cannot hold the caller.
    AwaitCallsLocked(lock, m_calls);
    m_answerWait = {};
}

void CDvrChannel::TellDeliveredLocked()
{
    if (!m_answerWait.connection || KQ_LIB::WaitForSingleObjectEx(*m_answerWait.answerSet, 0) != 0)
        return;
    const AnswerWait told = std::exchange(m_answerWait, {});
    told.connection->AnswerDelivered(told.token);
}

void CDvrChannel::ClearCallback()
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    m_callback = nullptr;
    m_user = nullptr;
    m_answerWait = {};
    AwaitCallsLocked(lock, m_calls);
}

void CDvrChannel::AwaitCallsLocked(std::unique_lock<std::mutex> &lock, uint64_t upTo)
{
    const std::thread::id self = std::this_thread::get_id();
    m_callbackEnded.wait(lock, [&] {
        // With upTo 5, a call numbered 6 that began during the wait is ignored; a caller inside
        // the callback skips its own entry, which could not end while it waits.
        return std::all_of(m_inCallback.begin(), m_inCallback.end(),
                           [&](const Call &running) { return running.number > upTo || running.thread == self; });
    });
}
