// The remote configuration window of the real main window (offscreen) for the
// device simulator's "dvr1": the time of Configure_Refresh (the summary from
// the store, the abilities of channels 0 and 2 and the general record from
// the device) and of one page's fetch, the record schedule of every channel
// (87,040 bytes) and of one channel, each through the host, the logic and the
// plug-in. A program, not a test: run
//   build/bench/devices_remoteconfig_bench [rounds]
#include "Configure.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "SubRemoteCfg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void RemoteConfigReport(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms)
        sum += m;
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size())))]; };
    std::printf("%-34s rounds %zu  min %.2f ms  median %.2f ms  p90 %.2f ms  max %.2f ms  mean %.2f ms\n", what,
                ms.size(), ms.front(), at(0.5), at(0.9), ms.back(), sum / double(ms.size()));
    std::fflush(stdout);
}

// Configuration reads that reached the simulator so far.
int RemoteConfigDeviceReads(const DevSimProcess &sim)
{
    int reads = 0;
    for (const std::string &line : sim.TraceLines())
        reads += line.rfind("RX", 0) == 0 && DevSimProcess::TraceField(line, "cmd") == "1042" ? 1 : 0;
    return reads;
}

// Times rounds calls of step; false when one fails. The device's reads per
// round show that every round went to the device.
bool RemoteConfigTime(const DevSimProcess &sim, const char *what, int rounds, const std::function<bool()> &step)
{
    const int readsBefore = RemoteConfigDeviceReads(sim);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!step()) {
            std::fprintf(stderr, "remoteconfig bench: %s failed in round %d\n", what, i + 1);
            return false;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    RemoteConfigReport(what, ms);
    std::printf("%-34s configuration reads at the device per round: %.1f\n", "",
                double(RemoteConfigDeviceReads(sim) - readsBefore) / rounds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    CLiveStage stage(QStringLiteral(WD_STAGE_ROOT), {"--device", "dvr1", "--channels", "16"});
    if (!stage.Start(1280, 800)) {
        std::fprintf(stderr, "remoteconfig bench: %s\n", qPrintable(stage.Error()));
        return 1;
    }
    CMainWidget &window = *stage.Window();
    window.intPageRemoteCfg(static_cast<unsigned long>(stage.DeviceId()));
    CSubRemoteCfg *host = window.SubRemoteCfg();
    auto *frame = host ? host->findChild<QWidget *>(QStringLiteral("ConfigureWidget")) : nullptr;
    if (!frame || !CLiveStage::WaitUntil([&] { return frame->isVisible(); }, 60000)) {
        std::fprintf(stderr, "remoteconfig bench: the configuration window did not open\n");
        return 1;
    }
    std::printf("device with 16 channels at the simulator, %ld processors online\n", sysconf(_SC_NPROCESSORS_ONLN));

    // A refresh shows the window only after reading the general record, so
    // each round hides it first and checks that it came back.
    bool good = RemoteConfigTime(stage.Simulator(), "Configure_Refresh", rounds, [&] {
        frame->hide();
        Configure_Refresh();
        return frame->isVisible();
    });
    const CSubRemoteCfg::RecordRow *row = CSubRemoteCfg::FindRecordRow(101, -1);
    std::vector<unsigned char> record(row ? row->outBytes : 0);
    good = good && row &&
           RemoteConfigTime(stage.Simulator(), "fetch 101 (record schedule, all)", rounds,
                            [&] { return host->GetParamConfigure(101, -1, nullptr, record.data(), 0) == 0; });
    good = good && RemoteConfigTime(stage.Simulator(), "fetch 101 (record schedule, ch 0)", rounds,
                                    [&] { return host->GetParamConfigure(101, 0, nullptr, record.data(), 0) == 0; });
    return good ? 0 : 1;
}
