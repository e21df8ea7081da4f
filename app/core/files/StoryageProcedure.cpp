/*
 * Keeps an index of recordings and snapshots in a SQLite file, spread over three tables of the
 * same columns. InitStoryageDataBase must run first: it sets m_path, the only state the calls
 * share, and an empty path makes each later statement fail. Each statement opens its own scoped
 * connection, picks its table by code or by the record's flag and type, and closes the connection
 * on return. Rows found are turned back into records by one shared function.
 */
#include "StoryageProcedure.h"

#include "AppPaths.h"
#include "DiskPaths.h"
#include "SqlConnections.h"
#include "TextConvert.h"

#include <QDebug>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

const char kWhat[] = "recording index";
const QString kConnectionPrefix = QStringLiteral("StoryageInfo");

// A table name cannot be bound as a value, so statements take it from this fixed set. Null marks
// an unknown code: CreateTable refuses it, while the query by drive and the delete fall back to
// "ManualRecord".
const char *TableName(int code)
{
    switch (code) {
    case TABLE_MANUAL_RECORD:
        return "ManualRecord";
    case TABLE_TIME_RECORD:
        return "TimeRecord";
    case TABLE_PICTURE:
        return "Picture";
    default:
        return nullptr;
    }
}

// A text bound to a NOT NULL column: an empty text, never SQL's NULL.
QString NotNull(const QString &text)
{
    // Qt binds a null QString as SQL NULL, which a NOT NULL column rejects and which "=" never
    // matches.
    return text.isNull() ? QStringLiteral("") : text;
}

// A text field of a record that a caller may have filled to its last byte.
QString FieldText(const char *field, size_t size)
{
    // The length search stops at size, so a field filled without a closing zero is not read past
    // its end.
    return NotNull(QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, size))));
}

int Failed(const QSqlQuery &q)
{
    qWarning() << kWhat << q.lastError().text();
    return -1;
}

// The row rule: columns id, devID, ip, channelNo, startTime, endTime,
// recordType, filesize, fileDriver, filePath.
CStoredRecord RowRecord(const QSqlQuery &q)
{
    // Values are taken by position from SELECT *, so the column order in CreateTable must stay as
    // it is. The ip and fileDriver columns (2 and 8) are not read back, and the fields not set
    // here keep the zeros of info{}.
    CStoredRecord row;
    row.id = q.value(0).toLongLong();
    RQ_RECORD_INFO &info = row.info;
    // Ids are stored as signed 64-bit numbers; the cast back restores one above the signed range
    // unchanged.
    info.deviceId = static_cast<uint64_t>(q.value(1).toLongLong());
    info.channel = static_cast<uint8_t>(q.value(3).toLongLong());
    info.startTime = q.value(4).toLongLong();
    info.endTime = q.value(5).toLongLong();
    info.recordType = static_cast<uint8_t>(q.value(6).toLongLong());
    info.fileSize = q.value(7).toLongLong();
    StrCopy(q.value(9).toString(), info.fileName, sizeof(info.fileName));
    info.localOrigin = 1;
    return row;
}

} // namespace

bool CStoryageProcedure::InitStoryageDataBase()
{
    const QDir userDir(CAppPaths::UserDir());
    // SQLite can create the file but not its folder, so a missing folder leaves the path empty.
    m_path = userDir.exists() ? userDir.absoluteFilePath(QStringLiteral("StoryageInfo.db")) : QString();
    if (m_path.isEmpty())
        return false;
    bool ok = true;
    // CreateTable stands before "&& ok" so that one failure does not skip the tables after it.
    for (int code : {TABLE_MANUAL_RECORD, TABLE_TIME_RECORD, TABLE_PICTURE})
        ok = CreateTable(code) && ok;
    return ok;
}

void CStoryageProcedure::UnitStoryageDataBase()
{
    m_path.clear();
}

bool CStoryageProcedure::CreateTable(int code)
{
    const char *table = TableName(code);
    if (!table)
        return false;
    // With an empty path this connection is not open, and Run returns false without executing
    // anything.
    const CScopedSqlConnection connection(kConnectionPrefix, m_path, true, kWhat);
    return SqlConnections::Run(
        connection.db(),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT NULL, "
            "ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, "
            "endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT NULL, "
            "fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)")
            .arg(QLatin1String(table)),
        {}, kWhat);
}

int CStoryageProcedure::TableOf(const RQ_RECORD_INFO &record)
{
    // The flag wins over the record type: a flagged record of type 4 still goes to "Picture".
    if (record.flag)
        return TABLE_PICTURE;
    return record.recordType == kManualRecordType ? TABLE_MANUAL_RECORD : TABLE_TIME_RECORD;
}

