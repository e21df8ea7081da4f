#pragma once
// The callbacks of one live stream and the delivery of its packets to them:
// every packet to the raw callbacks, and, once a frame callback is set, every
// whole frame the parser cuts from the stream to the frame callbacks. A
// callback may add or remove callbacks, or close the session, from inside.

#include "session/DeliveryGate.h"

#include <LinkCore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CLiveSession {
public:
    // handle: the live handle the callbacks are given. losses (may be null)
    // counts the packets the parser could not take.
    explicit CLiveSession(long handle, std::atomic<uint64_t> *losses = nullptr);
    ~CLiveSession();
    CLiveSession(const CLiveSession &) = delete;
    CLiveSession &operator=(const CLiveSession &) = delete;

    // False when the parser could not be made.
    bool Valid() const { return m_parser != nullptr; }
    long Handle() const { return m_handle; }

    void AddRaw(NET_SDK_RealDataCallBack callback, long user);
    void AddFrame(NET_SDK_RealDataCallBackEx callback, unsigned long user);
    // Remove the first callback with that function. Once they have returned
    // it runs no more (they wait for deliveries on other threads).
    void RemoveRaw(NET_SDK_RealDataCallBack callback);
    void RemoveFrame(NET_SDK_RealDataCallBackEx callback);
    bool HasCallbacks();
    // Removes every callback (without waiting).
    void ClearCallbacks();
    // No delivery starts afterwards; waits for those on other threads.
    void Close() { m_gate.Close(); }

    // Delivers one packet of the stream (on its receive thread).
    void Deliver(const unsigned char *data, int length);

private:
    struct Node {
        NET_SDK_RealDataCallBack raw = nullptr;
        long rawUser = 0;
        NET_SDK_RealDataCallBackEx frame = nullptr;
        unsigned long frameUser = 0;
        std::atomic<bool> removed{false};
    };
    template <class Match>
    void Remove(Match match);
    std::vector<std::shared_ptr<Node>> Nodes();

    const long m_handle;
    std::atomic<uint64_t> *m_losses;
    std::mutex m_mutex; // guards the nodes and the parse flag
    std::vector<std::shared_ptr<Node>> m_nodes;
    bool m_parse = false;
    void *const m_parser; // used by the delivering thread only
    CDeliveryGate m_gate;
};
