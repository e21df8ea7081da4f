/*
 * Checks each received frame and brings it to whoever waits for it. OnOtherPacket validates the
 * frame and holds a device reference while it is handled. Replies to sub-connection requests and
 * snapshot packets go straight to the device; other commands go through Deliver. Deliver finds the
 * command's row in kRoutes, which names the channel kind, the header field used as key and the
 * query sub-type, and hands the payload to the channel found. Replies keyed by request id are then
 * reported through NoteReply, even when no channel was found.
 */
#include "session/ReplyDispatcher.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ErrorMap.h"
#include "protocol/FrameHeader.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"

namespace {

// Which header field tells apart the channels of one kind; None looks the channel up with key 0.
enum class Key { RequestId, Channel, None };

// The arguments of the channel lookup for one command. querySubType matters for kKindQuery rows;
// the other rows carry 0.
struct Route {
    uint16_t command;
    int kind;
    Key key;
    int querySubType;
};

// Replies that reach a channel; every other command is dropped.
constexpr Route kRoutes[] = {
    // Configuration and ability reads.
    {1021, kKindQuery, Key::RequestId, kQueryConfig},
    {1043, kKindQuery, Key::RequestId, kQueryConfig},
    {1049, kKindQuery, Key::RequestId, kQueryConfig},
    {1361, kKindQuery, Key::RequestId, kQueryConfig},
    {1453, kKindQuery, Key::RequestId, kQueryConfig},
    {1470, kKindQuery, Key::RequestId, kQueryConfig},
    {1471, kKindQuery, Key::RequestId, kQueryConfig},
    {1472, kKindQuery, Key::RequestId, kQueryConfig},
    {1473, kKindQuery, Key::RequestId, kQueryConfig},
    {1474, kKindQuery, Key::RequestId, kQueryConfig},
    {1475, kKindQuery, Key::RequestId, kQueryConfig},
    {1526, kKindQuery, Key::RequestId, kQueryConfig},
    {1543, kKindQuery, Key::RequestId, kQueryConfig},
    {1545, kKindQuery, Key::RequestId, kQueryConfig},
    // Searches.
    {1441, kKindQuery, Key::RequestId, kQueryByName},
    {1443, kKindQuery, Key::RequestId, kQueryLog},
    {1445, kKindQuery, Key::RequestId, kQueryByTime},
    {1701, kKindQuery, Key::RequestId, kQueryRemoteSearch},
    // Configuration writes and device commands.
    {1041, kKindConfig, Key::RequestId, 0},
    {1047, kKindConfig, Key::RequestId, 0},
    {1451, kKindConfig, Key::RequestId, 0},
    {1461, kKindConfig, Key::RequestId, 0},
    {1477, kKindConfig, Key::RequestId, 0},
    {1479, kKindConfig, Key::RequestId, 0},
    {1481, kKindConfig, Key::RequestId, 0},
    {1483, kKindConfig, Key::RequestId, 0},
    {1485, kKindConfig, Key::RequestId, 0},
    {1487, kKindConfig, Key::RequestId, 0},
    {1489, kKindConfig, Key::RequestId, 0},
    {1507, kKindConfig, Key::RequestId, 0},
    {1541, kKindConfig, Key::RequestId, 0},
    {1551, kKindConfig, Key::RequestId, 0},
    {1591, kKindConfig, Key::RequestId, 0},
    {1633, kKindConfig, Key::RequestId, 0},
    // One-shot control requests.
    {1411, kKindControl, Key::RequestId, 0},
    {1421, kKindControl, Key::RequestId, 0},
    {1431, kKindControl, Key::RequestId, 0},
    {1521, kKindControl, Key::RequestId, 0},
    {1563, kKindControl, Key::RequestId, 0},
    {1571, kKindControl, Key::RequestId, 0},
    {1573, kKindControl, Key::RequestId, 0},
    {1575, kKindControl, Key::RequestId, 0},
    {1577, kKindControl, Key::RequestId, 0},
    // Streams and single channels.
    {kCmdLiveData, kKindLive, Key::Channel, 0},
    {kCmdPlaybackData, kKindPlayback, Key::Channel, 0},
    {kCmdDownloadData, kKindDownload, Key::Channel, 0},
    {kCmdTalkDataFromDevice, kKindTalk, Key::None, 0},
    {kCmdAlarmState, kKindAlarm, Key::None, 0},
    {kCmdUpgradeDataReply, kKindUpgrade, Key::None, 0},
    {kCmdUpgradeProgress, kKindUpgrade, Key::None, 0},
};

// Replies that answer a read as well as a write: a query channel with the
// request id is looked for first.
bool AnswersReadsToo(uint16_t command)
{
    // A command listed here needs a row in kRoutes as well: Deliver drops one without a row before
    // it asks this.
    return command == kCmdDeviceCommandReply || command == kCmdDiskControlReply ||
        command == kCmdExtraWriteReply;
}

const Route *RouteOf(uint16_t command)
{
    // The first match wins, so a second row for the same command would never be reached.
    for (const Route &route : kRoutes)
        if (route.command == command)
            return &route;
    return nullptr;
}

void Deliver(CDvrDevice &device, const DvrFrameHeader &header, char *frame, int length)
{
    const Route *route = RouteOf(header.command);
    if (!route)
        return;
    // A 1443 reply with request id 7 is looked up as (kKindQuery, 7, kQueryLog), a kCmdLiveData
    // frame of channel 3 as (kKindLive, 3, 0).
    const uint32_t key = route->key == Key::RequestId ? header.requestId
                         : route->key == Key::Channel ? header.channel
                                                      : 0;
    CDvrChannel *channel = nullptr;
    if (AnswersReadsToo(header.command))
        channel = device.GetChannel(kKindQuery, key, kQueryConfig);
    if (!channel)
        channel = device.GetChannel(route->kind, key, static_cast<uint32_t>(route->querySubType));
    if (channel) {
        // Normally the channel sees the payload alone. length is at least the header size here, so
        // an empty payload gives 0 and never collides with the -1 that marks a whole frame.
        auto *bytes = reinterpret_cast<unsigned char *>(frame);
        // Playback and download frames with a sub-type go to the channel whole.
        if ((header.command == kCmdPlaybackData || header.command == kCmdDownloadData) &&
            header.subType != 0)
            channel->OnRespond(bytes, -1);
        else
            channel->OnRespond(bytes + kFrameHeaderSize, length - kFrameHeaderSize);
        // Gives back the reference that came with GetChannel, and only after OnRespond has
        // finished with the channel.
        channel->channel_decRef();
    }
    // An answer whose caller gave up counts, whether its channel is still
    // open or not; noted after the delivery (see NoteReply).
    if (route->key == Key::RequestId) {
        // The command alone does not tell whether a read or a write was asked, so the reply is
        // noted under both kinds.
        if (AnswersReadsToo(header.command))
            device.NoteReply(kKindQuery, key);
        device.NoteReply(route->kind, key);
    }
}

} // namespace

