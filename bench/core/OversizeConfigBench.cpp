// What a Config.ini far over its cap costs a login: the file is refused by
// size and moved aside, never parsed. For comparison, what a single parse of
// the same file by Qt's INI reader costs (the login used to make several).
// Argument 0: short settings lines; 1: one 50 MB value. Peak memory is the
// process's resident high-water mark after the run, so each benchmark is best
// run alone (--benchmark_filter).
#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "PasswordHash.h"
#include "XMLUserInfo.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr qint64 kOversizeBytes = 50LL * 1024 * 1024;

// A tree with the administrator (password "passwd", one hash round).
struct OversizeTree {
    QTemporaryDir tmp;
    OversizeTree()
    {
        QDir root(tmp.path());
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("User/admin"));
        CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
        XMLUserInfo admin;
        admin.UserID = 1;
        admin.UserType = 1;
        FixedText::Copy(admin.UserName, "admin");
        FixedText::Copy(admin.UserPassword, HashPassword(QStringLiteral("passwd"), 1).toUtf8());
        admin.saveFile(QFile::encodeName(root.filePath(QStringLiteral("User/admin/userinfo.xml"))).constData());
    }
    QString Config() const { return tmp.filePath(QStringLiteral("User/Config.ini")); }
    // About 50 MB: short settings lines (oneLine false) or one value.
    void WriteOversizeConfig(bool oneLine) const
    {
        QFile file(Config());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("[Basic]\nLanguage=English\n[Pad]\n");
        if (oneLine) {
            // Written in pieces, so that the writing adds nothing to the peak.
            file.write("Value=");
            const QByteArray piece(1024 * 1024, 'x');
            while (file.size() < kOversizeBytes)
                file.write(piece);
            file.write("\n");
            return;
        }
        const QByteArray value(64, 'x');
        for (qint64 n = 0; file.size() < kOversizeBytes; ++n)
            file.write("key" + QByteArray::number(n) + '=' + value + '\n');
    }
};

long PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_LoginOverOversizeConfig(benchmark::State &state)
{
    OversizeTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        CDataCenter::UnInstance();
        tree.WriteOversizeConfig(state.range(0) != 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), QStringLiteral("passwd")));
    }
    CDataCenter::UnInstance();
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssMiB());
}
BENCHMARK(BM_LoginOverOversizeConfig)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QtParsesOversizeConfigOnce(benchmark::State &state)
{
    OversizeTree tree;
    tree.WriteOversizeConfig(state.range(0) != 0);
    for (auto _ : state) {
        QSettings settings(tree.Config(), QSettings::IniFormat);
        benchmark::DoNotOptimize(settings.value(QStringLiteral("Basic/Language")).toString());
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssMiB());
}
BENCHMARK(BM_QtParsesOversizeConfigOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
