#include "ConfigRecords.h"

namespace kq {

namespace {

constexpr size_t kSections = 7 * 6;
constexpr size_t kSectionSize = 28;
constexpr int kGridRows = 32;

// Plug-in entries.
constexpr AlarmLayout kAlarmInputEntry{1368, 4,    5,    8,    {1184, 1185, 1186}, 1187, 1224, 1232, 1233,
                                       1272, 1280, 1281, 1313, 1314, 1352, -1};
constexpr AlarmLayout kDetectionEntry{2976, -1,   4,    1616, {2792, 2793, 2794}, 2795, 2832, 2840, 2841,
                                      2880, 2888, 2889, 2921, 2922, 2960, 16};

// Device entries.
constexpr AlarmLayout kAlarmInputDevice{1560, 4,  0,    296,  {1477, 1478, 1475}, 24, 36, 1472, 8,
                                        12,   1474, 20, 1473, 16, 32, -1};
constexpr AlarmLayout kDetection1Device{1560, -1, 0,    296,  {1477, 1478, 1475}, 24, 36, 1472, 8,
                                        12,   1474, 20, 1473, 16, 32, -1};
constexpr AlarmLayout kDetection2Device{1556, -1, 0,    292,  {1473, 1474, 1471}, 20, 32, 1468, 4,
                                        8,    1470, 16, 1469, 12, 28, -1};
constexpr AlarmLayout kDetection0Device{1688, -1, 0,    424,  {1605, 1606, 1603}, 152, 164, 1600, 136,
                                        140,  1602, 148, 1601, 144, 160, 8};

constexpr size_t kDetectionSetSize = 32 * 2976;
const AlarmSet kAlarmInputs{27, &kAlarmInputEntry, &kAlarmInputDevice, 8, 0};
const AlarmSet kDetectionSets[3] = {
    {24, &kDetectionEntry, &kDetection0Device, 16, 0},
    {25, &kDetectionEntry, &kDetection1Device, 16 + kDetectionSetSize, 1},
    {26, &kDetectionEntry, &kDetection2Device, 16 + 2 * kDetectionSetSize, 2},
};

void MaskToFlags(uint32_t mask, unsigned char *flags)
{
    for (int i = 0; i < 32; ++i)
        flags[i] = (mask >> i) & 1u;
}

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

const AlarmSet *DetectionSet(uint64_t selector)
{
    switch (selector) {
    case 0: return &kDetectionSets[0];
    case 2: return &kDetectionSets[1];
    case 1: return &kDetectionSets[2];
    }
    return nullptr;
}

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
        to[0] = GetI32(from, 0) != 0;
        std::memcpy(to + 4, from + 4, kSectionSize - 4);
    }
    for (int i = 0; i < 3; ++i)
        entry[p.bytes[i]] = device[s.bytes[i]];
    MaskToFlags(GetU32(device, s.flags1), entry + p.flags1);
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
            PutI32(device, row, static_cast<int32_t>(GetU32(device, row) | FlagsToMask(entry + p.grid + 32 * r)));
        }
}

} // namespace kq
