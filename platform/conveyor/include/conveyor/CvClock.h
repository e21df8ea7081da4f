#pragma once
// The clock a client connection times its checks with (CvTCPClient::
// SetCheckPeriod): milliseconds of a monotonic clock. Tests may put a clock
// of their own in its place (null restores the real one); waits on the
// sockets themselves (connect, send time-outs) keep the real clock.

#include <cstdint>

int64_t CvNowMs();
void CvSetClockForTest(int64_t (*now)());
