/*
 * Reduces the reply to a configuration write to its four result bytes; without them the callback
 * still runs, with null and 0.
 */
#include "session/DvrConfigChannel.h"

CDvrConfigChannel::CDvrConfigChannel(CDvrDevice *device, const afk_config_channel_param_s &param)
    : CDvrChannel(device, kKindConfig), m_command(param.command), m_subType(param.subType)
{
    SetCallback(param.callback, param.user);
}

int CDvrConfigChannel::OnRespond(unsigned char *data, int length)
{
    CDvrChannel::OnRespond(data, length);
    if (!data || length < 8)
        return CallBack(nullptr, 0, nullptr);
    return CallBack(data + 4, 4, nullptr);
}
