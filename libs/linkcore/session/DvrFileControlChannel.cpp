/*
 * Handles the answer to a file's control request by passing the device's result word to the
 * callback.
 */
#include "session/DvrFileControlChannel.h"

#include "protocol/ByteOrder.h"

CDvrFileControlChannel::CDvrFileControlChannel(CDvrDevice *device, const afk_file_control_param_s &param)
    : CDvrChannel(device, kKindControl)
{
    SetCallback(param.callback, param.user);
}

int CDvrFileControlChannel::OnRespond(unsigned char *data, int length)
{
    CDvrChannel::OnRespond(data, length);
    if (!data || length < 8)
        return -1;
    // The word fills bytes 4 to 7, hence the minimum length of 8.
    int result = static_cast<int>(ReadLe32(data + 4));
    return CallBack(nullptr, 0, &result);
}
