#pragma once
// The two ends of a loopback stream for the transport benchmarks: a device
// that writes the same bytes over and over, flat out, to the first
// connection it accepts, and a plain reader that takes the frames with recv
// into one buffer and walks their headers in place.

#include "protocol/FrameHeader.h"

#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackSender {
public:
    LoopbackSender(LoopbackPeer &peer, std::vector<uint8_t> bytes) : m_bytes(std::move(bytes))
    {
        m_thread = std::thread([this, &peer] {
            const int conn = peer.Accept(5000);
            if (conn < 0)
                return;
            while (!m_stop.load() && peer.Write(conn, m_bytes)) {
            }
            peer.Close(conn);
        });
    }
    ~LoopbackSender()
    {
        m_stop.store(true);
        m_thread.join();
    }
    LoopbackSender(const LoopbackSender &) = delete;
    LoopbackSender &operator=(const LoopbackSender &) = delete;

private:
    std::vector<uint8_t> m_bytes;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class PlainFrameReader {
public:
    PlainFrameReader(int port, size_t readSize) : m_readSize(readSize), m_buffer(kFrameSizeLimit + readSize)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    }
    ~PlainFrameReader() { close(m_fd); }
    bool Connected() const { return m_connected; }

    // Reads and walks frames until done(frames, payload bytes) holds for
    // those walked in this call; false when the connection ended first.
    template <class Done>
    bool Walk(Done done)
    {
        int64_t frames = 0, bytes = 0;
        while (!done(frames, bytes)) {
            const ssize_t n = recv(m_fd, m_buffer.data() + m_filled, m_readSize, 0);
            if (n <= 0)
                return false;
            m_filled += static_cast<size_t>(n);
            size_t at = 0;
            DvrFrameHeader h;
            while (DecodeFrameHeader(m_buffer.data() + at, m_filled - at, h) &&
                   m_filled - at >= kFrameHeaderSize + h.length) {
                at += kFrameHeaderSize + h.length;
                ++frames;
                bytes += h.length;
            }
            std::memmove(m_buffer.data(), m_buffer.data() + at, m_filled - at);
            m_filled -= at;
        }
        return true;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    size_t m_readSize;
    std::vector<uint8_t> m_buffer;
    size_t m_filled = 0;
};
