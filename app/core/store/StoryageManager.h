#pragma once

#include "StoryageProcedure.h"

#include <MyThread.h>

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The local recording index (StoryageInfo.db): finished local recordings and
// snapshots are written to it, the local search reads it, and a removal
// thread deletes the oldest manual recordings of the recording folder's
// volume while it is short of space.
//
// Writes, searches and the control calls may come from any thread.
class CStoryageManager : public CMyThread {
public:
    // Created on the first call from whichever thread comes first; opens the
    // index.
    static CStoryageManager *Instance();
    // Stops the removal thread and destroys the object; a later Instance()
    // makes a fresh one. No other thread may still use it.
    static void Uninstance();

    // Adds a recording or snapshot (see CStoryageProcedure::WriteRecordFile).
    bool WriteRecordFile(RQ_RECORD_INFO record);

    // Writes into out (capacity entries) the indexed recordings or snapshots
    // of the search whose files exist, at most the search's maxResults, each
    // with the search's snapshot flag and origin flag 1; drops the rows of
    // files that are gone. Returns the entries written, 0 when none, -1 when
    // the query failed or out is null with a capacity above 0.
    int SearchRecordFile(RQ_QUERY_RECORD query, RQ_RECORD_INFO *out, int capacity);

    // Raises a removal request (kind 0: passes of 10 rows, else of 50; both
    // delete at most 10 files a pass) and starts the removal thread when it is
    // not running. With wait, returns when the thread has run out of work.
    void StartFileRemoveThread(int kind, bool wait);
    // Stops the removal thread after its current file and waits for it.
    void StopRemoveThread();
    // Whether a stop was asked for: the run checks it between files.
    bool RemoveStopRequested() const { return m_stop; }

    // The thread procedure: RemoveFile of the object user points to. 0.
    static unsigned long RemovFileThread(void *user);
    // The removal loop. While a request is raised: when the recording folder
    // (Storage/HandleRecordPath) has more free space than Storage/
    // MiniLimitSpace MiB, the request is lowered; when its free space cannot
    // be read, the run ends (reported). Otherwise a pass treats the next
    // oldest manual recordings of its volume, at most 10: a row of a missing
    // file is dropped, a regular file whose real path lies inside the folder
    // is deleted with its row (and the pass ends once the limit holds), any
    // other file is left alone with its row and skipped for the rest of the
    // run. A pass that removes nothing ends the run.
    void RemoveFile();

    // Queues an operation-log line with text for the main window.
    void InsertOperateLog(const QString &text);

    // Replaces the free-space check of the removal (CheckDiskFreeSpace):
    // 0 enough, -2 short, -1 unreadable. For tests; null restores it.
    using SpaceCheck = std::function<int(const QString &folder, uint64_t minimumMB)>;
    void SetSpaceCheck(SpaceCheck check);

    CStoryageProcedure &Procedure() { return m_procedure; }

private:
    CStoryageManager();
    ~CStoryageManager() override;

    enum class PassResult { Continue, Lower, EndRun };
    struct RunState;
    PassResult Pass(RunState &run, int fetch);
    bool TreatRecord(RunState &run, const QString &path, bool *deletedFile);
    bool TakeNextRequest(int *fetch);

    CStoryageProcedure m_procedure;
    std::atomic<bool> m_stop{false};

    std::mutex m_controlMutex; // one start or stop at a time
    std::mutex m_stateMutex;   // guards the requests, m_loopActive and m_spaceCheck
    std::condition_variable m_runEnded;
    bool m_requestA = false;   // served with passes of 10 rows
    bool m_requestB = false;   // served with passes of 50 rows
    bool m_loopActive = false; // the removal loop has not yet ended its run
    SpaceCheck m_spaceCheck;
};
