#pragma once
// The handlers a session registers on a transport, read by its I/O threads
// while the session may replace or clear them.

#include "transport/TcpSocket.h"

#include <mutex>

class CTransportHandlers {
public:
    struct Set {
        TransportDisconnectHandler disconnect = nullptr;
        TransportFrameHandler frame = nullptr;
        TransportFrameHandler raw = nullptr;
        void *user = nullptr;
    };

    void Store(const Set &handlers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handlers = handlers;
    }
    // A copy to call outside the lock: a handler may replace the handlers.
    Set Snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handlers;
    }

private:
    mutable std::mutex m_mutex;
    Set m_handlers;
};
