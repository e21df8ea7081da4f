#pragma once
// Remote device search (1700, answered with 1701): the device reports the
// cameras it finds on its own network, --remote-devices of them, each as a
// 144-byte network record. Only protocol 1 is known. "hold 1700 0" leaves
// searches unanswered until "lift 1700 0" or "lift all".
#include "HeldRequests.h"
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CRemoteSearchService : public ISimService {
public:
    explicit CRemoteSearchService(CSimDevice &device) : m_device(device) { }
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    bool Command(const std::vector<std::string> &words) override;
    void OnClose(CSimConnection &conn) override { m_held.Forget(conn); }

private:
    void Answer(CSimConnection &conn, const SFrame &frame);

    CSimDevice &m_device;
    CHeldRequests m_held;
};

} // namespace devsim
