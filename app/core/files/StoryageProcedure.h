#pragma once

#include <KQSDKRecords.h>

#include <QString>
#include <cstdint>
#include <vector>

// The tables of the local recording index, by table code.
enum StoryageTable : int {
    TABLE_MANUAL_RECORD = 0, // "ManualRecord": manual local recordings
    TABLE_TIME_RECORD = 1,   // "TimeRecord": other recordings
    TABLE_PICTURE = 2,       // "Picture": snapshots
};

// The record type of a manual local recording.
constexpr int kManualRecordType = 4;

// A row of the index with its row id (rows are appended, so ascending ids
// are oldest first).
struct CStoredRecord {
    int64_t id = 0;
    RQ_RECORD_INFO info{};
};

// The statements on <User dir>/StoryageInfo.db. Each call works on a
// connection of the calling thread's own (named "StoryageInfo.<n>"), so any
// thread may call; values are bound, never written into the statement.
class CStoryageProcedure {
public:
    // Takes <User dir>/StoryageInfo.db as the file (none when the User folder
    // is missing) and creates the three tables when missing. False when the
    // tables cannot be made; every statement then fails.
    bool InitStoryageDataBase();
    // Forgets the file: later statements fail.
    void UnitStoryageDataBase();
    QString DatabasePath() const { return m_path; }

    // Creates the table of code when missing; false for another code or a
    // failed statement.
    bool CreateTable(int code);

    // Adds a recording or snapshot: "Picture" when its flag byte is set, else
    // "ManualRecord" for record type 4, else "TimeRecord". The volume column
    // is the mount point of the file's volume (GerDriverPath).
    bool WriteRecordFile(const RQ_RECORD_INFO &record);

    // Rows of the search's table ("Picture" for a snapshot search, else by
    // record type as above) of its device, channel and record type whose span
    // overlaps the search's window, ends included; at most limit rows,
    // appended to out. Returns the rows appended, -1 when the statement failed.
    int QueryRecordInfo(const RQ_QUERY_RECORD &query, std::vector<RQ_RECORD_INFO> &out, int limit);

    // Rows of the table of code whose volume column is drive and whose id is
    // above afterId, by ascending id, at most limit; appended to out. Returns
    // the rows appended, -1 when the statement failed.
    int QueryRecordInfo(const QString &drive, std::vector<CStoredRecord> &out, int limit, int code,
                        int64_t afterId = 0);

    // Deletes the rows of path from the table of code.
    bool RemoveRecordFile(const QString &path, int code);

    // The table a record / a search goes to.
    static int TableOf(const RQ_RECORD_INFO &record);
    static int TableOf(const RQ_QUERY_RECORD &query);

private:
    QString m_path;
};
