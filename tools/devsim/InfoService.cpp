#include "InfoService.h"

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

constexpr size_t kDeviceInfoSize = 396;

// Bytes of data behind the result block for each selector this device knows;
// the device has no wireless and no OEM text, so those blocks are zero (a
// zero count where the block is a list).
size_t InfoSize(uint32_t selector)
{
    switch (selector) {
    case 0: return kDeviceInfoSize;
    case 2: return 276;
    case 3: return 4484;   // wireless access points: count and 32 entries
    case 4: return 388;    // OEM information
    default: return 0;
    }
}

}  // namespace

std::string CInfoService::DeviceInfoBlock() const
{
    const SDeviceConfig &config = m_device.Config();
    std::string block(kDeviceInfoSize, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&block[0]);
    WriteFixedText(p, 64, config.firmware);
    // Build time: year, month, day, spare, hour, minute, second, spare.
    const uint32_t built[8] = {uint32_t(config.buildDate[0]), uint32_t(config.buildDate[1]),
                               uint32_t(config.buildDate[2]), 0, 9, 30, 0, 0};
    for (int i = 0; i < 8; ++i)
        WriteU32(p + 192 + 4 * i, built[i]);
    WriteFixedText(p + 224, 64, config.serial);
    WriteU32(p + 288, m_device.AnalogChannels());
    WriteU32(p + 296, uint32_t(config.alarmIn));
    WriteU32(p + 300, uint32_t(config.alarmOut));
    WriteU32(p + 312, uint32_t(config.type));
    WriteU32(p + 316, uint32_t(config.channels));
    WriteU32(p + 324, m_device.DigitalChannels());
    WriteFixedText(p + 332, 64, "device simulator");
    return block;
}

bool CInfoService::Handle(CSimConnection &conn, const SFrame &frame)
{
    if (frame.header.command != cmd::kDeviceInfo)
        return false;
    uint32_t selector = 0, channel = 0;
    if (!CSimDevice::ReadPreamble(conn, frame, selector, channel))
        return true;
    const uint32_t session = frame.header.session;
    std::string payload;
    if (selector == 0) {
        payload = CSimDevice::ResultBlock(session, kResultOk) + DeviceInfoBlock();
    } else if (size_t size = InfoSize(selector)) {
        payload = CSimDevice::ResultBlock(session, kResultOk) + std::string(size, '\0');
    } else {
        payload = CSimDevice::ResultBlock(session, kResultFailed);
    }
    conn.Send(CSimDevice::Reply(frame, cmd::kDeviceInfoReply, payload));
    return true;
}

}  // namespace devsim
