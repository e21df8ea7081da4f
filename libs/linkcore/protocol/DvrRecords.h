#pragma once
// Records the request builders take from their callers.

#include <LinkCore.h>

#include <cstdint>

// NET_SDK_FILE_DATA (LinkCore.h): one record file, 180 bytes on the wire.
// Its time blocks are {year, month, day, spare, hour, minute, second, spare},
// carried as the device sent them.
static_assert(sizeof(NET_SDK_FILE_DATA) == 180, "wire record");

// A point of a search range.
struct QueryTime {
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The four talk format values, in their order.
struct AudioInFormatConfig {
    uint32_t value[4] = {128, 8000, 8, 11};
};
