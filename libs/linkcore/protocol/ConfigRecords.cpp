/*
 * Converts configuration records between the form the application holds and the form the device
 * sends and takes. Replies are checked for size, copied into a zeroed record and have their texts
 * turned from UTF-8 to GBK; writes go the other way, on a copy, so the caller's buffer is not
 * changed. BuildConfigWrite picks the builder by command, and the builders in this code end in
 * BuildSetupConfig, which lays out the frame. Two tables drive the work: one gives the record size
 * of each sub-type, the other the place of its texts. A write that fails a check yields an empty
 * Frame instead of a partial one.
 */
#include "protocol/ConfigRecords.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ErrorMap.h"
#include "protocol/FrameWriter.h"
#include "protocol/TextCodec.h"
#include "protocol/UserRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
constexpr uint32_t kDeviceTextField = 64;

// Each entry is sub-type, size for one channel, size for all channels (0 when there is no separate
// one). The sizes repeat those of the id table in ConfigIds.cpp, so a change to a shared sub-type
// belongs in both places.
const ConfigSubTypeInfo kSubTypes[] = {
    {0, 396, 12672},  {1, 348, 11136},  {2, 120, 3840},    {3, 1360, 87040},  {4, 1688, 54016},
    {5, 1560, 49920}, {6, 1556, 49792}, {7, 1560, 49920},  {8, 1556, 49792},  {15, 144, 0},
    {16, 516, 0},     {17, 144, 0},     {18, 1680, 0},     {19, 524, 0},      {20, 208, 0},
    {21, 216, 0},     {22, 212, 0},     {23, 8, 0},        {24, 52, 104},     {25, 60, 1920},
    {29, 48, 0},      {33, 84, 0},      {34, 76, 0},       {35, 12, 0},       {37, 1356, 43392},
    {38, 396, 792},   {39, 4, 8},       {40, 472, 0},      {41, 1720, 0},     {44, 8196, 0},
    {45, 6784, 0},    {46, 268, 0},     {47, 208, 0},      {48, 196, 0},      {51, 16, 0},
    {54, 284, 0},     {56, 520, 0},     {59, 88, 2816},    {60, 60, 1920},    {61, 1380, 0},
    {62, 8, 256},     {70, 412, 0},     {71, 128, 0},      {72, 2296, 73472}, {73, 2184, 0},
    {77, 80, 2560},   {79, 264, 0},     {91, 4220, 33760}, {99, 36, 288},     {102, 68, 0},
    {106, 60, 0},     {107, 64, 0},     {108, 108, 0},
};

// A converted text of a record: where it lies in each entry, how many bytes
// the field holds in the application's record, and whether reads convert it.
struct TextField {
    uint32_t offset;
    uint32_t bound;
    bool onRead;
};

// Field f of entry e starts at e * entrySize + fields[f].offset. With five entries of 336 bytes,
// sub-type 18 covers its whole 1680-byte record, and the texts of its second entry start at 402
// and 468.
struct TextLayout {
    uint32_t subType;
    uint32_t entrySize; // 0: the record is one entry
    uint32_t entries;   // 0: as many as the device has channels
    TextField fields[2];
    int fieldCount;
};

// Sub-type 1 is converted on writes only. It is also the one layout without a fixed entry count,
// which is why the read path can do without the device's channel count.
const TextLayout kTextLayouts[] = {
    {1, 348, 0, {{280, kDeviceTextField, false}}, 1},
    {15, 0, 1, {{0, kDeviceTextField, true}}, 1},
    {18, 336, 5, {{66, kDeviceTextField, true}, {132, kDeviceTextField, true}}, 2},
    {19, 0, 1, {{401, kDeviceTextField, true}}, 1},
    // Up to 260 bytes here; the device holds 64.
    {40, 0, 1, {{208, 260, true}}, 1},
};

const TextLayout *FindTextLayout(uint32_t subType)
{
    for (const TextLayout &layout : kTextLayouts)
        if (layout.subType == subType)
            return &layout;
    return nullptr;
}

// The general record's first part is read into this record at this offset.
constexpr uint32_t kGeneralSubType = 33;
constexpr uint32_t kGeneralRecord = 192;
// The 84 bytes of sub-type 33 fill offsets 32 to 115. The 76 bytes left up to 192 equal the record
// size of sub-type 34.
constexpr uint32_t kGeneralOffset = 32;

