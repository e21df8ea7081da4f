/*
 * Builds the frame of a one-shot control request by its kind, and reads the device's answer by
 * that same kind later. Building needs no channel object: it takes everything from the parameters,
 * whose value words mean something different for each kind. The channel itself keeps the kind, the
 * snapshot channel and the callback, which is enough to decide whether an answer is passed on as a
 * result, as data or as nothing.
 */
#include "session/DvrControlChannel.h"

#include "protocol/ByteOrder.h"
#include "protocol/ErrorMap.h"
#include "session/DvrDevice.h"

namespace {

constexpr int kAnswerHead = 16;

} // namespace

CDvrControlChannel::CDvrControlChannel(CDvrDevice *device, const afk_control_channel_param_s &param)
    : CDvrChannel(device, kKindControl), m_kind(param.kind),
      m_snapChannel(param.kind == kControlSnapshot ? param.snapChannel : 0)
{
    SetCallback(param.callback, param.user);
}

Frame CDvrControlChannel::BuildRequest(CDvrDevice &device, const afk_control_channel_param_s &param,
                                       uint32_t requestId)
{
    const uint32_t session = device.SessionId();
    const uint32_t channel = static_cast<uint32_t>(param.channel);
    const uint32_t *v = param.value;
    switch (param.kind) {
    case kControlLive:
        return CPackSenddata::BuildMonitor(session, requestId, channel, v[0], v[1], 0);
    case kControlFile:
        return CPackSenddata::BuildDownload(session, requestId, param.fileAction, param.download,
                                            static_cast<uint32_t>(param.byTime), param.recordType,
                                            param.file);
    case kControlUpgrade:
        return CPackSenddata::BuildUpgrade(session, requestId, v[0], true);
    case kControlPtz:
        return CPackSenddata::BuildPtz(session, requestId, v[0], channel, v[1], v[2], v[3], param.stop);
    case kControlTalk:
        return CPackSenddata::BuildTalkRequest(session, requestId, channel, true, device.TalkFormat());
    case kControlSnapshot:
        return CPackSenddata::BuildSnapRequest(session, requestId, param.snapChannel);
    case kControlSerialReadPort1:
    case kControlSerialRead:
        return CPackSenddata::BuildSerialRead(session, requestId, param.kind, v[0]);
    case kControlSerialWritePort1:
    case kControlSerialWrite:
        return CPackSenddata::BuildSerialWrite(session, requestId, param.kind, param.data, param.length);
    case kControlKeyFrame:
        return CPackSenddata::BuildMakeIFrame(session, requestId, static_cast<uint8_t>(channel),
                                              static_cast<uint8_t>(v[0]));
    default:
        return {};
    }
}

int CDvrControlChannel::OnRespond(unsigned char *data, int length)
{
    CDvrChannel::OnRespond(data, length);
    // A whole frame, delivered with length -1, ends here, so the length checks below deal with 0
    // and up.
    if (!data || length < 0)
        return -1;
    switch (m_kind) {
    case kControlTalk: {
        // The result is a local variable: the callback may use the pointer only while it runs.
        int accepted = kDeviceOk;
        return CallBack(nullptr, 0, &accepted);
    }
    case kControlSnapshot:
        return IsMultiPacketSnapshot() ? OnSnapshotPacket(data, length) : CallBack(data, length, nullptr);
    case kControlSerialReadPort1:
    case kControlSerialRead:
        if (length < kAnswerHead)
            return -1;
        return CallBack(data + kAnswerHead, length - kAnswerHead, nullptr);
    case kControlKeyFrame:
        // Unlike a short serial read, a short key frame answer still reaches the callback, as no
        // data. An answer of 20 bytes hands over 4, one of exactly 16 a length of 0.
        return length < kAnswerHead ? CallBack(nullptr, 0, nullptr)
                                    : CallBack(data + kAnswerHead, length - kAnswerHead, nullptr);
    default: {
        // The result word fills bytes 4 to 7, so 8 bytes are the least that hold it.
        if (length < 8)
            return CallBack(nullptr, 0, nullptr);
        int result = static_cast<int>(ReadLe32(data + 4));
        return CallBack(nullptr, 0, &result);
    }
    }
}

int CDvrControlChannel::OnSnapshotPacket(unsigned char *data, int length)
{
    if (!data || length < 0)
        return -1;
    // The result pointer carries the end mark here: 1 with the empty packet, 0 with each packet
    // that has data.
    int last = length == 0 ? 1 : 0;
    return CallBack(data, length, &last);
}
