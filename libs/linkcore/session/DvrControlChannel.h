#pragma once
// A one-shot control request (kind 7): live start, file start and stop
// (download, playback), upgrade start, PTZ, talk start, snapshot, serial read
// and write, key frame. The device answers with the request id plus one.

#include "request/PackSenddata.h"
#include "session/DvrChannel.h"

class CDvrControlChannel : public CDvrChannel {
public:
    CDvrControlChannel(CDvrDevice *device, const afk_control_channel_param_s &param);

    // The request of the channel's kind under the given request id; empty for
    // a kind this library does not send.
    static Frame BuildRequest(CDvrDevice &device, const afk_control_channel_param_s &param,
                              uint32_t requestId);

    // Hands the answer to the callback by kind: the result word at payload
    // offset 4 (live, file, upgrade, serial write); every answer as accepted (talk);
    // the data behind the 16-byte head (serial read, refused when shorter than
    // the head; key frame); the payload itself (snapshot).
    int OnRespond(unsigned char *data, int length) override;
    // One packet of a BMP snapshot gathered over several packets; an empty
    // packet is the last one.
    int OnSnapshotPacket(unsigned char *data, int length);

    int ControlKind() const { return m_kind; }
    // A BMP snapshot (channel -1 or -2), gathered over several packets.
    bool IsMultiPacketSnapshot() const { return m_kind == kControlSnapshot && m_snapChannel < 0; }

private:
    int m_kind;
    int m_snapChannel;
};
