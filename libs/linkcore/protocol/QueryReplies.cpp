/*
 * Turns replies of the query channel into the records handed to the application. The payload
 * length is checked before data are copied, and a count given by the device is cut to what the
 * record holds. Ability replies follow the kAbilities table, the log and the remote search share
 * TakeList, and the search by name asks getInfo for the channel of each file. The converters
 * returning bool refuse a reply with false and leave result unset, while the void ones give an
 * empty output together with a result. Nothing is kept between calls.
 */
#include "protocol/QueryReplies.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ErrorMap.h"
#include "protocol/RecordFileName.h"
#include "protocol/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int ResultOf(const uint8_t *payload)
{
    return static_cast<int>(ReadLe32(payload + 4));
}

// A nonzero fixed selects the block path in ConvertAbilityReply and the list fields are then
// unused. For a list, record must equal 4 + names * nameSize, since the copy loop relies on it for
// its bounds: sub-type 12 takes 4 + 100 * 32 = 3204 bytes, although its entries lie 64 bytes apart
// on the wire.
struct AbilityLayout {
    uint32_t subType;
    int record;    // bytes handed over
    int fixed;     // a fixed block of this many data bytes; 0 for a list
    int entrySize; // list entries on the wire
    int nameSize;  // bytes of an entry that are its name
    int names;     // names the record holds
};

const AbilityLayout kAbilities[] = {
    {0, 252, 252, 0, 0, 0},     {1, 3028, 3028, 0, 0, 0},  {2, 4, 4, 0, 0, 0},        {3, 8, 8, 0, 0, 0},
    {4, 324, 0, 64, 64, 5},     {5, 3204, 0, 32, 32, 100}, {6, 3204, 0, 32, 32, 100}, {7, 256, 256, 0, 0, 0},
    {8, 8196, 0, 64, 64, 128},  {9, 8196, 0, 64, 64, 128}, {10, 196, 0, 64, 64, 3},   {11, 196, 0, 64, 64, 3},
    {12, 3204, 0, 64, 32, 100}, {15, 32, 32, 0, 0, 0},     {18, 1028, 0, 32, 32, 32},
};

const AbilityLayout *FindAbility(uint32_t subType)
{
    for (const AbilityLayout &a : kAbilities)
        if (a.subType == subType)
            return &a;
    return nullptr;
}

// Copies a UTF-8 text of at most `bound` bytes into a GBK field of `bound`.
void TextToGbk(const uint8_t *in, char *out, size_t bound)
{
    const std::string text(reinterpret_cast<const char *>(in),
                           strnlen(reinterpret_cast<const char *>(in), bound));
    std::string converted(text.size() + 1, '\0');
    // The return value is not needed: converted starts out zeroed, and after a failed conversion
    // it holds the part converted before the failure, which is then copied.
    Change_Utf8_Unicode(text.c_str(), &converted[0], static_cast<int>(converted.size()));
    std::memset(out, 0, bound);
    // A text that fills the whole field is stored without a NUL, so readers of the field must
    // bound their reads by its size.
    std::memcpy(out, converted.c_str(), std::min(strnlen(converted.c_str(), converted.size()), bound));
}

constexpr int kFileEntry = 184;
constexpr int kFilesPerReply = 64;
// 16 + 4 + 64 * 184 = 11796 bytes. The device sends all 64 slots however few are filled, so this
// is the one length accepted as a list.
constexpr int kFindByNameReply = kResultBlock + 4 + kFilesPerReply * kFileEntry;

constexpr int kTimeEntry = sizeof(NET_SDK_SearchByTimeInfo);
constexpr int kTimeEntries = 32;

// These structures are copied to or from the wire with memcpy, so their sizes must match it
// exactly; a change of packing or of a field has to fail here at compile time.
static_assert(sizeof(NET_SDK_SearchByTimeInfo) == 724, "wire entry");
static_assert(sizeof(NET_SDK_SearchByTimeResult) == 23172, "record");
static_assert(sizeof(NET_SDK_LogEntry) == 160, "wire entry");
static_assert(sizeof(NET_SDK_LogList) == 20484, "record");
static_assert(sizeof(NET_SDK_SearchByRemote_DeviceAll) == 9220, "record");

} // namespace

