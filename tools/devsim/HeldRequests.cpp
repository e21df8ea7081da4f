#include "HeldRequests.h"

#include "SimService.h"

namespace devsim {

uint32_t CHeldRequests::SubTypeOf(const SFrame &frame)
{
    return frame.payloadSize >= 8 ? ReadU32(frame.payload + 4) : 0;
}

bool CHeldRequests::Keep(CSimConnection &conn, const SFrame &frame)
{
    const uint16_t command = frame.header.command;
    const uint32_t subType = SubTypeOf(frame);
    if (!m_kinds.count({command, subType}))
        return false;
    if (m_requests.size() < kMax)
        m_requests.push_back({&conn, command, subType, frame.header,
                              std::string(reinterpret_cast<const char *>(frame.payload), frame.payloadSize)});
    return true;
}

bool CHeldRequests::Command(const std::vector<std::string> &words, const Answer &answer)
{
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        const bool any = !m_kinds.empty();
        m_kinds.clear();
        Release(true, 0, 0, answer);
        return any;
    }
    uint32_t command = 0, subType = 0;
    if (words.size() != 3 || (words[0] != "hold" && words[0] != "lift") || !ParseControlNumber(words[1], command) ||
        command > 0xFFFF || command == cmd::kLogin || !ParseControlNumber(words[2], subType))
        return false;
    const std::pair<uint16_t, uint32_t> kind(uint16_t(command), subType);
    if (words[0] == "lift") {
        const bool held = m_kinds.erase(kind) != 0;
        Release(false, kind.first, kind.second, answer);
        return held;
    }
    if (m_kinds.size() >= kMax && !m_kinds.count(kind))
        return false;
    m_kinds.insert(kind);
    return true;
}

void CHeldRequests::Release(bool all, uint16_t command, uint32_t subType, const Answer &answer)
{
    std::vector<SRequest> released;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (all || (it->command == command && it->subType == subType)) {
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
