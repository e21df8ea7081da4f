#include "SqlConnections.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<quint64> g_scopedConnections{0};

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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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
