/*
 * Watches a set of device IDs from one background thread and tells the listener when the state of
 * an ID changes. addGID queues IDs, the thread resolves each one through a text table and tries a
 * TCP connection, and the result is compared with the last one reported. Client and thread share a
 * ClientState under its mutex, and the thread holds its own reference, so it may outlive the
 * client. init must succeed before start; release stops the thread and deletes the client.
 */
#include <glnk/GlnkClient.h>

#include "GlnkCodes.h"

#include <mortar/ThreadReaper.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace glnk {

constexpr auto kCheckPeriod = std::chrono::seconds(2);
constexpr int kProbeWait_ms = 1000;
constexpr unsigned long kJoinWait_ms = 10000;

// Owned jointly by the client and the running thread. The mutex guards the changing fields;
// listener is set in the constructor, before any thread exists.
struct ClientState {
    DeviceStatusChangedListener *listener = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    bool initialised = false;
    bool stop = false;
    std::map<std::string, int> states; // added IDs; a state not yet reported is absent
    std::vector<std::string> pending;  // added IDs not reported yet
    std::thread thread;
    KQ_LIB::ThreadEnd end;
};

namespace {

// Whether something accepts connections at host:port within the wait.
bool Answers(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    bool answered = false;
    // Non-blocking, so that the wait for the connection is bounded by poll rather than by the
    // system's own connect time-out.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            // A refused connection also makes poll return 1, so SO_ERROR decides whether the
            // connect succeeded.
            answered = ::poll(&p, 1, kProbeWait_ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
                       error == 0;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

int StateOf(const std::string &gid)
{
    std::string host;
    int port = 0;
    if (!GlnkClient::Resolve(gid.c_str(), host, port))
        return kUnknownId;
    return Answers(host, port) ? kReachable : kNoAnswer;
}

// Holds the lock except while probing and while calling the listener, so addGID and release are
// not held up by a slow device. An ID that was reported reachable is not probed again unless it is
// added again.
void CheckLoop(const std::shared_ptr<ClientState> &state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->stop) {
        // IDs that do not answer yet are checked again each period.
        std::vector<std::string> ids = state->pending;
        state->pending.clear();
        for (const auto &entry : state->states)
            if (entry.second != kReachable)
                ids.push_back(entry.first);
        for (const std::string &id : ids) {
            lock.unlock();
            const int now = StateOf(id);
            lock.lock();
            // release may have run during the probe; leaving here keeps the result from being
            // reported after the stop.
            if (state->stop)
                return;
            // An ID without an entry has its first result reported whatever it is; later only a
            // change is, for example from -2 to 0.
            auto it = state->states.find(id);
            if (it != state->states.end() && it->second == now)
                continue;
            state->states[id] = now;
            // The listener runs without the lock: it may add IDs.
            lock.unlock();
            state->listener->onChanged(id.c_str(), now);
            lock.lock();
        }
        // A newly added ID or a stop ends the wait early. The predicate also sees what was set
        // while the lock was released, when a notification alone would be lost.
        state->wake.wait_for(lock, kCheckPeriod, [&] { return state->stop || !state->pending.empty(); });
    }
}

} // namespace
} // namespace glnk

GlnkClient::GlnkClient(DeviceStatusChangedListener *listener) : m_state(std::make_shared<glnk::ClientState>())
{
    m_state->listener = listener;
}

GlnkClient::~GlnkClient() = default;

GlnkClient *GlnkClient::Create(DeviceStatusChangedListener *listener)
{
    if (!listener)
        return nullptr;
    try {
        return new GlnkClient(listener);
    } catch (...) {
        return nullptr;
    }
}

// Reads the table anew on each call, so edits to it take effect at the next probe. A line holds
// ID, host and port, with # starting a comment. The first usable line for the ID wins; one with
// port 70000 is passed over and the search goes on. The outputs are written only on success.
bool GlnkClient::Resolve(const char *gid, std::string &host, int &port)
{
    const char *table = std::getenv("WD_GLNK_TABLE");
    if (!gid || !*gid || !table)
        return false;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string id, address;
        long value = 0;
        if ((words >> id >> address >> value) && id == gid && value > 0 && value <= 65535) {
            host = address;
            port = static_cast<int>(value);
            return true;
        }
    }
    return false;
}

int GlnkClient::init(const char *appName, const char *text, const char *key, int, int)
{
    if (!appName || !text || !key)
        return -1;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->initialised = true;
    return 0;
}

int GlnkClient::start()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // stop is not cleared anywhere, so a stopped state cannot be started again.
    if (!m_state->initialised || m_state->stop)
        return -1;
    if (m_state->thread.joinable())
        return 0;
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        std::shared_ptr<glnk::ClientState> state = m_state;
        // The new thread blocks on the mutex held here until start returns, so end is stored
        // before the loop does any work. Capturing state by value keeps it alive after the client
        // is deleted.
        m_state->thread = std::thread([state, end] {
            glnk::CheckLoop(state);
            end->Mark();
        });
    } catch (...) {
        return -1;
    }
    m_state->end = std::move(end);
    return 0;
}

int GlnkClient::addGID(const char *gid)
{
    if (!gid || !*gid)
        return -1;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // IDs may be added before start; they wait here until the thread runs.
    m_state->pending.emplace_back(gid);
    m_state->wake.notify_all();
    return 0;
}

void GlnkClient::release()
{
    std::thread thread;
    KQ_LIB::ThreadEnd end;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
        m_state->wake.notify_all();
        // Thread and mark are moved out so the wait below runs without the lock. The thread needs
        // that lock to see stop, and holding it would use up the whole wait.
        thread = std::move(m_state->thread);
        end = std::move(m_state->end);
    }
    // From the listener itself the thread is handed to the reaper; it ends
    // as soon as the listener returns.
    if (thread.joinable())
        KQ_LIB::JoinWithin(thread, std::move(end), glnk::kJoinWait_ms);
    // The client must come from new, as Create makes it, and must not be used after this call.
    delete this;
}
