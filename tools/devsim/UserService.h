#pragma once
// Users, groups and rights: the lists (1470, 1472, 1474, each answered with
// the same command plus one) and their management (1476 to 1488).
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CUserService : public ISimService {
public:
    explicit CUserService(CSimDevice &device) : m_device(device) { }
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

private:
    std::string RightList() const;
    std::string GroupList();
    std::string UserList();
    // The result word of a management request.
    uint32_t Manage(uint16_t command, const uint8_t *body, size_t size);

    CSimDevice &m_device;
};

} // namespace devsim
