/*
 * Converts configuration records between the device's packed layout and the plug-in's wider one.
 * Alarm and detection entries go through pairs of offset tables, so one pair of functions serves
 * all the sets; digital entries use fixed offsets. Conversions to the plug-in clear the target
 * first, whereas those to the device write into a record that must already hold the device's
 * current data, since some fields are merged, compared or left alone. The last functions convert
 * text fields of user, group and log records in place.
 */
#include "kqsdk/ConfigRecords.h"

#include "kqsdk/TextCodec.h"

#include <algorithm>
#include <vector>

namespace kq {

namespace {

// The 42 sections of 28 bytes take 1176 bytes, so a schedule at offset 8 ends at 1184, where the
// next fields of the plug-in entry start.
constexpr size_t kSections = 7 * 6;
constexpr size_t kSectionSize = 28;
constexpr int kGridRows = 32;

// Plug-in entries.
constexpr AlarmLayout kAlarmInputEntry{sizeof(RQ_CFG_ALARMIN_ENTRY), 4,    5,    8,    {1184, 1185, 1186}, 1187, 1224, 1232, 1233,
                                       1272, 1280, 1281, 1313, 1314, 1352, -1};
// An offset of -1 marks a field that the layout does not have. The grid is copied only when both
// layouts of a pair have one.
constexpr AlarmLayout kDetectionEntry{sizeof(RQ_CFG_DETECTION_ENTRY), -1,   4,    1616, {2792, 2793, 2794}, 2795, 2832, 2840, 2841,
                                      2880, 2888, 2889, 2921, 2922, 2960, 16};

// Device entries.
constexpr AlarmLayout kAlarmInputDevice{1560, 4,  0,    296,  {1477, 1478, 1475}, 24, 36, 1472, 8,
                                        12,   1474, 20, 1473, 16, 32, -1};
constexpr AlarmLayout kDetection1Device{1560, -1, 0,    296,  {1477, 1478, 1475}, 24, 36, 1472, 8,
                                        12,   1474, 20, 1473, 16, 32, -1};
// The same order as kDetection1Device, with every field after the first byte 4 bytes earlier.
constexpr AlarmLayout kDetection2Device{1556, -1, 0,    292,  {1473, 1474, 1471}, 20, 32, 1468, 4,
                                        8,    1470, 16, 1469, 12, 28, -1};
// The grid's 32 rows of 4 bytes start at 8 and push the later fields back by 128 bytes against
// kDetection1Device, for instance the schedule from 296 to 424.
constexpr AlarmLayout kDetection0Device{1688, -1, 0,    424,  {1605, 1606, 1603}, 152, 164, 1600, 136,
                                        140,  1602, 148, 1601, 144, 160, 8};

constexpr size_t kDetectionSetSize = sizeof(RQ_CFG_DETECTION::sets[0]);
constexpr size_t kDetectionFirst = offsetof(RQ_CFG_DETECTION, sets);
const AlarmSet kAlarmInputs{27, &kAlarmInputEntry, &kAlarmInputDevice, offsetof(RQ_CFG_ALARMIN, entries), 0};
const AlarmSet kDetectionSets[3] = {
    {24, &kDetectionEntry, &kDetection0Device, kDetectionFirst, 0},
    {25, &kDetectionEntry, &kDetection1Device, kDetectionFirst + kDetectionSetSize, 1},
    {26, &kDetectionEntry, &kDetection2Device, kDetectionFirst + 2 * kDetectionSetSize, 2},
};

// Bit i becomes byte i: mask 5 sets bytes 0 and 2 to 1 and the other 30 to 0.
void MaskToFlags(uint32_t mask, unsigned char *flags)
{
    for (int i = 0; i < 32; ++i)
        flags[i] = (mask >> i) & 1u;
}

// Only a byte of exactly 1 sets its bit; other nonzero values count as clear.
uint32_t FlagsToMask(const unsigned char *flags)
{
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        if (flags[i] == 1)
            mask |= 1u << i;
    return mask;
}

} // namespace

const AlarmSet &AlarmInputSet()
{
    return kAlarmInputs;
}

// Selectors do not follow the array order: 2 picks the second set and 1 the third. Any other value
// gives null, which the caller must check.
const AlarmSet *DetectionSet(uint64_t selector)
{
    switch (selector) {
    case 0: return &kDetectionSets[0];
    case 2: return &kDetectionSets[1];
    case 1: return &kDetectionSets[2];
    }
    return nullptr;
}

// p is the plug-in's layout and s the device's. The channel comes from the caller and is stored at
// offset 0.
void AlarmEntryToPlugin(const AlarmLayout &p, const AlarmLayout &s, const unsigned char *device,
                        unsigned char *entry, int channel)
{
    std::memset(entry, 0, p.entrySize);
    PutI32(entry, 0, channel);
    if (p.enableA >= 0)
        entry[p.enableA] = device[s.enableA];
    entry[p.enableB] = device[s.enableB];
    for (size_t k = 0; k < kSections; ++k) {
        unsigned char *to = entry + p.schedule + kSectionSize * k;
        const unsigned char *from = device + s.schedule + kSectionSize * k;
        // The device's 32-bit switch shrinks to one byte; the three bytes after it stay zero from
        // the memset. The other 24 bytes are the same on both sides.
        to[0] = GetI32(from, 0) != 0;
        std::memcpy(to + 4, from + 4, kSectionSize - 4);
    }
    for (int i = 0; i < 3; ++i)
        entry[p.bytes[i]] = device[s.bytes[i]];
    MaskToFlags(GetU32(device, s.flags1), entry + p.flags1);
    // value1 and value3 are widened with their sign, value2 without: 0xFFFFFFFF becomes -1 here
    // but 4294967295 in value2.
    PutI64(entry, p.value1, GetI32(device, s.value1));
    entry[p.byte4] = device[s.byte4];
    MaskToFlags(GetU32(device, s.flags2), entry + p.flags2);
    PutU64(entry, p.value2, GetU32(device, s.value2));
    entry[p.byte5] = device[s.byte5];
    MaskToFlags(GetU32(device, s.flags3), entry + p.flags3);
    entry[p.byte6] = device[s.byte6];
    MaskToFlags(GetU32(device, s.flags4), entry + p.flags4);
    PutI64(entry, p.value3, GetI32(device, s.value3));
    if (p.grid >= 0 && s.grid >= 0)
        for (int r = 0; r < kGridRows; ++r)
            MaskToFlags(GetU32(device, size_t(s.grid) + 4 * size_t(r)), entry + p.grid + 32 * r);
}

// Only the mapped fields are written, so the rest of the device's record survives. The channel at
// the start of the entry is not written back.
void AlarmEntryToDevice(const AlarmLayout &p, const AlarmLayout &s, const unsigned char *entry,
                        unsigned char *device)
{
    if (p.enableA >= 0)
        device[s.enableA] = entry[p.enableA];
    device[s.enableB] = entry[p.enableB] != 0 ? 1 : 0;
    for (size_t k = 0; k < kSections; ++k) {
        const unsigned char *from = entry + p.schedule + kSectionSize * k;
        unsigned char *to = device + s.schedule + kSectionSize * k;
        PutI32(to, 0, from[0] != 0 ? 1 : 0);
        std::memcpy(to + 4, from + 4, kSectionSize - 4);
    }
    for (int i = 0; i < 3; ++i)
        device[s.bytes[i]] = entry[p.bytes[i]];
    PutI32(device, s.flags1, static_cast<int32_t>(FlagsToMask(entry + p.flags1)));
    // The 64-bit values are cut to their low 32 bits on the way back.
    PutI32(device, s.value1, static_cast<int32_t>(GetI64(entry, p.value1)));
    device[s.byte4] = entry[p.byte4];
    PutI32(device, s.flags2, static_cast<int32_t>(FlagsToMask(entry + p.flags2)));
    PutI32(device, s.value2, static_cast<int32_t>(GetU64(entry, p.value2)));
    device[s.byte5] = entry[p.byte5];
    PutI32(device, s.flags3, static_cast<int32_t>(FlagsToMask(entry + p.flags3)));
    device[s.byte6] = entry[p.byte6];
    PutI32(device, s.flags4, static_cast<int32_t>(FlagsToMask(entry + p.flags4)));
    PutI32(device, s.value3, static_cast<int32_t>(GetI64(entry, p.value3)));
    // Cells that are set add to the device's rows; clear ones leave them.
    if (p.grid >= 0 && s.grid >= 0)
        for (int r = 0; r < kGridRows; ++r) {
            const size_t row = size_t(s.grid) + 4 * size_t(r);
            // A row of 0x0C with cells 0 and 1 set becomes 0x0F.
            PutI32(device, row, static_cast<int32_t>(GetU32(device, row) | FlagsToMask(entry + p.grid + 32 * r)));
        }
}

namespace {

// In the device's entry, 24 leading bytes and 8 sub-entries of 284 bytes make 2,296.
constexpr int kRemoteDevices = 8; // sub-entries a 2,296-byte entry holds

// The two link mappings are inverse for device values 0, 1 and 2 only. Any other value becomes 0
// for the plug-in and returns to the device as -1.
int64_t MapLinkToPlugin(int32_t v)
{
    return v == 2 ? 5 : v == 1 ? 1 : v == 0 ? 2 : 0;
}
int32_t MapLinkToDevice(int64_t v)
{
    return v == 5 ? 2 : v == 2 ? 0 : v == 1 ? 1 : -1;
}

// The count comes from the record itself, so it is limited before it drives a loop over
// sub-entries: 9 gives 8 and -1 gives 0.
int RemoteCount(int64_t n)
{
    return n < 0 ? 0 : (n > kRemoteDevices ? kRemoteDevices : int(n));
}

} // namespace

namespace {

// Bytes of the first `limit` of a UTF-8 text (length bytes) that end at a
// character's end: a character cut by the limit, or incomplete in the text
// itself, is left out.
size_t Utf8WholeCharacters(const unsigned char *text, size_t length, size_t limit)
{
    size_t cut = length < limit ? length : limit;
    size_t start = cut; // where the last character begins
    while (start > 0 && cut - start < 4 && (text[start - 1] & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return 0; // nothing but continuation bytes
    const unsigned char lead = text[start - 1];
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const size_t have = cut - (start - 1);
    // With 61 C3 A9 and a limit of 2, the lead byte C3 needs 2 bytes but has 1, so the result is 1
    // and only 61 is kept.
    if (lead >= 0xC0 && have < need)
        return start - 1;
    if (lead < 0x80 && have > 1)
        return start; // continuation bytes without a lead byte
    return cut;
}

} // namespace

void DeviceTextToPlugin(unsigned char *to, size_t toSize, const unsigned char *from, size_t fromSize)
{
    std::memset(to, 0, toSize);
    // Without this return, toSize - 1 would wrap round to a huge limit.
    if (toSize == 0)
        return;
    // The source may fill its field without a terminating zero, so the search stops at fromSize.
    // The copy keeps one byte of the target free for the zero.
    const size_t length = strnlen(reinterpret_cast<const char *>(from), fromSize);
    std::memcpy(to, from, Utf8WholeCharacters(from, length, toSize - 1));
}

// The device's present text is first cut as the plug-in would see it. If the plug-in returns just
// that, the device's longer text stays: of 40 letters a 32-byte field shows 31, and handing those
// back unchanged keeps all 40. Returns false when a new text had to be shortened.
bool PluginTextToDevice(unsigned char *to, size_t toSize, const unsigned char *from, size_t fromSize)
{
    std::vector<unsigned char> shown(fromSize, 0);
    DeviceTextToPlugin(shown.data(), shown.size(), to, toSize);
    const size_t length = strnlen(reinterpret_cast<const char *>(from), fromSize);
    if (length == strnlen(reinterpret_cast<const char *>(shown.data()), shown.size()) &&
        std::memcmp(from, shown.data(), length) == 0)
        return true;
    std::memset(to, 0, toSize);
    const size_t kept = Utf8WholeCharacters(from, length, toSize == 0 ? 0 : toSize - 1);
    std::memcpy(to, from, kept);
    return kept == length;
}

void DigitalEntryToPlugin(const unsigned char *v, unsigned char *e)
{
    std::memset(e, 0, kDigitalEntrySize);
    PutI32(e, 0, GetI32(v, 0));
    PutI64(e, 16, GetI32(v, 4));
    PutU64(e, 32, GetU32(v, 12));
    PutI32(e, 40, GetI32(v, 16));
    const int n = RemoteCount(GetI32(v, 20));
    // The limited count is stored, so it matches the sub-entries filled below; the ones after them
    // stay zero.
    PutI64(e, 104, n);
    for (int k = 0; k < n; ++k) {
        unsigned char *s = e + 112 + 264 * size_t(k);
        const unsigned char *u = v + 24 + 284 * size_t(k);
        PutI32(s, 0, u[0]);
        DeviceTextToPlugin(s + 4, 32, u + 212, 64);
        DeviceTextToPlugin(s + 36, 64, u + 129, 64);
        PutI64(s, 104, GetI32(u, 200));
        DeviceTextToPlugin(s + 112, 32, u + 1, 64);
        DeviceTextToPlugin(s + 144, 32, u + 65, 64);
        PutI64(s, 176, MapLinkToPlugin(GetI32(u, 276)));
        PutI64(s, 184, GetI32(u, 204));
        PutI64(s, 192, GetI32(u, 280));
        PutI32(s, 224, GetI32(u, 196));
    }
}

// The result is false if any text was shortened, but the remaining fields are still written.
// Sub-entries past the count are left as they were.
bool DigitalEntryToDevice(const unsigned char *e, unsigned char *v, bool oneChannel)
{
    bool whole = true;
    PutI32(v, 0, GetI32(e, 0));
    PutI32(v, 4, static_cast<int32_t>(GetI64(e, 16)));
    PutI32(v, 12, static_cast<int32_t>(GetU64(e, 32)));
    PutI32(v, 16, GetI32(e, 40));
    const int n = RemoteCount(GetI64(e, 104));
    PutI32(v, 20, n);
    for (int k = 0; k < n; ++k) {
        const unsigned char *s = e + 112 + 264 * size_t(k);
        unsigned char *u = v + 24 + 284 * size_t(k);
        u[0] = GetI32(s, 0) != 0 ? 1 : 0;
        // The call stands before "&& whole" so that a shortened text does not keep the later ones
        // from being written.
        whole = PluginTextToDevice(u + 1, 64, s + 112, 32) && whole;
        whole = PluginTextToDevice(u + 65, 64, s + 144, 32) && whole;
        whole = PluginTextToDevice(u + 129, 64, s + 36, 64) && whole;
        whole = PluginTextToDevice(u + 212, 64, s + 4, 32) && whole;
        PutI32(u, 196, 1);
        PutI32(u, 200, static_cast<int32_t>(GetI64(s, 104)));
        PutI32(u, 276, MapLinkToDevice(GetI64(s, 176)));
        // Without oneChannel these two fields keep the device's values.
        if (oneChannel) {
            PutI32(u, 204, static_cast<int32_t>(GetI64(s, 184)));
            PutI32(u, 280, static_cast<int32_t>(GetI64(s, 192)));
        }
    }
    return whole;
}

// Each field is passed with its full array size, which bounds the conversion in place.
void UserTexts(NET_SDK_USER_INFO &user, FieldConvert convert)
{
    convert(user.group, sizeof user.group);
    convert(user.memo, sizeof user.memo);
    convert(user.name, sizeof user.name);
}

void GroupTexts(NET_SDK_GROUP_INFO &group, FieldConvert convert)
{
    convert(group.memo, sizeof group.memo);
    convert(group.name, sizeof group.name);
}

void UsersToUtf8(NET_SDK_USER_MANAGER_INFO &list)
{
    // The counts come from the record, so they are limited before they index the arrays; a
    // negative count converts nothing.
    const int groups = std::clamp(list.groupCount, 0, 50);
    const int members = std::clamp(list.userCount, 0, 60);
    for (int i = 0; i < groups; ++i)
        GroupTexts(list.groups[i], FieldToUtf8);
    for (int i = 0; i < members; ++i)
        UserTexts(list.users[i], FieldToUtf8);
}

void LogToUtf8(NET_SDK_LogList &page)
{
    const int count = std::clamp(page.count, 0, 128);
    for (int i = 0; i < count; ++i) {
        FieldToUtf8(page.entries[i].typeName, sizeof page.entries[i].typeName);
        FieldToUtf8(page.entries[i].subText, sizeof page.entries[i].subText);
        FieldToUtf8(page.entries[i].text, sizeof page.entries[i].text);
    }
}

} // namespace kq
