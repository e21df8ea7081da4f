#pragma once
// A live stream (kind 1): the packets of one channel's sub-connection.

#include "session/DvrChannel.h"

#include <atomic>

class CDvrMediaChannel : public CDvrChannel {
public:
    CDvrMediaChannel(CDvrDevice *device, const afk_media_channel_param_s &param);

    // Hands a stream packet to the callback, if still set; its result.
    int OnRespond(unsigned char *data, int length) override;
    // Stops delivery, asks the device to stop the stream and drops the
    // sub-connection. False when the channel was already closed.
    bool channel_close() override;
    // Asks the device to pause (true) or resume the stream; false when closed
    // or the request could not be sent.
    int channel_pause(bool pause) override;

    uint32_t StreamType() const { return m_streamType; }
    uint32_t Extra() const { return m_extra; }

private:
    uint32_t m_streamType;
    uint32_t m_extra;
    std::atomic<bool> m_active{true};
};
