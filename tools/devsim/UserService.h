#pragma once
// Users, groups and rights: the lists (1470, 1472, 1474, each answered with
// the same command plus one) and their management (1476 to 1488).
#include "SimService.h"

#include <cstdint>
#include <map>

namespace devsim {

class CSimDevice;

class CUserService : public ISimService {
public:
    explicit CUserService(CSimDevice &device) : m_device(device) { }
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    // "refuse-user COMMAND COUNT": the next COUNT requests of that users
    // command are refused: a change (1476 to 1488) is answered as failed and
    // changes nothing, a list read (1470 to 1474) is left unanswered, so the
    // client's read fails when it stops waiting. COUNT 0 lifts it.
    bool Command(const std::vector<std::string> &words) override;

private:
    // True (and one used up) while requests of the command are refused.
    bool TakeRefusal(uint16_t command);

    std::string RightList() const;
    std::string GroupList();
    std::string UserList();
    // The result word of a management request.
    uint32_t Manage(uint16_t command, const uint8_t *body, size_t size);

    CSimDevice &m_device;
    // Requests still to refuse, by wire command.
    std::map<uint16_t, uint32_t> m_refusals;
};

} // namespace devsim
