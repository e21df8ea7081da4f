#pragma once
// Requests a device takes but leaves unanswered while their kind is held
// ("hold COMMAND SUBTYPE" on the control input), as a device that hangs on
// one request and answers the others, or answers only MS milliseconds after
// they came ("late COMMAND SUBTYPE MS"), as a slow one; "lift COMMAND
// SUBTYPE" or "lift all" ends either and hands what was kept back to be
// answered at once, as it would have been then. A request's sub-type is the
// second word of its payload (a configuration, information, ability or
// channel-name request's sub-type; 0 for a remote search), 0 for a shorter
// payload. At most kMax held requests are kept: a hanging device takes
// requests without end, and those past them go unanswered for good, a lift
// included. Every late request is kept and answered after its delay, so what
// is kept is bounded by what the connections send within the delay. At most
// kMax kinds are held or late at once.
#include "WireFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

class CSimConnection;

class CHeldRequests {
public:
    static constexpr size_t kMax = 64;
    using Answer = std::function<void(CSimConnection &, const SFrame &)>;
    using Clock = std::chrono::steady_clock;

    // Keeps the request when its kind is held or late; true when it was
    // taken, with late set for a late one.
    bool Keep(CSimConnection &conn, const SFrame &frame, Clock::time_point now, bool &late);
    // "hold C S", "late C S MS", "lift C S" and "lift all" for any command
    // but the login; the requests a lift releases go to answer. True when the
    // line was taken: a lift of a kind neither held nor late is not.
    bool Command(const std::vector<std::string> &words, const Answer &answer);
    // Answers the late requests whose time has come; when the next one is
    // due (max for none).
    Clock::time_point AnswerDue(Clock::time_point now, const Answer &answer);
    // A connection is closing: its requests go.
    void Forget(CSimConnection &conn);
    // The sub-type a hold matches a request by.
    static uint32_t SubTypeOf(const SFrame &frame);

private:
    struct SRequest {
        uint64_t arrival; // the order requests came in
        CSimConnection *conn;
        uint16_t command;
        uint32_t subType;
        SFrameHeader header;
        std::string payload;
    };
    using Kind = std::pair<uint16_t, uint32_t>;
    static void AnswerOne(const SRequest &request, const Answer &answer);
    // Answers the kept requests that `which` picks, in the order they came.
    void Release(const Answer &answer, const std::function<bool(const SRequest &)> &which);

    std::map<Kind, std::chrono::milliseconds> m_kinds; // 0 ms: held
    std::vector<SRequest> m_held;                         // at most kMax
    std::multimap<Clock::time_point, SRequest> m_late;    // by when due
    uint64_t m_arrivals = 0;
};

}  // namespace devsim
