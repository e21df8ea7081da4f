#pragma once
// Device information reads (1020, answered with 1021); the disks are the
// storage service's.
#include <string>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CInfoService : public ISimService {
public:
    explicit CInfoService(CSimDevice &device) : m_device(device) {}
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

    // The 396-byte device information block (selector 0).
    std::string DeviceInfoBlock() const;

private:
    CSimDevice &m_device;
};

}  // namespace devsim
