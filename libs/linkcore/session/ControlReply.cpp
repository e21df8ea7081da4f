/*
 * Turns the single reply of a control channel into a return code: a callback fills the caller's
 * slot and sets its event, and AwaitControl waits on that event, ends the channel and then judges
 * the slot. It uses up the caller's channel reference, so the channel must not be used afterwards.
 */
#include "session/ControlReply.h"

#include "protocol/ErrorMap.h"
#include "session/AnswerWait.h"
#include "session/DvrChannel.h"

#include <LinkCore.h>

int ControlStoreResultFunc(CDvrChannel *, unsigned char *, int, int *result, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    if (result)
        slot->result = *result;
    KQ_LIB::SetEventEx(slot->event);
    return 1;
}

int ControlSignalOnlyFunc(CDvrChannel *, unsigned char *, int, int *, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    slot->result = kDeviceOk;
    KQ_LIB::SetEventEx(slot->event);
    return 1;
}

int AwaitControl(CDvrChannel *channel, receivedata_s &slot, int wait_ms, bool requireResult,
                 const ReplyWait &wait)
{
    CAnswerWait answer(channel, slot.event, wait_ms);
    const int waited = answer.Wait(static_cast<unsigned long>(wait_ms), wait);
    KQ_LIB::ResetEventEx(slot.event);
    channel->channel_close();
    channel->channel_decRef();
    if (waited != 0)
        return NET_SDK_ERR_TIMEOUT;
    if (!requireResult)
        return 0;
    // A reply without a result word leaves the initial -1, which keeps it apart from a refusal.
    if (slot.result == -1)
        return NET_SDK_ERR_NO_RESULT;
    if (slot.result != kDeviceOk)
        return static_cast<int>(MapDeviceError(slot.result));
    return 0;
}
