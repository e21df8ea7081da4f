#pragma once
// Hands received bytes to a listener and lets it deliver the frames they
// complete, on the connection's I/O thread, through the connection's gate.

#include <conveyor/CvListener.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace detail {

// Lets an I/O thread call its listener only until the connection is closed,
// and lets the closer wait for a call in progress: once Close has returned,
// no listener call of that thread runs.
class CallGate {
public:
    // Around each listener call on the I/O thread. Enter is false once the
    // gate is closed: the call must not be made (and Leave not called).
    bool Enter();
    void Leave();
    // No call starts afterwards. With waitForCall, waits for a call in
    // progress to return; a close from inside a call (on the I/O thread
    // itself) must not wait for itself.
    void Close(bool waitForCall);

private:
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_inCall{false};
    std::mutex m_mutex;
    std::condition_variable m_left;
};

struct PumpBuffers {
    std::vector<char> chunk;
    std::vector<char> deal;
    PumpBuffers();
};

// Offers length bytes of buffers.chunk to the listener until it took them all
// or can take nothing more. Returns false as soon as the gate is closed: the
// listener may be gone and must not be called again.
bool PumpReceived(ICvListener *listener, int object, int conn, PumpBuffers &buffers, int length,
                  const char *peer, CallGate &gate);

} // namespace detail
