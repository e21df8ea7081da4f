#pragma once

#include "XMLAlarmPolicy.h"

#include <cstdint>
#include <memory>
#include <vector>

// Alarm type codes of the linkage model.
enum : short {
    kAlarmSensor = 0,   // alarm input
    kMotionDetect = 1,
    kVideoShelter = 2,  // video masking
    kVideoLost = 3,
};

// What happens when one alarm type of one source starts: the reactions and the
// linked targets (policies) in insertion order.
class XMLAlarmType
{
public:
    explicit XMLAlarmType(short alarmType);

    // Appends a copy; no duplicate check. Returns 0.
    int addPolicy(const XMLAlarmPolicy &policy);
    bool isPolicyExist(std::uint64_t deviceId, int channel) const;
    // The first policy of that device and channel: copies it and returns 0, or -1.
    int getPolicy(std::uint64_t deviceId, int channel, XMLAlarmPolicy &out) const;
    // Overwrites the first policy of that device and channel: 0, or -1 when none.
    int updatePolicy(std::uint64_t deviceId, int channel, const XMLAlarmPolicy &policy);
    // Removes the first policy of that device and channel: 0, or -1 when none.
    int delPolicy(std::uint64_t deviceId, int channel);
    // Whether a policy of another target (device or channel differ) already
    // uses that alarm pane / that decoder channel.
    bool isPoliceExist(std::uint64_t deviceId, int channel, int window) const;
    bool isPoliceExist(std::uint64_t deviceId, int channel, std::uint64_t decoder, int decoderChannel) const;

    // Iteration in list order: 0 with the policy copied, -1 at the end
    // (nextPolicy before firstPolicy gives -1).
    int firstPolicy(XMLAlarmPolicy &out);
    int nextPolicy(XMLAlarmPolicy &out);

    bool isEmpty() const { return m_policies.empty(); }
    void clearPolicys();
    const std::vector<XMLAlarmPolicy> &policies() const { return m_policies; }

    // Takes the type, the six settings and the policies of other: 0, or -1 for null.
    int copy(const XMLAlarmType *other);
    std::unique_ptr<XMLAlarmType> clone() const;

    std::int16_t m_alarmType;
    std::int16_t m_emap = 0;        // 1 show on the e-map
    std::int16_t m_capture = 0;     // 1 take snapshots
    std::int16_t m_sound = 0;       // 1 play the alarm sound
    std::int16_t m_record = 0;      // 1 record the linked channels
    std::int16_t m_timeBefore = 10; // seconds recorded before the alarm
    std::int16_t m_timeAfter = 60;  // seconds recorded after the alarm

private:
    int Find(std::uint64_t deviceId, int channel) const;

    std::vector<XMLAlarmPolicy> m_policies;
    int m_cursor = -1; // index of the policy last returned; -1 before the first
    bool m_iterating = false;
};
