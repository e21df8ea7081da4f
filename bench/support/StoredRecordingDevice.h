#pragma once

// The playback benchmarks' device (RecordingDevice.h) as the program's store
// keeps it, and the local times of its recording's day.
#include "CalendarTime.h"
#include "RecordingDevice.h"
#include "StoredDevice.h"

namespace benchrecording {

// The device's id in the store.
constexpr int64_t kDevice = 1;

// A local time of the recording's day; the recording runs from 10:00:00 to
// 10:10:00.
inline int64_t LocalTime(int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{2024, 1, 1, h, mi, s}).value_or(-1);
}

// Puts the device's record in the store, under kDevice.
inline bool StoreTheDevice()
{
    return wdtest::StoredDevice(kDevice)
        .Name("dvr1")
        .Address("127.0.0.1")
        .Account("admin", "123456")
        .Port(TheDevice().port)
        .Store();
}

} // namespace benchrecording
