// Helpers shared by the play SDK's tests: temporary folders, files, and the
// ffmpeg tools for real pictures.
#ifndef WD_TESTS_FRAMEDECKTESTUTIL_H
#define WD_TESTS_FRAMEDECKTESTUTIL_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fdtest {

// Waits for a condition, looking every millisecond; false when the deadline
// passes first. The deadline only ends a test that would hang: it is no
// statement about speed.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits for a play to reach a condition, looking every millisecond, for as
// long as progress() (the pictures shown, the samples heard) keeps moving. A
// play runs in real time only on a machine that keeps up: loaded, or under a
// sanitizer, it runs slower, so no bound is set on the whole play. False once
// progress() has stood still for stall: the play went no further.
template <class Pred, class Progress>
bool WaitWhilePlaying(Pred pred, Progress progress,
                      std::chrono::milliseconds stall = std::chrono::seconds(30))
{
    auto seen = progress();
    auto moved = std::chrono::steady_clock::now();
    while (!pred()) {
        const auto now = std::chrono::steady_clock::now();
        const auto current = progress();
        if (current != seen) {
            seen = current;
            moved = now;
        } else if (now - moved > stall) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A fresh folder, removed with its files when the test ends.
class TempDir
{
public:
    TempDir()
    {
        char tmpl[] = "/tmp/framedeck-test-XXXXXX";
        const char *p = mkdtemp(tmpl);
        m_path = p ? p : "";
    }
    ~TempDir()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<unsigned char> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string &path, const std::string &data)
{
    std::ofstream(path, std::ios::binary) << data;
}

inline bool Exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs a shell command and returns what it printed; empty on failure.
inline std::string Run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

// One real picture from ffmpeg's test source, planar 4:2:0.
inline std::vector<unsigned char> TestPicture(const TempDir &dir, int width, int height)
{
    const std::string path = dir.file("src.yuv");
    // testsrc2 makes even sides only: an odd side is drawn one larger and scaled.
    const bool odd = (width | height) & 1;
    const std::string scale = odd ? " -vf scale=" + std::to_string(width) + ":" + std::to_string(height)
                                  : std::string();
    const std::string cmd = "ffmpeg -nostdin -hide_banner -v error -y -f lavfi -i testsrc2=size="
                            + std::to_string((width + 1) & ~1) + "x" + std::to_string((height + 1) & ~1)
                            + scale + " -frames:v 1 -pix_fmt yuv420p -f rawvideo '" + path + "' && echo ok";
    if (Run(cmd).find("ok") == std::string::npos)
        return {};
    return ReadFile(path);
}

} // namespace fdtest

#endif
