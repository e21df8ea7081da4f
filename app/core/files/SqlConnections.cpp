#include "SqlConnections.h"

#include <QDebug>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<quint64> g_scopedConnections{0};
// How long a statement waits for another connection's write lock.
constexpr int kBusyTimeout_ms = 5000;

// The databases hold the operators' logs and recordings: owner-only. SQLite
// gives its journal, write-ahead log and shared-memory files the mode of the
// database file, so the file is made owner-only before SQLite makes it, and
// files an older version left open to others are narrowed.
void MakeDatabaseFilesPrivate(const QString &path)
{
    const QByteArray database = QFile::encodeName(path);
    const int fd = ::open(database.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray file = database + suffix;
        struct stat st {};
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ::chmod(file.constData(), S_IRUSR | S_IWUSR);
    }
}

} // namespace

namespace SqlConnections {

QSqlDatabase Add(const QString &name)
{
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

QSqlDatabase Get(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

void Remove(const QString &name)
{
    QSqlDatabase::removeDatabase(name);
}

bool Open(const QString &name, const QString &path, bool writeAheadLog, const char *what)
{
    bool ok = false;
    MakeDatabaseFilesPrivate(path);
    {
        QSqlDatabase db = Add(name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeout_ms));
        if (db.open()) {
            QSqlQuery q(db);
            // Write-ahead logging: a write costs no disk flush of its own, and
            // one connection's writes never block another's reads.
            ok = (!writeAheadLog || q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) &&
                q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            if (!ok)
                qWarning() << what << path << "unusable:" << q.lastError().text();
        } else {
            qWarning() << what << path << "cannot be opened:" << db.lastError().text();
        }
        if (!ok)
            db.close();
    }
    if (!ok)
        Remove(name);
    return ok;
}

void Close(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = Get(name);
        db.close();
    }
    Remove(name);
}

bool Run(QSqlQuery &query, const char *what)
{
    if (query.exec())
        return true;
    qWarning() << what << query.lastError().text();
    return false;
}

bool Run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, const char *what)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        qWarning() << what << q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    return Run(q, what);
}

} // namespace SqlConnections

CScopedSqlConnection::CScopedSqlConnection(const QString &prefix, const QString &path, bool writeAheadLog,
                                           const char *what) :
    m_name(QStringLiteral("%1.%2").arg(prefix).arg(++g_scopedConnections))
{
    m_open = !path.isEmpty() && SqlConnections::Open(m_name, path, writeAheadLog, what);
}

CScopedSqlConnection::~CScopedSqlConnection()
{
    if (m_open)
        SqlConnections::Close(m_name);
}

QSqlDatabase CScopedSqlConnection::db() const
{
    return m_open ? SqlConnections::Get(m_name) : QSqlDatabase();
}

bool CSqlStop::Attach(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver && db.isOpen() ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handle = connection;
    // Replaces the driver's busy timeout with a wait that a stop ends.
    sqlite3_busy_handler(m_handle, &CSqlStop::BusyWait, this);
    return true;
}

void CSqlStop::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_handle)
        return;
    sqlite3_busy_handler(m_handle, nullptr, nullptr);
    m_handle = nullptr;
}

void CSqlStop::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        // Under the lock: the connection cannot be detached and closed meanwhile.
        if (m_handle)
            sqlite3_interrupt(m_handle);
    }
    m_wake.notify_all();
}

bool CSqlStop::Stopped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

int CSqlStop::BusyWait(void *self, int tries)
{
    auto *stop = static_cast<CSqlStop *>(self);
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(stop->m_mutex);
    if (tries == 0)
        stop->m_busySince = now;
    const auto giveUp = stop->m_busySince + std::chrono::milliseconds(kBusyTimeout_ms);
    if (stop->m_stopped || now >= giveUp)
        return 0;
    // A look at the lock again every few milliseconds, as SQLite's own wait does.
    stop->m_wake.wait_until(lock, std::min(giveUp, now + std::chrono::milliseconds(10)),
                            [stop] { return stop->m_stopped; });
    return stop->m_stopped ? 0 : 1;
}
