#pragma once
// Login (1000, answered with 1001) and keep-alive (1006, never answered).
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CLoginService : public ISimService {
public:
    explicit CLoginService(CSimDevice &device) : m_device(device) {}
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

private:
    void Login(CSimConnection &conn, const SFrame &frame);

    CSimDevice &m_device;
};

}  // namespace devsim
