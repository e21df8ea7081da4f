#pragma once

#include "FixedText.h"
#include "StoreRecords.h"

#include <QString>

// Small helpers shared by the alarm-source list and the alarm linkage page.
namespace alarmlink {

// Channel and alarm-input counts come from the device's login answer; lists
// built from them stop here.
constexpr int kMaxListedChannels = 256;

inline int BoundedCount(int count)
{
    return count < 0 ? 0 : (count > kMaxListedChannels ? kMaxListedChannels : count);
}

// How a device is named to the operator: its name, or its address when it has none.
inline QString DeviceTitle(const DeviceInfoFields &device)
{
    return FixedText::TextOr(device.name, device.address);
}

} // namespace alarmlink
