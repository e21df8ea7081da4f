#pragma once

#include <cstdint>

// One device assigned to an operator.
struct XMLUserDevice
{
    char DeviceName[256] = {};  // UTF-8, NUL-terminated
    char DeviceIP[256] = {};
    int32_t DevicePort = 0;
    int32_t DeviceType = 0;     // device type code of the device record
    int64_t ID = 0;             // device id
};
