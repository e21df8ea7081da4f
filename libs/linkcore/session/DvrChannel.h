#pragma once
// Base of every channel of a device session: reference-counted, found by its
// kind and key, closed through the session.

#include "session/ChannelParams.h"

#include <mortar/AtomicCount.h>

#include <atomic>
#include <cstdint>
#include <mutex>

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

    // Unlinks the channel from its session; no reply reaches its callback
    // afterwards. The caller still releases its reference.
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
    // Runs the reply callback, if still set, under the callback lock.
    int CallBack(unsigned char *data, int length, int *result);
    void SetCallback(ChannelDataCallback callback, void *user);

private:
    CDvrDevice *m_device;
    int m_kind;
    KQ_LIB::AtomicCount m_refs{1};
    int m_channelNumber = -1;
    uint32_t m_requestId = 0;
    int m_querySubType = -1;
    std::recursive_mutex m_callbackMutex;
    ChannelDataCallback m_callback = nullptr;
    void *m_user = nullptr;
};
