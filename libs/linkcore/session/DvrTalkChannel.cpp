/*
 * Carries voice talk: device audio goes to the callback, and the caller's blocks go out through
 * channel_set_info. Audio is sent on the talk sub-connection that CDvrDevice::OpenTalk claimed,
 * while the request to end the talk goes through SendFrame. Once m_active is cleared by the close,
 * no more blocks are sent.
 */
#include "session/DvrTalkChannel.h"

#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

CDvrTalkChannel::CDvrTalkChannel(CDvrDevice *device, const afk_talk_channel_param_s &param)
    : CDvrChannel(device, kKindTalk)
{
    SetKeys(param.channel, 0, -1);
    SetCallback(param.callback, param.user);
}

int CDvrTalkChannel::OnRespond(unsigned char *data, int length)
{
    const int result = CallBack(data, length, nullptr);
    if (result != 0)
        CDvrChannel::OnRespond(data, length);
    return result;
}

bool CDvrTalkChannel::channel_close()
{
    ClearCallback();
    // Only the first close passes, so the end request and the unlinking happen once.
    if (!m_active.exchange(false))
        return false;
    CDvrDevice *device = Device();
    CDvrDevice::SendFrame(device,
                          CPackSenddata::BuildTalkRequest(device->SessionId(), 0,
                                                          static_cast<uint32_t>(ChannelNumber()), false,
                                                          device->TalkFormat()));
    device->removechannel(this);
    return true;
}

int CDvrTalkChannel::channel_set_info(int, void *info)
{
    const auto *block = static_cast<const AudioBlock *>(info);
    if (!block || !m_active.load())
        return 0;
    CDvrDevice *device = Device();
    const Frame frame = CPackSenddata::BuildTalkData(device->SessionId(), 0, block->data, block->length);
    // Gives 0 as well when the device no longer holds a talk connection.
    return device->SendOnTalkConnection(frame) ? 1 : 0;
}
