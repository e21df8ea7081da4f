/*
 * Declares the server side of the transport interface, where one object serves many connections
 * and tells them apart by number. Listening, receiving and sending do real work, while operations
 * that suit only an outgoing connection return a fixed result and change nothing. Callbacks arrive
 * on I/O threads, so the handlers, the buffer map and the send counter each have their own
 * protection.
 */
#pragma once
// A listening server that keeps one receive buffer per accepted connection.

#include "transport/FrameAssembler.h"
#include "transport/TcpSocket.h"
#include "transport/TransportHandlers.h"

#include <conveyor/CvTCPServer.h>
#include <mortar/ReadWriteMutex.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CTcpSvrSocket : public ICvListener, public CTcpSocket, public CvTCPServer {
public:
    CTcpSvrSocket();
    ~CTcpSvrSocket() override;

    // ICvListener, on the I/O thread of the connection concerned.
    int onData(int object, int conn, const char *data, int length, const char *peer) override;
    int onDealData(int object, int conn, char *buffer, int capacity) override;
    int onSendDataAck(int, int, int) override { return 0; }
    int onConnect(int object, int conn, const char *peer, int port) override;
    int onClose(int object, int conn) override;
    int onDisconnect(int, int) override { return 0; }
    int onReconnect(int, int) override { return 0; }

    // CTcpSocket
    int StartListen(const char *address, int port, TransportAcceptHandler accept, void *user) override;
    int StopListen() override;
    int ConnectHost(const char *, int, int) override { return 1; }
    void AbortConnect() override {}
    int Disconnect() override { return 0; }
    // Connected means listening here: a local port is bound, whether or not a client is there.
    bool IsConnected() const override { return LocalPort() != 0; }
    int SetIsReConn(int) override { return 1; }
    int SetIsDetectDisconn(int on) override;
    int SetKeepLife(const unsigned char *, int, unsigned int) override { return 0; }
    int GetSpecialData(unsigned char *, int) override { return 0; }
    int SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                    TransportFrameHandler raw, void *user) override;
    int WriteData(int conn, int reserved, const char *data, int length) override;
    KQ_LIB::COSEvent &GetEvent() override { return m_event; }
    int Heartbeat() override { return CvTCPServer::Heartbeat(); }

private:
    // Null when the connection has no entry, before onConnect or after onClose.
    std::shared_ptr<CFrameAssembler> Buffer(int conn);

    KQ_LIB::COSEvent m_event;
    CTransportHandlers m_handlers; // the disconnect handler is kept, never called
    std::mutex m_acceptMutex;
    TransportAcceptHandler m_onAccept = nullptr; // stored only
    void *m_acceptUser = nullptr;
    // Atomic, so that writers on different threads draw different numbers without a lock.
    std::atomic<unsigned long> m_sendCounter{0};
    // Guards the map alone, not the contents of the assemblers it points to.
    KQ_LIB::CReadWriteMutex m_buffersMutex;
    std::map<int, std::shared_ptr<CFrameAssembler>> m_buffers;
};
