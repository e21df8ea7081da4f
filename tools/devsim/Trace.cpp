/*
 * Writes timestamped event lines to an append-only file that several threads may share. The public
 * calls each format their own fields and pass them to Line, which adds the common start of the
 * line, takes the lock and does the writing. Open may be called again to switch files.
 */
#include "Trace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace devsim {

CTrace::CTrace() : m_start(std::chrono::steady_clock::now()) {}

CTrace::~CTrace()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CTrace::Open(const std::string &path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The new file is already open at this point, so a failed Open leaves the former file in use.
    // The lock keeps the swap from falling into the middle of a line.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

// Percent-encodes spaces, control bytes, bytes from 0x7F up and the percent sign itself, so the
// text stays one word and can be decoded again: "a b%" becomes "a%20b%25".
std::string CTrace::Printable(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += char(c);
        } else {
            // A percent sign, two hex digits and the closing zero byte.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The rest must bring its own leading space, or be empty, since it follows the connection number
// directly.
void CTrace::Line(const std::string &kind, const std::string &dev, uint64_t conn,
                  const std::string &rest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    // The clock is read under the lock, so times never run backwards from one line to the next.
    // They count from the creation of this object, not from Open.
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - m_start)
                       .count();
    std::string line = kind + " t_ms=" + std::to_string(ms) + " dev=" + dev +
                       " conn=" + std::to_string(conn) + rest + "\n";
    // One write per line, so a reader never sees half of one unless the disk
    // is full; retry the rest after a signal.
    size_t done = 0;
    // A write may take only part of the line; done marks where the next one goes on. Any error but
    // an interrupting signal gives up the rest of the line without telling the caller.
    while (done < line.size()) {
        ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
}

void CTrace::Rx(const std::string &dev, uint64_t conn, const SFrameHeader &h)
{
    Line("RX", dev, conn,
         " cmd=" + std::to_string(h.command) + " session=" + std::to_string(h.session) +
             " req=" + std::to_string(h.requestId) + " ch=" + std::to_string(h.channel) +
             " sub=" + std::to_string(h.subType) + " len=" + std::to_string(h.length));
}

void CTrace::Login(const std::string &dev, uint64_t conn, const std::string &user,
                   uint32_t result, uint32_t session)
{
    Line("LOGIN", dev, conn,
         " user=" + Printable(user) + " result=" + std::to_string(result) +
             " session=" + std::to_string(session));
}

void CTrace::Opened(const std::string &dev, uint64_t conn, const std::string &peer)
{
    Line("OPEN", dev, conn, " peer=" + peer);
}

void CTrace::Drop(const std::string &dev, uint64_t conn, const std::string &reason)
{
    Line("DROP", dev, conn, " reason=" + reason);
}

void CTrace::Close(const std::string &dev, uint64_t conn)
{
    Line("CLOSE", dev, conn, "");
}

void CTrace::Event(const std::string &kind, const std::string &dev, uint64_t conn, const std::string &rest)
{
    Line(kind, dev, conn, rest);
}

}  // namespace devsim
