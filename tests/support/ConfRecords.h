#pragma once

// Device records for the configuration tests, built one way: the summary a
// host answers code 0 with, the device's abilities of code 110, records
// filled with a pattern (so a byte changed by mistake shows), and the size
// of the record each code exchanges, taken from the record types of
// ConfigCodes.h.
#include <ConfigCodes.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

// The values of the device summary (code 0) the pages read, by index.
enum class ConfFact : int {
    Channels = 0,
    AlarmInputs = 1,
    AlarmOutputs = 2,
    AudioChannels = 3,
    DigitalChannels = 4,
};

// The summary with the facts given, every other value 0.
inline QByteArray ConfSummary(std::initializer_list<std::pair<ConfFact, int32_t>> facts)
{
    RQ_CFG_DEVICE_SUMMARY summary{};
    for (const auto &fact : facts)
        summary.values[static_cast<int>(fact.first)] = fact.second;
    return QByteArray(reinterpret_cast<const char *>(&summary), sizeof summary);
}

// The device's abilities (code 110, channel 0) with the flags given on.
inline QByteArray ConfAbility(std::initializer_list<int> on)
{
    QByteArray ability(static_cast<int>(sizeof(RQ_CFG_DEVICE_ABILITY)), '\0');
    for (int flag : on)
        ability[flag] = 1;
    return ability;
}

// size bytes, byte i being seed + i * step (modulo 256).
inline QByteArray ConfPattern(int size, unsigned seed, unsigned step)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<unsigned>(i) * step);
    return bytes;
}

// size bytes of plain ASCII, none of them zero (byte i being
// 1 + (seed + i * 7) % 97): a pattern a device takes in its text fields too.
inline QByteArray ConfTextPattern(int size, unsigned seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(1 + (seed + static_cast<unsigned>(i) * 7) % 97);
    return bytes;
}

// A record of a type filled with the first pattern.
template <typename Record>
Record ConfPatternRecord(unsigned seed, unsigned step)
{
    Record record;
    const QByteArray bytes = ConfPattern(static_cast<int>(sizeof record), seed, step);
    std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

// A text into a fixed-width field as given (not cut at a character, no
// terminating zero when it fills the field), zeros after it.
inline void ConfPutField(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::min(width, std::strlen(text)));
}

// A record's bytes, and a record from bytes (zeros past their end).
template <typename Record>
QByteArray ConfBytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), static_cast<int>(sizeof record));
}
template <typename Record>
Record ConfFromBytes(const QByteArray &bytes)
{
    Record record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.constData(), std::min(sizeof record, static_cast<size_t>(bytes.size())));
    return record;
}

