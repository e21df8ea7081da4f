#pragma once
// Hands received bytes to a listener and lets it deliver the frames they
// complete, on the connection's I/O thread.

#include <conveyor/CvListener.h>

#include <atomic>
#include <vector>

namespace detail {

struct PumpBuffers {
    std::vector<char> chunk;
    std::vector<char> deal;
    PumpBuffers();
};

// Offers length bytes of buffers.chunk to the listener until it took them all
// or can take nothing more. Returns false as soon as stop is set during a
// listener call: the listener may be gone and must not be called again.
bool PumpReceived(ICvListener *listener, int object, int conn, PumpBuffers &buffers, int length,
                  const char *peer, const std::atomic<bool> &stop);

} // namespace detail
