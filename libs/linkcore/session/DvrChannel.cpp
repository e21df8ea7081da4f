#include "session/DvrChannel.h"

#include "session/DvrDevice.h"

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
    SetCallback(nullptr, nullptr);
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
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (!m_callback)
        return -1;
    return m_callback(this, data, length, result, m_user);
}

void CDvrChannel::SetCallback(ChannelDataCallback callback, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}
