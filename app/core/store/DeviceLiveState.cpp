/*
 * Keeps two maps under one mutex, the last status set for each device and its screen division, and
 * reports a division only while the status map has that device online.
 */
#include "DeviceLiveState.h"

void CDeviceLiveState::SetStatus(int64_t devId, DEV_STATUS status)
{
    Lock lock(m_mutex);
    m_status[devId] = status;
}

DEV_STATUS CDeviceLiveState::StatusLocked(int64_t devId) const
{
    auto it = m_status.find(devId);
    return it == m_status.end() ? DEV_STATUS_LOGGED_OUT : it->second;
}

DEV_STATUS CDeviceLiveState::Status(int64_t devId) const
{
    Lock lock(m_mutex);
    return StatusLocked(devId);
}

void CDeviceLiveState::RemoveStatus(int64_t devId)
{
    Lock lock(m_mutex);
    m_status.erase(devId);
}

void CDeviceLiveState::SetDisplaySplit(uint64_t devId, int split)
{
    Lock lock(m_mutex);
    m_displaySplit[devId] = split;
}

int CDeviceLiveState::DisplaySplit(uint64_t devId) const
{
    Lock lock(m_mutex);
    // The mutex is already held and is not recursive, so this must go through StatusLocked;
    // calling Status here would lock it twice.
    if (StatusLocked(static_cast<int64_t>(devId)) != DEV_STATUS_ONLINE)
        return 0;
    auto it = m_displaySplit.find(devId);
    return it == m_displaySplit.end() ? 0 : it->second;
}
