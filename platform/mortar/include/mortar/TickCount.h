#pragma once
// A millisecond tick counter from a monotonic clock; compare ticks by difference.

#include <cstdint>

namespace KQ_LIB {

uint32_t GetTickCountEx();

} // namespace KQ_LIB
