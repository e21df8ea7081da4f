#pragma once
// The names a device gives its record files:
//   .../<yyyy-mm-dd>/<ccc>/<hh.mm.ss>-<hh.mm.ss>[<type>][@<hex>][<dec>].<ext>
// for a recording (the channel directory one-based), and the same with the
// start time alone for a picture.

#include <LinkCore.h>

struct MediaFileInfo {
    int channel = 0; // zero-based
    NET_SDK_SYSTEM_TIME start{};
    NET_SDK_SYSTEM_TIME end{};
    int kind = 0; // 0 recording, 1 picture
    char extension[8] = {};
    char type[8] = {};
    unsigned int hexValue = 0;
    int decValue = 0;
};

// 1 when the name parsed (info filled), 0 otherwise. Reads at most the 108
// bytes of a file record's name; every field is bounded.
int getInfo(const char *name, MediaFileInfo &info);
