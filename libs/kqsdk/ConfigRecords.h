#pragma once
// Layouts of the configuration records the plug-in converts, and the
// helpers that move their fields. Offsets are bytes from a record's or an
// entry's start; every field is little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ConfigCodes.h>
#include <LinkCore.h>

namespace kq {

// Plug-in record sizes, by the records of ConfigCodes.h.
constexpr size_t kVersionRecordSize = sizeof(RQ_CFG_VERSION);
constexpr size_t kTitleHeader = offsetof(RQ_CFG_TITLES, entries);
constexpr size_t kTitleEntrySize = sizeof(RQ_CFG_TITLE_ENTRY);
constexpr size_t kSerialHeader = offsetof(RQ_CFG_SERIAL_PORTS, entries);
constexpr size_t kSerialEntrySize = sizeof(RQ_CFG_SERIAL_ENTRY);
constexpr size_t kDigitalHeader = offsetof(RQ_CFG_DIGITAL_CHANNELS, entries);
constexpr size_t kDigitalEntrySize = sizeof(RQ_CFG_DIGITAL_ENTRY);
constexpr uint64_t kDigitalRecordSize = sizeof(RQ_CFG_DIGITAL_CHANNELS);
constexpr size_t kEncodeAbilitySize = sizeof(RQ_CFG_ENCODE_ABILITY);

inline int32_t GetI32(const unsigned char *base, size_t offset)
{
    int32_t v;
    std::memcpy(&v, base + offset, 4);
    return v;
}
inline uint32_t GetU32(const unsigned char *base, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, base + offset, 4);
    return v;
}
inline int64_t GetI64(const unsigned char *base, size_t offset)
{
    int64_t v;
    std::memcpy(&v, base + offset, 8);
    return v;
}
inline uint64_t GetU64(const unsigned char *base, size_t offset)
{
    uint64_t v;
    std::memcpy(&v, base + offset, 8);
    return v;
}
inline void PutI32(unsigned char *base, size_t offset, int32_t v)
{
    std::memcpy(base + offset, &v, 4);
}
inline void PutI64(unsigned char *base, size_t offset, int64_t v)
{
    std::memcpy(base + offset, &v, 8);
}
inline void PutU64(unsigned char *base, size_t offset, uint64_t v)
{
    std::memcpy(base + offset, &v, 8);
}

// Copies a text of at most fromSize bytes into a cleared field of toSize
// bytes, terminated.
inline void CopyText(void *to, size_t toSize, const void *from, size_t fromSize)
{
    std::memset(to, 0, toSize);
    const size_t length = strnlen(static_cast<const char *>(from), fromSize);
    std::memcpy(to, from, length < toSize ? length : toSize - 1);
}

// Texts libLinkCore passes as the device keeps them (UTF-8). Out to the
// plug-in's field: cut at a character, terminated. Back to the device: a
// text that returns as it was handed out keeps the device's bytes, which
// may be longer than the plug-in's field; an edited one is copied, cut at a
// character. False when an edited text lost something on the way.
void DeviceTextToPlugin(unsigned char *to, size_t toSize, const unsigned char *from, size_t fromSize);
bool PluginTextToDevice(unsigned char *to, size_t toSize, const unsigned char *from, size_t fromSize);

// Where the fields of an alarm schedule entry lie: in the plug-in's entry
// and in the device's.
struct AlarmLayout
{
    size_t entrySize;
    long enableA;       // plug-in only: byte from device offset 4 (-1: none)
    size_t enableB;     // byte from device offset 0
    size_t schedule;    // 7 days x 6 sections of 28 bytes
    size_t bytes[3];
    size_t flags1;      // 32 flags, or a mask on the device
    size_t value1;      // i64 / i32
    size_t byte4, flags2;
    size_t value2;      // u64 / u32
    size_t byte5, flags3;
    size_t byte6, flags4;
    size_t value3;      // i64 / i32
    long grid;          // 32 x 32 cells / 32 row words (-1: none)
};

struct AlarmSet
{
    unsigned long id;        // libLinkCore configuration id
    const AlarmLayout *plugin;
    const AlarmLayout *source;
    size_t firstEntry;       // of the plug-in record
    int32_t number;          // the set number written into the record
};

// Code 61; code 62 by the selector the caller passes (null: none).
const AlarmSet &AlarmInputSet();
const AlarmSet *DetectionSet(uint64_t selector);

void AlarmEntryToPlugin(const AlarmLayout &plugin, const AlarmLayout &source, const unsigned char *device,
                        unsigned char *entry, int channel);
void AlarmEntryToDevice(const AlarmLayout &plugin, const AlarmLayout &source, const unsigned char *entry,
                        unsigned char *device);

// One digital-channel entry: the device's 2,296 bytes to the plug-in's
// 8,592 (build time not included) and back. A one-channel write also takes
// two further words of each remote device.
// False when an edited text lost something.
void DigitalEntryToPlugin(const unsigned char *device, unsigned char *entry);
bool DigitalEntryToDevice(const unsigned char *entry, unsigned char *device, bool oneChannel);

// The device's texts of a user list and a log page to UTF-8; counts beyond
// the records' room are not followed.
void UsersToUtf8(NET_SDK_USER_MANAGER_INFO &list);
// The texts of one account record (names and memo), each converted in place
// by `convert` (FieldToUtf8 or FieldFromUtf8).
using FieldConvert = void (*)(char *field, size_t width);
void UserTexts(NET_SDK_USER_INFO &user, FieldConvert convert);
void GroupTexts(NET_SDK_GROUP_INFO &group, FieldConvert convert);
void LogToUtf8(NET_SDK_LogList &page);

} // namespace kq
