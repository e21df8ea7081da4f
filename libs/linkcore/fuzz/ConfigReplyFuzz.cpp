// Feeds arbitrary frames through the conversions of configuration,
// information, ability and user-list replies, as the query channel hands
// them over: every sub-type of the reply's command, both channel forms.

#include "fuzz/ReplyFrameInput.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigRecords.h"
#include "protocol/QueryReplies.h"
#include "protocol/SysInfoReply.h"
#include "protocol/UserRecords.h"

#include <LinkCore.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Entry point called by libFuzzer once per input. The command in the frame header picks the
// converter, so one input exercises one family of replies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReplyFrameInput frame;
    if (!ReadReplyFrameInput(data, size, frame))
        return 0;
    std::vector<uint8_t> record;
    int result = 0;
    switch (frame.header.command) {
    case kCmdConfigReadReply:
        // The sub-type is not taken from the input: one payload is tried against all 110 values,
        // each with channel -1 and channel 0.
        for (uint32_t subType = 0; subType < 110; ++subType)
            for (int channel : {-1, 0})
                ConvertConfigReply(subType, channel, frame.payload, frame.length, record, result);
        break;
    case kCmdChannelNameReadReply:
        ConvertChannelNamesReply(frame.payload, frame.length, record, result);
        break;
    case kCmdAbilityReply:
        for (uint32_t subType = 0; subType < 20; ++subType)
            ConvertAbilityReply(subType, frame.payload, frame.length, record, result);
        break;
    case kCmdDeviceInfoReply:
        for (uint32_t selector = 0; selector < 6; ++selector)
            ConvertSysInfoReply(selector, frame.payload, frame.length, record, result);
        break;
    case kCmdDeviceTimeReply:
    case kCmdDiskControlReply:
    case kCmdDeviceCommandReply:
    case kCmdExtraInfoReply:
        // A reply's command number is its request's plus one, and this converter is given the
        // request's number.
        ConvertFixedReply(static_cast<uint16_t>(frame.header.command - 1), frame.payload, frame.length,
                          record, result);
        break;
    case kCmdRightList + 1:
    case kCmdUserList + 1:
    case kCmdGroupList + 1:
    case kCmdExtraRead1Reply:
    case kCmdExtraRead2Reply: {
        // Handed over as they are; the user lists are then parsed.
        static auto *info = new NET_SDK_USER_MANAGER_INFO;
        // Parsing happens only when the conversion accepted the payload. The same bytes are then
        // read as each of the three list kinds.
        if (ConvertPassThroughReply(frame.payload, frame.length, record, result))
            for (int kind : {kRightList, kGroupList, kUserList})
                ParseListInfo(kind, record.data(), static_cast<int>(record.size()), info);
        break;
    }
    default:
        break;
    }
    return 0;
}
