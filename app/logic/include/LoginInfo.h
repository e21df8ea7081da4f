#pragma once

#include <cstddef>
#include <cstdint>

// The login of a device that is not in the store, as the device pages hand
// it to network changes (requests 273 and 274, at text offset 256).
struct LOGININFO
{
    int32_t row = 0;           // the device page's search row the answer updates
    uint8_t reserved[8] = {};
    int32_t family = 0;        // vendor family: selects the NetSDK plug-in
    char address[20] = {};     // IPv4 text
    int32_t port = 0;
    char userName[64] = {};
    char password[64] = {};
};

static_assert(sizeof(LOGININFO) == 168 && offsetof(LOGININFO, row) == 0 && offsetof(LOGININFO, family) == 12
                  && offsetof(LOGININFO, address) == 16 && offsetof(LOGININFO, port) == 36 && offsetof(LOGININFO, userName) == 40
                  && offsetof(LOGININFO, password) == 104,
              "LOGININFO layout");
