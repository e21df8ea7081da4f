/*
 * Keeps the index of recordings and deletes old ones on a background thread while disk space is
 * short. StartFileRemoveThread raises request A or B and starts the thread when no loop is active;
 * RemoveFile then serves requests in passes until none is left or a stop is asked for.
 * m_stateMutex guards the requests, m_loopActive and the space check. m_controlMutex keeps
 * starting and stopping apart and is locked before m_stateMutex.
 */
#include "StoryageManager.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DiskPaths.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LazyInstance.h"
#include "OperationLog.h"
#include "TextConvert.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>

namespace {

CLazyInstance<CStoryageManager> g_storyageManager;

// Limits the rows treated in one pass whatever the fetch size: of 50 rows fetched, 10 are treated,
// and the next pass queries again from the cursor.
constexpr int kFilesPerPass = 10;
constexpr int kFetchA = 10;
constexpr int kFetchB = 50;

} // namespace

// What one run of the removal thread works with.
struct CStoryageManager::RunState {
    QString folder; // the recording folder, its real path
    QString drive;  // the mount point of its volume, as the index keeps it
    uint64_t minimumMB = 1;
    int64_t cursor = 0; // rows up to this id were treated in this run
    SpaceCheck spaceCheck;
};

CStoryageManager *CStoryageManager::Instance()
{
    return g_storyageManager.Get([] { return new CStoryageManager; });
}

void CStoryageManager::Uninstance()
{
    CStoryageManager *manager = g_storyageManager.Take();
    if (manager)
        manager->StopRemoveThread();
    delete manager;
}

CStoryageManager::CStoryageManager()
{
    m_procedure.InitStoryageDataBase();
}

CStoryageManager::~CStoryageManager()
{
    // The thread has to be gone before the database is closed, because its passes query and change
    // the index through m_procedure.
    StopRemoveThread();
    m_procedure.UnitStoryageDataBase();
}

bool CStoryageManager::WriteRecordFile(RQ_RECORD_INFO record)
{
    return m_procedure.WriteRecordFile(record);
}

int CStoryageManager::SearchRecordFile(RQ_QUERY_RECORD query, RQ_RECORD_INFO *out, int capacity)
{
    if (capacity < 0 || (!out && capacity > 0))
        return -1;
    std::vector<RQ_RECORD_INFO> rows;
    // Asks for no more rows than fit in out. Rows dropped below are not made up for: with a
    // capacity of 10 and 3 files gone, the caller gets 7.
    const int found = m_procedure.QueryRecordInfo(query, rows, std::min(query.maxResults, capacity));
    if (found <= 0)
        return found;
    const int table = CStoryageProcedure::TableOf(query);
    int count = 0;
    for (const RQ_RECORD_INFO &row : rows) {
        const QString path = FixedText::Text(row.fileName);
        if (!QFileInfo::exists(path)) {
            m_procedure.RemoveRecordFile(path, table);
            continue;
        }
        // Goes on instead of leaving the loop, so that rows beyond a full buffer are still checked
        // for missing files.
        if (count >= capacity)
            continue;
        out[count] = row;
        out[count].flag = query.snapshots;
        ++count;
    }
    return count;
}

void CStoryageManager::StartFileRemoveThread(int kind, bool wait)
{
    {
        std::lock_guard<std::mutex> control(m_controlMutex);
        bool startThread = false;
        {
            // Raising the request and reading m_loopActive under one lock pairs with
            // TakeNextRequest, which checks the requests and clears m_loopActive under the same
            // lock. Either the running loop sees the request or a new thread is started; with
            // separate locks a request could fall between the two.
            std::lock_guard<std::mutex> lock(m_stateMutex);
            (kind != 0 ? m_requestB : m_requestA) = true;
            startThread = !m_loopActive;
        }
        if (startThread) {
            // A thread that has left its loop may still be returning: join it
            // before the object runs again.
            QThread::wait();
            m_stop = false;
            {
                // Set here and not by the new thread, so that a waiting caller or a second start
                // sees the run as active before the thread gets to execute.
                std::lock_guard<std::mutex> lock(m_stateMutex);
                m_loopActive = true;
            }
            SetThreadProcess(RemovFileThread, this);
            start();
        }
    }
    if (wait) {
        // m_controlMutex is already released, so others can raise requests or stop the run
        // meanwhile. The wait lasts until the whole run ends, not just this caller's request.
        std::unique_lock<std::mutex> lock(m_stateMutex);
        m_runEnded.wait(lock, [this] { return !m_loopActive; });
    }
}

void CStoryageManager::StopRemoveThread()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    // The loop looks at this between records and before the next request, so a record being
    // treated is finished first. The join at the end is still needed, because the thread may be
    // returning after it has marked the run ended.
    m_stop = true;
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        m_runEnded.wait(lock, [this] { return !m_loopActive; });
    }
    QThread::wait();
}

unsigned long CStoryageManager::RemovFileThread(void *user)
{
    if (user)
        static_cast<CStoryageManager *>(user)->RemoveFile();
    return 0;
}

