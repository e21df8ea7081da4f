/*
 * Turns the raw reply to a query into a library record and hands it to the callback with the
 * device's result. OnRespond picks the converter by querySubType; configuration reads go on to
 * OnConfigRead, which picks by command. The records are locals of these functions, so the pointer
 * given to the callback is good only during the call.
 */
#include "session/DvrSearchChannel.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigRecords.h"
#include "protocol/QueryReplies.h"
#include "protocol/SysInfoReply.h"

#include <cstring>
#include <vector>

CDvrSearchChannel::CDvrSearchChannel(CDvrDevice *device, const afk_search_channel_param_s &param)
    : CDvrChannel(device, kKindQuery), m_param(param)
{
    SetCallback(param.callback, param.user);
}

int CDvrSearchChannel::OnRespond(unsigned char *data, int length)
{
    std::vector<uint8_t> record;
    int deviceResult = -1;
    int result = -1;
    switch (m_param.querySubType) {
    case kQueryConfig:
        result = OnConfigRead(data, length);
        break;
    case kQueryByName: {
        std::vector<NET_SDK_FILE_DATA> files;
        int announced = 0;
        ConvertFindByNameReply(data, length, files, announced, deviceResult);
        // The record has a 4-byte count in front of the files. A reply without files still reaches
        // the callback, as four zero bytes.
        record.assign(4 + files.size() * sizeof(NET_SDK_FILE_DATA), 0);
        // Counts the files converted from this reply; the number in announced is not handed on.
        WriteLe32(record.data(), static_cast<uint32_t>(files.size()));
        if (!files.empty())
            std::memcpy(record.data() + 4, files.data(), files.size() * sizeof(NET_SDK_FILE_DATA));
        result = CallBack(record.data(), static_cast<int>(record.size()), &deviceResult);
        break;
    }
    case kQueryByTime: {
        NET_SDK_SearchByTimeResult maps;
        ConvertFindByTimeReply(data, length, maps, deviceResult);
        result = CallBack(reinterpret_cast<unsigned char *>(&maps), sizeof maps, &deviceResult);
        break;
    }
    case kQueryLog: {
        NET_SDK_LogList log;
        ConvertLogReply(data, length, log, deviceResult);
        result = CallBack(reinterpret_cast<unsigned char *>(&log), sizeof log, &deviceResult);
        break;
    }
    case kQueryRemoteSearch: {
        NET_SDK_SearchByRemote_DeviceAll found;
        ConvertRemoteSearchReply(data, length, found, deviceResult);
        result = CallBack(reinterpret_cast<unsigned char *>(&found), sizeof found, &deviceResult);
        break;
    }
    // An unknown query type reaches no callback and keeps the result -1.
    default:
        break;
    }
    // The base class gets the raw reply, not the converted record, and only when the callback did
    // not return 0.
    if (result != 0)
        CDvrChannel::OnRespond(data, length);
    return result;
}

int CDvrSearchChannel::OnConfigRead(unsigned char *data, int length)
{
    std::vector<uint8_t> record;
    int deviceResult = -1;
    bool taken;
    switch (m_param.command) {
    case kCmdDeviceInfo:
        taken = ConvertSysInfoReply(m_param.configSubType, data, length, record, deviceResult);
        break;
    case kCmdConfigRead:
        taken =
            ConvertConfigReply(m_param.configSubType, m_param.channel, data, length, record, deviceResult);
        break;
    case kCmdChannelNameRead:
        ConvertChannelNamesReply(data, length, record, deviceResult);
        // Channel names cannot be refused: the callback runs whatever the converter made of the
        // reply, with deviceResult to judge by.
        taken = true;
        break;
    case kCmdAbility:
        taken = ConvertAbilityReply(m_param.configSubType, data, length, record, deviceResult);
        break;
    case kCmdDeviceTime:
    case kCmdDiskControl:
    case kCmdDeviceCommand:
    case kCmdExtraInfo:
        // One converter serves these four commands, so it needs the command itself to tell their
        // layouts apart.
        taken = ConvertFixedReply(m_param.command, data, length, record, deviceResult);
        break;
    case kCmdRightList:
    case kCmdUserList:
    case kCmdGroupList:
    case kCmdExtraRead1:
    case kCmdExtraRead2:
        taken = ConvertPassThroughReply(data, length, record, deviceResult);
        break;
    default:
        taken = false;
        break;
    }
    if (!taken)
        return -1;
    // A reply that was taken but gave an empty record still arrives, with length 0 and the
    // device's result.
    return CallBack(record.data(), static_cast<int>(record.size()), &deviceResult);
}
