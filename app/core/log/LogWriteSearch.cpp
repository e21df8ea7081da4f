#include "LogWriteSearch.h"

#include "AlarmType.h"
#include "AppClock.h"
#include "AppPaths.h"
#include "FixedText.h"
#include "SqlConnections.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QObject>
#include <QSqlDatabase>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

const QString kConnection = QStringLiteral("ProcessInfo");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr quint64 kPurgeEvery_s = 86401;
constexpr int kDefaultRetentionDays = 10;

// Stored times are local-time texts of fixed width, so comparing the texts
// orders them in time. Only the low 32 bits of a time are used, as unsigned.
QDateTime LocalTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(static_cast<quint32>(t)));
}

QString TimeText(qint64 t)
{
    return LocalTime(t).toString(kTimeFormat);
}

// The time days calendar days before t, as stored text.
QString DaysBeforeText(qint64 t, int days)
{
    return LocalTime(t).addDays(-days).toString(kTimeFormat);
}

qint64 ParseTimeText(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, kTimeFormat);
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
qint64 DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<qint64>(era) * 146097 + doe - 719468;
}

// The fields of a "yyyy-MM-dd hh:mm:ss" text as seconds on a calendar
// without clock changes; false for anything else, or a date or time that does
// not exist.
bool PlainCalendarSeconds(const QString &text, qint64 *out)
{
    if (text.size() != 19)
        return false;
    const QChar *c = text.constData();
    int digits[14];
    int n = 0;
    for (int i = 0; i < 19; ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator) {
            const char want = i == 10 ? ' ' : (i < 10 ? '-' : ':');
            if (c[i] != QLatin1Char(want))
                return false;
        } else {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            digits[n++] = u - u'0';
        }
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    const int hour = digits[8] * 10 + digits[9];
    const int minute = digits[10] * 10 + digits[11];
    const int second = digits[12] * 10 + digits[13];
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kMonthDays[month - 1] + (month == 2 && leap))
        return false;
    *out = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// Reads the stored times of one search back as seconds. The zone's offsets
// over the searched span (and two days beside it, more than any offset
// change) are looked up once; a row then costs plain arithmetic, unless its
// wall-clock time falls where a clock change repeats or skips an hour, or the
// span's offsets could not be confirmed: then it is read as it always was.
class StoredTimeReader
{
public:
    StoredTimeReader(qint64 from, qint64 to)
    {
        constexpr qint64 kMargin_s = 2 * 86400;
        const qint64 first = std::min(LowBits(from), LowBits(to)) - kMargin_s;
        const qint64 last = std::max(LowBits(from), LowBits(to)) + kMargin_s;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid())
            return;
        // Where each offset begins, in seconds since 1970.
        std::vector<qint64> starts{first};
        for (const QTimeZone::OffsetData &change : zone.transitions(QDateTime::fromSecsSinceEpoch(first + 1, Qt::UTC),
                                                                     QDateTime::fromSecsSinceEpoch(last, Qt::UTC))) {
            const qint64 at = change.atUtc.toSecsSinceEpoch();
            if (at > starts.back())
                starts.push_back(at);
        }
        starts.push_back(last);
        // The offsets as the local-time conversion itself gives them, at the
        // start and the end of each stretch: a zone that disagrees with the
        // transitions leaves every row to the conversion.
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            const QDateTime begin = LocalTime(starts[i]);
            const int offset = begin.offsetFromUtc();
            if (zone.offsetFromUtc(begin) != offset || LocalTime(starts[i + 1] - 1).offsetFromUtc() != offset) {
                m_stretches.clear();
                return;
            }
            m_stretches.push_back({starts[i] + offset, starts[i + 1] + offset, offset});
        }
    }

    qint64 Seconds(const QString &text) const
    {
        qint64 wall = 0;
        if (!PlainCalendarSeconds(text, &wall))
            return ParseTimeText(text);
        const Stretch *found = nullptr;
        for (const Stretch &stretch : m_stretches) {
            if (wall >= stretch.wallBegin && wall < stretch.wallEnd) {
                // Two stretches: a time a clock change repeats.
                if (found)
                    return ParseTimeText(text);
                found = &stretch;
            }
        }
        // None: a time a clock change skips, or outside the span.
        return found ? wall - found->offset : ParseTimeText(text);
    }

