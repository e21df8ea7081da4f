/*
 * Maps numeric tokens to objects, so a callback carrying a token reaches its object only while the
 * gate is open. An Entry looks the object up and records its thread until destroyed. Close clears
 * the object, then waits for other threads' entries to leave; the mutex is free while callbacks
 * run.
 */
#include "CallbackGate.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Gate
{
    void *object = nullptr;
    std::vector<std::thread::id> inside; // one entry per callback in progress
};

std::mutex g_mutex;
std::condition_variable g_left;
std::map<unsigned long, Gate> g_gates;
unsigned long g_lastToken = 0;

} // namespace

unsigned long CCallbackGate::Open(void *target)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Skips 0 and tokens still in the table, so a wrapped counter can't reuse a live gate.
    do
        ++g_lastToken;
    while (g_lastToken == 0 || g_gates.count(g_lastToken));
    g_gates[g_lastToken].object = target;
    return g_lastToken;
}

void CCallbackGate::Close(unsigned long token)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(g_mutex);
    auto it = g_gates.find(token);
    if (it == g_gates.end())
        return;
    it->second.object = nullptr;
    // The caller's own entries don't count, or closing from inside a callback would wait forever:
    // with A and B inside, A waits only for B.
    g_left.wait(lock, [&] {
        auto found = g_gates.find(token);
        return found == g_gates.end()
            || std::all_of(found->second.inside.begin(), found->second.inside.end(),
                           [&](std::thread::id id) { return id == self; });
    });
    // Searched again because the wait released the mutex and the gate may be gone.
    auto found = g_gates.find(token);
    if (found != g_gates.end() && found->second.inside.empty())
        g_gates.erase(found);
}

CCallbackGate::Entry::Entry(unsigned long token) : m_token(token), m_object(nullptr)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_gates.find(token);
    if (it == g_gates.end() || !it->second.object)
        return;
    m_object = it->second.object;
    it->second.inside.push_back(std::this_thread::get_id());
}

CCallbackGate::Entry::~Entry()
{
    if (!m_object)
        return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_gates.find(m_token);
        if (it != g_gates.end()) {
            std::vector<std::thread::id> &inside = it->second.inside;
            // Removes one entry only; nested callbacks on this thread keep theirs.
            inside.erase(std::find(inside.begin(), inside.end(), std::this_thread::get_id()));
            // A gate closed from inside its own callback goes with the last one out.
            if (inside.empty() && !it->second.object)
                g_gates.erase(it);
        }
    }
    // Wakes all, since closers of different gates share this condition.
    g_left.notify_all();
}
