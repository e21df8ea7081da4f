#pragma once

#include "LogRecords.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class QSqlDatabase;

// The alarm and operation log: <User dir>/ProcessInfo.db, with two tables per
// operator, "<user>alarm" and "<user>operater", and a thread that purges rows
// older than the retention days.
//
// Threads: the insert, search, delete and table calls run on the connection
// "ProcessInfo", which belongs to the thread that called InitSqlDataBase; call
// them from that thread only (elsewhere they fail). The purge thread works on
// a connection of its own to the same file.
class CLogWriteSearch
{
public:
    CLogWriteSearch();
    // Stops the purge thread and closes the database.
    ~CLogWriteSearch();

    CLogWriteSearch(const CLogWriteSearch &) = delete;
    CLogWriteSearch &operator=(const CLogWriteSearch &) = delete;

    // True when name may name an operator: it becomes part of two table names
    // and of a folder. Letters and digits of any script, '_', '-', '.', and
    // inner blanks; at most 255 UTF-8 bytes; no leading '.', no leading or
    // trailing blank, not starting with "sqlite_". Account creation calls it.
    static bool IsSafeUserName(const QString &name);

    // The logged-in operator, whose tables the calls use unless told
    // otherwise. Any thread.
    void SetUserName(const QString &name);
    QString UserName() const;

    // Days of alarm rows and of operation-log rows kept by the purge; 0 or
    // less means 10. Takes effect at the next purge. Any thread.
    void SetRetentionDays(int alarmDays, int operationDays);

    // Opens <User dir>/ProcessInfo.db under the connection "ProcessInfo" and
    // starts the purge thread (also when the open failed). False when the
    // User folder is missing or the file cannot be opened as a database; the
    // file is then left as it was.
    bool InitSqlDataBase();
    // Closes and removes the "ProcessInfo" connection.
    void UninitSqlDataBase();
    // The file InitSqlDataBase opened, or an empty text.
    QString DatabasePath() const;

    // Creates the logged-in operator's two tables when they are missing.
    // True when both exist afterwards.
    bool CreateAllTable();
    // Drops both tables of an operator. True when neither exists afterwards.
    bool DelUserTable(const QString &user);

    // Each returns false when the statement failed (no database, no table,
    // an unsafe user name, a record without its entry).
    bool InsertAlarmInfo(const Prompt_Info &info);
    bool DelAlarmInfo(qint64 deviceId);              // every row of a device
    bool DelAlarmInfo(const Prompt_Info &info);      // rows equal to the record
    bool InsertOpertInfo(const SysInfo &info);
    bool DelOpertInfo(qint64 time);

    // Alarm rows of one type with tBegin <= time < tEnd, of every device
    // (nDevID 0), of one device (nChannel -1, or a disk-full, disk-error or
    // disconnect type), or of one device and channel; at most nMaxCount rows
    // and at most capacity (the entries out holds), in no particular order.
    // Fills lDeviceID, nChannel, nAlarmType and tTime of out[0..n) and returns
    // n; -1 on a null array, a negative device id, limit or capacity, or a
    // failed statement.
    int QueryAlarmInfo(const __QueryLogParam &param, Prompt_Info *out, int capacity);
    template <size_t N>
    int QueryAlarmInfo(const __QueryLogParam &param, Prompt_Info (&out)[N])
    {
        return QueryAlarmInfo(param, out, static_cast<int>(N));
    }
    // Operation lines with from <= time < to of user (empty = logged-in), at
    // most limit and at most capacity (the entries out holds). Sets
    // out[i].pInfo->tTime (when pInfo is set) and out[i].szInfo, a text
    // longer than 255 bytes cut at a character boundary. Returns n, or -1 on
    // a null array, a negative limit or capacity, or a failed statement.
    int QueryOperInfo(const QString &user, qint64 from, qint64 to, SysInfo *out, int capacity, int limit);
    template <size_t N>
    int QueryOperInfo(const QString &user, qint64 from, qint64 to, SysInfo (&out)[N], int limit)
    {
        return QueryOperInfo(user, from, to, out, static_cast<int>(N), limit);
    }

    // The purge thread: checks every 9 s and purges when at least 86,401 s
    // have passed since the last successful purge (so the first check
    // purges). Stop returns once the thread has ended: it sees the stop
    // between its waits and statements, the statement it is in is
    // interrupted and undone, and it deletes in batches of about 20 ms of
    // work each, so a stop ends it promptly.
    void StartRemoveFileThread();
    void StopRemoveFileThread();
    // Check period of the purge thread; applies from the next start.
    void SetPurgeCheckInterval(std::chrono::milliseconds interval);

    enum class PurgeResult { NotDue, Purged, Failed };
    // One check of the purge at time now (seconds since 1970), on a
    // connection of the calling thread's own: deletes operation rows at or
    // before now minus the operation days and alarm rows at or before now
    // minus the alarm days. Only a purge whose two statements succeeded
    // counts as the last purge; a failed one is tried again at the next check.
    PurgeResult PurgeIfDue(qint64 now);
    // Time of the last successful purge, 0 before the first.
    qint64 LastPurgeTime() const;
    // How many purges have begun work on the database, done or not.
    quint32 PurgesBegun() const;

private:
    // What the purge thread shares with the object, and the control of one
    // run of that thread.
    struct Shared;
    struct PurgeRun;
    static void PurgeLoop(Shared &shared, PurgeRun &run);
    // run: the purge thread's, whose stop ends the purge; null for a call
    // of the owner's.
    static PurgeResult PurgeIfDue(Shared &shared, qint64 now, PurgeRun *run);
    static bool PurgeTables(Shared &shared, QSqlDatabase &db, const QString &user, qint64 now, PurgeRun *run);
    QString TableOf(const QString &user, const char *suffix) const;

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<PurgeRun> m_purgeRun;
    std::thread m_purgeThread;    // started and stopped by the owner's thread
};
