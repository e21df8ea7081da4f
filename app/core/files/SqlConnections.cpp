#include "SqlConnections.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

std::atomic<quint64> g_scopedConnections{0};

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