int AbilityRecordSize(uint32_t subType)
{
    const AbilityLayout *a = FindAbility(subType);
    return a ? a->record : 0;
}

bool ConvertAbilityReply(uint32_t subType, const uint8_t *payload, int length, std::vector<uint8_t> &record,
                         int &result)
{
    const AbilityLayout *a = FindAbility(subType);
    if (!a || !payload || length < kResultBlock)
        return false;
    if (a->fixed) {
        // The result block alone is accepted too: it carries the device's result, and the record
        // then stays all zeros.
        if (length != kResultBlock && length != kResultBlock + a->fixed)
            return false;
        result = ResultOf(payload);
        record.assign(static_cast<size_t>(a->record), 0);
        if (length > kResultBlock)
            std::memcpy(record.data(), payload + kResultBlock, static_cast<size_t>(a->fixed));
        return true;
    }
    record.assign(static_cast<size_t>(a->record), 0);
    // Too short for even one entry. Exactly 16 bytes still carry the device's result; a length in
    // between counts as success with an empty list.
    if (length < kResultBlock + a->entrySize) {
        result = length == kResultBlock ? ResultOf(payload) : kDeviceOk;
        return true;
    }
    result = ResultOf(payload);
    const uint32_t announced = ReadLe32(payload + 12);
    // The count lies inside the result block, at 12, and must agree with the whole entries
    // received. For sub-type 4, 16 + 2 * 64 = 144 bytes need a count of 2. On a mismatch the
    // device's result stands and the list stays empty.
    if (announced < 1 || announced != static_cast<uint32_t>((length - kResultBlock) / a->entrySize))
        return true;
    // Sub-type 10 holds 3 names, so a device that sends 5 entries gets its first 3 kept and a
    // count of 3.
    const uint32_t kept = std::min<uint32_t>(announced, static_cast<uint32_t>(a->names));
    WriteLe32(record.data(), kept);
    // The two strides differ: names are packed by nameSize in the record but read every entrySize
    // bytes. Only the bytes before the NUL are copied, and the zeroed record supplies the padding;
    // a name of full width has no terminator.
    for (uint32_t i = 0; i < kept; ++i)
        std::memcpy(record.data() + 4 + i * a->nameSize, payload + kResultBlock + i * a->entrySize,
                    strnlen(reinterpret_cast<const char *>(payload + kResultBlock + i * a->entrySize),
                            static_cast<size_t>(a->nameSize)));
    return true;
}

bool ConvertFixedReply(uint16_t command, const uint8_t *payload, int length, std::vector<uint8_t> &record,
                       int &result)
{
    int block;
    switch (command) {
    case kCmdDeviceTime:
        block = 32;
        break;
    case kCmdDiskControl:
        block = 24;
        break;
    case kCmdDeviceCommand:
        block = 40;
        break;
    case kCmdExtraInfo:
        block = 200;
        break;
    default:
        return false;
    }
    if (!payload || (length != kResultBlock && length != kResultBlock + block))
        return false;
    result = ResultOf(payload);
    record.assign(static_cast<size_t>(block), 0);
    if (length > kResultBlock)
        std::memcpy(record.data(), payload + kResultBlock, static_cast<size_t>(block));
    return true;
}

bool ConvertPassThroughReply(const uint8_t *payload, int length, std::vector<uint8_t> &record, int &result)
{
    if (!payload || length < kResultBlock)
        return false;
    // A reply of exactly 16 bytes gives an empty record. The data are not converted here, so their
    // layout is still the wire's.
    record.assign(payload + kResultBlock, payload + length);
    result = kDeviceOk;
    return true;
}

