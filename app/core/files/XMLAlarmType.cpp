/*
 * Keeps the settings of one alarm type and an ordered list of linked targets. Lookup, update and
 * removal go through Find, which identifies a target by device id and channel. A cursor into the
 * list serves firstPolicy and nextPolicy, which hand out copies, and removal adjusts it.
 */
#include "XMLAlarmType.h"

namespace {

bool SameTarget(const XMLAlarmPolicy &p, std::uint64_t deviceId, int channel)
{
    return p.m_deviceId == deviceId && int(p.m_channel) == channel;
}

} // namespace

XMLAlarmType::XMLAlarmType(short alarmType) : m_alarmType(alarmType) {}

// Returns the index of the first match, or -1. addPolicy does not look for duplicates, so a second
// entry for the same target is reached only once the first is gone.
int XMLAlarmType::Find(std::uint64_t deviceId, int channel) const
{
    for (std::size_t i = 0; i < m_policies.size(); ++i) {
        if (SameTarget(m_policies[i], deviceId, channel))
            return static_cast<int>(i);
    }
    return -1;
}

int XMLAlarmType::addPolicy(const XMLAlarmPolicy &policy)
{
    m_policies.push_back(policy);
    return 0;
}

bool XMLAlarmType::isPolicyExist(std::uint64_t deviceId, int channel) const
{
    return Find(deviceId, channel) >= 0;
}

int XMLAlarmType::getPolicy(std::uint64_t deviceId, int channel, XMLAlarmPolicy &out) const
{
    const int i = Find(deviceId, channel);
    if (i < 0)
        return -1;
    out = m_policies[i];
    return 0;
}

// Replaces the whole entry in place, device id and channel included, so its position in the list
// stays.
int XMLAlarmType::updatePolicy(std::uint64_t deviceId, int channel, const XMLAlarmPolicy &policy)
{
    const int i = Find(deviceId, channel);
    if (i < 0)
        return -1;
    m_policies[i] = policy;
    return 0;
}

// With A, B, C and the cursor on B (1), removing B sets the cursor to 0 and nextPolicy returns
// index 1, now C. Removing A instead also gives 0, where B now stands.
int XMLAlarmType::delPolicy(std::uint64_t deviceId, int channel)
{
    const int i = Find(deviceId, channel);
    if (i < 0)
        return -1;
    m_policies.erase(m_policies.begin() + i);
    // Keep the cursor off the removed policy: the next one follows on.
    if (m_iterating && i <= m_cursor)
        --m_cursor;
    return 0;
}

// Tells whether a different target already uses the window; the given target's own entries do not
// count.
bool XMLAlarmType::isPoliceExist(std::uint64_t deviceId, int channel, int window) const
{
    for (const XMLAlarmPolicy &p : m_policies) {
        if (!SameTarget(p, deviceId, channel) && int(p.m_window) == window)
            return true;
    }
    return false;
}

// The same test for a decoder channel: both decoder and channel must match.
bool XMLAlarmType::isPoliceExist(std::uint64_t deviceId, int channel, std::uint64_t decoder,
                                 int decoderChannel) const
{
    for (const XMLAlarmPolicy &p : m_policies) {
        if (!SameTarget(p, deviceId, channel) && p.m_decoder == decoder
            && int(p.m_decoderChannel) == decoderChannel)
            return true;
    }
    return false;
}

// Puts the cursor before the first entry, so nextPolicy's step forward lands on index 0.
int XMLAlarmType::firstPolicy(XMLAlarmPolicy &out)
{
    m_iterating = true;
    m_cursor = -1;
    return nextPolicy(out);
}

// Returns -1 at the end and leaves out untouched; firstPolicy must then be called to start again.
int XMLAlarmType::nextPolicy(XMLAlarmPolicy &out)
{
    if (!m_iterating)
        return -1;
    if (m_cursor + 1 >= static_cast<int>(m_policies.size())) {
        m_iterating = false;
        return -1;
    }
    out = m_policies[++m_cursor];
    return 0;
}

void XMLAlarmType::clearPolicys()
{
    m_policies.clear();
    m_iterating = false;
    m_cursor = -1;
}

int XMLAlarmType::copy(const XMLAlarmType *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    m_alarmType = other->m_alarmType;
    m_emap = other->m_emap;
    m_capture = other->m_capture;
    m_sound = other->m_sound;
    m_record = other->m_record;
    m_timeBefore = other->m_timeBefore;
    m_timeAfter = other->m_timeAfter;
    m_policies = other->m_policies;
    m_iterating = false;
    m_cursor = -1;
    return 0;
}

std::unique_ptr<XMLAlarmType> XMLAlarmType::clone() const
{
    auto type = std::make_unique<XMLAlarmType>(m_alarmType);
    type->copy(this);
    return type;
}
