#pragma once
// Voice talk (kind 11): audio both ways over the device's talk sub-connection.

#include "session/DvrChannel.h"

#include <atomic>

class CDvrTalkChannel : public CDvrChannel {
public:
    CDvrTalkChannel(CDvrDevice *device, const afk_talk_channel_param_s &param);

    // Device audio to the callback, if still set; its result.
    int OnRespond(unsigned char *data, int length) override;
    // Stops delivery, asks the device to end the talk and drops the talk
    // sub-connection. False when already closed.
    bool channel_close() override;
    // Sends one block of audio ({data, length} in info) framed as talk data.
    // 1 when the connection took it, 0 otherwise.
    int channel_set_info(int code, void *info) override;

    struct AudioBlock {
        const uint8_t *data;
        int length;
    };

private:
    std::atomic<bool> m_active{true};
};