private:
    static qint64 LowBits(qint64 t) { return static_cast<qint64>(static_cast<quint32>(t)); }

    struct Stretch
    {
        qint64 wallBegin; // wall-clock seconds of its first second
        qint64 wallEnd;
        int offset;
    };
    std::vector<Stretch> m_stretches;
};

QString QuoteIdentifier(const QString &name);

// The quoted table name of an operator's table, or empty for an unsafe name.
QString TableName(const QString &name, const char *suffix)
{
    if (!CLogWriteSearch::IsSafeUserName(name))
        return QString();
    // SQLite matches quoted names without regard to case for ASCII letters
    // only; lower-casing keeps "Ölaf" and "ölaf" on the same tables.
    return QuoteIdentifier(name.toLower() + QLatin1String(suffix));
}

QString QuoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int RetentionDays(int days)
{
    return days > 0 ? days : kDefaultRetentionDays;
}

const char kWhat[] = "log database";

// The "ProcessInfo" connection when it is open and belongs to this thread.
QSqlDatabase MainConnection()
{
    return SqlConnections::Get(kConnection);
}

bool Run(QSqlQuery &q)
{
    return SqlConnections::Run(q, kWhat);
}

bool Run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return SqlConnections::Run(db, sql, values, kWhat);
}

} // namespace

struct CLogWriteSearch::Shared
{
    mutable std::mutex mutex;     // guards the members up to checkInterval
    QString userName;
    QString dbPath;
    std::chrono::milliseconds checkInterval{9000};
    std::atomic<int> alarmDays{10};
    std::atomic<int> operationDays{10};
    std::atomic<qint64> lastPurge{0};
    std::atomic<quint32> purgeConnections{0};
};

struct CLogWriteSearch::PurgeRun
{
    PurgeRun()
    {
        // The check period is measured on the monotonic clock: setting the
        // system clock neither stretches nor cuts it.
        pthread_condattr_t attr;
        pthread_condattr_init(&attr);
        pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        pthread_cond_init(&wake, &attr);
        pthread_condattr_destroy(&attr);
    }
    ~PurgeRun() { pthread_cond_destroy(&wake); }
    PurgeRun(const PurgeRun &) = delete;
    PurgeRun &operator=(const PurgeRun &) = delete;

    std::mutex mutex;
    pthread_cond_t wake;          // wakes the thread to stop; waits with mutex
    bool stop = false;            // under mutex
    // The purge's connection while it is open: a stop ends its statement and
    // its wait for another writer.
    CSqlStop sql;
};

CLogWriteSearch::CLogWriteSearch() : m_shared(std::make_shared<Shared>()) {}

CLogWriteSearch::~CLogWriteSearch()
{
    StopRemoveFileThread();
    UninitSqlDataBase();
}

bool CLogWriteSearch::IsSafeUserName(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() > 255)
        return false;
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))
        || name.endsWith(QLatin1Char(' ')))
        return false;
    // SQLite reserves these table names for itself.
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')
            && c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void CLogWriteSearch::SetUserName(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->userName = name;
}

QString CLogWriteSearch::UserName() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->userName;
}

void CLogWriteSearch::SetRetentionDays(int alarmDays, int operationDays)
{
    m_shared->alarmDays = alarmDays;
    m_shared->operationDays = operationDays;
}

QString CLogWriteSearch::TableOf(const QString &user, const char *suffix) const
{
    return TableName(user.isEmpty() ? UserName() : user, suffix);
}

