// What a 64-pane live container costs to repaint: every pane's label gets a
// new 704 x 576 picture, as the renderer hands them over, and the window is
// painted (Qt's offscreen platform: raster painting into the window's
// backing store, no display). Process CPU per repaint, and the share of one
// core while repainting at 25 Hz.
#include "viewpane/MyLabel.h"
#include "ViewPane.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kPanes = 64;
constexpr int kPictureWidth = 704;
constexpr int kPictureHeight = 576;
constexpr int kFrameMs = 40; // 25 Hz

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Counts the labels' paints, to show every pane really painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A picture as the renderer makes it: rows of width x 3 bytes.
QImage Picture(int shade)
{
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    QPainter painter(&picture);
    for (int band = 0; band < 8; ++band)
        painter.fillRect(band * kPictureWidth / 8, 0, kPictureWidth / 8, kPictureHeight,
                         QColor::fromHsv((band * 45 + shade) % 360, 200, 220));
    painter.fillRect(40 + shade, 60, 200, 120, Qt::white);
    return picture;
}

struct Wall {
    Wall(int width, int height) : view(nullptr, WND_TYPE_LIVE, kPanes)
    {
        view.resize(width, height);
        view.SetShowWndNo(kPanes);
        view.show();
        for (int i = 0; i < kPanes; ++i)
            view.GetHWND(i)->installEventFilter(&counter);
        QApplication::processEvents();
        pictures = {Picture(0), Picture(20)};
    }

    // One frame: a new picture for every pane, then the window paints.
    void Frame(int n)
    {
        const QImage &picture = pictures[n % 2];
        for (int i = 0; i < kPanes; ++i)
            static_cast<QMyLabel *>(view.GetHWND(i))->slot_BufferChange(picture);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    CViewPane view;
    PaintCounter counter;
    std::vector<QImage> pictures;
};

void BM_Repaint64(benchmark::State &state)
{
    Wall wall(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int n = 0;
    const int paintsBefore = wall.counter.paints;
    const double cpu0 = CpuSeconds();
    for (auto _ : state)
        wall.Frame(n++);
    const double cpuPerRepaint = (CpuSeconds() - cpu0) / n;
    state.counters["cpu_ms_per_repaint"] = cpuPerRepaint * 1e3;
    state.counters["core_share_at_25Hz"] = cpuPerRepaint * 1000.0 / kFrameMs;
    state.counters["pane_paints_per_repaint"] = static_cast<double>(wall.counter.paints - paintsBefore) / n;
}
BENCHMARK(BM_Repaint64)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Paced at 25 Hz for 4 seconds per iteration: process CPU over wall time.
void BM_Paced25Hz(benchmark::State &state)
{
    Wall wall(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    constexpr int kFrames = 100;
    double cpu = 0;
    double wallTime = 0;
    int late = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const double wall0 = WallSeconds();
        for (int n = 0; n < kFrames; ++n) {
            wall.Frame(n);
            // The next frame's deadline, measured from the start, so waits
            // do not add up.
            const double next = wall0 + (n + 1) * kFrameMs / 1000.0;
            const double left = next - WallSeconds();
            if (left < 0) {
                ++late;
                continue;
            }
            QEventLoop idle;
            QTimer::singleShot(static_cast<int>(left * 1000.0), Qt::PreciseTimer, &idle, &QEventLoop::quit);
            idle.exec();
        }
        cpu += CpuSeconds() - cpu0;
        wallTime += WallSeconds() - wall0;
    }
    state.counters["core_share"] = cpu / wallTime;
    state.counters["late_frames"] = late;
}
BENCHMARK(BM_Paced25Hz)->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
