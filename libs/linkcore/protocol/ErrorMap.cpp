/*
 * Translates the result codes a device reports into SDK error codes by a linear search of a fixed
 * table.
 */
#include "protocol/ErrorMap.h"

#include <LinkCore.h>

namespace {

struct ErrorPair {
    long device;
    long sdk;
};

// Searched from the top; the first matching device code wins.
constexpr ErrorPair s_errorMap[] = {
    {202, -11306}, {107, -11300}, {203, -11301}, {205, -11302}, {206, -11303}, {207, -11304},
    {208, -11305}, {209, -11308}, {210, -11309}, {211, -11310}, {212, -11311}, {213, -11312},
    {214, -11313}, {215, -11314}, {216, -11315}, {217, -11316}, {602, -11400}, {603, -11401},
    {604, -11402}, {605, -11403}, {606, -11404}, {609, -11405}, {101, -10009}, {102, -11001},
    {103, -10000}, {104, -11305}, {106, -11301}, {108, -10005}, {109, -11501}, {121, -11204},
};

} // namespace

// Code 100 is not in the table, so callers test for success first. The mapping cannot be reversed:
// 106 and 203 both give -11301.
long MapDeviceError(long deviceCode)
{
    for (const auto &pair : s_errorMap)
        if (pair.device == deviceCode)
            return pair.sdk;
    return NET_SDK_ERR_UNKNOWN_DEVICE_CODE;
}
