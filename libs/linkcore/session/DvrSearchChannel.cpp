#include "session/DvrSearchChannel.h"

#include "protocol/CommandCodes.h"
#include "protocol/SysInfoReply.h"

#include <vector>

CDvrSearchChannel::CDvrSearchChannel(CDvrDevice *device, const afk_search_channel_param_s &param)
    : CDvrChannel(device, kKindQuery), m_param(param)
{
    SetCallback(param.callback, param.user);
}

int CDvrSearchChannel::OnRespond(unsigned char *data, int length)
{
    int result = -1;
    if (m_param.querySubType == kQueryConfig && m_param.command == kCmdDeviceInfo)
        result = OnSysInfo(data, length);
    if (result != 0)
        CDvrChannel::OnRespond(data, length);
    return result;
}

int CDvrSearchChannel::OnSysInfo(unsigned char *data, int length)
{
    std::vector<uint8_t> record;
    int deviceResult = -1;
    if (!ConvertSysInfoReply(m_param.configSubType, data, length, record, deviceResult))
        return -1;
    return CallBack(record.data(), static_cast<int>(record.size()), &deviceResult);
}
