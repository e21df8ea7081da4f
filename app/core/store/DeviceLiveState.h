#pragma once

#include "StoreRecords.h"

#include <map>
#include <mutex>

// The connection status of each device and, for TV-wall decoders, their
// screen division: what the logic engine learns while devices are online.
class CDeviceLiveState
{
public:
    void SetStatus(int64_t devId, DEV_STATUS status);
    // DEV_STATUS_LOGGED_OUT for a device without a status.
    DEV_STATUS Status(int64_t devId) const;
    void RemoveStatus(int64_t devId);

    void SetDisplaySplit(uint64_t devId, int split);
    // The division while the device is online, else 0.
    int DisplaySplit(uint64_t devId) const;

    // Forgets the device's status (its screen division stays, as it always has).
    void ForgetDevice(int64_t devId) { RemoveStatus(devId); }

private:
    using Lock = std::lock_guard<std::mutex>;
    DEV_STATUS StatusLocked(int64_t devId) const;

    mutable std::mutex m_mutex;
    std::map<int64_t, DEV_STATUS> m_status;
    std::map<uint64_t, int> m_displaySplit;
};
