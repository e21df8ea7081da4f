/*
 * Hands each packet of a live stream to the raw callbacks, then feeds it to a frame parser whose
 * finished frames go to the frame callbacks. Deliver works on snapshots of the callback list and
 * calls out without holding the mutex, so a callback can change the list. A flag in each node
 * stops callbacks removed after a snapshot was taken, and the delivery gate lets removal and
 * closing wait for calls under way.
 */
#include "session/LiveSession.h"

#include "Log.h"
#include "session/PacketInfo.h"

#include <chunksieve/ChunkSieve.h>

#include <algorithm>

CLiveSession::CLiveSession(long handle, std::atomic<uint64_t> *losses)
    : m_handle(handle), m_losses(losses), m_parser(CHUNK_SIEVE_Create(0, 0))
{
}

CLiveSession::~CLiveSession()
{
    CHUNK_SIEVE_Destroy(m_parser);
}

void CLiveSession::AddRaw(NET_SDK_RealDataCallBack callback, long user)
{
    auto node = std::make_shared<Node>();
    node->raw = callback;
    node->rawUser = user;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodes.push_back(node);
}

void CLiveSession::AddFrame(NET_SDK_RealDataCallBackEx callback, unsigned long user)
{
    auto node = std::make_shared<Node>();
    node->frame = callback;
    node->frameUser = user;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodes.push_back(node);
    m_parse = true; // and stays: the parser keeps its place in the stream
}

// The flag reaches deliveries that already copied the list; erasing affects later copies. The wait
// comes after the mutex is released, because a running delivery needs that mutex to finish.
template <class Match>
void CLiveSession::Remove(Match match)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const std::shared_ptr<Node> &n) { return match(*n); });
        if (it == m_nodes.end())
            return;
        (*it)->removed.store(true);
        m_nodes.erase(it);
    }
    // A delivery on another thread may still hold the node.
    m_gate.WaitForOthers();
}

void CLiveSession::RemoveRaw(NET_SDK_RealDataCallBack callback)
{
    Remove([callback](const Node &n) { return n.raw == callback; });
}

void CLiveSession::RemoveFrame(NET_SDK_RealDataCallBackEx callback)
{
    Remove([callback](const Node &n) { return n.frame == callback; });
}

bool CLiveSession::HasCallbacks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_nodes.empty();
}

void CLiveSession::ClearCallbacks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &node : m_nodes)
        node->removed.store(true);
    m_nodes.clear();
}

// Returns a copy whose shared pointers keep a node alive even if it is removed during the
// delivery.
std::vector<std::shared_ptr<CLiveSession::Node>> CLiveSession::Nodes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nodes;
}

void CLiveSession::Deliver(const unsigned char *data, int length)
{
    if (!data || length < 0 || !m_gate.Enter())
        return;
    bool parse;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read before the raw callbacks run: a first frame callback added by one of them starts
        // with the next packet.
        parse = m_parse;
    }
    for (const auto &node : Nodes()) {
        if (node->raw && !node->removed.load()) {
            node->raw(m_handle, 0, data, length, node->rawUser);
            // The callback may have closed the session, so nothing more is delivered, and the gate
            // entry is still given back.
            if (m_gate.Closed())
                return m_gate.Leave();
        }
    }
    if (parse && m_parser) {
        if (!CHUNK_SIEVE_InputData(m_parser, data, static_cast<unsigned>(length))) {
            // fetch_add returns the old count, so only the loss that raises it from 0 is logged;
            // without a counter each loss is.
            if (!m_losses || m_losses->fetch_add(1) == 0)
                LcLog("live stream %ld: the frame parser refused a packet; its frames are lost", m_handle);
        } else {
            // A packet may complete no frame or several. The list is copied anew for each frame,
            // so a callback added during one frame gets the next.
            while (const H264_FRAME_INFO *frame = CHUNK_SIEVE_GetNextFrame(m_parser)) {
                NET_SDK_PACKET_INFO_EX packet;
                FillPacketInfo(*frame, packet);
                for (const auto &node : Nodes()) {
                    if (node->frame && !node->removed.load()) {
                        node->frame(m_handle, &packet, node->frameUser);
                        if (m_gate.Closed())
                            return m_gate.Leave();
                    }
                }
            }
        }
    }
    m_gate.Leave();
}
