// The live wall: 1 to 64 panes of a libViewPane live container (1920x1080)
// fed by as many D1 streams of the simulator through the network plug-in,
// the decode ports and the software renderer, for a measured period. Prints
// the CPU used (in cores), the pictures decoded and the pictures painted
// against the stream rate, the resident memory and the GUI thread's time per
// second; and, in the same run before and after the wall, the CPU of
// decoding the same streams alone, with the wall's ratio to it. A program,
// not a test: run
//   QT_QPA_PLATFORM=offscreen build/bench/bench_logic_livewall [seconds] [panes]
#include "DataCenter.h"
#include "DecodeManager.h"
#include "DecodeOnly.h"
#include "DevSimProcess.h"
#include "FixedText.h"
#include "LiveWallMeasure.h"
#include "LogicMdl.h"
#include "MediaFixtures.h"
#include "NewPlayer.h"
#include "QtBenchMain.h"
#include "SDKManager.h"
#include "SdkStaging.h"
#include "StoredDevice.h"
#include "TempAppTree.h"
#include "TestThreads.h"
#include "ViewPane.h"
#include "WindowTokens.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <map>
#include <mutex>


using namespace livewall;

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int paneCount = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 64) : 64;

    const std::string bridge = WD_SDK_DIR "/libCodecBridge.so.1.0.0";
    const std::string h264 = wdtest::FixturePath("v704.h264");
    const DecodeOnlyResult alone0 = DecodeOnly(bridge, h264, paneCount, kStreamFps, seconds);
    if (!alone0.ok) {
        std::fprintf(stderr, "cannot decode %s with %s\n", h264.c_str(), bridge.c_str());
        return 2;
    }
    std::printf("decode only: %.2f cores, pictures %ld of %ld, rss %ld MiB\n", alone0.cores, alone0.pictures,
                alone0.expected, alone0.rssMiB);
    std::fflush(stdout);

    TempAppTree tree({"User", "Resources", "bin/SDK"});
    if (!wdtest::CopyStagedSdk(tree.filePath(QStringLiteral("bin/SDK")))) {
        std::fprintf(stderr, "cannot copy the build's staged SDK folder\n");
        return 2;
    }
    CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
    CSDKManager::Instance()->CreateAllSDKMoudle();
    if (!CSDKManager::Instance()->GetNetSDK(PluginFamily::Own)) {
        std::fprintf(stderr, "the build has not staged the network plug-in\n");
        return 2;
    }
    CountingRenderer renderer(*NewPlayer::Instance());
    CDecodeManager::SetRenderer(&renderer);
    CDecodeManager::Instance()->CreateDecodeChannels(CDecodeManager::kMaxChannels);

    DevSimProcess sim;
    const std::string channels = std::to_string(paneCount);
    if (!sim.Start({"--device", "dvr1", "--channels", channels.c_str(), "--stream", wdtest::FixturePath("v704_alaw_B.frm")})) {
        std::fprintf(stderr, "devsim: %s\n", sim.LastError().c_str());
        return 2;
    }
    wdtest::StoredDevice(1).Address("127.0.0.1").Account("admin", "123456").Port(sim.Port("dvr1")).Store();

    CViewPane panes(nullptr, WND_TYPE_LIVE, paneCount);
    panes.SetShowWndNo(paneCount);
    panes.resize(1920, 1080);
    panes.show();
    PaintCounter paints;
    std::vector<QObject *> labels;
    for (int n = 0; n < paneCount; ++n) {
        labels.push_back(panes.GetHWND(n));
        paints.Watch(labels.back());
    }

    CLogicMdl *hub = CLogicMdl::GetLogicMdl();
    struct Opens
    {
        std::atomic<int> ok{0};
        std::atomic<int> failed{0};
    } opens;
    hub->SetLogicCallback(
        [](Inner_Msg &msg, void *user) {
            auto *counts = static_cast<Opens *>(user);
            if (msg.type == MSG_OPEN_VIDEO_RESULT)
                ++(msg.param == 0 ? counts->ok : counts->failed);
            return 0;
        },
        &opens);
    Inner_Msg add;
    add.type = MSG_ADD_DEVICE;
    add.kind = LOGIC_MSG_NOTIFY;
    add.devId = 1;
    hub->PushAppMsg(add);
    if (!WaitUntil([] { return CDataCenter::Instance()->GetDevStatus(1) == DEV_STATUS_ONLINE; })) {
        std::fprintf(stderr, "the device did not log in\n");
        return 2;
    }
    for (int n = 0; n < paneCount; ++n) {
        Inner_Msg open;
        open.type = MSG_OPEN_VIDEO;
        open.kind = LOGIC_MSG_NOTIFY;
        open.devId = 1;
        open.channel = n;
        open.param = 1;
        open.param2 = 1;
        open.value2 = n;
        open.handle = WindowTokens::Register(panes.GetHWND(n)).Handle();
        hub->PushAppMsg(open);
    }
    const QDeadlineTimer settle(60000);
    while (opens.ok + opens.failed < paneCount && !settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Two seconds for every stream to reach its rate, then the measurement.
    RunEvents(2000);

    const Period period = MeasurePeriod(renderer, paneCount, seconds, &paints, labels);
    const long rssMiB = RssKiB() / 1024;
    std::printf("panes opened %d, failed %d\n", opens.ok.load(), opens.failed.load());
    std::printf("%d panes, period %.1f s: cpu %.2f cores (of %ld), pictures %ld of %ld at %d fps (%.1f%%), "
                "on screen %ld (%.1f%%), rss %ld MiB, gui thread %.0f ms per second\n",
                paneCount, period.wall, period.cores, sysconf(_SC_NPROCESSORS_ONLN), period.pictures, period.expected,
                kStreamFps, period.Delivered(), period.shown, period.Shown(), rssMiB, period.guiMsPerSecond);
    std::fflush(stdout);

    CLogicMdl::DeleteLogicMdl();
    CDecodeManager::UnInstance();
    QCoreApplication::processEvents();
    CSDKManager::UnInstance();
    CDataCenter::UnInstance();

    const DecodeOnlyResult alone1 = DecodeOnly(bridge, h264, paneCount, kStreamFps, seconds);
    const double alone = (alone0.cores + alone1.cores) / 2;
    std::printf("decode only after: %.2f cores, pictures %ld of %ld, rss %ld MiB\n", alone1.cores, alone1.pictures,
                alone1.expected, alone1.rssMiB);
    std::printf("wall / decode only: %.2f (%.2f / %.2f cores); load average %s", alone > 0 ? period.cores / alone : 0,
                period.cores, alone, LoadAverage().c_str());
    // On a machine loaded past its cores each process gets CPU by its number
    // of runnable threads, and either side may fall behind the stream rate:
    // CPU per picture compares the work itself.
    const double wallMs = 1000.0 * period.cores * period.wall / std::max(1L, period.pictures);
    const double aloneMs = 1000.0 * (alone0.cores * alone0.wall + alone1.cores * alone1.wall) /
                           std::max(1L, alone0.pictures + alone1.pictures);
    std::printf("cpu per picture: wall %.2f ms, decode only %.2f ms, ratio %.2f\n", wallMs, aloneMs,
                aloneMs > 0 ? wallMs / aloneMs : 0);
    return 0;
}
