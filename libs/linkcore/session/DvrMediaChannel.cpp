/*
 * Passes the packets of one live stream to the callback and sends the monitor requests that pause,
 * resume and stop it. The start is not sent here: CDvrDevice::OpenLive claims the sub-connection
 * before it creates the channel. Closing clears the callback, sends the stop and then unlinks the
 * channel from the device.
 */
#include "session/DvrMediaChannel.h"

#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

namespace {

enum MonitorAction : uint32_t { kMonitorStart = 0, kMonitorStop = 1, kMonitorPause = 3, kMonitorResume = 4 };

} // namespace

CDvrMediaChannel::CDvrMediaChannel(CDvrDevice *device, const afk_media_channel_param_s &param)
    : CDvrChannel(device, kKindLive), m_streamType(param.streamType), m_extra(param.extra)
{
    SetKeys(param.channel, 0, -1);
    SetCallback(param.callback, param.user);
}

int CDvrMediaChannel::OnRespond(unsigned char *data, int length)
{
    const int result = CallBack(data, length, nullptr);
    // A callback result of 0 ends the handling here; otherwise the base class gets the packet too.
    if (result != 0)
        CDvrChannel::OnRespond(data, length);
    return result;
}

bool CDvrMediaChannel::channel_close()
{
    ClearCallback();
    // The exchange lets a single caller go on, so two closes at once send one stop and unlink
    // once.
    if (!m_active.exchange(false))
        return false;
    CDvrDevice *device = Device();
    // The device stops on the request, or at the latest when the
    // sub-connection goes: a request that cannot be sent does not keep the
    // channel open.
    CDvrDevice::SendFrame(device,
                          CPackSenddata::BuildMonitor(device->SessionId(), 0,
                                                      static_cast<uint32_t>(ChannelNumber()), m_streamType,
                                                      m_extra, kMonitorStop));
    device->removechannel(this);
    return true;
}

int CDvrMediaChannel::channel_pause(bool pause)
{
    if (!m_active.load())
        return 0;
    CDvrDevice *device = Device();
    const Frame request = CPackSenddata::BuildMonitor(device->SessionId(), 0,
                                                      static_cast<uint32_t>(ChannelNumber()),
                                                      m_streamType, m_extra, pause ? kMonitorPause : kMonitorResume);
    return CDvrDevice::SendFrame(device, request) ? 1 : 0;
}
