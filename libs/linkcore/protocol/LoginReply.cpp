/*
 * Checks a captured login frame and extracts its fields, turning each failure into an SDK error.
 */
#include "protocol/LoginReply.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ErrorMap.h"
#include "protocol/FrameHeader.h"

#include <LinkCore.h>

int ParseLoginReply(const uint8_t *frame, int frameLength, LoginReply &reply)
{
    DvrFrameHeader header;
    if (!frame || frameLength < kFrameHeaderSize ||
        !DecodeFrameHeader(frame, static_cast<size_t>(frameLength), header) ||
        header.command != kCmdLoginReply ||
        header.length != static_cast<uint32_t>(frameLength - kFrameHeaderSize))
        return NET_SDK_ERR_TIMEOUT;
    const uint8_t *payload = frame + kFrameHeaderSize;
    // Twelve bytes are enough to reach the result at offset 8, so a short refusal still yields its
    // mapped error. The full 24 are required only after acceptance.
    if (header.length < 12)
        return NET_SDK_ERR_NO_RESULT;
    // Stored before the test, so a refused login leaves the device's code in reply while the other
    // fields stay untouched.
    reply.result = ReadLe32(payload + 8);
    if (reply.result != kDeviceOk)
        return static_cast<int>(MapDeviceError(reply.result));
    if (header.length < 24)
        return NET_SDK_ERR_NO_RESULT;
    reply.channels = ReadLe32(payload);
    reply.information = ReadLe32(payload + 12);
    reply.session = ReadLe32(payload + 16);
    reply.extraChannels = ReadLe32(payload + 20);
    return 0;
}