bool CLogWriteSearch::InitSqlDataBase()
{
    StopRemoveFileThread();
    UninitSqlDataBase();

    const QDir userDir(CAppPaths::UserDir());
    // Without the User folder there is no file to keep the log in; the log
    // is reported unusable rather than kept in a throw-away database.
    const QString path = userDir.exists() ? userDir.absoluteFilePath(QStringLiteral("ProcessInfo.db"))
                                          : QString();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->dbPath = path;
    }
    const bool ok = !path.isEmpty() && SqlConnections::Open(kConnection, path, true, kWhat);
    StartRemoveFileThread();
    return ok;
}

void CLogWriteSearch::UninitSqlDataBase()
{
    SqlConnections::Close(kConnection);
}

QString CLogWriteSearch::DatabasePath() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->dbPath;
}

bool CLogWriteSearch::CreateAllTable()
{
    const QString alarm = TableOf(QString(), "alarm");
    const QString oper = TableOf(QString(), "operater");
    if (alarm.isEmpty() || oper.isEmpty())
        return false;
    const QString user = UserName().toLower();
    const QSqlDatabase db = MainConnection();
    // Searches and the purge select by time; the indexes keep them from
    // reading the whole table.
    const bool alarmOk =
        Run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "devID INTEGER NOT NULL, channelNo INTEGER NOT NULL, "
                               "alarmType INTEGER NOT NULL, receiveTime datetime)")
                    .arg(alarm))
        && Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(receiveTime)")
                       .arg(QuoteIdentifier(user + QLatin1String("alarm_time")), alarm));
    const bool operOk =
        Run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "receiveTime datetime, description VARCHAR(256) NOT NULL)")
                    .arg(oper))
        && Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(receiveTime)")
                       .arg(QuoteIdentifier(user + QLatin1String("operater_time")), oper));
    return alarmOk && operOk;
}

bool CLogWriteSearch::DelUserTable(const QString &user)
{
    if (user.isEmpty())
        return false;
    const QString alarm = TableOf(user, "alarm");
    const QString oper = TableOf(user, "operater");
    if (alarm.isEmpty() || oper.isEmpty())
        return false;
    const QSqlDatabase db = MainConnection();
    const bool alarmOk = Run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(alarm));
    const bool operOk = Run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(oper));
    return alarmOk && operOk;
}

bool CLogWriteSearch::InsertAlarmInfo(const Prompt_Info &info)
{
    const QString table = TableOf(QString(), "alarm");
    if (table.isEmpty())
        return false;
    return Run(MainConnection(),
               QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)").arg(table),
               {static_cast<qlonglong>(info.lDeviceID), info.nChannel, info.nAlarmType,
                TimeText(info.tTime)});
}

bool CLogWriteSearch::DelAlarmInfo(qint64 deviceId)
{
    const QString table = TableOf(QString(), "alarm");
    if (table.isEmpty())
        return false;
    return Run(MainConnection(), QStringLiteral("DELETE FROM %1 WHERE devID=?").arg(table), {deviceId});
}

bool CLogWriteSearch::DelAlarmInfo(const Prompt_Info &info)
{
    const QString table = TableOf(QString(), "alarm");
    if (table.isEmpty())
        return false;
    return Run(MainConnection(),
               QStringLiteral("DELETE FROM %1 WHERE devID=? AND channelNo=? AND alarmType=? AND receiveTime=?")
                   .arg(table),
               {static_cast<qlonglong>(info.lDeviceID), info.nChannel, info.nAlarmType,
                TimeText(info.tTime)});
}

bool CLogWriteSearch::InsertOpertInfo(const SysInfo &info)
{
    if (!info.pInfo)
        return false;
    const QString table = TableOf(QString(), "operater");
    if (table.isEmpty())
        return false;
    const QString raw = FixedText::Text(info.szInfo);
    // Passed through the translator so an installed one may map the line.
    QString text = QObject::tr("%1").arg(raw);
    if (text.isNull())
        text = QStringLiteral("");  // a null text would be bound as NULL
    return Run(MainConnection(),
               QStringLiteral("INSERT INTO %1(receiveTime,description)VALUES(?,?)").arg(table),
               {TimeText(info.pInfo->tTime), text});
}

