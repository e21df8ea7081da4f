/*
 * Runs the devsim program as a child process of a test and follows it through two pipes and a
 * trace file. Start forks it and reads its stdout until the READY line, gathering the ports it
 * announces on the way; only then do the port getters have answers. Commands go down its stdin,
 * and their effect is read back from the trace file, which is polled. How the process ended is
 * learned only in Reap, which the running check and Kill go through, so the pid and status change
 * there, even from const methods.
 */
#include "DevSimProcess.h"
#include "WriteAll.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait for ever".
int RemainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

DevSimProcess::DevSimProcess() = default;

DevSimProcess::~DevSimProcess()
{
    // Kill with SIGKILL returns only after the child is reaped, so nothing writes the trace file
    // any more when it is removed.
    Kill(SIGKILL);
    if (!m_traceFile.empty())
        ::unlink(m_traceFile.c_str());
}

// Collects the child's end if there is one. Without block, a child still running makes waitpid
// return 0 and nothing changes. ECHILD means there is no such child left to wait for: the pid is
// dropped all the same, with status -1 as its end is unknown.
void DevSimProcess::Reap(bool block) const
{
    if (m_pid <= 0)
        return;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == m_pid || (r < 0 && errno == ECHILD)) {
        m_status = r == m_pid ? status : -1;
        m_pid = -1;
    }
}

