#pragma once
// The channel of a download (kind 3) or a playback (kind 19): the file's
// data arrive on the device's shared file connection and go to the
// channel's callback; the channel sends the file's control requests.

#include "session/DvrChannel.h"

#include <atomic>

// channel_set_info codes.
enum DownloadInfoCode { kInfoStartAgain = 0, kInfoSeek = 2, kInfoFaster = 3, kInfoSlower = 4 };

struct DownloadSeek {
    unsigned value = 0;
    bool byPercent = false;
};

class CDvrDownLoadChannel : public CDvrChannel {
public:
    CDvrDownLoadChannel(CDvrDevice *device, int kind, const afk_download_channel_param_s &param);

    // Stops the callback (waiting for a call running on another thread),
    // tells the device to stop when the file is still active and unlinks
    // the channel.
    bool channel_close() override;
    // Sends the pause or resume of the file: 1 sent, 0 not (inactive or
    // not sent).
    int channel_pause(bool pause) override;
    // kInfoStartAgain; kInfoSeek with a DownloadSeek (1 sent, 0 not sent, -1 a
    // percent outside 1..99); kInfoFaster / kInfoSlower with an int level.
    int channel_set_info(int code, void *arg) override;
    // A data block goes to the callback as (channel, data, length, null);
    // the end of the file (length -1, the whole frame) as (channel, null, -1,
    // null); an empty block marks the file inactive.
    int OnRespond(unsigned char *data, int length) override;

    // Sends the stop under a control request's id and unlinks the channel;
    // false when inactive or not sent.
    bool closePlay(uint32_t requestId);

    const NET_SDK_FILE_DATA &File() const { return m_param.file; }
    bool IsDownload() const { return m_param.download != 0; }

private:
    bool Send(int action, uint32_t requestId, uint32_t x, uint32_t y, const NET_SDK_FILE_DATA &file);

    const afk_download_channel_param_s m_param;
    std::atomic<bool> m_active{true};
};

// The start time of a file moved on by seconds, with the calendar's carries.
NET_SDK_SYSTEM_TIME AddSeconds(const NET_SDK_SYSTEM_TIME &time, int64_t seconds);
// Seconds from start to end (negative when end lies before start).
int64_t SpanSeconds(const NET_SDK_SYSTEM_TIME &start, const NET_SDK_SYSTEM_TIME &end);
