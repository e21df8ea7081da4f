#pragma once
// Alarm subscriptions (1500, 1502) and alarm states (1504) sent to the
// subscribed connections: on the command "alarm CHANNEL TYPE STATE" or every
// --alarm-every milliseconds (a motion alarm on channel 0, raised first, then
// ended, in turn).
#include <cstdint>
#include <vector>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CAlarmService : public ISimService {
public:
    explicit CAlarmService(CSimDevice &device);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    void OnClose(CSimConnection &conn) override;
    Clock::time_point Tick(Clock::time_point now) override;
    bool Command(const std::vector<std::string> &words) override;

private:
    void Send(uint32_t channel, uint32_t type, uint32_t state);

    CSimDevice &m_device;
    std::vector<CSimConnection *> m_subscribers;
    Clock::time_point m_nextScheduled;
    // The state last sent on schedule; state 0 is active, so the first toggle
    // raises the alarm.
    uint32_t m_scheduledState = 1;
};

}  // namespace devsim
