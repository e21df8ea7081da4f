#pragma once

#include <KQSDKRecords.h>

#include <cstdint>
#include <vector>

// One entry of the download queue. Every field is zero except what its
// creator sets; the queue owns an entry once it has accepted it.
struct _DownItem {
    bool byFile = false;  // true: the files of the list; false: a time range of the channel
    int64_t devId = 0;    // the _DEVICE_INFO id
    int32_t channel = 0;  // 0-based
    int64_t startTime = 0; // time-range entries, seconds since 1970
    int64_t endTime = 0;
    uint32_t kind = 0;    // 2 by file, any other value by time range
    uint64_t playId = 0;  // the running or last download; 0 before the first start
    std::vector<RQ_RECORD_INFO> files;
    int32_t status = 0;   // 0 waiting, 1 loading, 2 stopped, 3 done, 4 failed
};
