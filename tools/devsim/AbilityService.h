#pragma once
// Ability reads (1360, answered with 1361): fixed blocks and lists of names
// of what the device supports (the encode ability, sub-type 1, as a recorder
// of the device's analog channels reports it; the other blocks a pattern).
// An unknown ability sub-type gets a bare result block with a result other
// than 100.
#include "SimService.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace devsim {

class CSimDevice;

class CAbilityService : public ISimService {
public:
    explicit CAbilityService(CSimDevice &device);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    // "ability N FILE": from now on the device answers ability sub-type N
    // with the file's bytes, checked as --ability checks them.
    // "refuse 1360 N": reads of ability sub-type N fail until "lift 1360 N"
    // or "lift all".
    bool Command(const std::vector<std::string> &words) override;

private:
    const CSimDevice &m_device;
    std::set<uint32_t> m_refused;
    // The device's own answers by sub-type: the options', then the commands'.
    std::map<uint32_t, std::string> m_answers;
};

// Checks a device's own answer for an ability sub-type, the bytes of a file:
// a fixed block's exact bytes, or a list's names one a line (each shorter
// than the list's entries, as many as its answer holds). False with the
// reason for a sub-type that has neither or content that does not fit.
bool CheckAbilityAnswer(uint32_t subType, const std::string &content, std::string &error);

} // namespace devsim