void CStoryageManager::SetSpaceCheck(SpaceCheck check)
{
    // RemoveFile copies the check once at its start, so a change counts from the next run. An
    // empty function brings back CheckDiskFreeSpace.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_spaceCheck = std::move(check);
}

// The next request to serve, B before A: its pass size. False, with the run
// marked ended, when none is raised or a stop was asked for; a request raised
// until this moment is still served.
bool CStoryageManager::TakeNextRequest(int *fetch)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_stop && (m_requestA || m_requestB)) {
        *fetch = m_requestB ? kFetchB : kFetchA;
        return true;
    }
    m_requestA = m_requestB = false;
    m_loopActive = false;
    m_runEnded.notify_all();
    return false;
}

void CStoryageManager::RemoveFile()
{
    RunState run;
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    // Gives an empty text when the folder does not exist, which makes Pass end the run without
    // deleting.
    run.folder = QFileInfo(storage.HandleRecordPath).canonicalFilePath();
    run.drive = GerDriverPath(run.folder);
    // Values that are not positive become 1 before the cast, which would turn a negative limit
    // into an enormous one.
    run.minimumMB = storage.MiniLimitSpace > 0 ? static_cast<uint64_t>(storage.MiniLimitSpace) : 1;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        run.spaceCheck = m_spaceCheck;
    }
    if (!run.spaceCheck)
        run.spaceCheck = CheckDiskFreeSpace;

    int fetch = 0;
    while (TakeNextRequest(&fetch)) {
        const PassResult result = Pass(run, fetch);
        // Locked only after the pass, so requests can be raised during the slow file work. Lower
        // clears just the request served: with both raised, B is worked off first and then A.
        // Continue leaves it raised for another pass.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (result == PassResult::EndRun)
            m_requestA = m_requestB = false;
        else if (result == PassResult::Lower)
            (fetch == kFetchB ? m_requestB : m_requestA) = false;
    }
}

CStoryageManager::PassResult CStoryageManager::Pass(RunState &run, int fetch)
{
    // The check answers 0 when the limit holds and -2 when space is short; anything else, like the
    // -1 used for a missing folder, counts as unreadable and must not lead to deletions.
    const int space = run.folder.isEmpty() ? -1 : run.spaceCheck(run.folder, run.minimumMB);
    if (space == 0)
        return PassResult::Lower;
    if (space != -2) {
        qWarning() << "recording folder" << (run.folder.isEmpty() ? QStringLiteral("(missing)") : run.folder)
                   << "free space cannot be read; old recordings are not removed";
        return PassResult::EndRun;
    }

    std::vector<CStoredRecord> rows;
    if (m_procedure.QueryRecordInfo(run.drive, rows, fetch, TABLE_MANUAL_RECORD, run.cursor) <= 0)
        return PassResult::Lower;
    int removed = 0;
    const size_t treat = std::min(rows.size(), static_cast<size_t>(kFilesPerPass));
    for (size_t i = 0; i < treat && !m_stop; ++i) {
        // Advanced before the record is treated, so a file that has to be left in place is not
        // fetched again in this run.
        run.cursor = rows[i].id;
        const RQ_RECORD_INFO &info = rows[i].info;
        // Removing the row of a missing file frees no space, so space is measured again only after
        // a real deletion.
        bool deletedFile = false;
        if (TreatRecord(run, FixedText::Text(info.fileName),
                        &deletedFile))
            ++removed;
        // No recording goes once the limit holds.
        if (deletedFile && run.spaceCheck(run.folder, run.minimumMB) == 0)
            return PassResult::Lower;
    }
    // A pass that removed nothing ends the run, while a single removal out of ten is enough to go
    // on.
    return removed > 0 ? PassResult::Continue : PassResult::EndRun;
}

// Removes the row of path, and its file when that is a regular file inside
// the recording folder. True when something was removed; deletedFile tells
// whether that was a file.
bool CStoryageManager::TreatRecord(RunState &run, const QString &path, bool *deletedFile)
{
    // A link whose target is missing also reports that it does not exist; the second test keeps it
    // from being taken for a vanished file, and it is refused below.
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return m_procedure.RemoveRecordFile(path, TABLE_MANUAL_RECORD);
    // Comparing real paths sees through ".." and linked folders. The added slash matters: a folder
    // "/rec" must not accept "/rec2/a".
    const QString real = file.canonicalFilePath();
    if (file.isSymLink() || !file.isFile() || !real.startsWith(run.folder + QLatin1Char('/'))) {
        qWarning() << "old recording" << path << "is not a file of the recording folder; left in place";
        return false;
    }
    if (!QFile::remove(real)) {
        qWarning() << "old recording" << path << "cannot be deleted; left in place";
        return false;
    }
    // The row goes after the file, so a failed deletion leaves the recording in the index. It is
    // looked up by the path as stored, not by the resolved one.
    m_procedure.RemoveRecordFile(path, TABLE_MANUAL_RECORD);
    *deletedFile = true;
    return true;
}

void CStoryageManager::InsertOperateLog(const QString &text)
{
    PushOperationLog(text, CAppClock::Seconds());
}
