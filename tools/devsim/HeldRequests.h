#pragma once
// Requests a device takes but leaves unanswered while their kind is held
// ("hold COMMAND SUBTYPE" on the control input), as a device that hangs on
// one request and answers the others; "lift COMMAND SUBTYPE" or "lift all"
// hands them back to be answered as they would have been then. A request's
// sub-type is the second word of its payload (a configuration, information,
// ability or channel-name request's sub-type; 0 for a remote search), 0 for
// a shorter payload. At most kMax are kept: a hanging device takes requests
// without end, and the rest go unanswered for good.
#include "WireFrame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

class CSimConnection;

class CHeldRequests {
public:
    static constexpr size_t kMax = 64;
    using Answer = std::function<void(CSimConnection &, const SFrame &)>;

    // Keeps the request when its kind is held; true when it was taken.
    bool Keep(CSimConnection &conn, const SFrame &frame);
    // "hold C S", "lift C S" and "lift all" for any command but the login;
    // the requests a lift releases go to answer. True when the line was
    // taken: a lift of a kind not held is not.
    bool Command(const std::vector<std::string> &words, const Answer &answer);
    // A connection is closing: its requests go.
    void Forget(CSimConnection &conn);
    // The sub-type a hold matches a request by.
    static uint32_t SubTypeOf(const SFrame &frame);

private:
    struct SRequest {
        CSimConnection *conn;
        uint16_t command;
        uint32_t subType;
        SFrameHeader header;
        std::string payload;
    };
    void Release(bool all, uint16_t command, uint32_t subType, const Answer &answer);

    std::set<std::pair<uint16_t, uint32_t>> m_kinds;
    std::vector<SRequest> m_requests;
};

}  // namespace devsim
