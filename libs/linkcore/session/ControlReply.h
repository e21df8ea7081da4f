#pragma once
// Waiting for the one answer of a control channel (kind 7).

#include "session/ChannelParams.h"

class CDvrChannel;

// Reply callbacks: StoreResult keeps the answer's result word (when it has
// one) and wakes the waiter; SignalOnly only wakes it.
int ControlStoreResultFunc(CDvrChannel *channel, unsigned char *data, int length, int *result, void *slot);
int ControlSignalOnlyFunc(CDvrChannel *channel, unsigned char *data, int length, int *result, void *slot);

// Waits up to wait_ms for the slot, then closes and releases the channel
// (once closed, no callback touches the slot). 0 for an answer with result
// 100 (or any answer when requireResult is false); -10005 no answer; -11000
// an answer without a result; the mapped device error otherwise.
// wait stands in for the real wait when given.
int AwaitControl(CDvrChannel *channel, receivedata_s &slot, int wait_ms, bool requireResult = true,
                 const ReplyWait &wait = nullptr);
