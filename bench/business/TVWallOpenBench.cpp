// How long the TV-wall page takes to open its layout file: the most monitors
// a wall holds, as densely as an operator draws them (61 x 61 pixels on
// shared lines), against files it refuses unread: 2,000 monitors on the
// largest wall, the largest file it parses, and one as large as an
// operator's other XML files may be.
#include "DataCenter.h"
#include "FileCaps.h"
#include "tvwall/GridPanel.h"
#include "ShellStage.h"
#include "TVWall.h"
#include "TVWallFile.h"
#include "TVWallPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

QByteArray WallXml(int width, int height, int monitors)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += QStringLiteral("<TVWALL WIDTH=\"%1\" HEIGHT=\"%2\">\n").arg(width).arg(height).toUtf8();
    const int perRow = (width - 1) / 60;
    for (int i = 0; i < monitors; ++i)
        xml += QStringLiteral("    <MONITOR INDEX=\"%1\" LEFT=\"%2\" TOP=\"%3\" WIDTH=\"61\" HEIGHT=\"61\" SCRN=\"1\" "
                              "DEVID=\"0\"/>\n")
                   .arg(i)
                   .arg(i % perRow * 60)
                   .arg(i / perRow * 60)
                   .toUtf8();
    return xml + "</TVWALL>\n";
}

// A file of monitors up to a size.
QByteArray WallXmlOfSize(std::int64_t bytes)
{
    QByteArray xml = WallXml(16384, 16384, 0);
    xml.chop(static_cast<int>(sizeof("</TVWALL>\n") - 1));
    const QByteArray monitor = "<MONITOR LEFT=\"0\" TOP=\"0\" WIDTH=\"61\" HEIGHT=\"61\" DEVID=\"0\"/>\n";
    while (xml.size() + monitor.size() + 10 < bytes)
        xml += monitor;
    return xml + "</TVWALL>\n";
}

QByteArray RefusedFile(std::int64_t kind)
{
    switch (kind) {
    case 0: return WallXml(16384, 16384, 2000);
    case 1: return WallXmlOfSize(kMaxTVWallFileBytes);
    default: return WallXmlOfSize(kMaxOperatorXmlBytes);
    }
}

struct WallBenchStage
{
    CShellStage stage{QStringLiteral(WD_STAGE_ROOT)};
    QTemporaryDir userDir;
    bool ok = false;

    WallBenchStage()
    {
        if (!stage.IsValid() || !userDir.isValid())
            return;
        CDataCenter::Instance()->m_userDir = userDir.path();
        ok = true;
    }
    QString WallFile() const { return CDataCenter::Instance()->TVWallFilePath(); }
    bool Write(const QByteArray &bytes) const
    {
        QFile file(WallFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
};

WallBenchStage &WallStage()
{
    static WallBenchStage stage;
    return stage;
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The page built, its wall read from a file of no monitors (the page alone)
// and of the most monitors a wall holds.
void BM_OpenWall(benchmark::State &state)
{
    WallBenchStage &stage = WallStage();
    const int wanted = static_cast<int>(state.range(0));
    if (!stage.ok || !stage.Write(WallXml(1000, 600, wanted))) {
        state.SkipWithError("the wall file could not be staged");
        return;
    }
    size_t monitors = 0;
    for (auto _ : state) {
        auto page = std::make_unique<CTVWallPage>();
        monitors = page->wall()->grid()->regions().size();
        // Destroying the widgets is not opening.
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    if (monitors != size_t(wanted))
        state.SkipWithError("the wall was not read whole");
    state.counters["monitors"] = static_cast<double>(monitors);
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_OpenWall)->Arg(0)->Arg(TVWallFile::kMostMonitors)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A file the wall refuses unread, set aside each time: 0, 2,000 monitors on
// the largest wall; 1, monitors up to the file's cap, parsed and counted; 2,
// monitors up to the cap on an operator's other XML files, refused by its
// size alone.
void BM_RefuseFile(benchmark::State &state)
{
    WallBenchStage &stage = WallStage();
    const QByteArray bytes = RefusedFile(state.range(0));
    const int refused = state.range(0) == 2 ? -102 : TVWallFile::kTooManyMonitors;
    if (!stage.ok) {
        state.SkipWithError("no stage");
        return;
    }
    int result = 0;
    QString keptAs;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &aside : QDir(stage.userDir.path()).entryList({QStringLiteral("TVWall.xml.broken-*")}))
            QFile::remove(QDir(stage.userDir.path()).filePath(aside));
        const bool written = stage.Write(bytes);
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("the wall file could not be staged");
            return;
        }
        auto wall = std::make_unique<CTVWall>();
        result = wall->loadFromXML(stage.WallFile(), &keptAs);
        state.PauseTiming();
        wall.reset();
        state.ResumeTiming();
    }
    if (result != refused || QFile::exists(stage.WallFile()))
        state.SkipWithError("the file was not refused");
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_RefuseFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
