#pragma once
// The client connection to a device.

#include "transport/AnswerWatch.h"
#include "transport/FrameAssembler.h"
#include "transport/LinkTimeouts.h"
#include "transport/TcpSocket.h"
#include "transport/TransportHandlers.h"

#include <conveyor/CvTCPClient.h>

#include <cstdint>
#include <mutex>

class CTcpCliSocket : public ICvListener, public CTcpSocket, public CvTCPClient {
public:
    CTcpCliSocket();
    ~CTcpCliSocket() override;

    // ICvListener, on the connection's I/O thread.
    int onData(int object, int conn, const char *data, int length, const char *peer) override;
    int onDealData(int object, int conn, char *buffer, int capacity) override;
    int onSendDataAck(int, int, int) override { return 1; }
    int onConnect(int, int, const char *, int) override { return 1; }
    int onClose(int, int) override { return 1; }
    int onDisconnect(int object, int conn) override;
    int onReconnect(int, int) override { return 1; }
    // Breaks a connection whose sends stall, whose frame does not complete or
    // whose device owes an answer and answers nothing, within the bounds of
    // LinkTimeouts. A check the thread came to late (heldUp_ms) that would
    // break it is put off to the next check, once for one and the same
    // silence (stall, incomplete frame). Tests call it too.
    int onCheck(int object, int conn, int sendStalled_ms, int heldUp_ms) override;
    // What the last check made of the device: when (LinkNowMs, -1 for no
    // check yet), how long the device had answered nothing while it owed an
    // answer, and the verdict.
    struct Judgement {
        int64_t at = -1;
        int64_t silent_ms = 0;
        enum Verdict { Kept, PutOff, Dropped } verdict = Kept;
    };
    Judgement LastJudgement() const;

    // CTcpSocket
    int StartListen(const char *, int, TransportAcceptHandler, void *) override { return 1; }
    int StopListen() override { return 1; }
    int ConnectHost(const char *address, int port, int timeout_ms) override;
    void AbortConnect() override { CvTCPClient::AbortConnect(); }
    int Disconnect() override;
    bool IsConnected() const override { return CvTCPClient::IsConnected(); }
    int SetIsReConn(int on) override;
    int SetIsDetectDisconn(int on) override;
    int SetKeepLife(const unsigned char *packet, int length, unsigned int value) override;
    int GetSpecialData(unsigned char *out, int capacity) override;
    int SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame,
                    TransportFrameHandler raw, void *user) override;
    int WriteData(int conn, int reserved, const char *data, int length) override;
    KQ_LIB::COSEvent &GetEvent() override { return m_loginEvent; }
    int Heartbeat() override { return CvTCPClient::Heartbeat(); }
    uint64_t BeginAnswerWait(int wait_ms) override;
    void AnswerDelivered(uint64_t token) override;
    uint64_t EndAnswerWait(uint64_t token, bool answered) override;
    void CheckAnswered(uint64_t check) override;
    uint64_t CheckGivenUp() override { return m_answers.CheckGivenUp(); }
    void LateAnswer(uint64_t token) override;
    void ForgetGivenUp(uint64_t token, uint64_t id) override;
    bool ForgottenAnswer(uint64_t id) override;
    size_t ForgottenGivenUp() const override { return m_answers.ForgottenHeld(); }
    void AnyAnswerEndsCheck(uint64_t check) override;
    void NothingToAsk(uint64_t check) override;

    // What the answer bound holds (CAnswerWatch::OwedRequests).
    size_t OwedRequests() const { return m_answers.OwedRequests(); }

    static int InitNetwork() { return ICvObject::Startup(); }
    static int ClearNetwork() { return ICvObject::Cleanup(); }

    // A login reply is captured when its payload is at most this long.
    static constexpr int kCaptureLimit = 199;

private:
    KQ_LIB::COSEvent m_loginEvent;
    CTransportHandlers m_handlers; // the raw handler is kept, never called
    std::mutex m_captureMutex;
    unsigned char m_capture[20 + kCaptureLimit] = {};
    int m_captureLength = 0;
    CFrameAssembler m_receive{true};
    // The bounds taken when the object was made.
    const LinkTimeouts m_bounds;
    CAnswerWatch m_answers{m_bounds.answerSilence_ms};
    mutable std::mutex m_judgementMutex; // the check's; tests call it too
    int64_t m_putOffAt = INT64_MIN;
    Judgement m_judgement;
};
