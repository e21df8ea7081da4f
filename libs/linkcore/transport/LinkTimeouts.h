#pragma once
// Bounds of a device connection that stops taking or completing data, and
// the clock they are measured with. Taken from the environment, read once on
// first use:
//   WD_LINK_SEND_STALL_MS  bytes written to the device that cannot leave for
//                          this long break the connection (default 20,000,
//                          the silence limit of the keep-alive);
//   WD_LINK_FRAME_WAIT_MS  a frame from the device that is not complete this
//                          long after its first byte breaks it (default
//                          15,000: a frame of the largest size over a link of
//                          about 17 KB/s).
// A broken connection is reported as any other disconnect. A value that is
// not a number from 100 to 3,600,000 is ignored (with a line on the standard
// error stream).

#include <cstdint>

struct LinkTimeouts {
    int sendStall_ms = 20000;
    int frameWait_ms = 15000;
};

LinkTimeouts GetLinkTimeouts();
// Tests put bounds of their own in place for connections made afterwards;
// null restores the environment's.
void SetLinkTimeoutsForTest(const LinkTimeouts *timeouts);

// Milliseconds of a monotonic clock; tests may put a clock of their own in
// its place (null restores the real one).
int64_t LinkNowMs();
void SetLinkClockForTest(int64_t (*now)());
