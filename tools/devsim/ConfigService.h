#pragma once
// Configuration reads and writes: the plain records kept per sub-type (1042
// -> 1043, 1040 -> 1041), the channel names (1048, 1046) and the blocks of
// the device commands (1450, 1452, 1460, 1506, 1525, 1540 to 1544, 1550,
// 1590, 1632), each answered with its command plus one. What a write stores,
// the matching read returns. A device starts with zeroed records, except its
// network record (sub-type 15), which describes where it listens, and its
// channel names, UTF-8 texts.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CConfigService : public ISimService {
public:
    explicit CConfigService(CSimDevice &device);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    // "refuse-writes SUBTYPE COUNT": the next COUNT writes of that record
    // are answered as failed and change nothing.
    // "refuse COMMAND SUBTYPE": every request of that wire command (a read
    // such as 1042, a write such as 1040) and sub-type is answered as failed
    // and changes nothing, until "lift COMMAND SUBTYPE" or "lift all".
    // (The device holds requests of any kind; a held write takes effect
    // when it is answered.)
    bool Command(const std::vector<std::string> &words) override;

private:
    void Read(CSimConnection &conn, const SFrame &frame);
    void Write(CSimConnection &conn, const SFrame &frame);
    // The other commands: a block read or written as a whole.
    bool Block(CSimConnection &conn, const SFrame &frame);
    std::vector<uint8_t> &Record(uint32_t subType, size_t size);
    bool Refused(uint16_t command, uint32_t subType) const;

    CSimDevice &m_device;
    // What was written of the other commands' blocks, by block.
    std::map<size_t, std::string> m_blocks;
    // Writes still to refuse, by record sub-type.
    std::map<uint32_t, uint32_t> m_refusedWrites;
    // Requests refused until lifted, by wire command and sub-type.
    std::set<std::pair<uint16_t, uint32_t>> m_refusals;
};

}  // namespace devsim
