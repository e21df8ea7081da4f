#pragma once

#include "ConfigureHandle.h"
#include "FixedText.h"

#include <ConfigCodes.h>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fields of the decoder's digital-channel record (configuration code 49,
// RQ_CFG_DIGITAL_CHANNELS): a header, then kChannels channel entries, each
// with up to kSources source entries. Little-endian. Offsets are inside one
// entry.
namespace digichannel {

constexpr int kChannels = CFG_CHANNEL_ENTRIES;
constexpr int kSources = 32;
constexpr std::size_t kHeaderBytes = offsetof(RQ_CFG_DIGITAL_CHANNELS, entries);
constexpr std::size_t kChannelBytes = sizeof(RQ_CFG_DIGITAL_ENTRY);
constexpr std::size_t kSourceBytes = 264;
constexpr std::size_t kFirstSource = 112;
static_assert(kHeaderBytes + kChannelBytes * kChannels == sizeof(RQ_DIGI_CH_TOUR_CFG),
              "the channel entries fill the page's record");
static_assert(kFirstSource + kSourceBytes * kSources <= kChannelBytes, "the sources lie inside their channel entry");

// Channel entry.
constexpr std::size_t kEnable = 0;            // 4 bytes
constexpr std::size_t kLinkMode = 16;         // 0 single source, 1 tour
constexpr std::size_t kStayTime = 24;         // seconds per source
constexpr std::size_t kConfigNumber = 32;     // source shown in single mode
constexpr std::size_t kDecodePolicy = 48;     // -2 ... 2
constexpr std::size_t kAVDecode = 56;         // 0 video, 1 audio, 2 both
constexpr std::size_t kSourceCount = 104;

// Source entry. Its texts are UTF-8, as the device records they are copied
// from: the decoder logs in to a source with the bytes the program itself
// logs in with.
constexpr std::size_t kSourceEnable = 0;      // 4 bytes
constexpr std::size_t kName = 4;              // 32 bytes
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kAddress = 36;          // 64 bytes
constexpr std::size_t kAddressBytes = 64;
constexpr std::size_t kPort = 104;
constexpr std::size_t kUserName = 112;        // 32 bytes
constexpr std::size_t kUserNameBytes = 32;
constexpr std::size_t kPassword = 144;        // 32 bytes
constexpr std::size_t kPasswordBytes = 32;
constexpr std::size_t kDeviceType = 176;
constexpr std::size_t kRemoteChannel = 184;
constexpr std::size_t kStreamType = 192;
constexpr std::size_t kPreset = 200;
constexpr std::size_t kPresetSwitch = 208;
constexpr std::size_t kProtocol = 216;

inline unsigned char *Channel(unsigned char *record, int channel)
{
    return record + kHeaderBytes + kChannelBytes * static_cast<std::size_t>(channel);
}
inline unsigned char *Source(unsigned char *channelEntry, int source)
{
    return channelEntry + kFirstSource + kSourceBytes * static_cast<std::size_t>(source);
}

inline int64_t Get64(const unsigned char *at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | at[i];
    return static_cast<int64_t>(v);
}
inline void Set64(unsigned char *at, int64_t value)
{
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, v >>= 8)
        at[i] = static_cast<unsigned char>(v & 0xff);
}
inline int32_t Get32(const unsigned char *at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | at[i];
    return static_cast<int32_t>(v);
}
inline void Set32(unsigned char *at, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i, v >>= 8)
        at[i] = static_cast<unsigned char>(v & 0xff);
}

// The text of a field up to its first zero (or its end).
inline QByteArray GetText(const unsigned char *at, std::size_t width)
{
    const void *end = std::memchr(at, 0, width);
    const std::size_t n = end ? static_cast<std::size_t>(static_cast<const unsigned char *>(end) - at) : width;
    return QByteArray(reinterpret_cast<const char *>(at), static_cast<int>(n));
}

// The text of a field as the operator sees it.
inline QString Text(const unsigned char *at, std::size_t width)
{
    return QString::fromUtf8(GetText(at, width));
}

// Writes UTF-8 text and a terminating zero: at most width - 1 bytes, cut
// before a character that would not fit whole. The rest is zeroed.
inline void SetText(unsigned char *at, std::size_t width, const QByteArray &text)
{
    const std::size_t n = FixedText::CutLength(text.constData(), static_cast<std::size_t>(text.size()), width - 1);
    std::memset(at, 0, width);
    std::memcpy(at, text.constData(), n);
}

} // namespace digichannel
