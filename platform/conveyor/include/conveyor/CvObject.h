#pragma once
// Base of the transport objects: the process-wide start and stop of the
// network layer and the per-object switches.

#include <atomic>

class ICvObject {
public:
    // Process-wide. Cleanup joins the I/O threads of objects closed from their
    // own thread (waiting up to 10 s for them). Both return 0.
    static int Startup();
    static int Cleanup();

    ICvObject();
    virtual ~ICvObject() = default;
    ICvObject(const ICvObject &) = delete;
    ICvObject &operator=(const ICvObject &) = delete;

    // A broken client connection is connected again by the object (off by default).
    virtual int SetIsReconnect(int on)
    {
        m_reconnect.store(on != 0);
        return 1;
    }
    // A peer that stops acknowledging what is sent to it for the silence limit
    // of the keep-alive is reported as disconnected (off by default).
    virtual int SetIsDetectDisconn(int on)
    {
        m_detectDisconn.store(on != 0);
        return 1;
    }

    int ObjectId() const { return m_objectId; }

protected:
    std::atomic<bool> m_reconnect{false};
    std::atomic<bool> m_detectDisconn{false};

private:
    int m_objectId;
};
