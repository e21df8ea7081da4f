/*
 * Sends alarm states to the connections that subscribed. Handle keeps the list of subscribers,
 * while Command and Tick both end in Send, which goes through that list. The list holds bare
 * pointers, so OnClose has to run before a connection is destroyed.
 */
#include "AlarmService.h"

#include <algorithm>
#include <cstdlib>

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

constexpr uint16_t kSubscribe = 1500;
constexpr uint16_t kUnsubscribe = 1502;
constexpr uint16_t kAlarmState = 1504;
constexpr uint32_t kMotion = 4;

}  // namespace

CAlarmService::CAlarmService(CSimDevice &device) : m_device(device)
{
    // The first scheduled alarm is due one full interval after the start, not at once.
    if (device.Config().alarmEveryMs > 0)
        m_nextScheduled = Clock::now() + std::chrono::milliseconds(device.Config().alarmEveryMs);
}

bool CAlarmService::Handle(CSimConnection &conn, const SFrame &frame)
{
    const uint16_t command = frame.header.command;
    if (command != kSubscribe && command != kUnsubscribe)
        return false;
    // Removing first keeps a connection in the list at most once; a repeated subscribe would
    // otherwise bring it each alarm twice.
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), &conn), m_subscribers.end());
    if (command == kSubscribe)
        m_subscribers.push_back(&conn);
    m_device.Trace().Event("GUARD", m_device.Name(), conn.Id(),
                           std::string(" action=") + (command == kSubscribe ? "subscribe" : "unsubscribe") +
                               " word1=" + std::to_string(frame.payloadSize >= 8 ? ReadU32(frame.payload + 4) : 0));
    return true;
}

void CAlarmService::OnClose(CSimConnection &conn)
{
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), &conn), m_subscribers.end());
}

void CAlarmService::Send(uint32_t channel, uint32_t type, uint32_t state)
{
    for (CSimConnection *conn : m_subscribers) {
        // A 16-byte head, then the 44-byte state: channel, type, state, 8 more words.
        std::string payload = CSimDevice::ResultBlock(conn->Session(), 0);
        // The words after the first three stay zero.
        std::string stateBytes(44, '\0');
        uint8_t *p = reinterpret_cast<uint8_t *>(&stateBytes[0]);
        WriteU32(p, channel);
        WriteU32(p + 4, type);
        WriteU32(p + 8, state);
        payload += stateBytes;
        SFrameHeader h;
        h.session = conn->Session();
        h.command = kAlarmState;
        conn->Send(BuildFrame(h, payload));
        m_device.Trace().Event("ALARM", m_device.Name(), conn->Id(),
                               " ch=" + std::to_string(channel) + " type=" + std::to_string(type) +
                                   " state=" + std::to_string(state));
    }
}

bool CAlarmService::Command(const std::vector<std::string> &words)
{
    uint32_t channel = 0, type = 0, state = 0;
    // A well-formed command succeeds even when nobody is subscribed and nothing is sent.
    if (words.size() != 4 || words[0] != "alarm" || !ParseControlNumber(words[1], channel) ||
        !ParseControlNumber(words[2], type) || !ParseControlNumber(words[3], state))
        return false;
    Send(channel, type, state);
    return true;
}

CAlarmService::Clock::time_point CAlarmService::Tick(Clock::time_point now)
{
    const int every = m_device.Config().alarmEveryMs;
    // Without a schedule the returned time is one that never comes due.
    if (every <= 0)
        return Clock::time_point::max();
    if (now >= m_nextScheduled) {
        // Flips the lowest bit, so scheduled alarms alternate between two states.
        m_scheduledState ^= 1;
        Send(0, kMotion, m_scheduledState);
        // Counted from now, not from the missed time: with an interval of 1000 ms, a tick 300 ms
        // late moves the next alarm 300 ms back, and missed intervals are not made up in a burst.
        m_nextScheduled = now + std::chrono::milliseconds(every);
    }
    return m_nextScheduled;
}

}  // namespace devsim
