#pragma once
// Socket calls shared by the client and the server.

#include <atomic>
#include <cstddef>
#include <string>

namespace detail {

// Largest frame buffer lent to a listener, and the size of one read.
constexpr int kDealBufferSize = 256000;
constexpr int kReadChunkSize = 128 * 1024;
// A write that cannot finish within this time breaks its connection.
constexpr int kSendTimeoutMs = 10000;

// Connects a non-blocking, close-on-exec TCP socket with TCP_NODELAY.
// Returns the descriptor, or -1 bad address, -2 refused/unreachable,
// -3 time-out or stopped.
int ConnectTcp(const char *address, int port, int timeout_ms, const std::atomic<bool> *stop);
void SetNoDelay(int fd);
// Peers that leave written data unacknowledged for silence_s are dropped by
// the kernel (0 restores the default).
void SetSilenceLimit(int fd, unsigned int silence_s);
// Writes all bytes (MSG_NOSIGNAL); the count written, or -1 when the write
// failed or did not finish in kSendTimeoutMs. A write that stopped part way
// shuts the socket down, so a peer never sees half a frame followed by more.
int SendAll(int fd, const char *data, size_t length);
std::string PeerText(int fd, int *port);

} // namespace detail
