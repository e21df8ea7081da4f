// The live page of the real main window (offscreen, 1920x1080) with 16 and
// then 64 panes of the device simulator's channels, opened through the
// monitor handle as the device tree opens them. For each count, after the
// pictures have settled: the GUI thread's CPU time per second, the process's
// CPU, and the pictures the decode ports hand to the renderer against the
// streams' rate. A program, not a test: run
//   build/bench/shell_livewindow_bench cif|d1 [seconds]
#include "DataCenter.h"
#include "DecodeManager.h"
#include "DisplayWidget.h"
#include "GlobalAppData.h"
#include "LiveStage.h"
#include "LiveWallMeasure.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "NewPlayer.h"
#include "QtBenchMain.h"
#include "TestPattern.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace livewall;

namespace {

int LivePanes(int count)
{
    int live = 0;
    for (int n = 0; n < count; ++n) {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(n);
        auto lock = pane->Lock();
        live += pane->state == CPlayWndInfo::STATE_LIVE ? 1 : 0;
    }
    return live;
}

void CloseAll(CLiveStage &stage)
{
    stage.CloseAll();
    CLiveStage::WaitUntil([&] { return stage.StreamsClosed(); }, 30000);
}

void Measure(CLiveStage &stage, CountingRenderer &renderer, int count, int seconds)
{
    CloseAll(stage);
    stage.OpenPanes(count);
    // Every pane painting, or what is there after a minute.
    int showing = 0;
    CLiveStage::WaitUntil(
        [&] {
            showing = 0;
            for (int n = 0; n < count; ++n)
                showing += wdtest::ShowsTestPattern(stage.PaneImage(n)) ? 1 : 0;
            return showing == count;
        },
        60000);
    RunEvents(2000);

    const Period period = MeasurePeriod(renderer, count, seconds);
    std::printf("%2d panes (%d live, %d painting): period %.1f s, cpu %.2f cores (of %ld), pictures %ld of %ld "
                "(%.1f%%), gui thread %.0f ms per second, rss %ld MiB\n",
                count, LivePanes(count), showing, period.wall, period.cores, sysconf(_SC_NPROCESSORS_ONLN),
                period.pictures, period.expected, period.Delivered(), period.guiMsPerSecond, RssKiB() / 1024);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    const bool d1 = livewall::AskedForD1(argc, argv);
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string stream = wdtest::FixturePath(d1 ? "v704_alaw_B.frm" : "vcif_mulaw_B.frm");

    CLiveStage stage(QStringLiteral(WD_STAGE_ROOT), {"--device", "dvr1", "--channels", "64", "--stream", stream});
    if (!stage.Start(1920, 1080)) {
        std::fprintf(stderr, "%s\n", qPrintable(stage.Error()));
        return 2;
    }
    CountingRenderer renderer(*NewPlayer::Instance());
    CDecodeManager::SetRenderer(&renderer);
    std::printf("%s streams, 25 fps\n", d1 ? "D1 (704x576)" : "CIF (352x288)");
    for (int count : {16, 64})
        Measure(stage, renderer, count, seconds);
    CloseAll(stage);
    CDecodeManager::SetRenderer(NewPlayer::Instance());
    return 0;
}
