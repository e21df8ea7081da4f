#pragma once
// Socket calls shared by the client and the server.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace detail {

// Largest frame buffer lent to a listener, and the size of one read.
constexpr int kDealBufferSize = 256000;
constexpr int kReadChunkSize = 128 * 1024;
// A write that cannot finish within this time breaks its connection (unless
// the object sets another bound).
constexpr int kSendTimeoutMs = 10000;
// How long a close waits for an I/O thread outside a listener call to end
// before the reaper takes it over.
constexpr unsigned long kThreadJoinMs = 10000;

// Connects a non-blocking, close-on-exec TCP socket with TCP_NODELAY.
// Returns the descriptor, or -1 bad address, -2 refused/unreachable,
// -3 time-out or stopped.
int ConnectTcp(const char *address, int port, int timeout_ms, const std::atomic<bool> *stop);
void SetNoDelay(int fd);
// Peers that leave written data unacknowledged for silence_s are dropped by
// the kernel (0 restores the default).
void SetSilenceLimit(int fd, unsigned int silence_s);
// Writes all bytes (MSG_NOSIGNAL); the count written, or -1 when the write
// failed or did not finish within timeout_ms. A write that stopped part way
// shuts the socket down, so a peer never sees half a frame followed by more.
int SendAll(int fd, const char *data, size_t length, int timeout_ms);
// Writes all bytes when the socket takes at least the first of them at once
// (the rest as SendAll); 0 without waiting when it takes none (its peer is not
// reading), else as SendAll.
int SendAllIfWritable(int fd, const char *data, size_t length, int timeout_ms);
std::string PeerText(int fd, int *port);
// The connections' clock (CvNowMs).
int64_t NowMs();
// Bytes written to a TCP socket that its peer has not acknowledged yet, sent
// or not (0 on error).
uint64_t UnsentBytes(int fd);

// How long bytes written to a socket have waited without any of them
// leaving: fed the bytes ever written and those still in the socket.
class SendProgress {
public:
    // The milliseconds since the last progress, 0 when nothing waits.
    int Update(uint64_t written, uint64_t waiting, int64_t now_ms);

private:
    uint64_t m_leftMost = 0; // the most bytes seen gone
    int64_t m_since_ms = -1; // waiting without progress since
};

} // namespace detail
