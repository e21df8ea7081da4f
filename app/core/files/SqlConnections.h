#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <condition_variable>
#include <mutex>

class QSqlQuery;
struct sqlite3;

// QtSql's connections by name. Qt keeps the connections of every thread in
// one table behind a lock of its own, so any thread may add, look up and
// remove; a connection itself belongs to the thread that added it, and only
// that thread uses or removes it.
namespace SqlConnections {

QSqlDatabase Add(const QString &name);
QSqlDatabase Get(const QString &name);
void Remove(const QString &name);

// Adds the SQLite connection name to the file path and opens it (busy
// timeout 5 s, synchronous NORMAL, write-ahead logging when asked); the file
// and its journal files are owner-only. A file that opens but is not a
// database fails at the first statement, so one runs here and nothing is
// written to such a file. On failure the connection is
// removed again and a warning names what (e.g. "log database").
bool Open(const QString &name, const QString &path, bool writeAheadLog, const char *what);
// Closes and removes the connection; nothing when there is none.
void Close(const QString &name);

// Runs a prepared query / prepares sql on db, binds values in order and runs
// it; a failure is warned about, naming what.
bool Run(QSqlQuery &query, const char *what);
bool Run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, const char *what);

} // namespace SqlConnections

// A connection of the calling thread for the length of a scope, under a name
// of its own (prefix plus a number), so threads never share one.
class CScopedSqlConnection {
public:
    CScopedSqlConnection(const QString &prefix, const QString &path, bool writeAheadLog, const char *what);
    ~CScopedSqlConnection();
    CScopedSqlConnection(const CScopedSqlConnection &) = delete;
    CScopedSqlConnection &operator=(const CScopedSqlConnection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase db() const;

private:
    QString m_name;
    bool m_open = false;
};

// Lets another thread end the work of a connection promptly. Attached by the
// connection's own thread while it is open, it takes over the connection's
// wait for another writer's lock (up to the same 5 s); Stop, from any
// thread, ends that wait and interrupts the statement running, and the
// owner looks at Stopped() between statements. Detach before the connection
// closes.
class CSqlStop {
public:
    CSqlStop() = default;
    ~CSqlStop() { Detach(); }
    CSqlStop(const CSqlStop &) = delete;
    CSqlStop &operator=(const CSqlStop &) = delete;

    // False when db is not an open SQLite connection (nothing is changed).
    bool Attach(const QSqlDatabase &db);
    void Detach();
    void Stop();
    bool Stopped() const;

private:
    static int BusyWait(void *self, int tries);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    sqlite3 *m_handle = nullptr;
    bool m_stopped = false;
    std::chrono::steady_clock::time_point m_busySince;
};