bool CLogWriteSearch::DelOpertInfo(qint64 time)
{
    const QString table = TableOf(QString(), "operater");
    if (table.isEmpty())
        return false;
    return Run(MainConnection(), QStringLiteral("DELETE FROM %1 WHERE receiveTime=?").arg(table),
               {TimeText(time)});
}

int CLogWriteSearch::QueryAlarmInfo(const __QueryLogParam &param, Prompt_Info *out, int capacity)
{
    if (!out || param.nDevID < 0 || param.nMaxCount < 0 || capacity < 0)
        return -1;
    const int most = std::min(param.nMaxCount, capacity);
    const QString table = TableOf(param.strUser, "alarm");
    const QSqlDatabase db = MainConnection();
    if (table.isEmpty() || !db.isOpen())
        return -1;

    QString sql = QStringLiteral("SELECT devID,channelNo,alarmType,receiveTime FROM %1 "
                                 "WHERE receiveTime>=? AND receiveTime<? AND alarmType=?")
                      .arg(table);
    QVariantList values{TimeText(param.tBegin), TimeText(param.tEnd), param.nAlarmType};
    if (param.nDevID > 0) {
        sql += QLatin1String(" AND devID=?");
        values << param.nDevID;
        // Disk and disconnect alarms belong to the device, not to a channel.
        const bool deviceWide = param.nAlarmType == ALARM_DISK_FULL
                                || param.nAlarmType == ALARM_DISK_ERROR
                                || param.nAlarmType == ALARM_DISCONNECT;
        if (param.nChannel != -1 && !deviceWide) {
            sql += QLatin1String(" AND channelNo=?");
            values << param.nChannel;
        }
    }
    sql += QLatin1String(" LIMIT ?");
    values << most;

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return -1;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!Run(q))
        return -1;
    const StoredTimeReader times(param.tBegin, param.tEnd);
    int n = 0;
    while (n < most && q.next()) {
        Prompt_Info &row = out[n++];
        row.lDeviceID = static_cast<quint64>(q.value(0).toLongLong());
        row.nChannel = static_cast<quint8>(q.value(1).toInt());
        row.nAlarmType = static_cast<quint8>(q.value(2).toInt());
        row.tTime = times.Seconds(q.value(3).toString());
    }
    return n;
}

int CLogWriteSearch::QueryOperInfo(const QString &user, qint64 from, qint64 to, SysInfo *out, int capacity,
                                   int limit)
{
    if (!out || limit < 0 || capacity < 0)
        return -1;
    limit = std::min(limit, capacity);
    const QString table = TableOf(user, "operater");
    const QSqlDatabase db = MainConnection();
    if (table.isEmpty() || !db.isOpen())
        return -1;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT receiveTime,description FROM %1 "
                                  "WHERE receiveTime>=? AND receiveTime<? LIMIT ?")
                       .arg(table)))
        return -1;
    q.addBindValue(TimeText(from));
    q.addBindValue(TimeText(to));
    q.addBindValue(limit);
    if (!Run(q))
        return -1;
    const StoredTimeReader times(from, to);
    int n = 0;
    while (n < limit && q.next()) {
        SysInfo &row = out[n++];
        if (row.pInfo)
            row.pInfo->tTime = times.Seconds(q.value(0).toString());
        FixedText::Copy(row.szInfo, q.value(1).toString().toUtf8());
    }
    return n;
}

void CLogWriteSearch::StartRemoveFileThread()
{
    if (m_purgeThread.joinable())
        return;
    m_purgeRun = std::make_unique<PurgeRun>();
    m_purgeThread = std::thread(PurgeLoop, std::ref(*m_shared), std::ref(*m_purgeRun));
}

