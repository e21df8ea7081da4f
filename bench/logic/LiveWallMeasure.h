#pragma once

// What the live-wall benchmarks measure: the pictures the decode ports hand
// to the renderer, the process's and the calling thread's CPU time, and the
// resident memory.

#include "DecodeChannel.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

namespace livewall {

constexpr int kStreamFps = 25;

// Counts the pictures each window is handed, then passes them on.
class CountingRenderer : public IWndRenderer
{
public:
    explicit CountingRenderer(IWndRenderer &next) : m_next(next) {}
    void addWindow(_WNDINFO *w) override { m_next.addWindow(w); }
    void play(_WNDINFO *w) override { m_next.play(w); }
    void pause(_WNDINFO *w, int f) override { m_next.pause(w, f); }
    int stop(_WNDINFO *w) override { return m_next.stop(w); }
    void removeWindow(_WNDINFO *w) override { m_next.removeWindow(w); }
    int SetDataWidthHeight(_WNDINFO *w, int x, int y) override { return m_next.SetDataWidthHeight(w, x, y); }
    int inputData(_WNDINFO *w, const char *p, int n) override
    {
        m_pictures.fetch_add(1, std::memory_order_relaxed);
        return m_next.inputData(w, p, n);
    }
    void SetDisplayRegion(_WNDINFO *w, QPoint a, QPoint b, bool on) override { m_next.SetDisplayRegion(w, a, b, on); }
    void RectangleRegion(_WNDINFO *w, QPoint a, QPoint b) override { m_next.RectangleRegion(w, a, b); }
    long Pictures() const { return m_pictures.load(); }

private:
    IWndRenderer &m_next;
    std::atomic<long> m_pictures{0};
};

// The program's own event loop for ms: it sleeps while nothing is to do, so
// the GUI thread's time is the work alone.
inline void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double ProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

inline double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

inline long RssKiB()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib;
}

inline std::string LoadAverage()
{
    FILE *file = std::fopen("/proc/loadavg", "r");
    char line[128] = {};
    if (file) {
        if (!std::fgets(line, sizeof line, file))
            line[0] = 0;
        std::fclose(file);
    }
    return line;
}

// One measured period of the program's own event loop: seconds of wall
// time, cores of process CPU, GUI-thread milliseconds per second, and the
// pictures handed to the renderer against `panes` streams at the stream rate.
struct Period
{
    double wall = 0;
    double cores = 0;
    double guiMsPerSecond = 0;
    long pictures = 0;
    long expected = 0;
    double Delivered() const { return 100.0 * pictures / (expected > 0 ? expected : 1); }
};

inline Period MeasurePeriod(const CountingRenderer &renderer, int panes, int seconds)
{
    const long pictures0 = renderer.Pictures();
    const double cpu0 = ProcessCpu(), gui0 = ThreadCpu(), wall0 = Now();
    RunEvents(seconds * 1000);
    Period period;
    period.wall = Now() - wall0;
    period.cores = (ProcessCpu() - cpu0) / period.wall;
    period.guiMsPerSecond = 1000.0 * (ThreadCpu() - gui0) / period.wall;
    period.pictures = renderer.Pictures() - pictures0;
    period.expected = static_cast<long>(panes * kStreamFps * period.wall);
    return period;
}

} // namespace livewall
