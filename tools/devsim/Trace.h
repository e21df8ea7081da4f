#pragma once
// The trace file: one line per received frame and per notable event, each
// written whole and at once so that a test can read it while devsim runs.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "WireFrame.h"

namespace devsim {

class CTrace {
public:
    CTrace();
    ~CTrace();
    CTrace(const CTrace &) = delete;
    CTrace &operator=(const CTrace &) = delete;

    // Appends to `path` (created when missing). False with errno set when it
    // cannot be opened; without a file every call below does nothing.
    bool Open(const std::string &path);

    void Rx(const std::string &dev, uint64_t conn, const SFrameHeader &h);
    void Login(const std::string &dev, uint64_t conn, const std::string &user, uint32_t result,
               uint32_t session);
    void Opened(const std::string &dev, uint64_t conn, const std::string &peer);
    void Drop(const std::string &dev, uint64_t conn, const std::string &reason);
    void Close(const std::string &dev, uint64_t conn);
    // Any other event: KIND t_ms=.. dev=.. conn=..<rest> (rest starts with a space).
    void Event(const std::string &kind, const std::string &dev, uint64_t conn, const std::string &rest);

    // Bytes a peer sent, made safe for one word of a trace line.
    static std::string Printable(const std::string &text);

private:
    void Line(const std::string &kind, const std::string &dev, uint64_t conn,
              const std::string &rest);

    std::mutex m_mutex;
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace devsim
