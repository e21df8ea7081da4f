#include "HeldRequests.h"

#include "SimService.h"

namespace devsim {

uint32_t CHeldRequests::SubTypeOf(const SFrame &frame)
{
    return frame.payloadSize >= 8 ? ReadU32(frame.payload + 4) : 0;
}

bool CHeldRequests::Keep(CSimConnection &conn, const SFrame &frame, Clock::time_point now, bool &late)
{
    const uint16_t command = frame.header.command;
    const uint32_t subType = SubTypeOf(frame);
    const auto kind = m_kinds.find({command, subType});
    if (kind == m_kinds.end())
        return false;
    late = kind->second.count() > 0;
    if (m_requests.size() < kMax)
        m_requests.push_back({&conn, command, subType, frame.header,
                              std::string(reinterpret_cast<const char *>(frame.payload), frame.payloadSize),
                              late ? now + kind->second : Clock::time_point::max()});
    return true;
}

bool CHeldRequests::Command(const std::vector<std::string> &words, const Answer &answer)
{
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        const bool any = !m_kinds.empty();
        m_kinds.clear();
        Release(answer, [](const SRequest &) { return true; });
        return any;
    }
    const bool late = words.size() == 4 && words[0] == "late";
    uint32_t command = 0, subType = 0, delay_ms = 0;
    if ((words.size() != 3 && !late) || (words[0] != "hold" && words[0] != "lift" && !late) ||
        !ParseControlNumber(words[1], command) || command > 0xFFFF || command == cmd::kLogin ||
        !ParseControlNumber(words[2], subType) || (late && (!ParseControlNumber(words[3], delay_ms) || delay_ms == 0)))
        return false;
    const Kind kind(uint16_t(command), subType);
    if (words[0] == "lift") {
        const bool kept = m_kinds.erase(kind) != 0;
        Release(answer, [&](const SRequest &r) { return r.command == kind.first && r.subType == kind.second; });
        return kept;
    }
    if (m_kinds.size() >= kMax && !m_kinds.count(kind))
        return false;
    m_kinds[kind] = std::chrono::milliseconds(delay_ms);
    return true;
}

CHeldRequests::Clock::time_point CHeldRequests::AnswerDue(Clock::time_point now, const Answer &answer)
{
    Release(answer, [&](const SRequest &r) { return r.due <= now; });
    Clock::time_point next = Clock::time_point::max();
    for (const SRequest &r : m_requests)
        next = std::min(next, r.due);
    return next;
}

void CHeldRequests::Release(const Answer &answer, const std::function<bool(const SRequest &)> &which)
{
    std::vector<SRequest> released;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (which(*it)) {
            released.push_back(std::move(*it));
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
    for (const SRequest &request : released) {
        SFrame frame;
        frame.header = request.header;
        frame.payload = reinterpret_cast<const uint8_t *>(request.payload.data());
        frame.payloadSize = request.payload.size();
        answer(*request.conn, frame);
    }
}

void CHeldRequests::Forget(CSimConnection &conn)
{
    for (auto it = m_requests.begin(); it != m_requests.end();)
        it = it->conn == &conn ? m_requests.erase(it) : it + 1;
}

}  // namespace devsim
