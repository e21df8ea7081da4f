#include "session/DeviceConfig.h"

#include "protocol/ByteOrder.h"
#include "protocol/ErrorMap.h"
#include "session/ChannelParams.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"

#include <LinkCore.h>

#include <cstring>

namespace {

// Waits for the slot, then closes the channel: once closed, no callback can
// touch the slot any more.
int AwaitReply(CDvrChannel *channel, receivedata_s &slot, int wait_ms)
{
    const int waited = KQ_LIB::WaitForSingleObjectEx(slot.event, static_cast<unsigned long>(wait_ms));
    KQ_LIB::ResetEventEx(slot.event);
    const bool closed = channel->channel_close();
    channel->channel_decRef();
    if (!closed)
        return NET_SDK_ERR_CLOSE_CHANNEL;
    if (waited != 0)
        return NET_SDK_ERR_TIMEOUT;
    if (slot.result == -1)
        return NET_SDK_ERR_NO_RESULT;
    if (slot.result != kDeviceOk)
        return static_cast<int>(MapDeviceError(slot.result));
    return slot.tooLong ? NET_SDK_ERR_INVALID_ARG : 0;
}

} // namespace

int Cdeviceconfig::QueryConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                               unsigned char *buffer, uint32_t length, int *returnedLength,
                               bool wait, int wait_ms)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!buffer || !returnedLength)
        return NET_SDK_ERR_INVALID_ARG;
    *returnedLength = 0;
    receivedata_s slot;
    slot.buffer = buffer;
    slot.capacity = length;
    slot.returnedLength = returnedLength;
    afk_search_channel_param_s param;
    param.callback = QueryConfigFunc;
    param.user = wait ? &slot : nullptr;
    param.channel = channel;
    param.querySubType = kQueryConfig;
    param.command = command;
    param.configSubType = subType;
    CDvrChannel *opened = device->device_open_channel(kKindQuery, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    if (!wait) {
        // Nobody waits for the reply: the channel has nothing left to do.
        opened->channel_close();
        opened->channel_decRef();
        return 0;
    }
    return AwaitReply(opened, slot, wait_ms);
}

int Cdeviceconfig::SetupConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                               const uint8_t *data, uint32_t length, int wait_ms)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if ((!data || length == 0) && command != 1632)
        return NET_SDK_ERR_INVALID_ARG;
    receivedata_s slot;
    afk_config_channel_param_s param;
    param.callback = SetupConfigFunc;
    param.user = &slot;
    param.channel = channel;
    param.command = command;
    param.subType = subType;
    param.data = data;
    param.length = data ? length : 0;
    CDvrChannel *opened = device->device_open_channel(kKindConfig, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    return AwaitReply(opened, slot, wait_ms);
}

int Cdeviceconfig::QueryConfigFunc(CDvrChannel *, unsigned char *data, int length, int *result, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    slot->result = result ? *result : -1;
    int taken = -1;
    if (slot->buffer && data && length >= 0 && static_cast<uint32_t>(length) <= slot->capacity) {
        if (slot->returnedLength)
            *slot->returnedLength = length;
        std::memcpy(slot->buffer, data, static_cast<size_t>(length));
        taken = 1;
    } else if (length > 0) {
        slot->tooLong = true;
    }
    KQ_LIB::SetEventEx(slot->event);
    return taken;
}

int Cdeviceconfig::SetupConfigFunc(CDvrChannel *, unsigned char *data, int length, int *, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    if (data && length >= 4)
        slot->result = static_cast<int>(ReadLe32(data));
    KQ_LIB::SetEventEx(slot->event);
    return 1;
}
