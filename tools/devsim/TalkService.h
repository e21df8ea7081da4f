#pragma once
// Voice talk: the claim of the talk connection (1434 -> 1435), start and stop
// on the main connection (1430 -> 1431), and audio (1432), which the device
// echoes back as its own audio (1433) while the talk runs.
#include <cstdint>
#include <map>
#include <set>

#include "SimService.h"

namespace devsim {

class CSimDevice;

class CTalkService : public ISimService {
public:
    explicit CTalkService(CSimDevice &device) : m_device(device) {}
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    void OnClose(CSimConnection &conn) override;

private:
    void Claim(CSimConnection &conn, const SFrame &frame);
    void Request(CSimConnection &conn, const SFrame &frame);
    void Audio(CSimConnection &conn, const SFrame &frame);

    CSimDevice &m_device;
    std::map<uint32_t, CSimConnection *> m_talkConns; // by session
    std::set<uint32_t> m_talking;                      // sessions whose talk runs
};

}  // namespace devsim
