// Feeds arbitrary bytes through what reads device input: the receive buffer of
// a connection, the login reply, the reply dispatcher with a device that has
// channels of every kind, and the device-information conversion.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "protocol/LoginReply.h"
#include "protocol/SysInfoReply.h"
#include "session/ChannelParams.h"
#include "session/DvrControlChannel.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"
#include "session/DvrSearchChannel.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A channel that reads every byte it is given.
class Reader : public CDvrChannel {
public:
    Reader(CDvrDevice *device, int kind, int number, uint32_t requestId, int querySubType)
        : CDvrChannel(device, kind)
    {
        SetKeys(number, requestId, querySubType);
    }
    int OnRespond(unsigned char *data, int length) override
    {
        const int n = length < 0 ? kFrameHeaderSize + static_cast<int>(ReadLe32(data + 16)) : length;
        for (int i = 0; i < n; ++i)
            m_sum += data[i];
        return 1;
    }
    unsigned m_sum = 0;
};

int Handler(int, int, char *frame, int length, void *device)
{
    return OnOtherPacket(0, 0, frame, length, device);
}

// Built once: a device with channels of every kind and a client connection
// that delivers to it. Each run starts from an empty receive buffer.
struct Harness {
    Harness()
    {
        DvrDeviceInfo info;
        info.words[1] = 4;
        device = new CDvrDevice(1, info, nullptr, "127.0.0.1", 1, "fuzz", nullptr, nullptr);
        device->RegisterChannel(new Reader(device, kKindLive, 1, 0, -1));
        device->RegisterChannel(new Reader(device, kKindPlayback, 1, 0, -1));
        device->RegisterChannel(new Reader(device, kKindDownload, 0, 0, -1));
        // Control answers reach a real control channel, as the device only
        // keeps those under that kind: a BMP snapshot gathered over packets.
        afk_control_channel_param_s snapshot;
        snapshot.kind = kControlSnapshot;
        snapshot.snapChannel = -1;
        auto *control = new CDvrControlChannel(device, snapshot);
        control->SetKeys(-1, 0, -1);
        device->RegisterChannel(control);
        device->RegisterChannel(new Reader(device, kKindConfig, -1, 1, -1));
        device->RegisterChannel(new Reader(device, kKindUpgrade, -1, 0, -1));
        device->RegisterChannel(new Reader(device, kKindAlarm, -1, 0, -1));
        device->RegisterChannel(new Reader(device, kKindTalk, -1, 0, -1));
        // Device-information reads of every selector, keyed by request ids 1 to 5.
        for (uint32_t sub = 0; sub < 5; ++sub) {
            afk_search_channel_param_s query;
            query.command = 1020;
            query.configSubType = sub;
            auto *channel = new CDvrSearchChannel(device, query);
            channel->SetKeys(-1, sub + 1, kQueryConfig);
            device->RegisterChannel(channel);
        }
        socket.SetCallBack(nullptr, Handler, nullptr, device);
    }
    CDvrDevice *device;
    CTcpCliSocket socket;
    std::vector<char> lent = std::vector<char>(kFrameSizeLimit);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    if (size > 1 << 20)
        return 0;

    // The input as a byte stream in two uneven chunks.
    harness.socket.Disconnect();
    const size_t third = size / 3;
    const uint8_t *parts[2] = {data, data + third};
    const size_t lengths[2] = {third, size - third};
    for (int p = 0; p < 2; ++p) {
        size_t at = 0;
        while (at < lengths[p]) {
            const int taken = harness.socket.onData(0, 0, reinterpret_cast<const char *>(parts[p] + at),
                                                    static_cast<int>(lengths[p] - at), "");
            while (harness.socket.onDealData(0, 0, harness.lent.data(),
                                             static_cast<int>(harness.lent.size())) == 0) {
            }
            if (taken <= 0)
                break;
            at += static_cast<size_t>(taken);
        }
    }

    // The input as one frame, as a login reply and as device information.
    std::vector<char> frame(data, data + size);
    OnOtherPacket(0, 0, frame.data(), static_cast<int>(frame.size()), harness.device);
    LoginReply reply;
    ParseLoginReply(data, static_cast<int>(size), reply);
    std::vector<uint8_t> record;
    int result = 0;
    for (uint32_t sub = 0; sub < 6; ++sub)
        ConvertSysInfoReply(sub, data, static_cast<int>(size), record, result);
    return 0;
}
