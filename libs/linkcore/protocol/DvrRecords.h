#pragma once
// Records the request builders take from their callers.

#include <cstdint>

// One record file of a device, 180 bytes. Time blocks are {year, month, day,
// spare, hour, minute, second, spare}, carried as the device sent them.
struct NET_SDK_FILE_DATA {
    uint32_t channel; // zero-based
    uint32_t size;
    char name[108];
    uint32_t start[8];
    uint32_t end[8];
};
static_assert(sizeof(NET_SDK_FILE_DATA) == 180, "wire record");

// A point of a search range.
struct QueryTime {
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The four talk format values, in their order.
struct AudioInFormatConfig {
    uint32_t value[4] = {128, 8000, 8, 11};
};
