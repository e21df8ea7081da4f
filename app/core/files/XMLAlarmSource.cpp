/*
 * Holds one source's identity and a map that owns its settings per alarm type; pointers it hands
 * out end when their type is replaced, deleted or cleared.
 */
#include "XMLAlarmSource.h"

XMLAlarmSource::XMLAlarmSource(std::int64_t deviceId, int channel, int channelType)
{
    setSourceInfo(deviceId, channel, channelType);
}

// Channel and channel type are cut to 16 bits.
void XMLAlarmSource::setSourceInfo(std::int64_t deviceId, int channel, int channelType)
{
    m_deviceId = deviceId;
    m_channel = static_cast<std::int16_t>(channel);
    m_channelType = static_cast<std::int16_t>(channelType);
}

XMLAlarmType *XMLAlarmSource::addAlarmType(short alarmType)
{
    auto &slot = m_types[alarmType];
    slot = std::make_unique<XMLAlarmType>(alarmType);
    return slot.get();
}

XMLAlarmType *XMLAlarmSource::getAlarmType(short alarmType) const
{
    const auto it = m_types.find(alarmType);
    return it == m_types.end() ? nullptr : it->second.get();
}

bool XMLAlarmSource::isTypeExist(short alarmType) const
{
    return m_types.count(alarmType) != 0;
}

int XMLAlarmSource::delAlarmType(short alarmType)
{
    return m_types.erase(alarmType) ? 0 : -1;
}

void XMLAlarmSource::clearAlarmType()
{
    m_types.clear();
}

// Clones into a local map first, so an exception there leaves the old types in place.
int XMLAlarmSource::copy(const XMLAlarmSource *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    m_deviceId = other->m_deviceId;
    m_channel = other->m_channel;
    std::map<short, std::unique_ptr<XMLAlarmType>> types;
    for (const auto &entry : other->m_types)
        types[entry.first] = entry.second->clone();
    m_types = std::move(types);
    return 0;
}

// Passes the channel type to the constructor because copy does not carry it over; without that the
// clone could end up under a different key in a link.
std::unique_ptr<XMLAlarmSource> XMLAlarmSource::clone() const
{
    auto source = std::make_unique<XMLAlarmSource>(m_deviceId, m_channel, m_channelType);
    source->copy(this);
    return source;
}
