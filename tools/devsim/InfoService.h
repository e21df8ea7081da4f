#pragma once
// Device information reads (1020, answered with 1021); the disks are the
// storage service's.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CInfoService : public ISimService {
public:
    explicit CInfoService(CSimDevice &device) : m_device(device) {}
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    // "refuse 1020 N" and "lift 1020 N" make reads of selector N fail until
    // lifted; "lift all" lifts them and goes on to the other services.
    bool Command(const std::vector<std::string> &words) override;

    // The 396-byte device information block (selector 0).
    std::string DeviceInfoBlock() const;
    // The wireless search's answer (selector 3).
    std::string AccessPointBlock() const;

private:
    CSimDevice &m_device;
    std::set<uint32_t> m_refused;
};

}  // namespace devsim