void CLogWriteSearch::StopRemoveFileThread()
{
    if (!m_purgeThread.joinable())
        return;
    PurgeRun &run = *m_purgeRun;
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        run.stop = true;
        pthread_cond_broadcast(&run.wake);
    }
    run.sql.Stop();
    m_purgeThread.join();
    m_purgeRun.reset();
}

void CLogWriteSearch::SetPurgeCheckInterval(std::chrono::milliseconds interval)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->checkInterval = interval;
}

qint64 CLogWriteSearch::LastPurgeTime() const
{
    return m_shared->lastPurge;
}

quint32 CLogWriteSearch::PurgesBegun() const
{
    return m_shared->purgeConnections;
}

void CLogWriteSearch::PurgeLoop(Shared &shared, PurgeRun &run)
{
    std::chrono::milliseconds interval;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        interval = shared.checkInterval;
    }
    bool failing = false;
    std::unique_lock<std::mutex> lock(run.mutex);
    for (;;) {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        const auto ms = interval.count();
        deadline.tv_sec += static_cast<time_t>(ms / 1000);
        deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            ++deadline.tv_sec;
            deadline.tv_nsec -= 1000000000L;
        }
        while (!run.stop && pthread_cond_timedwait(&run.wake, run.mutex.native_handle(), &deadline) != ETIMEDOUT) {
        }
        if (run.stop)
            break;
        lock.unlock();
        const PurgeResult result = PurgeIfDue(shared, CAppClock::Seconds(), &run);
        lock.lock();
        if (run.stop)
            break;
        // Said once per run of failures, not at every check.
        if (result == PurgeResult::Failed && !failing)
            qWarning() << "log purge failed; trying again at each check";
        if (result != PurgeResult::NotDue)
            failing = result == PurgeResult::Failed;
    }
}

CLogWriteSearch::PurgeResult CLogWriteSearch::PurgeIfDue(qint64 now)
{
    return PurgeIfDue(*m_shared, now, nullptr);
}

CLogWriteSearch::PurgeResult CLogWriteSearch::PurgeIfDue(Shared &shared, qint64 now, PurgeRun *run)
{
    // Unsigned, so a clock set back makes the next check purge.
    if (static_cast<quint64>(now) - static_cast<quint64>(shared.lastPurge.load()) < kPurgeEvery_s)
        return PurgeResult::NotDue;

    QString user;
    QString path;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        user = shared.userName;
        path = shared.dbPath;
    }
    // Connections belong to one thread: each purge uses one of its own.
    const QString name = QStringLiteral("ProcessInfo.purge%1").arg(++shared.purgeConnections);
    bool ok = false;
    if (!path.isEmpty() && SqlConnections::Open(name, path, false, kWhat)) {
        {
            QSqlDatabase db = SqlConnections::Get(name);
            if (!run || run->sql.Attach(db))
                ok = PurgeTables(shared, db, user, now, run);
            if (run)
                run->sql.Detach();
        }
        SqlConnections::Close(name);
    }
    if (!ok)
        return PurgeResult::Failed;
    shared.lastPurge = now;
    return PurgeResult::Purged;
}

