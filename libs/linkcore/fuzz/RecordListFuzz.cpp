// Feeds arbitrary frames through the conversions of record search replies
// (by name, by time), device log pages and remote search replies, and the
// payload as a record file name.

#include "protocol/CommandCodes.h"
#include "protocol/FrameHeader.h"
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
    DvrFrameHeader header;
    if (size > 200000 || !DecodeFrameHeader(data, size, header))
        return 0;
    const uint8_t *payload = data + kFrameHeaderSize;
    const int length = static_cast<int>(size - kFrameHeaderSize);
    int result = 0;
    switch (header.command) {
    case kCmdFindByNameReply: {
        std::vector<NET_SDK_FILE_DATA> files;
        int announced = 0;
        ConvertFindByNameReply(payload, length, files, announced, result);
        break;
    }
    case kCmdFindByTimeReply: {
        auto maps = std::make_unique<NET_SDK_SearchByTimeResult>();
        ConvertFindByTimeReply(payload, length, *maps, result);
        break;
    }
    case kCmdQueryLogReply: {
        auto log = std::make_unique<NET_SDK_LogList>();
        ConvertLogReply(payload, length, *log, result);
        break;
    }
    case kCmdRemoteSearchReply: {
        auto found = std::make_unique<NET_SDK_SearchByRemote_DeviceAll>();
        ConvertRemoteSearchReply(payload, length, *found, result);
        break;
    }
    default: {
        // A name as the device writes it, unterminated as it may come.
        std::vector<char> name(payload, payload + length);
        name.resize(108, '\0');
        MediaFileInfo info;
        getInfo(name.data(), info);
        break;
    }
    }
    return 0;
}
