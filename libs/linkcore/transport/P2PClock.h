#pragma once
// The clock of the P2P keep-alive and silence rules, in milliseconds of a
// monotonic clock. Tests put a clock of their own in its place.

#include <cstdint>

int64_t P2PNowMs();
// Null restores the real clock.
void SetP2PClockForTest(int64_t (*now)());
