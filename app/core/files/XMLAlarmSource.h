#pragma once

#include "XMLAlarmType.h"

#include <cstdint>
#include <map>
#include <memory>

// Channel types of an alarm source.
enum : short {
    kAlarmSourceVideo = 0,
    kAlarmSourceAlarmInput = 1,
};

// One alarm source (a video channel or an alarm input of a device) with the
// settings of each of its alarm types.
class XMLAlarmSource
{
public:
    XMLAlarmSource(std::int64_t deviceId, int channel, int channelType);

    // Sets the source's fields; the key a link holds it under stays.
    void setSourceInfo(std::int64_t deviceId, int channel, int channelType);

    // Creates default settings for the type, replacing any, and returns them.
    XMLAlarmType *addAlarmType(short alarmType);
    XMLAlarmType *getAlarmType(short alarmType) const;
    bool isTypeExist(short alarmType) const;
    // 0, or -1 when the type has no settings.
    int delAlarmType(short alarmType);
    void clearAlarmType();

    // Takes device id, channel and clones of all alarm types of other; the
    // channel type stays. 0, or -1 for null.
    int copy(const XMLAlarmSource *other);
    std::unique_ptr<XMLAlarmSource> clone() const;

    std::int64_t m_deviceId;
    std::int16_t m_channel;
    std::int16_t m_channelType;

private:
    std::map<short, std::unique_ptr<XMLAlarmType>> m_types;
};
