#pragma once
// The device log: queries (1442, answered with 1443) page through the
// entries from a position on; device command 7 (1450 with sub-type 7) clears
// it. The log starts with --log-entries made-up entries, one a minute from
// 2024-01-01 00:00:00, types 1 to 7 in turn, UTF-8 texts.
#include <cstdint>
#include <string>
#include <vector>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CLogService : public ISimService {
public:
    explicit CLogService(CSimDevice &device);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

private:
    struct SEntry {
        uint32_t type;
        int64_t minute; // minutes since 2024-01-01 00:00:00
        std::string name; // the type name, e.g. "LogIn"
        std::string text;
    };
    void Query(CSimConnection &conn, const SFrame &frame);

    CSimDevice &m_device;
    std::vector<SEntry> m_entries;
};

} // namespace devsim
