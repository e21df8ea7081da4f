#pragma once
// Remote device search (1700, answered with 1701): the device reports the
// cameras it finds on its own network, --remote-devices of them, each as a
// 144-byte network record. Only protocol 1 is known.
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CRemoteSearchService : public ISimService {
public:
    explicit CRemoteSearchService(CSimDevice &device) : m_device(device) { }
    bool Handle(CSimConnection &conn, const SFrame &frame) override;

private:
    CSimDevice &m_device;
};

} // namespace devsim
