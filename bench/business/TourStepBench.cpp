// The tour runner on its own thread with the real clock, driving 16 panes of
// the real main window (offscreen, 1920x1080) whose windows each switch
// between two channels of the device simulator every second. For each step
// after the first pass: the time from the runner's open of the new channel
// to the first picture of that channel handed to the pane's renderer. A
// program, not a test: run
//   build/bench/business_tourstep_bench [seconds]
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "DisplayWidget.h"
#include "GlobalAppData.h"
#include "IMonitorProjectHandler.h"
#include "LiveStage.h"
#include "LiveWallMeasure.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "NewPlayer.h"
#include "PlayWndInfo.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "QtBenchMain.h"
#include "XMLChannel.h"
#include "XMLTask.h"
#include "XMLWindow.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

using namespace livewall;

namespace {

constexpr int kTourPanes = 16;

// Per pane: when the runner opened its new channel, and the window the new
// channel's stream draws into once it is added. Fed from the runner's
// thread, the GUI thread and the play plug-in's threads.
class StepClock
{
public:
    void SetPanes(const std::map<void *, int> &panes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paneOf = panes;
    }
    void Stepped(int pane, bool counted)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Pending &p = m_pending[pane];
        if (p.open && p.counted)
            ++m_missed;
        p = {true, counted, Now(), nullptr};
    }
    void Added(_WNDINFO *w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto pane = m_paneOf.find(w->hWnd);
        if (pane != m_paneOf.end() && m_pending[pane->second].open)
            m_pending[pane->second].window = w;
    }
    void Picture(_WNDINFO *w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto pane = m_paneOf.find(w->hWnd);
        if (pane == m_paneOf.end())
            return;
        Pending &p = m_pending[pane->second];
        if (!p.open || p.window != w)
            return;
        if (p.counted)
            m_latencies_ms.push_back((Now() - p.at) * 1000.0);
        p.open = false;
    }
    std::vector<double> Latencies(int &missed)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        missed = m_missed;
        return m_latencies_ms;
    }

private:
    struct Pending
    {
        bool open = false;
        bool counted = false;
        double at = 0;
        _WNDINFO *window = nullptr;
    };
    std::mutex m_mutex;
    std::map<void *, int> m_paneOf;
    std::map<int, Pending> m_pending;
    std::vector<double> m_latencies_ms;
    int m_missed = 0;
};

class StepRenderer : public livewall::ForwardingRenderer
{
public:
    StepRenderer(IWndRenderer &next, StepClock &clock) : ForwardingRenderer(next), m_clock(clock) {}
    void addWindow(_WNDINFO *w) override
    {
        m_clock.Added(w);
        ForwardingRenderer::addWindow(w);
    }
    int inputData(_WNDINFO *w, const char *p, int n) override
    {
        m_clock.Picture(w);
        return ForwardingRenderer::inputData(w, p, n);
    }

private:
    StepClock &m_clock;
};

// The application's live-view commands, with the time of each open noted.
class TimedTourHandler : public IMonitorProjectHandler
{
public:
    TimedTourHandler(IMonitorProjectHandler &next, StepClock &clock) : m_next(next), m_clock(clock) {}
    bool MP_IsManualControl(int wnd) override { return m_next.MP_IsManualControl(wnd); }
    int MP_ChangeShowWndNum(int count) override { return m_next.MP_ChangeShowWndNum(count); }
    std::string MP_GetWndChannel(int wnd) override { return m_next.MP_GetWndChannel(wnd); }
    int MP_OpenVideo(XMLChannel *channel, int wnd) override
    {
        // The first pass opens into empty panes: not a step.
        m_clock.Stepped(wnd, ++m_opens > kTourPanes);
        return m_next.MP_OpenVideo(channel, wnd);
    }
    int MP_PauseVideo(unsigned long d, int c, int w, bool p) override { return m_next.MP_PauseVideo(d, c, w, p); }
    int MP_CloseVideo(unsigned long d, int c, int w) override { return m_next.MP_CloseVideo(d, c, w); }

private:
    IMonitorProjectHandler &m_next;
    StepClock &m_clock;
    int m_opens = 0;
};

double Percentile(std::vector<double> sorted, double q)
{
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())));
    return sorted[at];
}

} // namespace

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    CLiveStage stage(QStringLiteral(WD_STAGE_ROOT), {"--device", "dvr1", "--channels", "32", "--stream",
                                                     wdtest::FixturePath("vcif_mulaw_B.frm")});
    if (!stage.Start(1920, 1080)) {
        std::fprintf(stderr, "%s\n", qPrintable(stage.Error()));
        return 2;
    }
    stage.Window()->DisplayWidget()->setPageNum(kTourPanes);
    StepClock clock;
    std::map<void *, int> panes;
    for (int n = 0; n < kTourPanes; ++n) {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(n);
        auto lock = pane->Lock();
        panes[pane->window] = n;
    }
    clock.SetPanes(panes);
    StepRenderer renderer(*NewPlayer::Instance(), clock);
    CDecodeManager::SetRenderer(&renderer);

    XMLTask task(1, "bench", kTourPanes);
    task.createWindows(kTourPanes);
    for (int n = 0; n < kTourPanes; ++n) {
        task.getWindow(n)->addChannel(stage.DeviceId(), n, 1, 1, -1);
        task.getWindow(n)->addChannel(stage.DeviceId(), n + kTourPanes, 1, 1, -1);
    }
    TimedTourHandler handler(*CProjectCommandHandler::Instance(), clock);
    {
        CProcessMonitorProject runner(&handler);
        runner.SetTask(&task, true);
        runner.startThread();
        RunEvents(seconds * 1000);
        runner.stopThread();
    }
    // Late first pictures of the last steps still count.
    RunEvents(2000);
    CDecodeManager::SetRenderer(NewPlayer::Instance());

    int missed = 0;
    std::vector<double> latencies = clock.Latencies(missed);
    std::sort(latencies.begin(), latencies.end());
    const double mean =
        latencies.empty() ? 0 : std::accumulate(latencies.begin(), latencies.end(), 0.0) / latencies.size();
    std::printf("%d panes, 1 s stay, CIF 25 fps, %d s: %zu steps with a first picture, %d without one before the "
                "pane's next step\n",
                kTourPanes, seconds, latencies.size(), missed);
    std::printf("step to first picture: mean %.0f ms, median %.0f ms, p90 %.0f ms, max %.0f ms\n", mean,
                Percentile(latencies, 0.5), Percentile(latencies, 0.9), latencies.empty() ? 0.0 : latencies.back());
    return 0;
}
