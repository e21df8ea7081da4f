/*
 * Controls one file being downloaded or played back and passes its data to the callback. The
 * requests to start again, seek, change speed and stop go through Send, while pause has a frame of
 * its own. They all depend on m_active, which is true from construction and is cleared by an empty
 * block, channel_close or closePlay. Whichever of the two closing calls clears it sends the stop,
 * so the device gets no second one.
 */
#include "session/DvrDownLoadChannel.h"

#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

#include <ctime>

namespace {

// Actions of a file control request.
enum Action { kStart = 0, kStop = 1, kSeekAction = 2, kFast = 3, kSlow = 4 };

// Reads the fields as UTC through timegm, so no daylight saving shift distorts a difference. Year
// 2024 becomes tm_year 124 and month 3 becomes tm_mon 2.
int64_t Seconds(const NET_SDK_SYSTEM_TIME &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&tm));
}

} // namespace

// Goes through seconds and back: 2023-12-31 23:59:50 plus 20 gives 2024-01-01 00:00:10. Members of
// the structure other than these six keep their values from time.
NET_SDK_SYSTEM_TIME AddSeconds(const NET_SDK_SYSTEM_TIME &time, int64_t seconds)
{
    const time_t at = static_cast<time_t>(Seconds(time) + seconds);
    std::tm tm{};
    gmtime_r(&at, &tm);
    NET_SDK_SYSTEM_TIME out = time;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return out;
}

int64_t SpanSeconds(const NET_SDK_SYSTEM_TIME &start, const NET_SDK_SYSTEM_TIME &end)
{
    return Seconds(end) - Seconds(start);
}

CDvrDownLoadChannel::CDvrDownLoadChannel(CDvrDevice *device, int kind,
                                         const afk_download_channel_param_s &param) :
    CDvrChannel(device, kind), m_param(param)
{
    SetKeys(param.file.channel, 0, -1);
    SetCallback(param.callback, param.user);
}

bool CDvrDownLoadChannel::Send(int action, uint32_t requestId, uint32_t x, uint32_t y,
                               const NET_SDK_FILE_DATA &file)
{
    CDvrDevice *device = Device();
    return device &&
        CDvrDevice::SendFrame(device,
                              CPackSenddata::BuildDownload(device->SessionId(), requestId, action,
                                                           m_param.download, x, y, file));
}

bool CDvrDownLoadChannel::channel_close()
{
    ClearCallback();
    if (m_active.exchange(false))
        Send(kStop, 0, 0, 0, m_param.file);
    // Unlinks even when no stop was due, as after the empty block that ends a file.
    if (Device())
        Device()->removechannel(this);
    return true;
}

// Used by OpenControl to close the file. An inactive channel is left linked, whereas a failed send
// still unlinks it. The callback stays set here, unlike in channel_close.
bool CDvrDownLoadChannel::closePlay(uint32_t requestId)
{
    if (!m_active.exchange(false))
        return false;
    const bool sent = Send(kStop, requestId, 0, 0, m_param.file);
    if (Device())
        Device()->removechannel(this);
    return sent;
}

int CDvrDownLoadChannel::channel_pause(bool pause)
{
    CDvrDevice *device = Device();
    if (!m_active.load() || !device)
        return 0;
    return CDvrDevice::SendFrame(
               device,
               CPackSenddata::BuildDownloadPause(device->SessionId(), m_param.file, pause, m_param.download))
        ? 1
        : 0;
}

int CDvrDownLoadChannel::channel_set_info(int code, void *arg)
{
    if (!m_active.load())
        return 0;
    switch (code) {
    case kInfoStartAgain:
        return Send(kStart, 0, static_cast<uint32_t>(m_param.byTime), m_param.recordType, m_param.file) ? 1
                                                                                                        : 0;
    case kInfoSeek: {
        if (!arg)
            return 0;
        const auto *seek = static_cast<const DownloadSeek *>(arg);
        int64_t offset = seek->value;
        if (seek->byPercent) {
            if (seek->value < 1 || seek->value > 99)
                return -1;
            // The whole span from start to end: a file across midnight too.
            const int64_t span = SpanSeconds(m_param.file.start, m_param.file.end);
            // Multiplied before dividing to keep the precision. From 23:00 to 01:00 the span is
            // 7200 seconds, so 25 percent gives 1800 and a new start of 23:30. An empty or
            // reversed span seeks to the start.
            offset = span > 0 ? span * seek->value / 100 : 0;
        }
        // m_param stays as it was, so a later seek counts from the file's original start again.
        NET_SDK_FILE_DATA file = m_param.file;
        file.start = AddSeconds(file.start, offset);
        return Send(kSeekAction, 0, 0, 0, file) ? 1 : 0;
    }
    case kInfoFaster:
    case kInfoSlower: {
        const int level = arg ? *static_cast<const int *>(arg) : 0;
        return Send(code == kInfoFaster ? kFast : kSlow, 0, static_cast<uint32_t>(level), 0, m_param.file)
            ? 1
            : 0;
    }
    default:
        return 0;
    }
}

// The empty block reaches no callback and leaves the result at -1. The base class gets the packet
// whatever the callback returned.
int CDvrDownLoadChannel::OnRespond(unsigned char *data, int length)
{
    int result = -1;
    if (length == -1)
        result = CallBack(nullptr, -1, nullptr);
    else if (length == 0)
        m_active.store(false);
    else if (length > 0)
        result = CallBack(data, length, nullptr);
    CDvrChannel::OnRespond(data, length);
    return result;
}
