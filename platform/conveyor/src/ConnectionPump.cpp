#include "ConnectionPump.h"

#include "SocketIo.h"

namespace detail {

PumpBuffers::PumpBuffers() : chunk(kReadChunkSize), deal(kDealBufferSize) {}

bool PumpReceived(ICvListener *listener, int object, int conn, PumpBuffers &buffers, int length,
                  const char *peer, const std::atomic<bool> &stop)
{
    int offset = 0;
    while (offset < length) {
        const int taken = listener->onData(object, conn, buffers.chunk.data() + offset,
                                           length - offset, peer);
        if (stop.load())
            return false;
        if (taken > 0)
            offset += taken < length - offset ? taken : length - offset;
        bool delivered = false;
        while (listener->onDealData(object, conn, buffers.deal.data(),
                                    static_cast<int>(buffers.deal.size())) == 0) {
            if (stop.load())
                return false;
            delivered = true;
        }
        if (stop.load())
            return false;
        if (taken <= 0 && !delivered)
            break; // the listener can take nothing more of this read
    }
    return true;
}

} // namespace detail
