#pragma once

// The playback benchmarks' device (RecordingDevice.h) as the program's store
// keeps it, and the local times of its recording's day.
#include "CalendarTime.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "RecordingDevice.h"

namespace benchrecording {

// The device's id in the store.
constexpr int64_t kDevice = 1;

// A local time of the recording's day; the recording runs from 10:00:00 to
// 10:10:00.
inline int64_t LocalTime(int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{2024, 1, 1, h, mi, s}).value_or(-1);
}

// The device's record for the store, under kDevice.
inline _DEVICE_INFO StoredDevice()
{
    _DEVICE_INFO device;
    device.id = kDevice;
    FixedText::Copy(device.name, "dvr1");
    FixedText::Copy(device.address, "127.0.0.1");
    FixedText::Copy(device.userName, "admin");
    FixedText::Copy(device.password, "123456");
    device.port = TheDevice().port;
    return device;
}

} // namespace benchrecording
