/*
 * Turns alarm packets into fixed-size states for a callback, and ends the subscription in a set
 * order: callback cleared, unsubscribe request sent, slot left.
 */
#include "session/DvrAlarmChannel.h"

#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

namespace {

constexpr int kAlarmPacket = 60;
constexpr int kStateOffset = 16;

} // namespace

CDvrAlarmChannel::CDvrAlarmChannel(CDvrDevice *device, const afk_alarm_channel_param_s &param)
    : CDvrChannel(device, kKindAlarm)
{
    SetCallback(param.callback, param.user);
}

int CDvrAlarmChannel::OnRespond(unsigned char *data, int length)
{
    CDvrChannel::OnRespond(data, length);
    if (!data || length != kAlarmPacket)
        return -1;
    return CallBack(data + kStateOffset, kStateSize, nullptr);
}

bool CDvrAlarmChannel::channel_close()
{
    ClearCallback();
    // The exchange lets one close through, so a second one neither sends nor unlinks again.
    if (!m_active.exchange(false))
        return false;
    CDvrDevice *device = Device();
    CDvrDevice::SendFrame(device, CPackSenddata::BuildGuard(device->SessionId(), false));
    device->removechannel(this);
    return true;
}
