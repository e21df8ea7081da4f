#include "session/DvrChannel.h"

#include "session/DvrDevice.h"

#include <algorithm>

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
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_callback)
            return -1;
        callback = m_callback;
        user = m_user;
        m_inCallback.push_back(std::this_thread::get_id());
    }
    const int taken = callback(this, data, length, result, user);
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_inCallback.erase(std::find(m_inCallback.begin(), m_inCallback.end(), std::this_thread::get_id()));
    m_callbackEnded.notify_all();
    return taken;
}

void CDvrChannel::SetCallback(ChannelDataCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

void CDvrChannel::ClearCallback()
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    m_callback = nullptr;
    m_user = nullptr;
    const std::thread::id self = std::this_thread::get_id();
    m_callbackEnded.wait(lock, [&] {
        return std::all_of(m_inCallback.begin(), m_inCallback.end(),
                           [self](std::thread::id caller) { return caller == self; });
    });
}
