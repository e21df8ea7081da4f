#pragma once
// A listening TCP server; each accepted connection has its own I/O thread.

#include <conveyor/CvListener.h>
#include <conveyor/CvObject.h>
#include <mortar/AutoBuffer.h>
#include <mortar/ThreadReaper.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace detail {
struct ServerShared;
struct AcceptState;
} // namespace detail

class CvTCPServer : public ICvObject {
public:
    CvTCPServer(ICvListener *listener, int reserved);
    ~CvTCPServer() override;

    // Listens on an IPv4 address (null or empty: any) and port (0: any free
    // port, see LocalPort). 0 on success, negative on failure.
    int Listen(const char *address, int port);
    // Stops accepting, closes every connection and joins their threads; the
    // listener gets onClose for each connection (unless Close runs on one of
    // this server's own threads). Once it has returned no listener call of the
    // server's threads runs (it waits for one in progress on another thread).
    int Close();
    // Joins the threads of connections that have ended.
    int Heartbeat();
    // Writes the whole buffer to one connection; the bytes written or -1.
    int Send(int conn, unsigned long sequence, KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer);
    // The port listened on, 0 when not listening.
    int LocalPort() const;

private:
    std::shared_ptr<detail::ServerShared> m_shared;
    std::mutex m_lifeMutex;
    std::thread m_acceptThread;
    std::shared_ptr<detail::AcceptState> m_accept; // of the current Listen
    KQ_LIB::ThreadEnd m_acceptEnd;                  // marked by m_acceptThread as its last act
};
