#pragma once
// Ability reads (1360, answered with 1361): fixed blocks and lists of names
// of what the device supports. An unknown ability sub-type gets a bare
// result block with a result other than 100.
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CAbilityService : public ISimService {
public:
    // Its answers are the same for every device, so it keeps none.
    explicit CAbilityService(CSimDevice &) { }
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
};

} // namespace devsim
