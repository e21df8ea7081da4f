#pragma once
// Base of every channel of a device session: reference-counted, found by its
// kind and key, closed through the session.

#include "session/ChannelParams.h"

#include <mortar/AtomicCount.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CDvrDevice;
class CTcpSocket;
namespace KQ_LIB {
class COSEvent;
}

class CDvrChannel {
public:
    CDvrChannel(CDvrDevice *device, int kind);
    virtual ~CDvrChannel() = default;
    CDvrChannel(const CDvrChannel &) = delete;
    CDvrChannel &operator=(const CDvrChannel &) = delete;

    // 0 when the channel is already being destroyed, else the new count.
    int channel_addRef();
    // Deletes the channel at 0; returns the new count.
    int channel_decRef();

    // Unlinks the channel from its session. Once it has returned no callback
    // of the channel runs: it waits for those running on other threads (a
    // close from inside the callback does not wait for itself). The caller
    // still releases its reference.
    virtual bool channel_close();
    virtual int channel_pause(bool) { return 0; }
    virtual int channel_get_info(int, void *) { return 0; }
    virtual int channel_set_info(int, void *) { return 0; }
    // A reply's payload (or the whole frame with length -1). Base: -1 for a
    // negative length, else 1.
    virtual int OnRespond(unsigned char *data, int length);

    CDvrDevice *Device() const { return m_device; }
    int Kind() const { return m_kind; }
    // Keys: the channel number (kinds 1, 3, 19), the request id (2, 7, 8) and
    // the query sub-type (2).
    int ChannelNumber() const { return m_channelNumber; }
    uint32_t RequestId() const { return m_requestId; }
    int QuerySubType() const { return m_querySubType; }
    void SetKeys(int channelNumber, uint32_t requestId, int querySubType);

    // The wait of the channel's caller for its answer on the device's main
    // connection (CAnswerWait), begun under the callback's lock: an answer
    // a callback delivers by setting answerSet (a manual-reset event) is told
    // to the connection on the delivering thread as the callback returns, so
    // it counts when delivered, however late the caller's own thread takes
    // it; one delivered before the wait began counts at once. The token ends
    // the wait on the connection.
    uint64_t BeginAnswerWait(CTcpSocket &connection, KQ_LIB::COSEvent &answerSet, int wait_ms);
    // No delivery is told for that wait once this returns; it waits for the
    // callbacks running on other threads when it was called.
    void EndAnswerWait();

protected:
    // Runs the reply callback, if still set, and returns its result (-1 when
    // none is set). No lock is held while it runs: deliveries on several
    // connections may run it at once, and a close waits for them.
    int CallBack(unsigned char *data, int length, int *result);
    void SetCallback(ChannelDataCallback callback, void *user);
    // Clears the callback and waits for the calls of it still running on
    // other threads.
    void ClearCallback();

private:
    struct AnswerWait {
        CTcpSocket *connection = nullptr;
        uint64_t token = 0;
        KQ_LIB::COSEvent *answerSet = nullptr;
    };
    struct Call {
        std::thread::id thread;
        uint64_t number;
    };
    // Tells the connection, once, that the answer its caller waits for was
    // delivered, if it was.
    void TellDeliveredLocked();
    // Waits for the calls of the callback up to that number that run on
    // other threads.
    void AwaitCallsLocked(std::unique_lock<std::mutex> &lock, uint64_t upTo);

    CDvrDevice *m_device;
    int m_kind;
    KQ_LIB::AtomicCount m_refs{1};
    int m_channelNumber = -1;
    uint32_t m_requestId = 0;
    int m_querySubType = -1;
    std::mutex m_callbackMutex; // guards the callback, its user value, m_inCallback and m_answerWait
    std::condition_variable m_callbackEnded;
    ChannelDataCallback m_callback = nullptr;
    void *m_user = nullptr;
    std::vector<Call> m_inCallback; // one entry per call running now
    uint64_t m_calls = 0;           // the calls begun
    AnswerWait m_answerWait;
};