// The record a get or set of a code exchanges, as the pages lend it; a
// length the window gives wins (a code whose record comes in more than one
// size). 0 for a code without a record.
inline size_t ConfRecordBytes(long code, int channel, unsigned long length = 0)
{
    if (length)
        return length;
    switch (code) {
    case CFG_DEVICE_SUMMARY:
        return sizeof(RQ_CFG_DEVICE_SUMMARY);
    case CFG_SVAC:
        return sizeof(RQ_CFG_SVAC);
    case CFG_CAMERA_IMAGE:
        return sizeof(RQ_CFG_CAMERA_IMAGE);
    case CFG_VERSION:
        return sizeof(RQ_CFG_VERSION);
    case CFG_DEVICE_LOG:
        return sizeof(RQ_CFG_LOG_PAGE);
    case CFG_NETWORK:
        return sizeof(RQ_NET_CONFIGURE);
    case CFG_CHANNEL_TITLES:
        return sizeof(RQ_CFG_TITLES);
    case CFG_PTZ_PORTS:
    case CFG_RS485_PORTS:
        return sizeof(RQ_CFG_SERIAL_PORTS);
    case CFG_PTZ_PROTOCOLS:
    case CFG_RS485_PROTOCOLS:
        return sizeof(RQ_CFG_PROTOCOL_LIST);
    case CFG_GENERAL:
        return sizeof(RQ_CFG_GENERAL);
    case CFG_SERVICE_ABILITY:
        return sizeof(RQ_CFG_SERVICE_ABILITY);
    case CFG_DIGITAL_CHANNELS:
        return sizeof(RQ_CFG_DIGITAL_CHANNELS);
    case CFG_ENCODE:
        return sizeof(RQ_CFG_ENCODE);
    case CFG_REMOTE_SEARCH:
        return sizeof(RQ_CFG_REMOTE_SEARCH);
    case CFG_ALARM_INPUTS:
        return sizeof(RQ_CFG_ALARMIN);
    case CFG_DETECTION:
        return sizeof(RQ_CFG_DETECTION);
    case CFG_RECORD_SCHEDULE:
        return sizeof(RQ_CFG_RECORD_SCHEDULE);
    case CFG_ABILITY:
        return channel == 0 ? sizeof(RQ_CFG_DEVICE_ABILITY)
            : channel == 1  ? sizeof(RQ_CFG_CAMERA_ABILITY)
                            : sizeof(RQ_CFG_ENCODE_ABILITY);
    case CFG_IP_FILTER:
        return sizeof(RQ_CFG_IP_FILTER);
    case CFG_DDNS_FUNCTIONS:
        return sizeof(RQ_CFG_DDNS_FUNCTIONS);
    case CFG_DDNS:
        return sizeof(RQ_CFG_DDNS);
    case CFG_EMAIL:
        return sizeof(RQ_CFG_EMAIL);
    case CFG_ARSP:
        return sizeof(RQ_CFG_ARSP);
    case CFG_UPNP:
        return sizeof(RQ_CFG_UPNP);
    case CFG_MOBILE:
        return sizeof(RQ_CFG_MOBILE);
    case CFG_DIALUP:
        return sizeof(RQ_CFG_DIALUP);
    case CFG_WIFI:
        return sizeof(RQ_CFG_WIFI);
    case CFG_WIFI_SEARCH:
        return sizeof(RQ_CFG_WIFI_SEARCH);
    case CFG_NTP:
        return sizeof(RQ_CFG_NTP);
    case CFG_PPPOE:
        return sizeof(RQ_CFG_PPPOE);
    case CFG_MULTICAST:
        return sizeof(RQ_CFG_MULTICAST);
    case CFG_RTSP:
        return sizeof(RQ_CFG_RTSP);
    case CFG_FTP:
        return sizeof(RQ_CFG_FTP);
    case CFG_ALARM_CENTER:
        return sizeof(RQ_CFG_ALARM_CENTER);
    case CFG_CLOUD_ID:
        return sizeof(RQ_CFG_CLOUD_ID);
    case CFG_CLOUD_SERVICE:
        return sizeof(RQ_CFG_CLOUD_SERVICE);
    case CFG_SECOND_CLOUD:
        return sizeof(RQ_CFG_SECOND_CLOUD);
    case CFG_USERS:
        return sizeof(RQ_CFG_USERS);
    case CFG_ADD_USER:
    case CFG_DELETE_USER:
        return sizeof(RQ_CFG_USER);
    case CFG_MODIFY_USER:
        return sizeof(RQ_CFG_USER_MODIFY);
    case CFG_ADD_GROUP:
    case CFG_DELETE_GROUP:
        return sizeof(RQ_CFG_GROUP);
    case CFG_MODIFY_GROUP:
        return sizeof(RQ_CFG_GROUP_MODIFY);
    case CFG_CHANGE_PASSWORD:
        return sizeof(RQ_CFG_PASSWORD_CHANGE);
    case CFG_DISKS:
        return sizeof(RQ_CFG_DISKS);
    case CFG_DISK_CONTROL:
        return sizeof(RQ_CFG_DISK_CONTROL);
    default:
        return 0;
    }
}
