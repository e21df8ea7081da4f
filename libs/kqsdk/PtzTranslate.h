#pragma once
// The application's PTZ command codes to libLinkCore's, with the values
// each command sends.

#include <KQSDK.h>

#include <cstdint>

namespace kq {

struct PtzCall
{
    long command = 0;
    long value1 = 0;
    long value2 = 0;
    long value3 = 0;
    bool stop = false;
};

// False for a code libLinkCore has no command for.
bool PTZCommandTrans(int64_t code, const Qon_PtzCfgParam &param, PtzCall *call);

} // namespace kq
