// The playback page of the real main window (offscreen, 1920x1080) with four
// channels of the device simulator's disk playing in step, beside the live
// page with the same four channels live: for each, once the pictures have
// settled, the GUI thread's CPU time per second, the process's CPU, and, per
// pane, the pictures the decode ports hand to the renderer and those the
// pane's label paints against the stream's rate. The playback period ends
// before the recordings do; after it, each pane's count of the whole
// recording (pictures decoded and shown against the 250 it holds).
// The disk is made at start from the 10 s CIF or D1 fixture, one recording a
// channel. A program, not a test: run
//   build/bench/shell_playbackpage_bench cif|d1 [seconds, at most 6]
#include "DataCenter.h"
#include "DecodeManager.h"
#include "DevRecordSearchWidget.h"
#include "DisplayWidget.h"
#include "GlobalAppData.h"
#include "LiveStage.h"
#include "LiveWallMeasure.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "NewPlayer.h"
#include "PictureButton.h"
#include "PlayBackDlg.h"
#include "PlaybackHandle.h"
#include "QtBenchMain.h"
#include "TestPattern.h"
#include "ui_RecordSearchPanel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace livewall;

namespace {

constexpr int kBenchPanes = 4;
const QDate kBenchDay(2024, 3, 5);
constexpr int kBenchWaitMs = 60000;
// The recordings: 10 s at 25 pictures a second.
constexpr long kRecordingPictures = 250;

// One 10 s recording at 09:00:00 on each channel of the disk.
bool MakeBenchDisk(const QString &disk, const std::string &video)
{
    for (int channel = 1; channel <= kBenchPanes; ++channel) {
        const QString folder =
            QStringLiteral("%1/2024-03-05/%2").arg(disk).arg(channel, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return false;
        const QString file =
            QStringLiteral("%1/09.00.00-09.00.10[R][@%2][0].h264").arg(folder).arg(0x20 + channel, 0, 16);
        const int code = QProcess::execute(
            QStringLiteral(WD_MKFRAMED),
            {QStringLiteral("-f"), QStringLiteral("B"), QStringLiteral("-v"), QString::fromStdString(video),
             QStringLiteral("-a"), QString::fromStdString(wdtest::FixturePath("a.alaw")),
             QStringLiteral("-t"), QStringLiteral("alaw"), QStringLiteral("-s"),
             QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("-o"), file});
        if (code != 0)
            return false;
    }
    return true;
}

void Report(const char *what, const Period &period)
{
    std::printf("%-8s %d panes: period %.1f s, cpu %.2f cores (of %ld), pictures %ld of %ld (%.1f%%), "
                "on screen %ld (%.1f%%), gui thread %.0f ms per second, rss %ld MiB\n",
                what, kBenchPanes, period.wall, period.cores, sysconf(_SC_NPROCESSORS_ONLN), period.pictures,
                period.expected, period.Delivered(), period.shown, period.Shown(), period.guiMsPerSecond,
                RssKiB() / 1024);
    const long sent = period.expected / kBenchPanes;
    for (size_t n = 0; n < period.paneShown.size(); ++n)
        std::printf("  pane %zu: %ld of %ld sent decoded, %ld shown (%.1f%%)\n", n, period.panePictures[n], sent,
                    period.paneShown[n], 100.0 * period.paneShown[n] / std::max(1L, sent));
    std::fflush(stdout);
}

// Watches the drawing labels of a page's first panes.
std::vector<QObject *> WatchLabels(PaintCounter &paints, const std::function<QWidget *(int)> &label)
{
    std::vector<QObject *> labels;
    for (int n = 0; n < kBenchPanes; ++n) {
        labels.push_back(label(n));
        paints.Watch(labels.back());
    }
    return labels;
}

bool MeasureLive(CLiveStage &stage, CountingRenderer &renderer, int seconds)
{
    stage.OpenPanes(kBenchPanes);
    const bool showing = CLiveStage::WaitUntil(
        [&] {
            for (int n = 0; n < kBenchPanes; ++n)
                if (!wdtest::ShowsTestPattern(stage.PaneImage(n)))
                    return false;
            return true;
        },
        kBenchWaitMs);
    if (!showing)
        return false;
    RunEvents(2000);
    PaintCounter paints;
    const std::vector<QObject *> labels =
        WatchLabels(paints, [&](int n) { return stage.Window()->DisplayWidget()->GetHWND(n); });
    Report("live", MeasurePeriod(renderer, kBenchPanes, seconds, &paints, labels));
    stage.CloseAll();
    return CLiveStage::WaitUntil([&] { return stage.StreamsClosed(); }, 30000);
}

bool MeasurePlayback(CLiveStage &stage, CountingRenderer &renderer, int seconds)
{
    CMainWidget *window = stage.Window();
    window->intPlayback(true);
    CPlayBackDlg *page = window->PlayBackDlg();
    CDevRecordSearchWidget *panel = page->DevRecordSearch();
    const long dev = stage.DeviceId();
    if (!CLiveStage::WaitUntil([&] { return panel->ChannelItem(dev, kBenchPanes - 1) != nullptr; },
                               kBenchWaitMs))
        return false;
    panel->Form().m_calendar->setSelectedDate(kBenchDay);
    if (!panel->Form().m_checkMulti->isChecked())
        panel->Form().m_checkMulti->click();
    for (int channel = 0; channel < kBenchPanes; ++channel)
        panel->ChannelCheckBox(dev, channel)->click();
    bool ended = false;
    QObject::connect(panel, &CDevRecordSearchWidget::sig_EnableSearch, panel,
                     [&](bool enable) { ended = ended || enable; });
    panel->Form().m_btnSearch->click();
    if (!CLiveStage::WaitUntil([&] { return ended; }, kBenchWaitMs))
        return false;

    // The operator's double click on the timeline at 09:00:00.
    CViewPane *panes = page->ViewPane();
    short hour = 9, minute = 0, second = 0;
    panes->SetTimerSliderPose(hour, minute, second);
    QWidget *strip = nullptr;
    if (QWidget *holder = panes->findChild<QWidget *>(QStringLiteral("m_hourWidget")))
        for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->inherits("CTimerLine"))
                strip = child;
    if (!strip)
        return false;
    // Counted from the double click on: every picture of the recordings.
    PaintCounter paints;
    const std::vector<QObject *> labels = WatchLabels(paints, [&](int n) { return panes->GetHWND(n); });
    std::vector<long> decoded0;
    for (QObject *label : labels)
        decoded0.push_back(renderer.PicturesOf(label));
    const auto decoded = [&](int n) { return renderer.PicturesOf(labels[static_cast<size_t>(n)]) - decoded0[static_cast<size_t>(n)]; };
    // The strip's first column: 09:00:00 (a column is several seconds of the
    // hour, so the next one starts the recordings seconds in).
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(0, 3));
    if (!CPlaybackHandle::Instance()->IsMultiPlay())
        return false;
    const bool playing = CLiveStage::WaitUntil(
        [&] {
            for (int n = 0; n < kBenchPanes; ++n)
                if (decoded(n) == 0)
                    return false;
            return true;
        },
        kBenchWaitMs);
    if (!playing)
        return false;
    RunEvents(1000);
    // The period ends half a second before the first recording does: past
    // its end a pane has nothing more to show.
    long most = 0;
    for (int n = 0; n < kBenchPanes; ++n)
        most = std::max(most, decoded(n));
    const int left = static_cast<int>((kRecordingPictures - most) / kStreamFps - 0.5);
    if (left < 1) {
        std::fprintf(stderr, "the recordings were nearly over before the period\n");
        return false;
    }
    Report("playback", MeasurePeriod(renderer, kBenchPanes, std::min(seconds, left), &paints, labels));
    for (int n = 0; n < kBenchPanes; ++n)
        if (!wdtest::ShowsTestPattern(panes->GetHWND(n)->grab().toImage()))
            return false;
    // Then to the recordings' end: no new picture for two seconds.
    std::vector<long> last(kBenchPanes, -1);
    for (int quiet = 0; quiet < 4;) {
        RunEvents(500);
        bool moved = false;
        for (int n = 0; n < kBenchPanes; ++n) {
            moved = moved || decoded(n) != last[static_cast<size_t>(n)];
            last[static_cast<size_t>(n)] = decoded(n);
        }
        quiet = moved ? 0 : quiet + 1;
    }
    for (int n = 0; n < kBenchPanes; ++n)
        std::printf("  pane %d, the whole recording: %ld of %ld pictures decoded, %ld paints\n", n, decoded(n),
                    kRecordingPictures, paints.PaintsOf(labels[static_cast<size_t>(n)]));
    CPlaybackHandle::Instance()->StopMultiPlay();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    const bool d1 = livewall::AskedForD1(argc, argv);
    // The recordings last 10 s; the playback period ends before they do.
    const int seconds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 6, 1, 6);
    QTemporaryDir disk;
    if (!disk.isValid() ||
        !MakeBenchDisk(disk.path(), wdtest::FixturePath(d1 ? "v704_10s.h264" : "vcif_10s.h264"))) {
        std::fprintf(stderr, "cannot make the disk\n");
        return 2;
    }
    const std::string live = wdtest::FixturePath(d1 ? "v704_alaw_B.frm" : "vcif_mulaw_B.frm");
    CLiveStage stage(
        QStringLiteral(WD_STAGE_ROOT),
        {"--device", "dvr1", "--channels", "4", "--stream", live, "--disk", disk.path().toStdString()});
    if (!stage.Start(1920, 1080)) {
        std::fprintf(stderr, "%s\n", qPrintable(stage.Error()));
        return 2;
    }
    CountingRenderer renderer(*NewPlayer::Instance());
    CDecodeManager::SetRenderer(&renderer);
    std::printf("%s streams, 25 fps\n", d1 ? "D1 (704x576)" : "CIF (352x288)");
    bool good = MeasureLive(stage, renderer, seconds);
    if (!good)
        std::fprintf(stderr, "the live panes did not all show video\n");
    good = good && MeasurePlayback(stage, renderer, seconds);
    if (!good)
        std::fprintf(stderr, "the playback panes did not all show video in step\n");
    CDecodeManager::SetRenderer(NewPlayer::Instance());
    return good ? 0 : 1;
}
