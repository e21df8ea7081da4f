/*
 * Turns method calls into messages for the logic modules and the answers into Qt signals. A
 * request method fills an Inner_Msg, whose general-purpose fields mean something different for
 * each message type, and passes it to Send, which needs m_host to be set. Answers come back
 * through OnLogicMsgAck, which for the screen division updates the data center before it emits.
 * Buffers travel as raw pointers, so the caller has to keep them valid until the answer arrives.
 */
#include "ConfigureHandle.h"

#include "DataCenter.h"
#include "DeviceTypes.h"
#include "LazyInstance.h"
#include "LoginInText.h"

#include <cstring>
#include <string.h>

namespace {

CLazyInstance<CConfigureHandle> g_configureHandle;

// Decoder screen divisions the TV wall shows.
constexpr int kDivisionFour = 4;
constexpr int kDivisionOne = 1;

} // namespace

CConfigureHandle *CConfigureHandle::Instance()
{
    return g_configureHandle.Get([] { return new CConfigureHandle; });
}

void CConfigureHandle::Uninstance()
{
    delete g_configureHandle.Take();
}

Inner_Msg CConfigureHandle::Request(int32_t type, int64_t devId)
{
    Inner_Msg msg;
    msg.type = type;
    msg.kind = LOGIC_MSG_REQUEST;
    msg.devId = devId;
    return msg;
}

// Returns the message's seq as it stands after the host has taken the message by reference, or 0
// when there is no host and nothing was sent.
uint32_t CConfigureHandle::Send(Inner_Msg &msg)
{
    if (!m_host)
        return 0;
    m_host->SendLogicMsg(msg);
    return msg.seq;
}

uint32_t CConfigureHandle::GetDevConfigure(long devId, int channel, long code, void *out, void *in,
                                           unsigned long size)
{
    Inner_Msg msg = Request(MSG_GET_DEV_CONFIG, devId);
    msg.param = channel;
    msg.value = code;
    msg.handle2 = in;
    msg.handle = out;
    // The size rides in a signed 32-bit field. The module widens it back through uint32_t, so a
    // size above 2 GB does not turn negative.
    msg.channel = static_cast<int32_t>(size);
    return Send(msg);
}

uint32_t CConfigureHandle::SetDevConfigure(long devId, int channel, long code, void *record, unsigned long size)
{
    Inner_Msg msg = Request(MSG_SET_DEV_CONFIG, devId);
    msg.param = channel;
    msg.value = code;
    // Here handle is read, not written, so the record must not change until the answer arrives.
    msg.handle = record;
    msg.channel = static_cast<int32_t>(size);
    return Send(msg);
}

void CConfigureHandle::GetChannelName(unsigned long devId)
{
    Inner_Msg msg = Request(MSG_GET_CHANNEL_NAME, static_cast<int64_t>(devId));
    Send(msg);
}

void CConfigureHandle::getDigiChTour(unsigned long devId, unsigned long channel, RQ_DIGI_CH_TOUR_CFG *record)
{
    Inner_Msg msg = Request(MSG_GET_DIGI_CH_TOUR, static_cast<int64_t>(devId));
    // All ones is channel -1: every channel.
    msg.value = static_cast<int64_t>(static_cast<long>(channel));
    // The entry of a single channel lands at that channel's own index, so this has to point to a
    // complete record even when one channel is asked for.
    msg.handle = record;
    Send(msg);
}

void CConfigureHandle::setDigiChTour(unsigned long devId, unsigned long channel, RQ_DIGI_CH_TOUR_CFG *record)
{
    Inner_Msg msg = Request(MSG_SET_DIGI_CH_TOUR, static_cast<int64_t>(devId));
    msg.value = static_cast<int64_t>(static_cast<long>(channel));
    msg.handle = record;
    Send(msg);
}

void CConfigureHandle::DealLinkWall(unsigned long sourceDevId, unsigned int sourceChannel, unsigned long decoderId,
                                    unsigned int decoderChannel)
{
    // Addressed to the decoder, since its configuration is the one that changes; the source is
    // only looked up for its address and login.
    Inner_Msg msg = Request(MSG_SET_LINK_WALL, static_cast<int64_t>(decoderId));
    msg.value = decoderChannel;
    msg.value2 = static_cast<int64_t>(sourceDevId);
    msg.value3 = sourceChannel;
    Send(msg);
}

