#pragma once
// LAN search by broadcast into the plug-in's search records.

#include <KQSDK.h>

#include <cstdint>

namespace kq {

bool SearchDevice(int32_t family, Qon_DevSearchInfo *results, int32_t *count, uint64_t wait_ms);

} // namespace kq