int CStoryageProcedure::TableOf(const RQ_QUERY_RECORD &query)
{
    if (query.snapshots)
        return TABLE_PICTURE;
    return query.recordType == kManualRecordType ? TABLE_MANUAL_RECORD : TABLE_TIME_RECORD;
}

bool CStoryageProcedure::WriteRecordFile(const RQ_RECORD_INFO &record)
{
    const QString path = FieldText(record.fileName, sizeof(record.fileName));
    const CScopedSqlConnection connection(kConnectionPrefix, m_path, true, kWhat);
    // The values are bound by position, so their order must follow the column list; id is left out
    // for SQLite to assign.
    return SqlConnections::Run(
        connection.db(),
        QStringLiteral(
            "INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,fileSize,fileDriver,filePath)"
            "VALUES(?,?,?,?,?,?,?,?,?)")
            .arg(QLatin1String(TableName(TableOf(record)))),
        {static_cast<qlonglong>(record.deviceId), FieldText(record.address, sizeof(record.address)),
         static_cast<int>(record.channel), static_cast<qlonglong>(record.startTime),
         static_cast<qlonglong>(record.endTime), static_cast<int>(record.recordType),
         static_cast<qlonglong>(record.fileSize), NotNull(GerDriverPath(path)), path},
        kWhat);
}

int CStoryageProcedure::QueryRecordInfo(const RQ_QUERY_RECORD &query, std::vector<RQ_RECORD_INFO> &out,
                                        int limit)
{
    // Declared before the query so that it is destroyed after it: the connection is removed only
    // once no query uses it.
    const CScopedSqlConnection connection(kConnectionPrefix, m_path, true, kWhat);
    if (!connection.isOpen())
        return -1;
    QSqlQuery q(connection.db());
    q.setForwardOnly(true);
    // Two spans overlap when each starts no later than the other ends. A recording from 100 to 200
    // matches a window from 200 to 300 (100 <= 300, 200 >= 200), but not one from 201 to 300.
    if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE devID = ? AND channelNo = ? AND recordType = ? "
                                  "AND startTime <= ? AND endTime >= ? ORDER BY id LIMIT ?")
                       .arg(QLatin1String(TableName(TableOf(query))))))
        return Failed(q);
    q.addBindValue(static_cast<qlonglong>(query.deviceId));
    q.addBindValue(query.channel);
    q.addBindValue(query.recordType);
    // The window's end is bound before its beginning, because the startTime condition comes first.
    q.addBindValue(static_cast<qlonglong>(query.endTime));
    q.addBindValue(static_cast<qlonglong>(query.beginTime));
    // SQLite takes a negative LIMIT as no limit at all; clamped to 0, it returns no rows.
    q.addBindValue(std::max(limit, 0));
    if (!SqlConnections::Run(q, kWhat))
        return -1;
    int rows = 0;
    while (q.next()) {
        // Rows are added behind what out already holds, so the count returned may be smaller than
        // out's size.
        out.push_back(RowRecord(q).info);
        ++rows;
    }
    return rows;
}

// Reads a volume's rows in pages: pass the last id received as the next afterId. With ids 3, 5 and
// 9 and a limit of 2, the first call gives 3 and 5, and a call with afterId 5 gives 9. Ids start
// at 1, so the default 0 begins with the oldest row.
int CStoryageProcedure::QueryRecordInfo(const QString &drive, std::vector<CStoredRecord> &out, int limit,
                                        int code, int64_t afterId)
{
    const char *table = TableName(code);
    const CScopedSqlConnection connection(kConnectionPrefix, m_path, true, kWhat);
    if (!connection.isOpen())
        return -1;
    QSqlQuery q(connection.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE fileDriver = ? AND id > ? ORDER BY id LIMIT ?")
                       .arg(QLatin1String(table ? table : TableName(TABLE_MANUAL_RECORD)))))
        return Failed(q);
    q.addBindValue(NotNull(drive));
    q.addBindValue(static_cast<qlonglong>(afterId));
    q.addBindValue(std::max(limit, 0));
    if (!SqlConnections::Run(q, kWhat))
        return -1;
    int rows = 0;
    while (q.next()) {
        out.push_back(RowRecord(q));
        ++rows;
    }
    return rows;
}

// Deletes index rows only; the file on disk is not touched. The path must equal the stored text
// exactly, and the result is true even when no row matched, since the statement itself succeeded.
bool CStoryageProcedure::RemoveRecordFile(const QString &path, int code)
{
    const char *table = TableName(code);
    const CScopedSqlConnection connection(kConnectionPrefix, m_path, true, kWhat);
    return SqlConnections::Run(connection.db(),
                               QStringLiteral("DELETE FROM %1 WHERE filePath = ?")
                                   .arg(QLatin1String(table ? table : TableName(TABLE_MANUAL_RECORD))),
                               {path}, kWhat);
}
