#pragma once
// The transport a device session talks through: one connection to a device
// (or a listening server), turning the byte stream into whole frames.

#include <mortar/OSEvent.h>

#include <cstddef>
#include <cstdint>

// (object, connection, user)
using TransportDisconnectHandler = int (*)(int, int, void *);
// (object, connection, frame, frame length, user)
using TransportFrameHandler = int (*)(int, int, char *, int, void *);
// (object, connection, user, peer, port, 0, 0, 0): accepted connection
using TransportAcceptHandler = void (*)(int, int, void *, char *, int, int, void *, void *);

class CTcpSocket {
public:
    virtual ~CTcpSocket() = default;

    virtual int StartListen(const char *address, int port, TransportAcceptHandler accept, void *user) = 0;
    virtual int StopListen() = 0;
    // Negative on failure; 2 when the connection was already open.
    virtual int ConnectHost(const char *address, int port, int timeout_ms) = 0;
    // From any thread: a ConnectHost under way ends (failed) and later ones
    // fail at once; the owner gave this connection up.
    virtual void AbortConnect() = 0;
    virtual int Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual int SetIsReConn(int on) = 0;
    virtual int SetIsDetectDisconn(int on) = 0;
    virtual int SetKeepLife(const unsigned char *packet, int length, unsigned int value) = 0;
    // Copies the captured login reply frame into out; its length, 0 when none
    // was captured or it does not fit.
    virtual int GetSpecialData(unsigned char *out, int capacity) = 0;
    // Handlers are called on the connection's I/O thread; null detaches.
    virtual int SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                            TransportFrameHandler raw, void *user) = 0;
    // Writes one whole frame; the bytes written, or 0 or less on failure.
    virtual int WriteData(int conn, int reserved, const char *data, int length) = 0;
    // Set when a login reply was captured.
    virtual KQ_LIB::COSEvent &GetEvent() = 0;
    virtual int Heartbeat() = 0;
    // A request sent on this connection that the device must answer: the
    // caller's wait of wait_ms begins (the token ends it) and ends, answered
    // or not. A connection may break when the device owes an answer and
    // answers nothing (LinkTimeouts). AnswerDelivered tells, on the thread
    // that delivered it, that the answer reached the caller of that token,
    // which counts then, not when the caller's own thread takes it; the
    // caller's EndAnswerWait after that only closes its wait. EndAnswerWait
    // gives the number of a check (else 0) when the caller gave up and the
    // device is to be asked, with a read that changes nothing, whether it
    // still answers;
    // CheckAnswered tells the connection the device answered that check,
    // CheckGivenUp that a check is no longer waited for (a token as a
    // request's), LateAnswer that it answered the request or check of that
    // token late, its caller having given up, ForgetGivenUp that the device
    // no longer remembers that request's give-up, which is then known by its
    // id alone (its kind and request id), ForgottenAnswer whether a reply
    // with that id answers a forgotten give-up (and settles them all),
    // AnyAnswerEndsCheck that the check is a read the device may never have
    // answered, and NothingToAsk that no read was sent. A connection that
    // keeps no such bound (a sub-connection's requests are never waited on
    // through it, a P2P channel keeps its own silence check) ignores them all
    // and asks nothing.
    virtual uint64_t BeginAnswerWait(int wait_ms)
    {
        (void)wait_ms;
        return 0;
    }
    virtual void AnswerDelivered(uint64_t token) { (void)token; }
    virtual uint64_t EndAnswerWait(uint64_t token, bool answered)
    {
        (void)token;
        (void)answered;
        return 0;
    }
    virtual void CheckAnswered(uint64_t check) { (void)check; }
    virtual uint64_t CheckGivenUp() { return 0; }
    virtual void LateAnswer(uint64_t token) { (void)token; }
    virtual void ForgetGivenUp(uint64_t token, uint64_t id)
    {
        (void)token;
        (void)id;
    }
    virtual bool ForgottenAnswer(uint64_t id)
    {
        (void)id;
        return false;
    }
    // Forgotten give-ups held by id: none on a connection that keeps no bound.
    virtual size_t ForgottenGivenUp() const { return 0; }
    virtual void AnyAnswerEndsCheck(uint64_t check) { (void)check; }
    virtual void NothingToAsk(uint64_t check) { (void)check; }
};
