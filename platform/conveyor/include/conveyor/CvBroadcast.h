#pragma once
// A UDP socket that may broadcast: datagrams go to one target address, every
// datagram received reaches the listener whole, on the object's own I/O
// thread, as onData(object, 0, datagram, length, "address:port").

#include <conveyor/CvListener.h>
#include <conveyor/CvObject.h>
#include <mortar/AutoBuffer.h>
#include <mortar/ThreadReaper.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace detail {
struct BroadcastState;
} // namespace detail

class CvBroadcast : public ICvObject {
public:
    CvBroadcast(ICvListener *listener, int reserved);
    ~CvBroadcast() override;

    // Binds to localAddress (null or empty: every address) and localPort
    // (0: any free port) with SO_REUSEADDR and SO_BROADCAST, sends go to
    // targetAddress:targetPort; starts the I/O thread. 0, or negative when
    // the socket cannot be opened or the addresses are not IPv4.
    int Open(const char *localAddress, int localPort, const char *targetAddress, int targetPort);
    // Closes the socket and stops its I/O thread. Once it has returned no
    // listener call runs (it waits for one in progress on another thread; a
    // close from a listener call returns at once, that call is the last).
    int Close();
    // Sends one datagram to the target: its length, or -1.
    int Send(KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer);
    // The port bound, 0 when not open.
    int LocalPort() const;

private:
    ICvListener *m_listener;
    mutable std::mutex m_mutex; // serialises Open and Close; guards the state
    std::shared_ptr<detail::BroadcastState> m_state;
    std::thread m_thread;
    KQ_LIB::ThreadEnd m_threadEnd;
};