int OnOtherPacket(int, int, char *frame, int length, void *device)
{
    // The length is tested before the first byte is read. The cast matters where char is signed:
    // 0xFF would otherwise compare as -1 and no frame would match.
    if (!frame || length < kFrameHeaderSize || static_cast<uint8_t>(frame[0]) != kFrameStart ||
        !device)
        return -1;
    DvrFrameHeader header;
    DecodeFrameHeader(reinterpret_cast<const uint8_t *>(frame), static_cast<size_t>(length), header);
    // The length field counts the payload without the header: a frame with 8 payload bytes must
    // say 8.
    if (header.length != static_cast<uint32_t>(length - kFrameHeaderSize))
        return -1;
    auto *dev = static_cast<CDvrDevice *>(device);
    // From here on each path has to reach device_DecRef below, so the cases leave by break and not
    // by return.
    if (!dev->device_AddRef())
        return -1;
    const auto *payload = reinterpret_cast<const uint8_t *>(frame + kFrameHeaderSize);
    switch (header.command) {
    case kCmdSubLiveReply:
    case kCmdSubDownloadReply:
        // The result is the second word; a reply too short to hold it is dropped.
        if (header.length >= 8) {
            // Stored before the event is set, so that a waiter woken by it finds the result in
            // place.
            dev->SetSubConnResult(static_cast<int>(ReadLe32(payload + 4)));
            KQ_LIB::SetEventEx(dev->ReplyEvent());
        }
        break;
    case kCmdSubTalkReply:
        // Only a 16-byte payload is read for a result, from its second word; any other length
        // counts as kDeviceOk. The waiter is woken in both cases.
        dev->SetTalkResult(header.length == 16 ? static_cast<int>(ReadLe32(payload + 4)) : kDeviceOk);
        KQ_LIB::SetEventEx(dev->ReplyEvent());
        break;
    case kCmdSnapshotData:
        // Snapshot packets bypass the routes: the device sorts them by request id, and no
        // NoteReply follows here.
        dev->DeliverSnapshotPacket(header.requestId, reinterpret_cast<unsigned char *>(frame) + kFrameHeaderSize,
                                   length - kFrameHeaderSize);
        break;
    default:
        Deliver(*dev, header, frame, length);
        break;
    }
    dev->device_DecRef();
    return 1;
}

int OnDisconnect(int object, int conn, void *device)
{
    return CDvrDevice::OnDisconnect(object, conn, device);
}
