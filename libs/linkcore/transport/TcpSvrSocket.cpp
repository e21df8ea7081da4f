/*
 * Turns the byte stream of each accepted connection into frames for one registered handler.
 * onConnect gives the connection an assembler, onData appends received bytes to it, onDealData
 * takes a complete frame out and passes it to the frame handler, and onClose drops the assembler.
 * The map of assemblers is shared by the I/O threads, so its lock is held for lookups and changes,
 * but not while bytes are assembled or a handler runs.
 */
#include "transport/TcpSvrSocket.h"

#include <mortar/ReadWriteMutexLock.h>

CTcpSvrSocket::CTcpSvrSocket() : CvTCPServer(this, 0)
{
    KQ_LIB::CreateEventEx(m_event, 1, 0);
}

CTcpSvrSocket::~CTcpSvrSocket()
{
    // Closed here, not left to the base class: its destructor runs only after the buffers and
    // handlers used by the callbacks are gone.
    CvTCPServer::Close();
    KQ_LIB::CloseEventEx(m_event);
}

// The shared pointer keeps an assembler alive for its user even if onClose erases the map entry
// meanwhile.
std::shared_ptr<CFrameAssembler> CTcpSvrSocket::Buffer(int conn)
{
    KQ_LIB::CReadWriteMutexLock lock(m_buffersMutex, false);
    auto it = m_buffers.find(conn);
    return it == m_buffers.end() ? nullptr : it->second;
}

int CTcpSvrSocket::onData(int, int conn, const char *data, int length, const char *)
{
    auto buffer = Buffer(conn);
    // Without an assembler the bytes are dropped but reported as taken in full.
    return buffer ? buffer->Append(data, length) : length;
}

int CTcpSvrSocket::onDealData(int object, int conn, char *buffer, int capacity)
{
    auto receive = Buffer(conn);
    if (!receive)
        return 1;
    // A result of 1 means no frame was ready, 0 that one was taken.
    const int length = receive->TakeFrame(buffer, capacity);
    if (length <= 0)
        return 1;
    const CTransportHandlers::Set handlers = m_handlers.Snapshot();
    if (handlers.frame)
        handlers.frame(object, conn, buffer, length, handlers.user);
    return 0;
}

int CTcpSvrSocket::onConnect(int, int conn, const char *, int)
{
    KQ_LIB::CReadWriteMutexLock lock(m_buffersMutex, true);
    auto &buffer = m_buffers[conn];
    // A connection number still in the map keeps its assembler, emptied so that old bytes cannot
    // run into the new stream.
    if (buffer)
        buffer->Clear();
    else
        buffer = std::make_shared<CFrameAssembler>(false);
    return 0;
}

int CTcpSvrSocket::onClose(int, int conn)
{
    KQ_LIB::CReadWriteMutexLock lock(m_buffersMutex, true);
    m_buffers.erase(conn);
    return 0;
}

int CTcpSvrSocket::StartListen(const char *address, int port, TransportAcceptHandler accept, void *user)
{
    {
        std::lock_guard<std::mutex> lock(m_acceptMutex);
        m_onAccept = accept;
        m_acceptUser = user;
    }
    return CvTCPServer::Listen(address, port);
}

int CTcpSvrSocket::StopListen()
{
    return CvTCPServer::Close();
}

int CTcpSvrSocket::SetIsDetectDisconn(int on)
{
    CvTCPServer::SetIsDetectDisconn(on);
    return 1;
}

int CTcpSvrSocket::SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                               TransportFrameHandler, void *user)
{
    // The raw handler is not kept. The accept handler stored by StartListen is cleared too.
    m_handlers.Store({disconnect, frame, nullptr, user});
    std::lock_guard<std::mutex> lock(m_acceptMutex);
    m_onAccept = nullptr;
    m_acceptUser = nullptr;
    return 1;
}

int CTcpSvrSocket::WriteData(int conn, int, const char *data, int length)
{
    if (!data || length <= 0)
        return -1;
    auto buffer = KQ_LIB::CAutoBuffer::CreateBuffer(length, data);
    if (!buffer)
        return -1;
    // fetch_add returns the old value, so successive sends are numbered 0, 1, 2 and so on, over
    // all connections together.
    return CvTCPServer::Send(conn, m_sendCounter.fetch_add(1), buffer);
}
