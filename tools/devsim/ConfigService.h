#pragma once
// Configuration reads (1042 -> 1043) and writes (1040 -> 1041) of the plain
// records kept per sub-type. A device starts with zeroed records, except its
// network record (sub-type 15), which describes where it listens.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CConfigService : public ISimService {
public:
    explicit CConfigService(CSimDevice &device) : m_device(device) {}
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

private:
    void Read(CSimConnection &conn, const SFrame &frame);
    void Write(CSimConnection &conn, const SFrame &frame);
    std::vector<uint8_t> &Record(uint32_t subType, size_t size);

    CSimDevice &m_device;
};

}  // namespace devsim
