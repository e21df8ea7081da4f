#pragma once
// Configuration codes of the application to libLinkCore's configuration
// ids, device controls and searches, with the record conversions.

#include <cstdint>

class CSDKKQConnect;

namespace kq {

bool GetConfig(CSDKKQConnect &adapter, int64_t login, int64_t code, int32_t channel, void *in, void *out,
               int32_t wait_ms, uint64_t outSize, bool passThrough);
bool SetConfig(CSDKKQConnect &adapter, int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
               bool passThrough);

} // namespace kq
