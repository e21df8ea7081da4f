/*
 * Stands between a device's incoming requests and their answers. Command records which kinds are
 * held or late, and Keep checks each request against that list and stores a copy of a match. The
 * copies come back through the Answer callback, from AnswerDue when their time has come or from
 * Release on a lift. Stored requests point at their connection, so Forget has to run before it is
 * destroyed.
 */
#include "HeldRequests.h"

#include "SimService.h"

#include <algorithm>
#include <iterator>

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
    // A full store still returns true: the request counts as taken and gets no answer.
    if (!late && m_held.size() >= kMax)
        return true;
    // The payload is copied because the frame only views a buffer that later input may overwrite.
    SRequest request{m_arrivals++, &conn, command, subType, frame.header,
                     std::string(reinterpret_cast<const char *>(frame.payload), frame.payloadSize)};
    if (late)
        m_late.emplace(now + kind->second, std::move(request));
    else
        m_held.push_back(std::move(request));
    return true;
}

bool CHeldRequests::Command(const std::vector<std::string> &words, const Answer &answer)
{
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        const bool any = !m_kinds.empty();
        // The kinds go first, so that an answer passing through Keep again would not be caught a
        // second time.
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
    // At the limit, a kind already listed can still be changed.
    if (m_kinds.size() >= kMax && !m_kinds.count(kind))
        return false;
    // For "hold" the delay is still 0, which Keep reads as held without a due time. Requests
    // already kept stay where they are when their kind changes from one to the other.
    m_kinds[kind] = std::chrono::milliseconds(delay_ms);
    return true;
}

CHeldRequests::Clock::time_point CHeldRequests::AnswerDue(Clock::time_point now, const Answer &answer)
{
    // Due requests are taken out of m_late before the first callback, so a callback that changes
    // the map cannot upset the loop. Equal due times keep their arrival order.
    std::vector<SRequest> due;
    for (auto it = m_late.begin(); it != m_late.end() && it->first <= now; it = m_late.erase(it))
        due.push_back(std::move(it->second));
    for (const SRequest &request : due)
        AnswerOne(request, answer);
    return m_late.empty() ? Clock::time_point::max() : m_late.begin()->first;
}

// Rebuilds a frame that views the stored payload, so it is valid only during the callback.
void CHeldRequests::AnswerOne(const SRequest &request, const Answer &answer)
{
    SFrame frame;
    frame.header = request.header;
    frame.payload = reinterpret_cast<const uint8_t *>(request.payload.data());
    frame.payloadSize = request.payload.size();
    answer(*request.conn, frame);
}

void CHeldRequests::Release(const Answer &answer, const std::function<bool(const SRequest &)> &which)
{
    std::vector<SRequest> released;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (which(*it)) {
            released.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_late.begin(); it != m_late.end();) {
        if (which(it->second)) {
            released.push_back(std::move(it->second));
            it = m_late.erase(it);
        } else {
            ++it;
        }
    }
    // Held and late requests were gathered separately, so arrivals 5 (held) and 3 (late) have to
    // be put back as 3, 5.
    std::sort(released.begin(), released.end(),
              [](const SRequest &a, const SRequest &b) { return a.arrival < b.arrival; });
    for (const SRequest &request : released)
        AnswerOne(request, answer);
}

void CHeldRequests::Forget(CSimConnection &conn)
{
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->conn == &conn ? m_held.erase(it) : it + 1;
    for (auto it = m_late.begin(); it != m_late.end();)
        it = it->second.conn == &conn ? m_late.erase(it) : std::next(it);
}

}  // namespace devsim
