/*
 * Translates configuration requests between the plug-in's records and the blocks libLinkCore
 * exchanges with a device. GetConfig and SetConfig take a numeric code: a pass-through request
 * goes straight to the library, a code in the service table is copied as one block, and the other
 * known codes go through a switch to a helper or a few inline lines. Where a plug-in record covers
 * just part of the device's block, the write path first reads that block, lays the mapped fields
 * over it and sends it back, so the unmapped bytes survive. Texts change encoding on the way,
 * since the plug-in side is UTF-8. This code holds no state of its own between calls; the login
 * handle is passed down to each library call.
 */
#include "ConfigTranslate.h"

#include "kqsdk/ConfigRecords.h"
#include "SDKKQConnect.h"
#include "kqsdk/TextCodec.h"

#include <LinkCore.h>

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace kq {

namespace {

using Block = std::vector<unsigned char>;

// Shared by the per-channel tables here; the record schedules of code 101 have their own count.
constexpr int kChannels = CFG_CHANNEL_ENTRIES;

// Records libLinkCore fills or takes as the codes' records.
static_assert(sizeof(NET_SDK_USER_MANAGER_INFO) == sizeof(RQ_CFG_USERS), "code 130");
// These checks matter because whole structures are copied with the sizeof of one side: a size that
// drifted apart would read or write past the other record. They compare sizes, not the order of
// the fields.
static_assert(sizeof(NET_SDK_USER_INFO) == sizeof(RQ_CFG_USER), "codes 131 and 133");
static_assert(sizeof(NET_SDK_USER_MODIFY) == sizeof(RQ_CFG_USER_MODIFY), "code 132");
static_assert(sizeof(NET_SDK_GROUP_INFO) == sizeof(RQ_CFG_GROUP), "codes 134 and 136");
static_assert(sizeof(NET_SDK_GROUP_MODIFY) == sizeof(RQ_CFG_GROUP_MODIFY), "code 135");
static_assert(sizeof(NET_SDK_PASSWORD_CHANGE) == sizeof(RQ_CFG_PASSWORD_CHANGE), "code 137");
static_assert(sizeof(NET_SDK_LogSearchCondition) == sizeof(RQ_CFG_LOG_QUERY), "code 32's input");
static_assert(sizeof(NET_SDK_LogList) == sizeof(RQ_CFG_LOG_PAGE), "code 32");
static_assert(sizeof(NET_SDK_SearchByRemote_DeviceAll) == sizeof(RQ_CFG_REMOTE_SEARCH), "code 52");
static_assert(sizeof(RQ_DevAbility) == sizeof(RQ_CFG_DEVICE_ABILITY), "code 110, channel 0");
// Stands in when a caller of GetConfig passes 0 as its wait; several codes use fixed times of
// their own instead.
constexpr int kDefaultWait_ms = 2000;

// Gives back the library's own result, where callers take anything above 0 as success. The number
// of bytes returned is dropped here; SetGeneral needs it and so calls the library itself.
int ReadId(int64_t login, unsigned long id, int channel, void *buffer, unsigned long size, int wait_ms)
{
    unsigned long returned = 0;
    return NET_SDK_GetDevConfig(login, id, channel, static_cast<char *>(buffer), size, &returned, wait_ms);
}

// The caller sizes the block beforehand, and that size is what the library is offered. Blocks
// start zeroed, so bytes the library leaves alone read as 0.
bool Read(int64_t login, unsigned long id, int channel, Block &block, int wait_ms)
{
    return ReadId(login, id, channel, block.data(), block.size(), wait_ms) > 0;
}

// Sends the block at its full size, so it must hold a complete record for the id and channel, not
// just the changed fields.
bool Write(int64_t login, unsigned long id, int channel, Block &block, int wait_ms)
{
    return NET_SDK_SetDevConfig(login, id, channel, reinterpret_cast<char *>(block.data()), block.size(), wait_ms) > 0;
}

// Which channel a request addresses: all (-1) or one of `count`.
bool ValidChannel(int channel, int count = kChannels)
{
    // Channels index entries after a cast to size_t, so a value such as -2 would turn into a huge
    // offset; it has to be refused before any offset is computed.
    return channel == -1 || (channel >= 0 && channel < count);
}

// A block exchanged unchanged: one size for all channels or one.
struct Plain
{
    // The plug-in's code, looked up by ServiceBlock.
    int code;
    // The libLinkCore configuration id the block travels under.
    unsigned long id;
    // Bytes of both the device's block and the plug-in's record, as the two share one layout.
    unsigned long size;
    // A direction set to false makes the request fail before the device is asked, as with writing
    // the WiFi search result.
    bool get, set;
};

// Network service blocks: channel -1, 1,000 ms to read, 2,000 ms to write.
constexpr Plain kServiceBlocks[] = {
    {CFG_IP_FILTER, 36, sizeof(RQ_CFG_IP_FILTER), true, true},
    {CFG_DDNS_FUNCTIONS, 15, sizeof(RQ_CFG_DDNS_FUNCTIONS), true, false},
    {CFG_DDNS, 38, sizeof(RQ_CFG_DDNS), true, true},
    {CFG_EMAIL, 39, sizeof(RQ_CFG_EMAIL), true, true},
    {CFG_ARSP, 57, sizeof(RQ_CFG_ARSP), true, true},
    {CFG_UPNP, 65, sizeof(RQ_CFG_UPNP), true, true},
    {CFG_MOBILE, 60, sizeof(RQ_CFG_MOBILE), true, true},
    {CFG_DIALUP, 59, sizeof(RQ_CFG_DIALUP), true, true},
    {CFG_WIFI, 66, sizeof(RQ_CFG_WIFI), true, true},
    {CFG_WIFI_SEARCH, 67, sizeof(RQ_CFG_WIFI_SEARCH), true, false},
    {CFG_NTP, 41, sizeof(RQ_CFG_NTP), true, true},
    {CFG_PPPOE, 42, sizeof(RQ_CFG_PPPOE), true, true},
    {CFG_MULTICAST, 40, sizeof(RQ_CFG_MULTICAST), true, true},
    {CFG_RTSP, 73, sizeof(RQ_CFG_RTSP), true, true},
    {CFG_FTP, 44, sizeof(RQ_CFG_FTP), true, true},
    {CFG_ALARM_CENTER, 69, sizeof(RQ_CFG_ALARM_CENTER), true, true},
    {CFG_CLOUD_ID, 74, sizeof(RQ_CFG_CLOUD_ID), true, true},
    {CFG_CLOUD_SERVICE, 81, sizeof(RQ_CFG_CLOUD_SERVICE), true, true},
    {CFG_SECOND_CLOUD, 82, sizeof(RQ_CFG_SECOND_CLOUD), true, true},
};

// Null means the code is not a plain block, and the caller goes on to its switch. A code listed
// here never reaches that switch, so adding a row takes the code away from any case of the same
// number. The pointer stays valid because it points into the static table.
const Plain *ServiceBlock(int64_t code)
{
    for (const Plain &row : kServiceBlocks)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Texts of the service blocks that libLinkCore exchanges in GBK: the
// application's side of them is UTF-8.
struct ServiceText
{
    int code;
    // Offset of the first text from the block's start, the field's width, and the distance from
    // one entry's text to the next (0 where there is a single entry).
    size_t offset, width, entrySize;
    int entries;
};

// The first row converts 64 bytes at 66, 402, 738, 1074 and 1410. The second starts at 132, past
// the end of the first field at 130, so the two do not overlap.
constexpr ServiceText kServiceTexts[] = {
    {113, 66, 64, 336, 5},
    {113, 132, 64, 336, 5},
    {114, 401, 64, 0, 1},
    {125, 208, 260, 0, 1},
};

// Converts in place, so callers hand in their own copy of the block. Codes without a row pass
// through unchanged.
void ConvertServiceTexts(int64_t code, Block &block, bool toUtf8)
{
    // The loop runs on after a match because one code can have several rows, as 113 does.
    for (const ServiceText &text : kServiceTexts) {
        if (text.code != code)
            continue;
        for (int i = 0; i < text.entries; ++i) {
            char *field = reinterpret_cast<char *>(block.data() + text.offset + text.entrySize * size_t(i));
            if (toUtf8)
                FieldToUtf8(field, text.width);
            else
                FieldFromUtf8(field, text.width);
        }
    }
}

// ---- Per-channel blocks, all channels or one entry. ----

struct PerChannel
{
    // The libLinkCore id, the size of one entry on the device's side, and how many channels an
    // all-channel block holds.
    unsigned long id;
    unsigned long entrySize;
    int entries;
};

// Sizes the block to the request: with 60-byte serial entries, channel -1 gives 60 times the entry
// count and channel 5 gives 60 bytes. Earlier contents are replaced by zeros before the read, and
// the block keeps its new size even when the read fails.
bool ReadPerChannel(int64_t login, const PerChannel &ids, int channel, Block &block, int wait_ms)
{
    block.assign(channel == -1 ? ids.entrySize * size_t(ids.entries) : ids.entrySize, 0);
    return Read(login, ids.id, channel, block, wait_ms);
}

// The device's entry of channel c in a block read with ReadPerChannel.
unsigned char *EntryOf(Block &block, const PerChannel &ids, int channel, int c)
{
    // A one-channel block holds nothing but that channel's entry, so c is not used to index it:
    // for channel 5 the entry lies at 0, while in the plug-in's record it still lies at position
    // 5.
    return channel == -1 ? block.data() + ids.entrySize * size_t(c) : block.data();
}

// Channels a request covers.
int FirstChannel(int channel)
{
    // With EndChannel this forms a half-open range: -1 gives 0 up to the count, and 5 gives 5 up
    // to 6, a single pass. The channel must have passed ValidChannel first.
    return channel == -1 ? 0 : channel;
}
int EndChannel(int channel, int count = kChannels)
{
    return channel == -1 ? count : channel + 1;
}

// ---- Code 31: device version. ----

bool GetDeviceVersion(int64_t login, unsigned char *out, int wait_ms)
{
    NET_SDK_DEVICEINFO info;
    if (ReadId(login, 17, 0, &info, sizeof info, wait_ms) <= 0)
        return false;
    // Cleared only after the read succeeded, so a failed request leaves the caller's buffer as it
    // was.
    std::memset(out, 0, kVersionRecordSize);
    static const char *const kKinds[] = {"DVR", "NVR", "IPC", "HVR", "IVR", "MVR"};
    // Three letters are copied and the cleared record supplies the terminator; kind 1 gives "NVR".
    // A kind outside the table leaves the text empty instead of indexing past the array.
    if (info.deviceKind >= 0 && info.deviceKind < 6)
        std::memcpy(out, kKinds[info.deviceKind], 3);
    // libLinkCore hands the device information over as the device sent it,
    // its texts already UTF-8.
    CopyText(out + 16, 256, info.serial, sizeof info.serial);
    CopyText(out + 272, 256, info.version, sizeof info.version);
    char built[32];
    // The remainders cap the digits of each part, so an ordinary date and time takes 19 characters
    // and fits the 32-byte buffer whatever numbers the device sent.
    std::snprintf(built, sizeof built, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", info.buildTime.year % 10000,
                  info.buildTime.month % 100, info.buildTime.day % 100, info.buildTime.hour % 100,
                  info.buildTime.minute % 100, info.buildTime.second % 100);
    std::memcpy(out + 528, built, std::min(sizeof built, size_t(32)));
    // The last byte of the 32-byte field that starts at 528, which keeps the text terminated.
    out[559] = 0;
    PutI32(out, 560, info.alarmInputs);
    PutI32(out, 564, info.alarmOutputs);
    PutI32(out, 568, info.analogChannels);
    PutI32(out, 572, info.digitalChannels);
    return true;
}

// ---- Code 41: network settings. ----

bool GetNetwork(int64_t login, unsigned char *out, int wait_ms)
{
    // Only the address block has to arrive. The other two are optional, and without them the DHCP
    // values are reported as 0.
    Block net(144), ability(252), flags(144);
    if (!Read(login, 20, -1, net, wait_ms))
        return false;
    const bool haveAbility = Read(login, 9, -1, ability, 1000);
    // The flags block is requested only when the ability word at 64 says so, which spares other
    // devices a request.
    const bool haveFlags = haveAbility && GetI32(ability.data(), 64) != 0 && Read(login, 37, -1, flags, wait_ms);
    std::memset(out, 0, sizeof(RQ_NET_CONFIGURE));
    RQ_NET_CONFIGURE config;
    std::memset(&config, 0, sizeof config);
    const std::string ip = NetToDotted(net.data() + 64), mask = NetToDotted(net.data() + 68),
                      gateway = NetToDotted(net.data() + 72);
    // Copied without their terminators: config was cleared just above, so the bytes after each
    // text are already zero.
    std::memcpy(config.ip, ip.c_str(), ip.size());
    std::memcpy(config.netmask, mask.c_str(), mask.size());
    std::memcpy(config.gateway, gateway.c_str(), gateway.size());
    CopyText(config.mac, sizeof config.mac, net.data() + 109, 32);
    config.tcpPort = GetI32(net.data(), 80);
    config.httpPort = GetI32(net.data(), 76);
    config.udpPort = GetI32(net.data(), 88);
    config.flags = 1;
    // The 144-byte block is four entries of 36 bytes whose first byte is the flag: offsets 0, 36,
    // 72 and 108.
    for (int i = 0; i < 4; ++i)
        config.dhcp[i] = haveFlags && flags[size_t(36 * i)] != 0;
    std::memcpy(out, &config, sizeof config);
    return true;
}

// Size 0 means the whole record is to be stored; any other size stores just the IP address and the
// TCP port. Either way the change is laid over the device's current block, so that fields the
// record lacks keep their values.
bool SetNetwork(int64_t login, int channel, const unsigned char *in, uint64_t size)
{
    RQ_NET_CONFIGURE config;
    std::memcpy(&config, in, sizeof config);
    Block net(144);
    if (ReadId(login, 20, -1, net.data(), net.size(), -1) <= 0)
        return false;
    const bool whole = size == 0;
    // All needed addresses are parsed before the block is touched or sent, so one malformed text
    // refuses the request with nothing written.
    uint32_t ip = 0, mask = 0, gateway = 0;
    char text[21];
    // The copy guarantees a terminator for the parser even when the record's field is full to its
    // last byte.
    CopyText(text, sizeof text, config.ip, sizeof config.ip);
    if (!CstoInt_NET(text, &ip))
        return false;
    if (whole) {
        CopyText(text, sizeof text, config.netmask, sizeof config.netmask);
        if (!CstoInt_NET(text, &mask))
            return false;
        CopyText(text, sizeof text, config.gateway, sizeof config.gateway);
        if (!CstoInt_NET(text, &gateway))
            return false;
    }
    // The two fields that both forms of the request store.
    std::memcpy(net.data() + 64, &ip, 4);
    PutI32(net.data(), 80, config.tcpPort);
    if (whole) {
        std::memcpy(net.data() + 68, &mask, 4);
        std::memcpy(net.data() + 72, &gateway, 4);
        CopyText(net.data() + 109, 32, config.mac, sizeof config.mac);
        PutI32(net.data(), 76, config.httpPort);
        PutI32(net.data(), 88, config.udpPort);
    }
    if (!Write(login, 20, channel, net, 1000))
        return false;
    // The short form ends here and leaves the DHCP flags alone.
    if (!whole)
        return true;
    Block flags(144);
    // The addresses are already stored at this point, so a failed read of the flags does not turn
    // the request into a failure.
    if (!Read(login, 37, -1, flags, 1000))
        return true; // a device without these flags
    // Just the first byte of each 36-byte entry changes; the other 35 go back as read. Any nonzero
    // value is stored as 1.
    for (int i = 0; i < 4; ++i)
        flags[size_t(36 * i)] = config.dhcp[i] ? 1 : 0;
    // The address block went out before this, so a false result here does not mean that the
    // addresses stayed as they were.
    return Write(login, 37, channel, flags, 1000);
}

// ---- Code 42: channel titles. ----

constexpr PerChannel kTitles{30, 348, kChannels};
// Width of one name in the block of id 31, which holds one such name per channel.
constexpr size_t kNameSize = 64;
constexpr size_t kTitleNameSize = 32;   // the name's field in the title record
constexpr size_t kTitleText = 280;      // the device's copy of the name in its title entry
// 280 + 64 = 344, inside the 348-byte title entry.
constexpr size_t kTitleTextSize = 64;

// A device name (GBK) as the title record hands it out: UTF-8, cut at a
// character to the record's field, which a name may fill without a zero.
void TitleNameToPlugin(const unsigned char *deviceName, unsigned char *field)
{
    // One byte wider than the field, so the converted text can use all 32 bytes and still have its
    // terminator here.
    char name[kTitleNameSize + 1];
    Change_Unicode_UTF8(reinterpret_cast<const char *>(deviceName), kNameSize, name, sizeof name);
    std::memset(field, 0, kTitleNameSize);
    // A 32-byte result fills the field with no zero after it, so whoever reads the field must stop
    // at its width, as SetTitles does.
    std::memcpy(field, name, strnlen(name, kTitleNameSize));
}

// ASCII bytes are the same in UTF-8 and GBK, so such a text needs no conversion before it goes
// back. The scan ends at the first zero or at the width, and an empty text counts as ASCII.
bool TitleTextIsAscii(const unsigned char *text, size_t width)
{
    for (size_t i = 0; i < width && text[i] != 0; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

// Both blocks are read whole even for one channel, and each gets half of the wait: 2,000 ms
// becomes 1,000 ms apiece. Names come from id 31, the remaining fields from the title entries of
// id 30.
bool GetTitles(int64_t login, int channel, unsigned char *out, int wait_ms)
{
    if (!ValidChannel(channel))
        return false;
    Block titles(kTitles.entrySize * kChannels), names(kNameSize * kChannels);
    if (!Read(login, 30, -1, titles, wait_ms / 2) || !Read(login, 31, -1, names, wait_ms / 2))
        return false;
    if (channel != -1)
        PutI32(out, 4, channel);
    for (int c = FirstChannel(channel); c < EndChannel(channel); ++c) {
        // An entry sits at its channel's place even when it is the only one asked for, so the
        // buffer needs room up to that channel, and the entries of other channels are not touched.
        unsigned char *e = out + kTitleHeader + kTitleEntrySize * size_t(c);
        const unsigned char *t = titles.data() + kTitles.entrySize * size_t(c);
        std::memset(e, 0, kTitleEntrySize);
        PutI32(e, 0, c);
        TitleNameToPlugin(names.data() + kNameSize * size_t(c), e + 4);
        // These four moves are mirrored in SetTitles; an offset changed in one must change in the
        // other.
        std::memcpy(e + 132, t + 232, 16);
        std::memcpy(e + 148, t + 260, 16);
        e[164] = t[249];
        e[165] = t[277];
    }
    return true;
}

bool SetTitles(int64_t login, int channel, unsigned char *in)
{
    if (!ValidChannel(channel))
        return false;
    Block titles(kTitles.entrySize * kChannels), names(kNameSize * kChannels);
    // Both are written back whole: a block that was not read would wipe
    // the device's.
    if (!Read(login, 30, -1, titles, 1000) || !Read(login, 31, -1, names, 1000))
        return false;
    // Writes into the caller's own record, which is why the buffer is not const.
    PutI32(in, 0, kChannels);
    if (channel != -1) {
        const unsigned char *e = in + kTitleHeader + kTitleEntrySize * size_t(channel);
        unsigned char *t = titles.data() + kTitles.entrySize * size_t(channel);
        unsigned char *n = names.data() + kNameSize * size_t(channel);
        // The record's field holds only part of a long name: a name that
        // comes back as it was handed out keeps the device's whole text.
        unsigned char shown[kTitleNameSize + 1] = {};
        // Built by the same function that GetTitles uses, so a name nobody edited compares equal.
        // If a device name takes 40 bytes in UTF-8, at most 32 were shown; getting those same
        // bytes back leaves the stored name whole.
        TitleNameToPlugin(n, shown);
        char name[kTitleNameSize + 1];
        CopyText(name, sizeof name, e + 4, kTitleNameSize);
        // A name that had to be shortened is still stored; the only consequence is the warning.
        if (std::strcmp(name, reinterpret_cast<const char *>(shown)) != 0 &&
            !EditedTextToGbk(name, sizeof name, reinterpret_cast<char *>(n), kNameSize))
            qWarning("KQSDK: the name of channel %d was cut to fit the device: \"%s\"", channel + 1, name);
        // libLinkCore hands the titles' texts over as the device keeps them
        // (UTF-8) but takes them back as GBK: the other channels' texts go
        // back to GBK so that the write leaves them as they were.
        for (int c = 0; c < kChannels; ++c) {
            // The edited channel is skipped because its text is replaced below from the name
            // block, which is GBK already.
            unsigned char *text = titles.data() + kTitles.entrySize * size_t(c) + kTitleText;
            if (c != channel && !TitleTextIsAscii(text, kTitleTextSize))
                FieldFromUtf8(reinterpret_cast<char *>(text), kTitleTextSize);
        }
        // Keeps the title entry's copy in step with the name block. The copy ends in a zero, so it
        // takes at most 63 bytes.
        CopyText(t + kTitleText, kTitleTextSize, n, kNameSize);
        t[249] = e[164];
        t[277] = e[165];
        std::memcpy(t + 232, e + 132, 16);
        std::memcpy(t + 260, e + 148, 16);
        // When the titles are refused the names are not sent either, so the two blocks do not
        // drift apart through this path.
        if (!Write(login, 30, -1, titles, 2000))
            return false;
    }
    return Write(login, 31, -1, names, 1000);
}

// ---- Codes 43 and 44: serial ports. ----

void SerialToPlugin(const unsigned char *p, unsigned char *e, int c)
{
    std::memset(e, 0, kSerialEntrySize);
    PutI32(e, 0, c);
    DeviceTextToPlugin(e + 4, 32, p, 32);
    // Pairs of plug-in offset and device offset: {276, 32} moves the device's word at 32 to the
    // plug-in's 276. SerialToDevice uses the same pairs the other way round, so the two tables
    // must stay equal.
    static const size_t kPairs[][2] = {{260, 44}, {264, 48}, {268, 52}, {272, 56}, {276, 32}, {280, 40}};
    for (const auto &pair : kPairs)
        PutI32(e, pair[0], GetI32(p, pair[1]));
}

// False when an edited protocol name lost something.
bool SerialToDevice(const unsigned char *e, unsigned char *p)
{
    // The device's current entry must already be in p: an unedited name keeps the bytes that are
    // there.
    const bool whole = PluginTextToDevice(p, 32, e + 4, 32);
    static const size_t kPairs[][2] = {{260, 44}, {264, 48}, {268, 52}, {272, 56}, {276, 32}, {280, 40}};
    for (const auto &pair : kPairs)
        PutI32(p, pair[1], GetI32(e, pair[0]));
    return whole;
}

// Serves codes 43 and 44, which differ just in the library id. The read comes first for a save as
// well, because the word at device offset 36 has no place in the plug-in's entry and has to go
// back as it came.
bool SerialPorts(int64_t login, unsigned long id, int channel, unsigned char *buffer, bool set)
{
    if (!ValidChannel(channel))
        return false;
    const PerChannel ids{id, 60, kChannels};
    Block device;
    if (!ReadPerChannel(login, ids, channel, device, 2000))
        return false;
    if (!set) {
        PutI32(buffer, 0, channel);
        PutI32(buffer, 4, kChannels);
    }
    for (int c = FirstChannel(channel); c < EndChannel(channel); ++c) {
        unsigned char *e = buffer + kSerialHeader + kSerialEntrySize * size_t(c);
        // A save leaves the caller's entries as it asked for them.
        if (!set)
            SerialToPlugin(EntryOf(device, ids, channel, c), e, c);
        else if (!SerialToDevice(e, EntryOf(device, ids, channel, c)))
            qWarning("KQSDK: the serial protocol name of channel %d was cut to fit the device", c + 1);
    }
    return !set || Write(login, id, channel, device, 2000);
}

// ---- Code 47: general record; writing sets the device clock block. ----

bool SetGeneral(int64_t login)
{
    // Sets the device's clock from this computer's local time; the caller's record is not used.
    // The block is read first because only its leading 32 bytes are replaced.
    NET_SDK_CONFIG_NORMAL normal;
    unsigned long returned = 0;
    if (NET_SDK_GetDevConfig(login, 18, 0, reinterpret_cast<char *>(&normal), sizeof normal, &returned, 1000) <= 0)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. A
    // negative tm_isdst, which means unknown, is stored as 0.
    const int32_t words[8] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                              tm.tm_hour,        tm.tm_min,     tm.tm_sec,  tm.tm_isdst > 0 ? 1 : 0};
    std::memcpy(&normal, words, sizeof words);
    // Sends back as many bytes as the read delivered. A count of zero or one beyond the structure
    // falls back to the structure's size, so the write never runs past it.
    const unsigned long size = returned > 0 && returned <= sizeof normal ? returned : sizeof normal;
    return NET_SDK_SetDevConfig(login, 18, 0, reinterpret_cast<char *>(&normal), size, 2000) > 0;
}

// ---- Code 50: encode records. ----

constexpr PerChannel kEncode{19, sizeof(RQ_CFG_ENCODE_ENTRY), kChannels};

// One channel is read, replaced and written by itself. For all channels, older firmware gets a
// single write of the whole block, newer firmware a write per channel.
bool SetEncode(CSDKKQConnect &adapter, int64_t login, int channel, const unsigned char *in)
{
    if (!ValidChannel(channel))
        return false;
    const bool isNew = adapter.NewEncodeFirmware(login);
    Block device;
    if (channel != -1) {
        if (!ReadPerChannel(login, kEncode, channel, device, 1000))
            return false;
        // The plug-in's entry has the device's layout, so it replaces the whole entry; the source
        // lies at the channel's place, the target at the start of the block.
        std::memcpy(device.data(), in + kEncode.entrySize * size_t(channel), kEncode.entrySize);
        if (!Write(login, 19, channel, device, 2000))
            return false;
        if (!isNew)
            Read(login, 19, channel, device, 1000); // older firmware applies it on the next read
        return true;
    }
    ReadPerChannel(login, kEncode, -1, device, 1000);
    if (!isNew) {
        // ReadPerChannel has sized the block for all channels, so this replaces every byte of it.
        std::memcpy(device.data(), in, device.size());
        return Write(login, 19, -1, device, 2000);
    }
    // Newer firmware takes one changed channel per write. A refused write
    // does not keep the later channels from theirs.
    bool anyWritten = false;
    // The block accumulates: at channel c it holds the caller's entries 0 to c and, after them,
    // what was read. Each write thus adds one channel to the previous one, and an entry whose
    // write was refused goes out again with the next.
    for (int c = 0; c < kChannels; ++c) {
        std::memcpy(device.data() + kEncode.entrySize * size_t(c), in + kEncode.entrySize * size_t(c),
                    kEncode.entrySize);
        if (Write(login, 19, -1, device, 2000))
            anyWritten = true;
    }
    // True as soon as one write was accepted, so success does not promise that every channel took
    // its entry.
    return anyWritten;
}

// ---- Code 101: record schedules. ----

constexpr PerChannel kSchedules{23, sizeof(RQ_CFG_RECORD_ENTRY), CFG_RECORD_SCHEDULE_ENTRIES};

// ---- Code 49: digital channels. ----

constexpr PerChannel kDigital{79, 2296, kChannels};

// Needs two answers, the channel block and the device information; if either is missing the
// caller's record stays untouched.
bool GetDigital(int64_t login, int channel, unsigned char *out, int wait_ms)
{
    if (!ValidChannel(channel))
        return false;
    Block device;
    NET_SDK_DEVICEINFO info;
    if (!ReadPerChannel(login, kDigital, channel, device, 1000) || ReadId(login, 17, 0, &info, sizeof info, wait_ms) <= 0)
        return false;
    PutU64(out, 0, kDigitalRecordSize);
    for (int c = FirstChannel(channel); c < EndChannel(channel); ++c) {
        unsigned char *e = out + kDigitalHeader + kDigitalEntrySize * size_t(c);
        DigitalEntryToPlugin(EntryOf(device, kDigital, channel, c), e);
        // The build time belongs to the device, not the channel, so each entry gets the same copy.
        // It fills the last 32 bytes: 8,560 + 32 = 8,592.
        std::memcpy(e + 8560, &info.buildTime, 32);
    }
    return true;
}

// The device's entries are read first because the conversion keeps unedited texts from them. A
// shortened text is logged and the write still goes ahead.
bool SetDigital(int64_t login, int channel, const unsigned char *in)
{
    if (!ValidChannel(channel))
        return false;
    Block device;
    if (!ReadPerChannel(login, kDigital, channel, device, 1000))
        return false;
    for (int c = FirstChannel(channel); c < EndChannel(channel); ++c) {
        if (!DigitalEntryToDevice(in + kDigitalHeader + kDigitalEntrySize * size_t(c), EntryOf(device, kDigital, channel, c),
                                  channel != -1))
            qWarning("KQSDK: a text of digital channel %d was cut to fit the device", c + 1);
    }
    return Write(login, 79, channel, device, 2000);
}

// ---- Codes 61 and 62: alarm input and detection schedules. ----

bool AlarmEntries(int64_t login, int channel, unsigned char *buffer, const AlarmSet &set, bool write, int wait_ms)
{
    // Codes 61 and 62 share this path: the set supplies the library id, both layouts and the place
    // of the first entry. The callers fill in the record's header words.
    if (!ValidChannel(channel))
        return false;
    const PerChannel ids{set.id, set.source->entrySize, kChannels};
    Block device;
    if (!ReadPerChannel(login, ids, channel, device, write ? 2000 : wait_ms))
        return false;
    for (int c = FirstChannel(channel); c < EndChannel(channel); ++c) {
        unsigned char *e = buffer + set.firstEntry + set.plugin->entrySize * size_t(c);
        // Converts into the entry just read, so what the layouts do not map goes back to the
        // device as it came.
        if (write)
            AlarmEntryToDevice(*set.plugin, *set.source, e, EntryOf(device, ids, channel, c));
        else
            AlarmEntryToPlugin(*set.plugin, *set.source, EntryOf(device, ids, channel, c), e, c);
    }
    return !write || Write(login, set.id, channel, device, 2000);
}

// ---- Code 110: abilities. ----

bool GetAbilities(int64_t login, int channel, unsigned char *out)
{
    // For this code the channel number picks the kind of answer: 0 gives the general flags, 2 the
    // encode abilities, and any other value is refused.
    if (channel == 0) {
        NET_SDK_DEVICEINFO info;
        Block ability(252);
        const bool haveInfo = ReadId(login, 17, 0, &info, sizeof info, 2000) > 0;
        const bool haveAbility = Read(login, 9, 0, ability, 1000);
        if (!haveInfo)
            std::memset(&info, 0, sizeof info);
        RQ_DevAbility flags;
        std::memset(&flags, 0, sizeof flags);
        // Flags that depend on the device information require haveInfo, so a failed read leaves
        // them 0. Kinds 1 and 3 are "NVR" and "HVR" in GetDeviceVersion's table; the last flag
        // needs one of them and at least one digital channel.
        flags.flags[0] = haveInfo;
        flags.flags[1] = 1;
        flags.flags[2] = flags.flags[3] = haveInfo && info.deviceKind != 1;
        flags.flags[4] = 1;
        flags.flags[6] = haveAbility && GetI32(ability.data(), 8) != 0;
        flags.flags[7] = haveInfo && info.alarmInputs > 0;
        flags.flags[8] = 1;
        flags.flags[9] = haveInfo && (info.deviceKind == 1 || info.deviceKind == 3) && info.digitalChannels > 0;
        std::memcpy(out, &flags, sizeof flags);
        // The flags have been copied out even when this is false.
        return haveInfo;
    }
    if (channel == 2) {
        Block ability(252);
        Read(login, 9, 0, ability, 1000);
        // The library fills the caller's buffer directly here, so a failed read leaves it cleared,
        // not as it was.
        std::memset(out, 0, kEncodeAbilitySize);
        return ReadId(login, 10, 0, out, kEncodeAbilitySize, 1000) > 0;
    }
    return false;
}

// ---- Code 130: users and groups. ----

bool GetUsers(int64_t login, unsigned char *out)
{
    // A vector of one keeps the record off the stack and starts it zeroed. Texts are converted
    // before the copy, so the caller sees either a finished UTF-8 list or no change.
    std::vector<NET_SDK_USER_MANAGER_INFO> users(1);
    if (ReadId(login, 1, -1, users.data(), sizeof users[0], 1000) <= 0)
        return false;
    UsersToUtf8(users[0]);
    std::memcpy(out, &users[0], sizeof users[0]);
    return true;
}

// Codes 131 to 137 map to the library's ids 2 to 8, that is, the code minus 129. Each case works
// on a local copy, because the texts are converted in place and the caller's record must not
// change.
bool SetAccount(int64_t login, int64_t code, const unsigned char *in)
{
    // Every name and memo crosses in the library's form, whatever the request.
    switch (code) {
    case 131:
    case 133: {
        NET_SDK_USER_INFO user;
        std::memcpy(&user, in, sizeof user);
        UserTexts(user, FieldFromUtf8);
        return NET_SDK_SetDevConfig(login, code == 131 ? 2 : 4, -1, reinterpret_cast<char *>(&user), sizeof user,
                                    2000) > 0;
    }
    case 134:
    case 136: {
        NET_SDK_GROUP_INFO group;
        std::memcpy(&group, in, sizeof group);
        GroupTexts(group, FieldFromUtf8);
        return NET_SDK_SetDevConfig(login, code == 134 ? 5 : 7, -1, reinterpret_cast<char *>(&group), sizeof group,
                                    2000) > 0;
    }
    case 132: {
        NET_SDK_USER_MODIFY modify;
        std::memcpy(&modify, in, sizeof modify);
        // The old name lies outside the part UserTexts handles, so it is converted separately.
        FieldFromUtf8(modify.oldName, sizeof modify.oldName);
        UserTexts(modify.user, FieldFromUtf8);
        return NET_SDK_SetDevConfig(login, 3, -1, reinterpret_cast<char *>(&modify), sizeof modify, 2000) > 0;
    }
    case 135: {
        NET_SDK_GROUP_MODIFY modify;
        std::memcpy(&modify, in, sizeof modify);
        FieldFromUtf8(modify.oldName, sizeof modify.oldName);
        GroupTexts(modify.group, FieldFromUtf8);
        return NET_SDK_SetDevConfig(login, 6, -1, reinterpret_cast<char *>(&modify), sizeof modify, 2000) > 0;
    }
    case 137: {
        NET_SDK_PASSWORD_CHANGE change;
        std::memcpy(&change, in, sizeof change);
        FieldFromUtf8(change.name, sizeof change.name);
        // The result is held so that the local copy can be wiped before returning. explicit_bzero
        // is used because a compiler may drop a plain memset on a variable that is no longer read.
        const bool written =
            NET_SDK_SetDevConfig(login, 8, -1, reinterpret_cast<char *>(&change), sizeof change, 2000) > 0;
        explicit_bzero(&change, sizeof change);
        return written;
    }
    }
    return false;
}

// ---- Code 32: the device log. ----

bool GetLog(int64_t login, void *in, unsigned char *out)
{
    // The input holds the search condition, without which there is nothing to look for.
    if (!in)
        return false;
    std::vector<NET_SDK_LogList> page(1);
    if (!NET_SDK_FindDVRLog(login, static_cast<NET_SDK_LogSearchCondition *>(in), reinterpret_cast<int *>(page.data()),
                            sizeof page[0]))
        return false;
    LogToUtf8(page[0]);
    std::memcpy(out, &page[0], sizeof page[0]);
    return true;
}

} // namespace

// The output size is not checked against the code's record, so the buffer must have room for it.
// Only a pass-through request uses outSize as a length; for code 62 it is the selector that picks
// the detection set.
bool GetConfig(CSDKKQConnect &, int64_t login, int64_t code, int32_t channel, void *in, void *outBuffer,
               int32_t wait_ms, uint64_t outSize, bool passThrough)
{
    if (!outBuffer)
        return false;
    const int wait = wait_ms == 0 ? kDefaultWait_ms : wait_ms;
    unsigned char *out = static_cast<unsigned char *>(outBuffer);
    if (passThrough) {
        if (code < 0 || outSize > 0xFFFFFFFFu)
            return false;
        // Fills the caller's buffer directly, with no change of layout or text encoding.
        return ReadId(login, static_cast<unsigned long>(code), channel, out, static_cast<unsigned long>(outSize),
                      wait) > 0;
    }
    if (const Plain *row = ServiceBlock(code)) {
        if (!row->get)
            return false;
        Block block(row->size, 0);
        // The caller's channel and wait play no part for service blocks.
        if (!Read(login, row->id, -1, block, 1000))
            return false;
        ConvertServiceTexts(code, block, true);
        std::memcpy(out, block.data(), block.size());
        return true;
    }
    switch (code) {
    case 1: {
        Block names(kNameSize * kChannels);
        if (!Read(login, 31, channel, names, 1000))
            return false;
        RQ_CHANNELNAME_CFG config;
        std::memset(&config, 0, sizeof config);
        for (int i = 0; i < kChannels; ++i) {
            config.entries[i].channel = i;
            Change_Unicode_UTF8(reinterpret_cast<const char *>(names.data()) + kNameSize * size_t(i), kNameSize,
                                config.entries[i].name, sizeof config.entries[i].name);
        }
        std::memcpy(out, &config, sizeof config);
        return true;
    }
    case 2: {
        RQ_TALKFORMAT_LIST formats;
        std::memset(&formats, 0, sizeof formats);
        formats.count = 1;
        // A fixed answer with a single format; the device is not asked.
        formats.formats[0] = RQ_TALKDECODE_INFO{2, 16, 8000, 0};
        std::memcpy(out, &formats, sizeof formats);
        return true;
    }
    case 31: return GetDeviceVersion(login, out, wait);
    case 32: return GetLog(login, in, out);
    case 41: return GetNetwork(login, out, wait);
    case 42: return GetTitles(login, channel, out, wait);
    case 43: return SerialPorts(login, 21, channel, out, false);
    case 44: return SerialPorts(login, 83, channel, out, false);
    case 45:
    case 46: {
        Block block(sizeof(RQ_CFG_PROTOCOL_LIST));
        if (!Read(login, code == 45 ? 11 : 84, 0, block, 2000))
            return false;
        std::memcpy(out, block.data(), block.size());
        return true;
    }
    case 47: {
        Block block(sizeof(RQ_CFG_GENERAL));
        if (!Read(login, 18, 0, block, 1000))
            return false;
        std::memcpy(out, block.data(), block.size());
        return true;
    }
    case 48: {
        Block block(252);
        if (!Read(login, 9, -1, block, 1000))
            return false;
        // This record is a slice of the 252-byte ability block, starting at byte 60. The word at
        // 64 that GetNetwork tests is therefore at offset 4 of this record.
        std::memcpy(out, block.data() + 60, sizeof(RQ_CFG_SERVICE_ABILITY));
        return true;
    }
    case 49: return GetDigital(login, channel, out, wait);
    case 50:
    case 101: {
        const PerChannel ids = code == 50 ? kEncode : kSchedules;
        // The count must come from the table, since the schedules have their own number of
        // entries.
        if (!ValidChannel(channel, ids.entries))
            return false;
        Block block;
        if (!ReadPerChannel(login, ids, channel, block, code == 50 ? wait : 3000))
            return false;
        // A single entry goes to its own place in the record; its neighbours keep what the caller
        // had there.
        std::memcpy(out + (channel == -1 ? 0 : ids.entrySize * size_t(channel)), block.data(), block.size());
        return true;
    }
    case 52: {
        std::vector<NET_SDK_SearchByRemote_DeviceAll> found(1);
        if (!NET_SDK_SearchDeviceByRemote(login, 1, found.data(), 15000))
            return false;
        std::memcpy(out, found.data(), sizeof found[0]);
        return true;
    }
    case 61: {
        if (!AlarmEntries(login, channel, out, AlarmInputSet(), false, wait))
            return false;
        PutI32(out, 0, channel);
        PutI32(out, 4, kChannels);
        return true;
    }
    case 62: {
        const AlarmSet *set = DetectionSet(outSize);
        if (!set || !AlarmEntries(login, channel, out, *set, false, wait))
            return false;
        // Header words are set only after the entries arrived. Code 61 has the channel count at 4,
        // this record the set number at 8.
        PutI32(out, 0, channel);
        PutI32(out, 8, set->number);
        return true;
    }
    case 110: return GetAbilities(login, channel, out);
    case 130: return GetUsers(login, out);
    case 138: {
        Block block(sizeof(RQ_CFG_DISKS));
        if (!Read(login, 34, channel, block, 3000))
            return false;
        std::memcpy(out, block.data(), block.size());
        return true;
    }
    }
    return false;
}

// The meaning of size depends on the request: a length for pass-through, whole or partial for code
// 41, the selector for code 62; other codes ignore it. The buffer must be writable, as codes 42
// and 61 may set a header word in it.
bool SetConfig(CSDKKQConnect &adapter, int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
               bool passThrough)
{
    unsigned char *in = static_cast<unsigned char *>(buffer);
    if (passThrough) {
        if (code < 0 || size > 0xFFFFFFFFu)
            return false;
        return NET_SDK_SetDevConfig(login, static_cast<unsigned long>(code), channel, static_cast<char *>(buffer),
                                    static_cast<unsigned long>(size), 2000) > 0;
    }
    // Codes that send no block.
    switch (code) {
    // Handled before the null check below, so these three codes work without a buffer.
    case 32: return NET_SDK_ControlDVR(login, 1, 2000) != 0;
    case 47: return SetGeneral(login);
    case 140: return NET_SDK_ControlDVR(login, 0, 5000) != 0;
    }
    if (!in)
        return false;
    if (const Plain *row = ServiceBlock(code)) {
        if (!row->set)
            return false;
        // A copy, because the texts are converted in place and the caller's record should stay in
        // UTF-8.
        Block block(in, in + row->size);
        ConvertServiceTexts(code, block, false);
        return Write(login, row->id, -1, block, 2000);
    }
    switch (code) {
    case 41: return SetNetwork(login, channel, in, size);
    case 42: return SetTitles(login, channel, in);
    case 43: return SerialPorts(login, 21, channel, in, true);
    case 44: return SerialPorts(login, 83, channel, in, true);
    case 49: return SetDigital(login, channel, in);
    case 50: return SetEncode(adapter, login, channel, in);
    case 61: {
        if (channel == -1)
            PutI32(in, 0, -1);
        return AlarmEntries(login, channel, in, AlarmInputSet(), true, 2000);
    }
    case 62: {
        const AlarmSet *set = DetectionSet(size);
        return set && AlarmEntries(login, channel, in, *set, true, 2000);
    }
    case 101: {
        const PerChannel ids = kSchedules;
        if (!ValidChannel(channel, ids.entries))
            return false;
        const unsigned char *from = in + (channel == -1 ? 0 : ids.entrySize * size_t(channel));
        // No read comes first, unlike the other per-channel writes: the entry has the device's
        // layout and replaces it whole. Channel 3 sends one entry taken from 3 entry sizes into
        // the record; -1 sends them all from the start.
        Block block(from, from + (channel == -1 ? ids.entrySize * size_t(ids.entries) : ids.entrySize));
        return NET_SDK_SetDevConfig(login, 23, channel, reinterpret_cast<char *>(block.data()), block.size(), 3000) > 0;
    }
    case 131:
    case 132:
    case 133:
    case 134:
    case 135:
    case 136:
    case 137: return SetAccount(login, code, in);
    case 139: {
        if (channel != -1)
            return false;
        Block block(in, in + sizeof(RQ_CFG_DISK_CONTROL));
        // This call may take up to 300,000 ms, five minutes, so the calling thread can be held
        // that long.
        const int result =
            NET_SDK_SetDevConfig(login, 29, -1, reinterpret_cast<char *>(block.data()), block.size(), 300000);
        if (result > 0)
            return true;
        // On this one result the request falls back to the same control command that code 140
        // sends, and that command's outcome becomes the answer. Other failures are reported as
        // they are.
        if (result == -11401)
            return NET_SDK_ControlDVR(login, 0, 5000) != 0;
        return false;
    }
    }
    return false;
}

} // namespace kq