std::string FieldText(const uint8_t *field, uint32_t bound)
{
    const char *text = reinterpret_cast<const char *>(field);
    // A text that fills its field has no terminator, so the length is bounded by the field.
    return std::string(text, strnlen(text, bound));
}

void PutField(uint8_t *field, uint32_t bound, const char *text, size_t length)
{
    // Clearing first removes the tail of a longer old text, and means the source must not lie
    // inside the field. A text of exactly `bound` bytes is stored without a terminator.
    std::memset(field, 0, bound);
    std::memcpy(field, text, std::min<size_t>(length, bound));
}

// UTF-8 to GBK in place. An invalid sequence ends the text there.
void FieldToGbk(uint8_t *field, uint32_t bound)
{
    const std::string text = FieldText(field, bound);
    // GBK is never longer than the same text in UTF-8: ASCII stays one byte and a three-byte
    // character becomes two. The extra byte is for the terminator.
    std::vector<char> out(text.size() + 1);
    Change_Utf8_Unicode(text.c_str(), out.data(), static_cast<int>(out.size()));
    PutField(field, bound, out.data(), strnlen(out.data(), out.size()));
}

// GBK to UTF-8 in place; false when the text is not GBK or its UTF-8 form is
// longer than deviceLimit.
bool FieldToUtf8(uint8_t *field, uint32_t bound, uint32_t deviceLimit)
{
    const std::string text = FieldText(field, bound);
    std::vector<char> out(text.size() * 3 + 1);
    const int length = Change_Unicode_UTF8(text.c_str(), static_cast<int>(text.size()), out.data(),
                                           static_cast<int>(out.size()));
    // The limit applies to the UTF-8 form, which can outgrow a field the GBK text fits: 30 Chinese
    // characters take 60 bytes in GBK but 90 in UTF-8, over a limit of 64. The field is left as it
    // was on failure.
    if (length < 0 || static_cast<uint32_t>(length) > deviceLimit)
        return false;
    PutField(field, bound, out.data(), static_cast<size_t>(length));
    return true;
}

// Entries of a record whose texts are converted: the layout's fixed number,
// or the channels the record holds (all of the device's for channel -1).
uint32_t EntriesToConvert(const TextLayout &layout, size_t recordSize, int channel, int deviceChannels)
{
    if (layout.entries != 0)
        return layout.entries;
    // For sub-type 1 and channel -1 this is 11136 / 348 = 32 entries. A device with 4 channels
    // then has only the first 4 converted; the others are sent as the caller filled them.
    const uint32_t held = layout.entrySize ? static_cast<uint32_t>(recordSize / layout.entrySize) : 1;
    if (channel >= 0)
        return std::min<uint32_t>(1, held);
    return std::min<uint32_t>(held, static_cast<uint32_t>(std::max(deviceChannels, 0)));
}

void TextsToGbk(const TextLayout &layout, std::vector<uint8_t> &record, int channel)
{
    // The channel count is passed as 0 because every layout converted on reads has a fixed number
    // of entries.
    const uint32_t entries = EntriesToConvert(layout, record.size(), channel, 0);
    for (uint32_t e = 0; e < entries; ++e)
        for (int f = 0; f < layout.fieldCount; ++f) {
            const TextField &field = layout.fields[f];
            const size_t at = static_cast<size_t>(e) * layout.entrySize + field.offset;
            // A field that would run past the record is skipped here, whereas TextsToUtf8 fails on
            // it.
            if (field.onRead && at + field.bound <= record.size())
                FieldToGbk(record.data() + at, field.bound);
        }
}

