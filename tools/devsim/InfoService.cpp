/*
 * Answers device information reads with zero-filled blocks of fixed size, their fields placed by
 * byte offset. Handle chooses the block by selector and puts a result block in front of it; a
 * selector with no data gets a failed result alone. Command edits the set of refused selectors,
 * which Handle consults before anything else about the selector, so a refusal lasts until it is
 * lifted.
 */
#include "InfoService.h"

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

constexpr size_t kDeviceInfoSize = 396;
// Wireless access points: the count found and 32 entries of 140 bytes.
constexpr size_t kApEntries = 32;
constexpr size_t kApEntrySize = 140;
// 4 + 32 * 140 = 4484 bytes, sent in full however few points are configured.
constexpr size_t kApListSize = 4 + kApEntries * kApEntrySize;
// Selectors a control line may refuse at once.
constexpr size_t kMaxInfoRefusals = 64;

// Bytes of data behind the result block for each selector this device knows;
// the device has no OEM text, so that block is zero.
size_t InfoSize(uint32_t selector)
{
    switch (selector) {
    case 0: return kDeviceInfoSize;
    case 2: return 276;
    case 3: return kApListSize;
    case 4: return 388;    // OEM information
    default: return 0;
    }
}

}  // namespace

// The block starts zeroed, so bytes between the fields, such as 292 to 295, read as zero. The last
// text ends at 332 + 64 = 396, exactly the block size; a field moved or widened must stay within
// that.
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
    WriteFixedText(p + 332, 64, config.information);
    return block;
}

std::string CInfoService::AccessPointBlock() const
{
    const std::vector<SSimAccessPoint> &points = m_device.Config().accessPoints;
    std::string block(kApListSize, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&block[0]);
    WriteU32(p, uint32_t(points.size()));
    // The second bound keeps the writes inside the block. The second entry starts at 4 + 140 =
    // 144, and bytes 40 to 43 of each entry stay zero.
    for (size_t i = 0; i < points.size() && i < kApEntries; ++i) {
        uint8_t *entry = p + 4 + i * kApEntrySize;
        WriteFixedText(entry, 36, points[i].ssid);
        WriteU32(entry + 36, uint32_t(points[i].level));
        WriteFixedText(entry + 44, 32, points[i].attribute1);
        WriteFixedText(entry + 76, 32, points[i].attribute2);
        WriteFixedText(entry + 108, 32, points[i].authMode);
    }
    return block;
}

bool CInfoService::Command(const std::vector<std::string> &words)
{
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        m_refused.clear();
        return false;
    }
    uint32_t command = 0, selector = 0;
    if (words.size() != 3 || (words[0] != "refuse" && words[0] != "lift") ||
        !ParseControlNumber(words[1], command) || command != cmd::kDeviceInfo ||
        !ParseControlNumber(words[2], selector))
        return false;
    // Lifting a selector that was not refused gives false.
    if (words[0] == "lift")
        return m_refused.erase(selector) != 0;
    // A selector already in the set passes even when the set is full, since inserting it again
    // adds nothing.
    if (m_refused.size() >= kMaxInfoRefusals && !m_refused.count(selector))
        return false;
    m_refused.insert(selector);
    return true;
}

bool CInfoService::Handle(CSimConnection &conn, const SFrame &frame)
{
    if (frame.header.command != cmd::kDeviceInfo)
        return false;
    uint32_t selector = 0, channel = 0;
    // When the preamble cannot be read, the frame still counts as handled and no reply is sent
    // from here.
    if (!CSimDevice::ReadPreamble(conn, frame, selector, channel))
        return true;
    const uint32_t session = frame.header.session;
    std::string payload;
    // Tested first so that a refusal also covers selectors 0 and 3.
    if (m_refused.count(selector)) {
        payload = CSimDevice::ResultBlock(session, kResultFailed);
    } else if (selector == 0) {
        payload = CSimDevice::ResultBlock(session, kResultOk) + DeviceInfoBlock();
    } else if (selector == 3) {
        payload = CSimDevice::ResultBlock(session, kResultOk) + AccessPointBlock();
    } else if (size_t size = InfoSize(selector)) {
        // Selectors 2 and 4 get zeroes alone. For an unknown one, such as 1, InfoSize gives 0 and
        // the next branch answers failed.
        payload = CSimDevice::ResultBlock(session, kResultOk) + std::string(size, '\0');
    } else {
        payload = CSimDevice::ResultBlock(session, kResultFailed);
    }
    conn.Send(CSimDevice::Reply(frame, cmd::kDeviceInfoReply, payload));
    return true;
}

}  // namespace devsim
