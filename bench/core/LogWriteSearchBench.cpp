// Alarm log: inserting alarms one by one as the alarm panel does; the purge
// of two thirds of a million rows of each table beside one bare DELETE per
// table of the same rows, and a stop of the purge under way; and a one-hour
// search over a million rows, of the alarm and of the operation log, beside
// the same statements on bare SQLite over the same file.
#include "AlarmType.h"
#include "AppPaths.h"
#include "LogWriteSearch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

const qint64 kStart = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
constexpr qint64 kSpan_s = 30 * 86400;

// A log of its own; with from, on a copy of that (closed) log file.
struct LogFolder {
    explicit LogFolder(const QString &from = QString())
    {
        QDir(tmp.path()).mkpath(QStringLiteral("bin"));
        QDir(tmp.path()).mkpath(QStringLiteral("User"));
        if (!from.isEmpty())
            QFile::copy(from, tmp.path() + QStringLiteral("/User/ProcessInfo.db"));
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

QByteArray TimeText(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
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

// One million alarm rows and one million operation lines over 30 days,
// written in one transaction each: the closed file, made once.
const QString &MillionFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        LogFolder f;
        {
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
            db.transaction();
            QSqlQuery lines(db);
            lines.prepare(QStringLiteral("INSERT INTO adminoperater(receiveTime,description)VALUES(?,?)"));
            for (quint32 i = 0; i < 1000000; ++i) {
                const qint64 t = kStart + static_cast<qint64>(i) * kSpan_s / 1000000;
                lines.addBindValue(QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
                lines.addBindValue(QStringLiteral("operator line %1 of the benchmark").arg(i));
                lines.exec();
            }
            db.commit();
        }
        // The last connection closed: the write-ahead log is in the file.
        f.log.UninitSqlDataBase();
        const QString kept = dir.path() + QStringLiteral("/ProcessInfo.db");
        QFile::copy(f.log.DatabasePath(), kept);
        return kept;
    }();
    return file;
}

// The purge at the end of the 30 days keeps the last 10 days of each table.
const qint64 kPurgeAt = kStart + kSpan_s;
constexpr int kPurgeKeptDays = 10;

// Rows of table, or those stored after the time text after.
qint64 RowsOf(sqlite3 *db, const char *table, const char *after)
{
    sqlite3_stmt *q = nullptr;
    const QByteArray sql = QByteArray("SELECT count(*) FROM \"") + table + "\"" + (after ? " WHERE receiveTime>?" : "");
    sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr);
    if (after)
        sqlite3_bind_text(q, 1, after, -1, SQLITE_TRANSIENT);
    const qint64 n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
    sqlite3_finalize(q);
    return n;
}

// Runs one purge of a copy of the million-row log per iteration: range(0) 0
// through the log (its batches, on a connection of its own), 1 as one bare
// DELETE per table of the same rows on a bare connection with the log's
// settings. The log's own connection is open in both. Checks that both leave
// the same rows. Runs before the searches: a process has one log connection.
void BM_Purge(benchmark::State &state)
{
    const bool bare = state.range(0) == 1;
    const QString &from = MillionFile();
    const QByteArray cut = TimeText(QDateTime::fromSecsSinceEpoch(kPurgeAt).addDays(-kPurgeKeptDays).toSecsSinceEpoch());
    qint64 kept = -1;
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        kept = RowsOf(db, "adminoperater", cut.constData()) + RowsOf(db, "adminalarm", cut.constData());
        sqlite3_close(db);
    }
    qint64 deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<LogFolder>(from);
        folder->log.SetRetentionDays(kPurgeKeptDays, kPurgeKeptDays);
        const QByteArray path = folder->log.DatabasePath().toUtf8();
        state.ResumeTiming();
        bool ok = true;
        if (!bare) {
            ok = folder->log.PurgeIfDue(kPurgeAt) == CLogWriteSearch::PurgeResult::Purged;
        } else {
            sqlite3 *db = nullptr;
            ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                 && sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
            for (const char *table : {"adminoperater", "adminalarm"}) {
                sqlite3_stmt *q = nullptr;
                const QByteArray sql = QByteArray("DELETE FROM \"") + table + "\" WHERE receiveTime<=?";
                ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr) == SQLITE_OK
                     && sqlite3_bind_text(q, 1, cut.constData(), static_cast<int>(cut.size()), SQLITE_TRANSIENT) == SQLITE_OK
                     && sqlite3_step(q) == SQLITE_DONE;
                sqlite3_finalize(q);
            }
            sqlite3_close(db);
        }
        state.PauseTiming();
        sqlite3 *check = nullptr;
        sqlite3_open_v2(path.constData(), &check, SQLITE_OPEN_READONLY, nullptr);
        const qint64 left = RowsOf(check, "adminoperater", nullptr) + RowsOf(check, "adminalarm", nullptr);
        sqlite3_close(check);
        if (!ok || left != kept)
            state.SkipWithError("the purge failed or left other rows");
        deleted += 2000000 - left;
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["rows deleted"] = benchmark::Counter(static_cast<double>(deleted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Purge)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A stop of the purge thread while it deletes, once its batches have grown
// (a tenth of the rows gone): from the call to its return (the thread
// joined), the purge's statement interrupted and undone. The purge runs at
// the thread's first check, on a copy of the million-row log whose every row
// is older than the retention (the thread purges at the present time).
void BM_PurgeStop(benchmark::State &state)
{
    const QString &from = MillionFile();
    qint64 leftAtStop = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<LogFolder>(from);
        const QByteArray path = folder->log.DatabasePath().toUtf8();
        sqlite3 *reader = nullptr;
        sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
        folder->log.SetPurgeCheckInterval(std::chrono::milliseconds(1));
        folder->log.StartRemoveFileThread();
        qint64 left = 0;
        do
            left = RowsOf(reader, "adminoperater", nullptr) + RowsOf(reader, "adminalarm", nullptr);
        while (left > 1800000 && folder->log.LastPurgeTime() == 0);
        if (folder->log.LastPurgeTime() != 0)
            state.SkipWithError("the purge ended before the stop");
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        folder->log.StopRemoveFileThread();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
        state.PauseTiming();
        longest = std::max(longest, took.count());
        leftAtStop += left;
        sqlite3_close(reader);
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["longest ms"] = longest;
    state.counters["rows left"] =
        benchmark::Counter(static_cast<double>(leftAtStop) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PurgeStop)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

// The million-row log the searches read.
LogFolder &Million()
{
    static LogFolder *folder = new LogFolder(MillionFile());
    return *folder;
}

// The search of step: one type, an hour somewhere in the 30 days; with
// oneChannel, one device and channel.
__QueryLogParam SearchOf(quint32 step, bool oneChannel)
{
    __QueryLogParam param;
    param.nAlarmType = static_cast<int>(step % 8);
    param.tBegin = kStart + static_cast<qint64>((step * 7919u) % (kSpan_s - 3600));
    param.tEnd = param.tBegin + 3600;
    param.nMaxCount = 200;
    if (oneChannel) {
        param.nDevID = 1 + static_cast<int>(step % 16);
        param.nChannel = static_cast<int>(step % 16);
    }
    return param;
}

// range(0): 0 every device, 1 one device and channel. Limit 200, as the panel asks.
void BM_SearchOneHour(benchmark::State &state)
{
    CLogWriteSearch &log = Million().log;
    std::vector<Prompt_Info> rows(200);
    qint64 rowsFound = 0;
    quint32 step = 0;
    for (auto _ : state) {
        const int n = log.QueryAlarmInfo(SearchOf(step++, state.range(0) == 1), rows.data(), static_cast<int>(rows.size()));
        if (n < 0)
            state.SkipWithError("search failed");
        rowsFound += n;
    }
    state.counters["rows/search"] = benchmark::Counter(static_cast<double>(rowsFound) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SearchOneHour)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same statements on bare SQLite: prepared, bound and stepped per search,
// the columns read as they are stored (the times as texts).
void BM_BareSqliteOneHour(benchmark::State &state)
{
    const QString path = Million().log.DatabasePath();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    const bool oneChannel = state.range(0) == 1;
    const char *const sqlAll = "SELECT devID,channelNo,alarmType,receiveTime FROM \"adminalarm\" WHERE "
                               "receiveTime>=? AND receiveTime<? AND alarmType=? LIMIT ?";
    const char *const sqlDevice = "SELECT devID,channelNo,alarmType,receiveTime FROM \"adminalarm\" WHERE "
                                  "receiveTime>=? AND receiveTime<? AND alarmType=? AND devID=? LIMIT ?";
    const char *const sqlChannel = "SELECT devID,channelNo,alarmType,receiveTime FROM \"adminalarm\" WHERE "
                                   "receiveTime>=? AND receiveTime<? AND alarmType=? AND devID=? AND channelNo=? "
                                   "LIMIT ?";
    struct Row
    {
        qint64 device;
        int channel;
        int type;
        char time[20];
    };
    std::vector<Row> rows(200);
    qint64 rowsFound = 0;
    quint32 step = 0;
    for (auto _ : state) {
        const __QueryLogParam param = SearchOf(step++, oneChannel);
        const QByteArray from = TimeText(param.tBegin);
        const QByteArray to = TimeText(param.tEnd);
        // As the log asks: disk and disconnect alarms belong to the device.
        const bool deviceWide = param.nAlarmType == ALARM_DISK_FULL || param.nAlarmType == ALARM_DISK_ERROR
                                || param.nAlarmType == ALARM_DISCONNECT;
        const char *sql = !oneChannel ? sqlAll : deviceWide ? sqlDevice : sqlChannel;
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
        sqlite3_bind_text(q, 1, from.constData(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, to.constData(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(q, 3, param.nAlarmType);
        int next = 4;
        if (oneChannel) {
            sqlite3_bind_int(q, next++, param.nDevID);
            if (!deviceWide)
                sqlite3_bind_int(q, next++, param.nChannel);
        }
        sqlite3_bind_int(q, next, param.nMaxCount);
        int n = 0;
        while (n < 200 && sqlite3_step(q) == SQLITE_ROW) {
            Row &row = rows[static_cast<size_t>(n++)];
            row.device = sqlite3_column_int64(q, 0);
            row.channel = sqlite3_column_int(q, 1);
            row.type = sqlite3_column_int(q, 2);
            const unsigned char *text = sqlite3_column_text(q, 3);
            qstrncpy(row.time, text ? reinterpret_cast<const char *>(text) : "", sizeof row.time);
        }
        sqlite3_finalize(q);
        rowsFound += n;
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
    state.counters["rows/search"] = benchmark::Counter(static_cast<double>(rowsFound) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareSqliteOneHour)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The operation log: a ten-minute window (about 230 lines), limit 1,000.
void BM_SearchOperationLines(benchmark::State &state)
{
    CLogWriteSearch &log = Million().log;
    std::vector<Prompt_Info> entries(1000);
    std::vector<SysInfo> lines(1000);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].pInfo = &entries[i];
    qint64 rowsFound = 0;
    quint32 step = 0;
    for (auto _ : state) {
        const qint64 from = kStart + static_cast<qint64>((step++ * 7919u) % (kSpan_s - 600));
        const int n = log.QueryOperInfo(QString(), from, from + 600, lines.data(), static_cast<int>(lines.size()), 1000);
        if (n < 0)
            state.SkipWithError("search failed");
        rowsFound += n;
    }
    state.counters["rows/search"] = benchmark::Counter(static_cast<double>(rowsFound) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SearchOperationLines)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BareSqliteOperationLines(benchmark::State &state)
{
    const QString path = Million().log.DatabasePath();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    struct Line
    {
        char time[20];
        char text[256];
    };
    std::vector<Line> lines(1000);
    qint64 rowsFound = 0;
    quint32 step = 0;
    for (auto _ : state) {
        const qint64 from = kStart + static_cast<qint64>((step++ * 7919u) % (kSpan_s - 600));
        const QByteArray fromText = TimeText(from);
        const QByteArray toText = TimeText(from + 600);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT receiveTime,description FROM \"adminoperater\" WHERE receiveTime>=? AND receiveTime<? LIMIT ?",
                           -1, &q, nullptr);
        sqlite3_bind_text(q, 1, fromText.constData(), static_cast<int>(fromText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, toText.constData(), static_cast<int>(toText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(q, 3, 1000);
        int n = 0;
        while (n < 1000 && sqlite3_step(q) == SQLITE_ROW) {
            Line &line = lines[static_cast<size_t>(n++)];
            const unsigned char *time = sqlite3_column_text(q, 0);
            qstrncpy(line.time, time ? reinterpret_cast<const char *>(time) : "", sizeof line.time);
            const unsigned char *text = sqlite3_column_text(q, 1);
            qstrncpy(line.text, text ? reinterpret_cast<const char *>(text) : "", sizeof line.text);
        }
        sqlite3_finalize(q);
        rowsFound += n;
        benchmark::DoNotOptimize(lines.data());
    }
    sqlite3_close(db);
    state.counters["rows/search"] = benchmark::Counter(static_cast<double>(rowsFound) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareSqliteOperationLines)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);  // loads the SQL driver plug-in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