namespace {

// The purge deletes in batches sized by time: each takes about this much
// work by the pace of the one before. Few commits beside the rows, while the
// log's own writes wait for the lock and a stop waits for an undo no longer
// than about one batch.
constexpr std::chrono::milliseconds kPurgeBatchWork{20};
constexpr qint64 kPurgeFirstRows = 1000;
constexpr qint64 kPurgeFewestRows = 100;
constexpr qint64 kPurgeMostRows = 1 << 22;

// The rows of the next batch after one of rows took took: at the same pace,
// kPurgeBatchWork's worth; at most four times or a quarter as many, so one
// batch slowed by the disk or the machine does not swing it far.
qint64 NextPurgeRows(qint64 rows, std::chrono::steady_clock::duration took)
{
    const auto work = std::chrono::duration_cast<std::chrono::nanoseconds>(kPurgeBatchWork).count();
    const auto spent = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
    const double paced = static_cast<double>(rows) * static_cast<double>(work) / static_cast<double>(spent);
    const double bounded = std::clamp(paced, static_cast<double>(rows) / 4, static_cast<double>(rows) * 4);
    return std::clamp(static_cast<qint64>(bounded), kPurgeFewestRows, kPurgeMostRows);
}

// Deletes the rows of table at or before cut, a batch at a time; false when
// a statement failed or stop (when given) was set.
//
// A batch is the first rows in time order: it finds the row after them on
// the time index, then deletes the rows of an earlier time, or, where the
// batch is all of that row's time, the rows of that time before it. Each
// DELETE walks the index as one DELETE of every row would; choosing the rows
// by id list costs about half as much again.
bool DeleteUpTo(QSqlDatabase &db, const QString &table, const QString &cut, const CSqlStop *stop)
{
    QSqlQuery after(db);
    QSqlQuery before(db);
    QSqlQuery sameTime(db);
    QSqlQuery rest(db);
    const auto prepare = [&table](QSqlQuery &q, const char *sql) {
        if (q.prepare(QString::fromLatin1(sql).arg(table)))
            return true;
        qWarning() << kWhat << q.lastError().text();
        return false;
    };
    if (!prepare(after, "SELECT receiveTime,rowid FROM %1 WHERE receiveTime<=? ORDER BY receiveTime,rowid LIMIT 1 OFFSET ?")
        || !prepare(before, "DELETE FROM %1 WHERE receiveTime<?")
        || !prepare(sameTime, "DELETE FROM %1 WHERE receiveTime=? AND rowid<?")
        || !prepare(rest, "DELETE FROM %1 WHERE receiveTime<=?"))
        return false;
    // A stop between statements is seen here: an interrupt only ends the
    // statement running.
    const auto run = [stop](QSqlQuery &q) {
        if (stop && stop->Stopped())
            return false;
        if (q.exec())
            return true;
        // An interrupted statement is the stop's doing, not a fault.
        if (!stop || !stop->Stopped())
            qWarning() << kWhat << q.lastError().text();
        return false;
    };
    qint64 rows = kPurgeFirstRows;
    for (;;) {
        const auto began = std::chrono::steady_clock::now();
        after.bindValue(0, cut);
        after.bindValue(1, rows);
        if (!run(after))
            return false;
        if (!after.next()) {
            // No more than one batch left.
            after.finish();
            rest.bindValue(0, cut);
            return run(rest);
        }
        const QVariant time = after.value(0);
        const QVariant id = after.value(1);
        after.finish();
        before.bindValue(0, time);
        if (!run(before))
            return false;
        if (before.numRowsAffected() == 0) {
            sameTime.bindValue(0, time);
            sameTime.bindValue(1, id);
            if (!run(sameTime))
                return false;
        }
        rows = NextPurgeRows(rows, std::chrono::steady_clock::now() - began);
    }
}

} // namespace

bool CLogWriteSearch::PurgeTables(Shared &shared, QSqlDatabase &db, const QString &user, qint64 now, PurgeRun *run)
{
    if (user.isEmpty())
        return false;
    const QString oper = TableName(user, "operater");
    const QString alarm = TableName(user, "alarm");
    if (oper.isEmpty() || alarm.isEmpty())
        return false;
    const QString operCut = DaysBeforeText(now, RetentionDays(shared.operationDays));
    const QString alarmCut = DaysBeforeText(now, RetentionDays(shared.alarmDays));
    const CSqlStop *stop = run ? &run->sql : nullptr;
    const bool operOk = DeleteUpTo(db, oper, operCut, stop);
    const bool alarmOk = DeleteUpTo(db, alarm, alarmCut, stop);
    return operOk && alarmOk;
}
