// The manager's part in live video, PTZ, talk, alarms, device control,
// playback and download.

#include "session/Manager.h"

#include "session/DvrDevice.h"

void CManager::CloseFamilies(CDvrDevice *device)
{
    m_ptz.CloseChannelOfDevice(device);
    m_realPlay.CloseChannelOfDevice(device);
    m_alarmDeal.CloseChannelOfDevice(device);
    m_devControl.CloseChannelOfDevice(device);
    m_talk.CloseChannelOfDevice(device);
    // Before the connections close, so that their stops still reach the device.
    m_playBack.CloseChannelOfDevice(device);
    m_download.CloseChannelOfDevice(device);
}

void CManager::AlarmSink(void *manager, long handle, const char *state)
{
    if (manager)
        static_cast<CManager *>(manager)->QueueAlarm(handle, state);
}