void CConfigureHandle::getDecorderScreenDiv(unsigned long devId)
{
    Inner_Msg msg = Request(MSG_GET_DECODE_SCREEN_DIV, static_cast<int64_t>(devId));
    Send(msg);
}

void CConfigureHandle::setDecorderScreenDiv(unsigned long devId, int mode, int screen)
{
    Inner_Msg msg = Request(MSG_SET_DECODE_SCREEN_DIV, static_cast<int64_t>(devId));
    // The module tests only for mode 1, which needs a screen from 0 to 31. For other modes it
    // ignores the screen.
    msg.channel = mode;
    msg.param = screen;
    Send(msg);
}

void CConfigureHandle::SendIOControl(long devId, int output, int ioType, bool on)
{
    Inner_Msg msg = Request(MSG_IO_CONTROL, devId);
    msg.param = output;
    msg.value = ioType;
    msg.channel = on ? 1 : 0;
    Send(msg);
}

bool CConfigureHandle::SearchDevices()
{
    IConfigureHost *host = m_host;
    if (!host)
        return false;
    // A notify gets no ack: true means only that the search was handed over. The outcome arrives
    // in MSG_SEARCH_RESULT messages.
    Inner_Msg msg = NewInnerMsg(MSG_SEARCH_DEVICE, LOGIC_MSG_NOTIFY, 0);
    host->SendLogicMsg(msg);
    return true;
}

// Packs two structures into text: the record at the start and the login at kLoginInText. The
// record has to end before that offset, or the login overwrites its tail. The device id is 0
// because the module picks the plug-in from the login instead.
void CConfigureHandle::SendWithLogin(int32_t type, const void *record, size_t size, const LOGININFO &login)
{
    Inner_Msg msg = Request(type, 0);
    std::memcpy(msg.text, record, size);
    std::memcpy(msg.text + kLoginInText, &login, sizeof login);
    Send(msg);
    // The login holds a password. Unlike a memset on a local that is about to go, explicit_bzero
    // is not optimised away.
    explicit_bzero(msg.text, sizeof msg.text);
}

void CConfigureHandle::ChangeDeviceNetInfo(const RQ_NET_CONFIGURE &net, const LOGININFO &login)
{
    SendWithLogin(MSG_SET_DEV_NET_INFO, &net, sizeof net, login);
}

void CConfigureHandle::ChangeOverNetDeviceNetInfo(const RQ_CONFIG_NET_COMMON &net, const LOGININFO &login)
{
    SendWithLogin(MSG_OVERNET_SET_DEV_NET_INFO, &net, sizeof net, login);
}

void CConfigureHandle::deviceLogined(long devId)
{
    getDecorderScreenDiv(static_cast<unsigned long>(devId));
    emit sig_deviceLogined(devId);
}

void CConfigureHandle::LoginDevice(long devId)
{
    if (m_host)
        m_host->LoginDevice(devId);
}

void CConfigureHandle::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    switch (response.type) {
    case MSG_GET_CHANNEL_NAME:
        // The names are in the data center by now and the signal only says so, which is why a
        // failed query emits nothing.
        if (response.result == 0)
            emit sig_RefreshChannelName(static_cast<long>(response.devId));
        break;
    // The module answers these with 1 when they worked.
    case MSG_GET_DIGI_CH_TOUR:
        emit updateDigiChTourCfg(response.result == 1);
        break;
    case MSG_SET_DIGI_CH_TOUR:
        emit digiChTourSeted(response.result == 1);
        break;
    case MSG_SET_LINK_WALL:
    case MSG_GET_DECODE_SCREEN_DIV:
        // Only 0 counts as undivided: param 0 stores 1, while param 1 or 3 stores 4.
        CDataCenter::Instance()->SetDisplaySplit(static_cast<uint64_t>(response.devId),
                                                 response.param != 0 ? kDivisionFour : kDivisionOne);
        emit refreshDecodeScreenDiv(static_cast<ulong>(response.devId));
        break;
    case MSG_IO_CONTROL:
        // Output and switch state come from the request. The state is inverted for the image:
        // switching on put 1 in channel and passes 0, switching off passes 1.
        if (response.result == 0 && m_host) {
            CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(response.devId));
            // The lookup is made when the answer arrives, and the device may be gone by then.
            if (device)
                m_host->SetChannelImage(device->treeItemToken.Load(), request.param,
                                        request.channel == 0 ? 1 : 0, DeviceType::IsIpCamera(device->devType),
                                        true);
        }
        break;
    default:
        break;
    }
}
