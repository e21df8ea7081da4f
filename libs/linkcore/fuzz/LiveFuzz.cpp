// Feeds an arbitrary stream through the live frame path: cut into live-data
// frames (command 1412) of a size the first byte chooses, taken by a
// connection's receive buffer, routed by the reply dispatcher to a live
// channel, and delivered to raw and frame callbacks through the frame parser.

#include "protocol/FrameHeader.h"
#include "session/DvrDevice.h"
#include "session/DvrMediaChannel.h"
#include "session/LiveSession.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kChannel = 1;

int Handler(int, int, char *frame, int length, void *device)
{
    return OnOtherPacket(0, 0, frame, length, device);
}

int ToSession(CDvrChannel *, unsigned char *data, int length, int *, void *session)
{
    static_cast<CLiveSession *>(session)->Deliver(data, length);
    return 1;
}

// Where the callbacks put the bytes they read, so the reads stay.
volatile unsigned g_sink;

int Raw(long, long, const unsigned char *data, long length, long)
{
    for (long i = 0; i < length; i += 97)
        g_sink = g_sink + data[i];
    return 0;
}

// Every byte the frame record points at must be readable.
int Frame(long, const NET_SDK_PACKET_INFO_EX *frame, unsigned long)
{
    if (frame->payloadLength < 0 || frame->payload < frame->frame ||
        frame->payload + frame->payloadLength > frame->frame + frame->frameLength)
        __builtin_trap();
    for (unsigned i = 0; i < frame->frameLength; i += 61)
        g_sink = g_sink + frame->frame[i];
    if (frame->frameLength > 0)
        g_sink = g_sink + frame->frame[frame->frameLength - 1];
    return 0;
}

struct Harness {
    Harness()
    {
        DvrDeviceInfo info;
        info.words[1] = 4;
        device = new CDvrDevice(1, info, nullptr, "127.0.0.1", 1, "fuzz", nullptr, nullptr);
        socket.SetCallBack(nullptr, Handler, nullptr, device);
    }
    CDvrDevice *device;
    CTcpCliSocket socket;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    if (size < 1)
        return 0;
    const size_t packet = 256u * (data[0] % 128u + 1u);
    CLiveSession session(1);
    session.AddRaw(Raw, 0);
    session.AddFrame(Frame, 0);
    afk_media_channel_param_s param;
    param.callback = ToSession;
    param.user = &session;
    param.channel = kChannel;
    auto *channel = new CDvrMediaChannel(harness.device, param);
    harness.device->RegisterChannel(channel);

    static std::vector<char> deal(256000);
    for (size_t at = 1; at < size; at += packet) {
        const size_t n = size - at < packet ? size - at : packet;
        DvrFrameHeader header;
        header.channel = kChannel;
        header.command = 1412;
        header.length = static_cast<uint32_t>(n);
        std::vector<char> frame(kFrameHeaderSize + n);
        EncodeFrameHeader(header, reinterpret_cast<uint8_t *>(frame.data()));
        std::copy(data + at, data + at + n, frame.begin() + kFrameHeaderSize);
        harness.socket.onData(0, 0, frame.data(), static_cast<int>(frame.size()), "");
        while (harness.socket.onDealData(0, 0, deal.data(), static_cast<int>(deal.size())) == 0) {
        }
    }
    session.Close();
    // Removes it from the live table; there is no device to tell.
    harness.device->removechannel(channel);
    channel->channel_decRef();
    return 0;
}
