#pragma once

// What the live-wall benchmarks measure: the pictures the decode ports hand
// to the renderer, those the panes' drawing labels paint, the process's and
// the calling thread's CPU time, and the resident memory.

#include "DecodeChannel.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace livewall {

constexpr int kStreamFps = 25;

// Whether the run asks for D1 streams ("d1" first on its command line) in
// place of CIF.
inline bool AskedForD1(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "d1") == 0;
}

// Passes every call on to the renderer it stands before; a measuring
// renderer overrides the calls it watches.
class ForwardingRenderer : public IWndRenderer
{
public:
    explicit ForwardingRenderer(IWndRenderer &next) : m_next(next) {}
    void addWindow(_WNDINFO *w) override { m_next.addWindow(w); }
    void play(_WNDINFO *w) override { m_next.play(w); }
    void pause(_WNDINFO *w, int f) override { m_next.pause(w, f); }
    int stop(_WNDINFO *w) override { return m_next.stop(w); }
    void removeWindow(_WNDINFO *w) override { m_next.removeWindow(w); }
    int SetDataWidthHeight(_WNDINFO *w, int x, int y) override { return m_next.SetDataWidthHeight(w, x, y); }
    int inputData(_WNDINFO *w, const char *p, int n) override { return m_next.inputData(w, p, n); }
    void SetDisplayRegion(_WNDINFO *w, QPoint a, QPoint b, bool on) override { m_next.SetDisplayRegion(w, a, b, on); }
    void RectangleRegion(_WNDINFO *w, QPoint a, QPoint b) override { m_next.RectangleRegion(w, a, b); }

private:
    IWndRenderer &m_next;
};

// Counts the pictures each window is handed, then passes them on.
class CountingRenderer : public ForwardingRenderer
{
public:
    explicit CountingRenderer(IWndRenderer &next) : ForwardingRenderer(next) {}
    int inputData(_WNDINFO *w, const char *p, int n) override
    {
        m_pictures.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_perWindow[w ? w->hWnd : nullptr];
        }
        return ForwardingRenderer::inputData(w, p, n);
    }
    long Pictures() const { return m_pictures.load(); }
    // Pictures handed on for the window whose drawing label is label.
    long PicturesOf(const void *label) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_perWindow.find(label);
        return it == m_perWindow.end() ? 0 : it->second;
    }

private:
    std::atomic<long> m_pictures{0};
    mutable std::mutex m_mutex;
    std::map<const void *, long> m_perWindow;
};

// Counts the paints of the panes' drawing labels: the pictures that reached
// the screen (a label paints once for the newest of the pictures it was
// handed since its last paint; nothing else repaints a pane while the
// measurement runs).
class PaintCounter : public QObject
{
public:
    void Watch(QObject *label)
    {
        m_paints[label] = 0;
        label->installEventFilter(this);
    }
    long PaintsOf(const QObject *label) const
    {
        const auto it = m_paints.find(label);
        return it == m_paints.end() ? 0 : it->second;
    }
    long Total() const
    {
        long total = 0;
        for (const auto &entry : m_paints)
            total += entry.second;
        return total;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto it = m_paints.find(watched);
            if (it != m_paints.end())
                ++it->second;
        }
        return false;
    }

private:
    std::map<const QObject *, long> m_paints;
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
    long shown = 0; // paints of the watched labels
    // Per watched label: pictures handed to the renderer and paints.
    std::vector<long> panePictures;
    std::vector<long> paneShown;
    double Delivered() const { return 100.0 * pictures / (expected > 0 ? expected : 1); }
    double Shown() const { return 100.0 * shown / (expected > 0 ? expected : 1); }
};

// labels: the panes' drawing labels, watched by paints (may be null).
inline Period MeasurePeriod(const CountingRenderer &renderer, int panes, int seconds,
                            const PaintCounter *paints = nullptr, const std::vector<QObject *> &labels = {})
{
    const long pictures0 = renderer.Pictures();
    std::vector<long> panePictures0, paneShown0;
    for (QObject *label : labels) {
        panePictures0.push_back(renderer.PicturesOf(label));
        paneShown0.push_back(paints ? paints->PaintsOf(label) : 0);
    }
    const double cpu0 = ProcessCpu(), gui0 = ThreadCpu(), wall0 = Now();
    RunEvents(seconds * 1000);
    Period period;
    period.wall = Now() - wall0;
    period.cores = (ProcessCpu() - cpu0) / period.wall;
    period.guiMsPerSecond = 1000.0 * (ThreadCpu() - gui0) / period.wall;
    period.pictures = renderer.Pictures() - pictures0;
    period.expected = static_cast<long>(panes * kStreamFps * period.wall);
    for (size_t i = 0; i < labels.size(); ++i) {
        period.panePictures.push_back(renderer.PicturesOf(labels[i]) - panePictures0[i]);
        period.paneShown.push_back((paints ? paints->PaintsOf(labels[i]) : 0) - paneShown0[i]);
        period.shown += period.paneShown.back();
    }
    return period;
}

} // namespace livewall