bool DevSimProcess::Start(const std::vector<std::string> &args, int timeout_ms)
{
    // An earlier child is ended first: its reaping writes m_status, which is reset below.
    Kill(SIGKILL);
    m_ports.clear();
    m_p2pPorts.clear();
    m_lanPort = m_ddnsPort = 0;
    m_status = -1;
    m_error.clear();

    if (!m_traceFile.empty())
        ::unlink(m_traceFile.c_str());
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/devsim-trace-XXXXXX";
    // mkstemp writes the final name over the X's, so it needs a writable buffer ending in zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int traceFd = ::mkstemp(name.data());
    if (traceFd < 0) {
        m_error = std::string("mkstemp: ") + std::strerror(errno);
        m_traceFile.clear();
        return false;
    }
    ::close(traceFd);
    m_traceFile = name.data();

    // Everything the child needs is built before fork: between fork and exec
    // a multi-threaded parent allows only async-signal-safe calls.
    const std::string program = std::string(WD_BIN_DIR) + "/devsim";
    std::vector<std::string> argStore = {program, "--trace", m_traceFile};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into argStore's strings, so argStore must not change from here until the
    // exec.
    std::vector<char *> argv;
    for (std::string &a : argStore)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    // Taken before the fork so that the child can tell whether its parent died before the death
    // signal was set up; that signal would then never come.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        m_error = std::string("fork: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (pid == 0) {
        // Dies with the test, even when the test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        // No socket of the test may live on in the simulator: a connection the
        // test closes must really close.
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    m_commandFd = in[1];
    m_pid = pid;

    // One deadline for the whole start, however many reads it takes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string buffer;
    bool ready = false;
    while (!ready) {
        pollfd pfd{out[0], POLLIN, 0};
        int n = ::poll(&pfd, 1, RemainingMs(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = "devsim was not ready in time";
            break;
        }
        char chunk[512];
        ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_error = "devsim ended before it was ready";
            break;
        }
        // A read may end in mid-line: "DEVICE a 80" and then "00\nREADY\n" must give port 8000, so
        // only text up to a newline is parsed and the rest waits in the buffer.
        buffer.append(chunk, size_t(got));
        size_t nl;
        while ((nl = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            std::istringstream words(line);
            std::string word, device;
            unsigned port = 0;
            words >> word;
            if (word == "READY") {
                ready = true;
            } else if (word == "DEVICE" && (words >> device >> port)) {
                m_ports[device] = uint16_t(port);
            } else if (word == "P2P" && (words >> device >> port)) {
                m_p2pPorts[device] = uint16_t(port);
            } else if (word == "LAN" && (words >> port)) {
                m_lanPort = uint16_t(port);
            } else if (word == "DDNS" && (words >> port)) {
                m_ddnsPort = uint16_t(port);
            }
        }
    }
    ::close(out[0]);
    if (!ready) {
        // Reaping fills m_status. A child that had already exited keeps its own code, such as 127
        // when the exec failed; one killed here, or of unknown end (-1), does not count as exited
        // and adds nothing to the message.
        Kill(SIGKILL);
        if (WIFEXITED(m_status))
            m_error += " (exit status " + std::to_string(WEXITSTATUS(m_status)) + ")";
        return false;
    }
    return true;
}

uint16_t DevSimProcess::Port(const std::string &device) const
{
    auto it = m_ports.find(device);
    return it == m_ports.end() ? 0 : it->second;
}

// Stop and continue signals leave the child and its command pipe in place. With any other signal
// the pipe is closed first and the call returns once the child is reaped, after SIGKILL if five
// seconds were not enough.
void DevSimProcess::Kill(int sig)
{
    if (sig != SIGSTOP && sig != SIGCONT && m_commandFd >= 0) {
        ::close(m_commandFd);
        m_commandFd = -1;
    }
    // Also guards the kill below, where a pid of 0 or -1 would signal whole groups of processes.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, sig);
    if (sig == SIGSTOP || sig == SIGCONT)
        return;
    if (sig == SIGKILL) {
        Reap(true);
        return;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (m_pid > 0 && Clock::now() < deadline) {
        Reap(false);
        if (m_pid > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Reap(true);
    }
}

bool DevSimProcess::Running() const
{
    Reap(false);
    return m_pid > 0;
}

pid_t DevSimProcess::Pid() const
{
    return m_pid;
}

// The raw waitpid status, to be read with WIFEXITED and its like: an exit code of 3 is 768 here.
// It stays -1 until the child has been reaped.
int DevSimProcess::ExitStatus() const
{
    return m_status;
}

std::string DevSimProcess::LastError() const
{
    return m_error;
}

std::string DevSimProcess::TraceFile() const
{
    return m_traceFile;
}

std::vector<std::string> DevSimProcess::TraceLines() const
{
    std::vector<std::string> lines;
    if (m_traceFile.empty())
        return lines;
    std::ifstream in(m_traceFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0, nl;
    // Only whole lines: devsim may be writing the next one right now.
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Counts matching lines from the start of the trace, older ones included, so waiting for a new one
// means asking for the earlier count plus one. The trace is looked at before the clock, so a
// timeout of 0 still checks once.
bool DevSimProcess::WaitForTrace(const std::string &needle, int count, int timeout_ms) const
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int found = 0;
        for (const std::string &line : TraceLines()) {
            if (line.find(needle) != std::string::npos)
                ++found;
        }
        if (found >= count)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string DevSimProcess::TraceField(const std::string &line, const std::string &key)
{
    const std::string token = key + "=";
    size_t pos = 0;
    while ((pos = line.find(token, pos)) != std::string::npos) {
        // The key must start a word: looking for "h" in "X ch=1 h=2" passes over "ch=" and gives
        // "2". A missing key and an empty value both give an empty string.
        if (pos == 0 || line[pos - 1] == ' ') {
            size_t start = pos + token.size();
            size_t end = line.find(' ', start);
            return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        pos += token.size();
    }
    return std::string();
}

uint16_t DevSimProcess::P2PPort(const std::string &device) const
{
    auto it = m_p2pPorts.find(device);
    return it == m_p2pPorts.end() ? 0 : it->second;
}

// True speaks of the write into the pipe, not of devsim having acted on the line.
bool DevSimProcess::Command(const std::string &line)
{
    if (m_commandFd < 0)
        return false;
    // A simulator that has ended must not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string text = line + "\n";
    return wdtest::WriteAll(text.data(), text.size(),
                            [this](const char *data, size_t size) { return ::write(m_commandFd, data, size); });
}

bool DevSimProcess::CommandTaken(const std::string &line, int timeout_ms)
{
    // devsim traces each control line it reads as taken or refused.
    const std::string kind = "COMMAND t_ms=";
    const auto answers = [&] {
        std::vector<std::string> found;
        for (std::string &traced : TraceLines())
            if (traced.find(kind) != std::string::npos)
                found.push_back(std::move(traced));
        return found;
    };
    // With 2 answers traced before, the call waits for a third and judges after[2]. An earlier
    // command still unanswered would have its answer taken for this one's, so commands must go one
    // at a time.
    const size_t before = answers().size();
    if (!Command(line) || !WaitForTrace(kind, static_cast<int>(before) + 1, timeout_ms))
        return false;
    const std::vector<std::string> after = answers();
    return after.size() > before && after[before].find(" taken") != std::string::npos;
}
