#pragma once

#include "KQSDKRecords.h"

#include <cstdint>
#include <ctime>
#include <vector>

// One entry of the download queue. byFile entries download the files of
// their list (kind 2); the others a channel's time range. Owned by the queue
// once handed to it.
struct _DownItem {
    bool byFile = false;
    int64_t devId = 0;
    int32_t channel = 0; // 0-based
    int64_t startTime = 0;
    int64_t endTime = 0;
    uint32_t kind = 0;   // 2 by file, anything else by time range
    uint64_t playId = 0; // of the running or last download, 0 before the first
    std::vector<RQ_RECORD_INFO> files;
    int32_t status = 0;  // 0 waiting, 1 loading, 2 stopped, 3 done, 4 failed
};
