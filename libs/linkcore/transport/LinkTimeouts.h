#pragma once
// Bounds of a device connection that stops taking or completing data, and
// the clock they are measured with. Taken from the environment:
//   WD_LINK_SEND_STALL_MS  bytes written to the device that cannot leave for
//                          this long break the connection (default 20,000,
//                          the silence limit of the keep-alive);
//   WD_LINK_FRAME_WAIT_MS  a frame from the device that is not complete this
//                          long after its first byte breaks it (default
//                          15,000: a frame of the largest size over a link of
//                          about 17 KB/s);
//   WD_LINK_ANSWER_SILENCE_MS  a device that answers nothing for this long
//                          while it owes the answer to a request breaks it
//                          (default 30,000: longer than the longest wait of
//                          one request, 20 s for a download's record search;
//                          a caller that waits longer gives the device that
//                          long). A request given up on stays owed until the
//                          device answers another caller, the check or that
//                          request (late: the reply under its request id),
//                          and the device is asked a read that changes
//                          nothing, one check at a time; bytes, keep-alives,
//                          stream frames and replies to nothing asked are no
//                          answer.
// A broken connection is reported as any other disconnect. A value that is
// not a number from 100 to 3,600,000 is ignored (with a line on the standard
// error stream, once).

#include <cstdint>

struct LinkTimeouts {
    int sendStall_ms = 20000;
    int frameWait_ms = 15000;
    int answerSilence_ms = 30000;
};

// The environment is read at every call, so that a setting made before a
// connection is made holds for it.
LinkTimeouts GetLinkTimeouts();
// Tests put bounds of their own in place for connections made afterwards;
// null restores the environment's.
void SetLinkTimeoutsForTest(const LinkTimeouts *timeouts);

// Milliseconds of a monotonic clock, the one the connection's checks are
// timed with (CvNowMs); tests may put a clock of their own in its place for
// both (null restores the real one).
int64_t LinkNowMs();
void SetLinkClockForTest(int64_t (*now)());
