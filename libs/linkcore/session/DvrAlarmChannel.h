#pragma once
// The alarm subscription of a device (kind 6): every alarm packet becomes a
// 44-byte state for the callback.

#include "session/DvrChannel.h"

#include <atomic>

class CDvrAlarmChannel : public CDvrChannel {
public:
    static constexpr int kStateSize = 44;

    CDvrAlarmChannel(CDvrDevice *device, const afk_alarm_channel_param_s &param);

    // An alarm packet of exactly 60 bytes hands its bytes 16 to 59 to the
    // callback; a packet of any other length is dropped (-1).
    int OnRespond(unsigned char *data, int length) override;
    // Stops delivery, unsubscribes and leaves the alarm slot. False when
    // already closed.
    bool channel_close() override;

private:
    std::atomic<bool> m_active{true};
};
