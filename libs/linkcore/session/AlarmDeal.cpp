/*
 * Keeps a list that pairs each subscribed device with its open alarm channel and passes the states
 * arriving there to the sink. SetupAlarmChan adds an entry; CloseAlarmChan and Uninit take entries
 * out under the mutex and close the channels after releasing it. DeviceStateFunc runs as the
 * channel's callback and does not touch the list.
 */
#include "session/AlarmDeal.h"

#include "session/DvrAlarmChannel.h"
#include "session/DvrDevice.h"

#include <LinkCore.h>

#include <vector>

CAlarmDeal::~CAlarmDeal()
{
    Uninit();
}

int CAlarmDeal::SetupAlarmChan(CDvrDevice *device)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry &entry : m_entries)
        if (entry.device == device)
            return 0;
    afk_alarm_channel_param_s param;
    param.callback = DeviceStateFunc;
    param.user = this;
    // The lock is held while the channel opens, so two calls for the same device cannot both open
    // one.
    CDvrChannel *channel = device->device_open_channel(kKindAlarm, &param);
    if (!channel)
        return NET_SDK_ERR_OPEN_CHANNEL;
    m_entries.push_back({device, channel});
    return 0;
}

bool CAlarmDeal::Close(CDvrChannel *channel)
{
    const bool closed = channel->channel_close();
    // The reference is given up even when closing failed, so the channel must not be used after
    // this.
    channel->channel_decRef();
    return closed;
}

int CAlarmDeal::CloseAlarmChan(CDvrDevice *device)
{
    CDvrChannel *channel = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->device == device) {
                channel = it->channel;
                m_entries.erase(it);
                break;
            }
        }
    }
    if (!channel)
        return NET_SDK_ERR_INVALID_HANDLE;
    return Close(channel) ? 0 : NET_SDK_ERR_CLOSE_CHANNEL;
}

int CAlarmDeal::Uninit()
{
    std::list<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        entries.swap(m_entries);
    }
    int result = 0;
    // A failed close does not end the loop; the remaining channels are still closed.
    for (const Entry &entry : entries)
        if (!Close(entry.channel))
            result = -1;
    return result;
}

int CAlarmDeal::DeviceStateFunc(CDvrChannel *channel, unsigned char *data, int length, int *, void *user)
{
    auto *self = static_cast<CAlarmDeal *>(user);
    if (!self || !channel || !data || length != CDvrAlarmChannel::kStateSize)
        return -1;
    if (self->m_sink)
        self->m_sink(self->m_sinkUser, channel->Device()->Handle(), reinterpret_cast<const char *>(data));
    return 1;
}
