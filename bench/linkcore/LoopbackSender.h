#pragma once
// A device that writes the same bytes over and over, flat out, to the first
// connection a loopback peer accepts, until the connection closes.

#include "LoopbackPeer.h"

#include <atomic>
#include <cstdint>
#include <thread>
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
