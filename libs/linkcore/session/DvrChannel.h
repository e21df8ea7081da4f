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
    CDvrDevice *m_device;
    int m_kind;
    KQ_LIB::AtomicCount m_refs{1};
    int m_channelNumber = -1;
    uint32_t m_requestId = 0;
    int m_querySubType = -1;
    std::mutex m_callbackMutex; // guards the callback, its user value and m_inCallback
    std::condition_variable m_callbackEnded;
    ChannelDataCallback m_callback = nullptr;
    void *m_user = nullptr;
    std::vector<std::thread::id> m_inCallback; // one entry per call running now
};