void ConvertFindByNameReply(const uint8_t *payload, int length, std::vector<NET_SDK_FILE_DATA> &files,
                            int &announced, int &result)
{
    files.clear();
    announced = 0;
    result = kDeviceOk;
    if (!payload)
        return;
    if (length == kResultBlock) {
        result = ResultOf(payload);
        return;
    }
    if (length != kFindByNameReply)
        return;
    result = ResultOf(payload);
    const uint32_t count = ReadLe32(payload + kResultBlock);
    // Held to the largest int so that a huge count does not turn negative in announced; the number
    // of files read is limited separately below.
    announced = static_cast<int>(std::min<uint32_t>(count, 0x7FFFFFFF));
    const uint32_t held = std::min<uint32_t>(count, kFilesPerReply);
    for (uint32_t i = 0; i < held; ++i) {
        const uint8_t *entry = payload + kResultBlock + 4 + i * kFileEntry;
        NET_SDK_FILE_DATA file{};
        file.size = static_cast<int>(ReadLe32(entry + 8));
        // One byte is left out of the copy so that the zero from the initialisation always ends
        // the name.
        std::memcpy(file.name, entry + 12,
                    strnlen(reinterpret_cast<const char *>(entry + 12), sizeof file.name - 1));
        std::memcpy(&file.start, entry + 120, sizeof file.start);
        std::memcpy(&file.end, entry + 152, sizeof file.end);
        MediaFileInfo info;
        // The channel is not read from the entry but taken from the name, zero-based. A name that
        // getInfo cannot parse gives 0, the same value as the first channel.
        file.channel = getInfo(file.name, info) ? info.channel : 0;
        files.push_back(file);
    }
}

void ConvertFindByTimeReply(const uint8_t *payload, int length, NET_SDK_SearchByTimeResult &out, int &result)
{
    std::memset(&out, 0, sizeof out);
    result = kDeviceOk;
    if (!payload || length < kResultBlock)
        return;
    if (length < kResultBlock + kTimeEntry) {
        if (length == kResultBlock)
            result = ResultOf(payload);
        return;
    }
    result = ResultOf(payload);
    const uint32_t count = ReadLe32(payload + 12);
    // Whole entries only: a count of 3 needs at least 16 + 3 * 724 = 2188 bytes. The division
    // ignores a remainder shorter than one entry, and a mismatch leaves out empty with the
    // device's result.
    if (count < 1 || count != static_cast<uint32_t>((length - kResultBlock) / kTimeEntry))
        return;
    const uint32_t kept = std::min<uint32_t>(count, kTimeEntries);
    out.count = static_cast<int>(kept);
    std::memcpy(out.info, payload + kResultBlock, static_cast<size_t>(kept) * kTimeEntry);
}

namespace {

// A list of fixed size behind the result block: a reply of 16 bytes gives the
// device's result and an empty list, one of another length than the list's
// an empty list and result 100. The list's count is held to what it holds.
template <class List>
bool TakeList(const uint8_t *payload, int length, List &out, int &result, int held)
{
    std::memset(&out, 0, sizeof out);
    result = kDeviceOk;
    if (!payload)
        return false;
    if (length == kResultBlock) {
        result = ResultOf(payload);
        return false;
    }
    if (length != kResultBlock + static_cast<int>(sizeof out))
        return false;
    std::memcpy(&out, payload + kResultBlock, sizeof out);
    // The count comes from the wire as a signed number, so a negative one becomes 0 before callers
    // use it as a loop bound.
    out.count = std::max(0, std::min(out.count, held));
    return true;
}

} // namespace

void ConvertLogReply(const uint8_t *payload, int length, NET_SDK_LogList &out, int &result)
{
    if (!TakeList(payload, length, out, result, 128))
        return;
    // TakeList leaves 100 for a full list, so the device's own result has to be read here.
    result = ResultOf(payload);
    // The field is both source and destination, and TextToGbk clears its output, hence the detour
    // through a separate buffer.
    const auto toGbk = [](char *field, size_t size) {
        char converted[68];
        TextToGbk(reinterpret_cast<const uint8_t *>(field), converted, size);
        std::memcpy(field, converted, size);
    };
    for (int i = 0; i < out.count; ++i) {
        static_assert(sizeof out.entries[i].text <= 68, "the widest log text");
        toGbk(out.entries[i].typeName, sizeof out.entries[i].typeName);
        toGbk(out.entries[i].subText, sizeof out.entries[i].subText);
        toGbk(out.entries[i].text, sizeof out.entries[i].text);
    }
}

void ConvertRemoteSearchReply(const uint8_t *payload, int length, NET_SDK_SearchByRemote_DeviceAll &out,
                              int &result)
{
    // For a full list the result stays the 100 set by TakeList; the device's own result is passed
    // on only from a 16-byte reply.
    TakeList(payload, length, out, result, 64);
}
