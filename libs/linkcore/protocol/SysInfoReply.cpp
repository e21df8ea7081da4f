/*
 * Converts device-information replies into records of a fixed size per sub-type. LayoutOf gives
 * the exact reply length and the record size, and ConvertSysInfoReply uses them to size the
 * record, judge the reply and choose the conversion. Sub-types 0 and 3 need their own step, while
 * the others are plain copies cut to the record's size.
 */
#include "protocol/SysInfoReply.h"

#include "protocol/ByteOrder.h"
#include "protocol/ErrorMap.h"

#include <cstring>
#include <string>

namespace {

// Devices before this firmware leave the word at 316 unset; it then takes the
// analog channel count.
constexpr char kVersionWithWord316[] = "V1.22.R03";
constexpr int kVersionField = 192;
constexpr int kWord316 = 316;
constexpr int kAnalogChannels = 288;

constexpr int kAccessPointEntry = 140;
constexpr int kAccessPointsOnWire = 32;
constexpr int kAccessPointsKept = 10;

struct Layout {
    int reply;  // exact payload length
    int record; // bytes handed over
};

Layout LayoutOf(uint32_t subType)
{
    switch (subType) {
    case 0:
        return {412, 396};
    case 1:
        return {2516, 2500};
    case 2:
        return {292, 276};
    case 3:
        return {kResultBlock + 4 + kAccessPointsOnWire * kAccessPointEntry,
                4 + kAccessPointsKept * kAccessPointEntry};
    case 4:
        // The wire carries 404 - 16 = 388 bytes of data, of which the default copy hands over the
        // first 196.
        return {404, 196};
    default:
        return {0, 0};
    }
}

void ConvertDeviceInfo(const uint8_t *data, uint8_t *record)
{
    std::memcpy(record, data, 396);
    const std::string version(reinterpret_cast<const char *>(data),
                              strnlen(reinterpret_cast<const char *>(data), kVersionField));
    // This is a byte-wise string comparison: "V1.21.R09" sorts before "V1.22.R03" and takes the
    // word from 288. An empty version sorts first and does the same.
    if (version < kVersionWithWord316)
        std::memcpy(record + kWord316, record + kAnalogChannels, 4);
}

void ConvertAccessPoints(const uint8_t *data, uint8_t *record)
{
    uint32_t count = ReadLe32(data);
    // The wire has room for 32 entries and the record for 10, so a count of 12 becomes 10 and the
    // copy stays within both.
    if (count > kAccessPointsKept)
        count = kAccessPointsKept;
    WriteLe32(record, count);
    std::memcpy(record + 4, data + 4, static_cast<size_t>(count) * kAccessPointEntry);
}

} // namespace

int SysInfoRecordSize(uint32_t subType)
{
    return LayoutOf(subType).record;
}

bool ConvertSysInfoReply(uint32_t subType, const uint8_t *payload, int length,
                         std::vector<uint8_t> &record, int &result)
{
    const Layout layout = LayoutOf(subType);
    if (layout.record == 0)
        return false;
    // Sized and zeroed before the length is looked at, so that every accepted sub-type yields a
    // full record even when no data follow.
    record.assign(static_cast<size_t>(layout.record), 0);
    if (!payload || (length != kResultBlock && length != layout.reply)) {
        result = kDeviceOk;
        return true;
    }
    result = static_cast<int>(ReadLe32(payload + 4));
    if (length == kResultBlock)
        return true;
    const uint8_t *data = payload + kResultBlock;
    switch (subType) {
    case 0:
        ConvertDeviceInfo(data, record.data());
        break;
    case 3:
        ConvertAccessPoints(data, record.data());
        break;
    default:
        std::memcpy(record.data(), data, record.size());
        break;
    }
    return true;
}
