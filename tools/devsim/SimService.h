#pragma once
// One family of requests a simulated device answers (login, device
// information, configuration ...). A device asks each of its services in
// turn; the first that knows the command handles the frame.
#include "WireFrame.h"

namespace devsim {

class CSimConnection;

class ISimService {
public:
    virtual ~ISimService() = default;
    // True when the command belongs to this service (answered or not).
    virtual bool Handle(CSimConnection &conn, const SFrame &frame) = 0;
    // Called while the connection's output runs low, so that a stream can add
    // to it.
    virtual void Refill(CSimConnection &) {}
    // The connection has closed; it must not be used any more.
    virtual void Closed(CSimConnection &) {}
};

}  // namespace devsim
