// Feeds arbitrary frames through the conversions of record search replies
// (by name, by time), device log pages and remote search replies, and the
// payload as a record file name.

#include "fuzz/ReplyFrameInput.h"
#include "protocol/CommandCodes.h"
#include "protocol/QueryReplies.h"
#include "protocol/RecordFileName.h"

#include <LinkCore.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReplyFrameInput frame;
    if (!ReadReplyFrameInput(data, size, frame))
        return 0;
    int result = 0;
    switch (frame.header.command) {
    case kCmdFindByNameReply: {
        std::vector<NET_SDK_FILE_DATA> files;
        int announced = 0;
        ConvertFindByNameReply(frame.payload, frame.length, files, announced, result);
        break;
    }
    case kCmdFindByTimeReply: {
        auto maps = std::make_unique<NET_SDK_SearchByTimeResult>();
        ConvertFindByTimeReply(frame.payload, frame.length, *maps, result);
        break;
    }
    case kCmdQueryLogReply: {
        auto log = std::make_unique<NET_SDK_LogList>();
        ConvertLogReply(frame.payload, frame.length, *log, result);
        break;
    }
    case kCmdRemoteSearchReply: {
        auto found = std::make_unique<NET_SDK_SearchByRemote_DeviceAll>();
        ConvertRemoteSearchReply(frame.payload, frame.length, *found, result);
        break;
    }
    default: {
        // A name as the device writes it, unterminated as it may come.
        std::vector<char> name(frame.payload, frame.payload + frame.length);
        name.resize(108, '\0');
        MediaFileInfo info;
        getInfo(name.data(), info);
        break;
    }
    }
    return 0;
}
