// Alarm log: inserting alarms one by one as the alarm panel does, and a
// one-hour search over a million rows.
#include "AppPaths.h"
#include "LogWriteSearch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const qint64 kStart = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
constexpr qint64 kSpan_s = 30 * 86400;

struct LogFolder {
    LogFolder()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("bin"));
        QDir(tmp.path()).mkpath(QStringLiteral("User"));
        CAppPaths::SetAppDir(tmp.path() + QStringLiteral("/bin"));
        log.SetUserName(QStringLiteral("admin"));
        log.InitSqlDataBase();
        log.StopRemoveFileThread();
        log.CreateAllTable();
    }
    QTemporaryDir tmp;
    CLogWriteSearch log;
};

// Alarm i of count, spread over the 30 days in arrival order.
Prompt_Info Alarm(quint32 i, quint32 count)
{
    Prompt_Info p;
    p.lDeviceID = 1 + i % 16;
    p.nChannel = static_cast<quint8>((i / 16) % 16);
    p.nAlarmType = static_cast<quint8>((i / 256) % 8);
    p.tTime = kStart + static_cast<qint64>(i) * kSpan_s / count;
    return p;
}

void BM_InsertAlarms(benchmark::State &state)
{
    const auto count = static_cast<quint32>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<LogFolder>();
        state.ResumeTiming();
        for (quint32 i = 0; i < count; ++i) {
            if (!folder->log.InsertAlarmInfo(Alarm(i, count)))
                state.SkipWithError("insert failed");
        }
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_InsertAlarms)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One million rows over 30 days, written in one transaction.
LogFolder &Million()
{
    static LogFolder *folder = [] {
        auto *f = new LogFolder;
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ProcessInfo"));
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO adminalarm(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)"));
        for (quint32 i = 0; i < 1000000; ++i) {
            const Prompt_Info p = Alarm(i, 1000000);
            q.addBindValue(static_cast<qlonglong>(p.lDeviceID));
            q.addBindValue(p.nChannel);
            q.addBindValue(p.nAlarmType);
            q.addBindValue(QDateTime::fromSecsSinceEpoch(p.tTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            q.exec();
        }
        db.commit();
        return f;
    }();
    return *folder;
}

// range(0): 0 every device, 1 one device and channel. Limit 200, as the panel asks.
void BM_SearchOneHour(benchmark::State &state)
{
    CLogWriteSearch &log = Million().log;
    std::vector<Prompt_Info> rows(200);
    qint64 rowsFound = 0;
    quint32 step = 0;
    for (auto _ : state) {
        __QueryLogParam param;
        param.nAlarmType = static_cast<int>(step % 8);
        param.tBegin = kStart + static_cast<qint64>((step * 7919u) % (kSpan_s - 3600));
        param.tEnd = param.tBegin + 3600;
        param.nMaxCount = 200;
        if (state.range(0) == 1) {
            param.nDevID = 1 + static_cast<int>(step % 16);
            param.nChannel = static_cast<int>(step % 16);
        }
        const int n = log.QueryAlarmInfo(param, rows.data(), static_cast<int>(rows.size()));
        if (n < 0)
            state.SkipWithError("search failed");
        rowsFound += n;
        ++step;
    }
    state.counters["rows/search"] = benchmark::Counter(static_cast<double>(rowsFound) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SearchOneHour)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);  // loads the SQL driver plug-in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
