#pragma once
// Time values (seconds since 1970) to and from the device's calendar times,
// in the computer's local time zone.

#include <LinkCore.h>

#include <cstdint>

namespace kq {

void LongToNetSDKTime(int64_t seconds, NET_SDK_TIME *out);
void LongToNetSDKSystemTime(int64_t seconds, NET_SDK_SYSTEM_TIME *out);
int64_t NetSDKSystemTimeToLong(const NET_SDK_SYSTEM_TIME &time);

} // namespace kq
