/*
 * Feeds one read from a socket to the listener, alternating onData with onDealData so that
 * delivered frames make room for the bytes still left. Every call passes through the gate, which a
 * closer on another thread shuts and then waits on.
 */
#include "ConnectionPump.h"

#include "SocketIo.h"

namespace detail {

bool CallGate::Enter()
{
    // Sequentially consistent with Close: either Close sees the call in
    // progress, or the call sees the gate closed.
    m_inCall.store(true);
    if (m_closed.load()) {
        m_inCall.store(false);
        return false;
    }
    return true;
}

void CallGate::Leave()
{
    m_inCall.store(false);
    // m_inCall is cleared before this test, so a closer that still saw the call is notified.
    // Taking the mutex keeps the notify from falling between its test and its sleep.
    if (m_closed.load()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_left.notify_all();
    }
}

void CallGate::Close(bool waitForCall)
{
    m_closed.store(true);
    if (!waitForCall)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_left.wait(lock, [this] { return !m_inCall.load(); });
}

PumpBuffers::PumpBuffers() : chunk(kReadChunkSize), deal(kDealBufferSize) {}

bool PumpReceived(ICvListener *listener, int object, int conn, PumpBuffers &buffers, int length,
                  const char *peer, CallGate &gate)
{
    int offset = 0;
    while (offset < length) {
        if (!gate.Enter())
            return false;
        const int taken = listener->onData(object, conn, buffers.chunk.data() + offset,
                                           length - offset, peer);
        gate.Leave();
        // Caps the count at what was offered: with 40 bytes left, a return of 50 advances by 40.
        if (taken > 0)
            offset += taken < length - offset ? taken : length - offset;
        bool delivered = false;
        for (;;) {
            if (!gate.Enter())
                return false;
            const int result = listener->onDealData(object, conn, buffers.deal.data(),
                                                    static_cast<int>(buffers.deal.size()));
            gate.Leave();
            if (result != 0)
                break;
            delivered = true;
        }
        if (taken <= 0 && !delivered)
            break; // the listener can take nothing more of this read
    }
    return true;
}

} // namespace detail