bool TextsToUtf8(const TextLayout &layout, std::vector<uint8_t> &record, int channel, int deviceChannels)
{
    // onRead is not consulted on this path: every field of the layout is converted. A failure can
    // leave earlier fields already converted, so the caller must drop the record.
    const uint32_t entries = EntriesToConvert(layout, record.size(), channel, deviceChannels);
    for (uint32_t e = 0; e < entries; ++e)
        for (int f = 0; f < layout.fieldCount; ++f) {
            const TextField &field = layout.fields[f];
            const size_t at = static_cast<size_t>(e) * layout.entrySize + field.offset;
            if (at + field.bound > record.size() ||
                !FieldToUtf8(record.data() + at, field.bound, kDeviceTextField))
                return false;
        }
    return true;
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
size_t Utf8Cut(const char *text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts one. For 22 characters of three bytes and a limit of 64, byte 64 lies inside the last
    // character and the cut ends at 63, keeping 21.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

constexpr uint32_t kChannelNames = 32;
constexpr uint32_t kChannelNameSize = 64;
constexpr uint32_t kChannelNamesRecord = kChannelNames * kChannelNameSize;

Frame BuildChannelNames(const ConfigWriteRequest &r)
{
    // The names are written as one block of 32 * 64 = 2048 bytes, whichever channel the request
    // names.
    if (r.length != kChannelNamesRecord)
        return {};
    std::vector<uint8_t> names(r.data, r.data + r.length);
    // Every entry, as the read converts every entry: names of channels the
    // device lacks go back as they came.
    for (uint32_t i = 0; i < kChannelNames; ++i) {
        uint8_t *field = names.data() + i * kChannelNameSize;
        const std::string text = FieldText(field, kChannelNameSize);
        std::vector<char> out(text.size() * 3 + 1);
        const int length = Change_Unicode_UTF8(text.c_str(), static_cast<int>(text.size()), out.data(),
                                               static_cast<int>(out.size()));
        // One name that is not GBK stops the whole write. A name that is merely too long is
        // shortened below, unlike the texts of other records, where FieldToUtf8 refuses it.
        if (length < 0)
            return {};
        PutField(field, kChannelNameSize, out.data(),
                 Utf8Cut(out.data(), static_cast<size_t>(length), kChannelNameSize));
    }
    return BuildSetupConfig(r.session, r.requestId, r.command, r.subType, r.channel, names.data(),
                            kChannelNamesRecord);
}

Frame BuildSubTypeRecord(const ConfigWriteRequest &r)
{
    const ConfigSubTypeInfo *info = FindConfigSubType(r.subType);
    // The size for all channels is required when the channel is negative and the sub-type has one,
    // so a record for one channel is refused there.
    if (!info || r.length != SubTypeRecordSize(*info, r.channel))
        return {};
    const TextLayout *layout = FindTextLayout(r.subType);
    if (!layout)
        return BuildSetupConfig(r.session, r.requestId, r.command, r.subType, r.channel, r.data, r.length);
    std::vector<uint8_t> record(r.data, r.data + r.length);
    if (!TextsToUtf8(*layout, record, r.channel, r.deviceChannels))
        return {};
    return BuildSetupConfig(r.session, r.requestId, r.command, r.subType, r.channel, record.data(), r.length);
}

// Device commands and blocks written as they are, with their sizes
// (kAnyLength: whatever the caller gave).
constexpr uint32_t kAnyLength = 0xFFFFFFFFu;

// 0 means that the command or sub-type is not written by this path, and BuildConfigWrite refuses
// it.
uint32_t PlainCommandLength(uint16_t command, uint32_t subType)
{
    switch (command) {
    case kCmdDeviceCommand:
        switch (subType) {
        case 0:
        case 7:
            return 4; // one value: the first 4 bytes of the data
        case 1:
            return 40;
        case 11:
            return 32; // the device time
        default:
            return 0;
        }
    case kCmdDiskControl:
        return 24;
    case kCmdNetAlarm:
    case kCmdClickKey:
        return 8;
    case kCmdExtraWrite:
        return kAnyLength;
    case kCmdExtraCommand:
        return 32;
    default:
        return 0;
    }
}

} // namespace

const ConfigSubTypeInfo *FindConfigSubType(uint32_t subType)
{
    for (const ConfigSubTypeInfo &info : kSubTypes)
        if (info.subType == subType)
            return &info;
    return nullptr;
}

uint32_t SubTypeRecordSize(const ConfigSubTypeInfo &info, int channel)
{
    return channel < 0 && info.all != 0 ? info.all : info.one;
}

bool ConvertConfigReply(uint32_t subType, int channel, const uint8_t *payload, int length,
                        std::vector<uint8_t> &record, int &result)
{
    const ConfigSubTypeInfo *info = FindConfigSubType(subType);
    if (!info || !payload || length < kResultBlock)
        return false;
    const uint32_t size = SubTypeRecordSize(*info, channel);
    const bool general = subType == kGeneralSubType;
    // A reply is either the result block alone or the block with exactly one record. Anything else
    // is refused before `record` or `result` is touched.
    if (length != kResultBlock && static_cast<uint32_t>(length - kResultBlock) != size)
        return false;
    result = static_cast<int>(ReadLe32(payload + 4));
    // Zeroed at full size first, so a reply without data still gives a record of the expected
    // length. For the general record, the parts outside the copied bytes stay zero.
    record.assign(general ? kGeneralRecord : size, 0);
    if (length == kResultBlock)
        return true;
    std::memcpy(record.data() + (general ? kGeneralOffset : 0), payload + kResultBlock, size);
    // Texts are converted only when the device reports success; with another result the bytes are
    // kept as received.
    if (result == kDeviceOk)
        if (const TextLayout *layout = FindTextLayout(subType))
            TextsToGbk(*layout, record, channel);
    return true;
}

void ConvertChannelNamesReply(const uint8_t *payload, int length, std::vector<uint8_t> &record, int &result)
{
    record.assign(kChannelNamesRecord, 0);
    result = kDeviceOk;
    if (payload &&
        (length == kResultBlock || length == kResultBlock + static_cast<int>(kChannelNamesRecord))) {
        result = static_cast<int>(ReadLe32(payload + 4));
        if (length > kResultBlock)
            std::memcpy(record.data(), payload + kResultBlock, kChannelNamesRecord);
    }
    for (uint32_t i = 0; i < kChannelNames; ++i) {
        uint8_t *field = record.data() + i * kChannelNameSize;
        // With a failed result, any names received are replaced by defaults, CAM01 to CAM32, so
        // that each channel still has a name.
        if (result == kDeviceOk) {
            FieldToGbk(field, kChannelNameSize);
        } else {
            char name[16];
            const int n = std::snprintf(name, sizeof name, "CAM%02u", i + 1);
            PutField(field, kChannelNameSize, name, static_cast<size_t>(n));
        }
    }
}

Frame BuildConfigWrite(const ConfigWriteRequest &r)
{
    if (!r.data && r.length > 0)
        return {};
    switch (r.command) {
    case kCmdConfigWrite:
        return BuildSubTypeRecord(r);
    case kCmdChannelNameWrite:
        return BuildChannelNames(r);
    case kCmdAddGroup:
    case kCmdModifyGroup:
    case kCmdDeleteGroup:
    case kCmdAddUser:
    case kCmdModifyUser:
    case kCmdDeleteUser:
    case kCmdChangePassword:
        return BuildUserWrite(r.session, r.requestId, r.command, r.channel, r.data, r.length);
    case kCmdNoDataWrite:
        // The caller's data and length are ignored: this command goes out with its sub-type and
        // channel only.
        return BuildSetupConfig(r.session, r.requestId, r.command, r.subType, r.channel, nullptr, 0);
    default: {
        const uint32_t expected = PlainCommandLength(r.command, r.subType);
        if (expected == 0)
            return {};
        uint32_t length = r.length;
        if (expected != kAnyLength) {
            // A device command's value may come in a longer block.
            if (length < expected || (length != expected && expected != 4))
                return {};
            length = expected;
        }
        return BuildSetupConfig(r.session, r.requestId, r.command, r.subType, r.channel, r.data, length);
    }
    }
}

Frame BuildSetupConfig(uint32_t session, uint32_t requestId, uint16_t command, uint32_t subType, int channel,
                       const uint8_t *data, uint32_t length)
{
    if (!data && length > 0)
        return {};
    // Twelve bytes go before the data, with the sub-type at offset 4, so a 396-byte record makes
    // 408 bytes. The caller's length is used as given, so size checks must come before this call.
    CFrameWriter w = RequestWriter(command, 12 + length, session, requestId, WireChannel(channel));
    w.U32(4, subType);
    w.Bytes(12, data, length);
    return w.Take();
}
