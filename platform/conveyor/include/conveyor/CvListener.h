#pragma once
// What a transport object calls back, always on the I/O thread of the
// connection concerned (one thread per connection, so one connection's calls
// come in order and never overlap). The first integer names the object, the
// second the connection (0 for a client).

class ICvListener {
public:
    virtual ~ICvListener() = default;

    // Received bytes in arrival order; returns how many it took. What it did not
    // take is offered again once onDealData has delivered what it holds.
    virtual int onData(int object, int conn, const char *data, int length, const char *peer) = 0;
    // Lends a buffer of the given capacity: 0 when the listener delivered one
    // complete frame out of it (it is asked again), 1 when it has none.
    virtual int onDealData(int object, int conn, char *buffer, int capacity) = 0;
    virtual int onSendDataAck(int object, int conn, int bytes) = 0;
    // A server accepted a connection (before any of its data is offered).
    virtual int onConnect(int object, int conn, const char *peer, int port) = 0;
    // A server connection ended (the peer closed it or it broke).
    virtual int onClose(int object, int conn) = 0;
    // A client connection broke: once per connection, never after Close().
    virtual int onDisconnect(int object, int conn) = 0;
    // A client with reconnection on connected again by itself.
    virtual int onReconnect(int object, int conn) = 0;
    // A client with a check period (CvTCPClient::SetCheckPeriod), once a
    // period, after what the socket held when the check fell due was offered
    // (onData, onDealData). sendStalled_ms: how long bytes written to the
    // peer have waited in the socket without any of them leaving (0 when none
    // wait, or they move). heldUp_ms: how long the connection's thread was
    // kept from this check: since it fell due, or, when it fell due while the
    // thread was taking in what came, since the thread last waited for the
    // socket; 0 when it came on time. Returns 0 to keep the connection,
    // kCheckPutOff when it cannot be judged yet (the thread was held up, and
    // what it read may not be taken in yet by whoever waits for it), and any
    // other value to break it (onDisconnect follows). A check put off is
    // asked again at the next period, before anything more is read.
    static constexpr int kCheckPutOff = -1;
    virtual int onCheck(int object, int conn, int sendStalled_ms, int heldUp_ms)
    {
        (void)object;
        (void)conn;
        (void)sendStalled_ms;
        (void)heldUp_ms;
        return 0;
    }
};
