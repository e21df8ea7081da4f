/*
 * Checks the index of recordings and the removal of old ones. WriteRecordFile enters a file,
 * SearchRecordFile finds it by type, time and snapshot flag, and the removal run deletes files
 * until the space check reports enough room. The sqlite3 tool reads the same database from
 * outside, so stored rows are judged without the manager's own reading. The fixtures set the
 * recording folder before they make the manager, and the last test follows a log line into the
 * application's message queue.
 */
#include "AppClock.h"
#include "DataCenter.h"
#include "DiskPaths.h"
#include "GlobalAppData.h"
#include "ReferenceTool.h"
#include "SkinFiles.h"
#include "StoryageManager.h"
#include "TempAppTree.h"
#include "TestThreads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// SQL through the sqlite3 command-line tool, independent of our code.
QString SqliteOutput(const QString &db, const QString &sql)
{
    const auto out = RunReference(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db, sql});
    if (!out) {
        // The ASSERT macros cannot be used in a function that returns a value. The test is marked
        // as failed and goes on with an empty text.
        ADD_FAILURE() << "sqlite3 failed: " << sql.toStdString();
        return QString();
    }
    return QString::fromUtf8(out->trimmed());
}

// Seconds for a local time on one fixed day, so that results do not depend on when the test runs.
qint64 At(int h, int m)
{
    return QDateTime(QDate(2024, 5, 6), QTime(h, m)).toSecsSinceEpoch();
}

RQ_RECORD_INFO Record(const QString &path, int type, qint64 start, qint64 end, uint8_t snapshot = 0)
{
    RQ_RECORD_INFO r{};
    // This id needs more than 53 bits. Passed through a double it would lose its final 1, and the
    // comparisons would show it.
    r.deviceId = 9000000000000000001ull;
    r.channel = 3;
    r.recordType = static_cast<uint8_t>(type);
    r.flag = snapshot;
    r.startTime = start;
    r.endTime = end;
    r.fileSize = 1234;
    std::strcpy(r.address, "10.1.2.3");
    // One byte less than the field is copied into zeroed memory, so a path that is too long is cut
    // but still terminated.
    std::strncpy(r.fileName, path.toUtf8().constData(), sizeof(r.fileName) - 1);
    return r;
}

// Device and channel match Record(), which leaves type, time and snapshot flag to decide. The
// limit of 128 lies above the array sizes used here.
RQ_QUERY_RECORD Search(int type, qint64 begin, qint64 end, uint8_t snapshots = 0)
{
    RQ_QUERY_RECORD q{};
    q.snapshots = snapshots;
    q.deviceId = 9000000000000000001ull;
    q.channel = 3;
    q.recordType = type;
    q.beginTime = begin;
    q.endTime = end;
    q.maxResults = 128;
    return q;
}

bool Touch(const QString &path, int bytes = 16)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'r')) == bytes;
}

// A run-time tree with a recording folder and the index in it.
class StoryageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(QDir(m_tree.path()).mkpath(QStringLiteral("rec")));
        // The resolved form, so that paths built from it still agree if the temporary folder is
        // reached through a link.
        m_rec = QDir(m_tree.filePath(QStringLiteral("rec"))).canonicalPath();
        // Any earlier manager goes first, so that the one made below starts with the new folder
        // already set.
        CStoryageManager::Uninstance();
        CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath = m_rec;
        m_manager = CStoryageManager::Instance();
        m_db = m_manager->Procedure().DatabasePath();
        ASSERT_FALSE(m_db.isEmpty());
    }
    void TearDown() override
    {
        // The manager goes before the data centre, the reverse of the order in which SetUp asks
        // for them.
        CStoryageManager::Uninstance();
        CDataCenter::UnInstance();
    }

    // The name goes into the SQL as it stands, so pass only fixed table names. A failed query
    // counts as 0 rows, but SqliteOutput has then already failed the test.
    int Rows(const char *table)
    {
        return SqliteOutput(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }

    TempAppTree m_tree{"User"};
    ScopedAppData m_appData;
    QString m_rec;
    QString m_db;
    CStoryageManager *m_manager = nullptr;
};

} // namespace

TEST_F(StoryageTest, RecordsGoToTheirTableAndSearchesReadIt)
{
    EXPECT_EQ(
        SqliteOutput(
            m_db,
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
        QStringLiteral("ManualRecord\nPicture\nTimeRecord"));
    const QString manual = m_rec + "/manual.h264";
    const QString timed = m_rec + "/timed.h264";
    // The quote and the blanks show that a path is stored and found again unchanged.
    const QString picture = m_rec + "/it's a picture.jpg";
    for (const QString &path : {manual, timed, picture})
        ASSERT_TRUE(Touch(path));
    // Type 4 goes to ManualRecord and type 1 to TimeRecord. The snapshot also has type 4 yet goes
    // to Picture, so the flag outweighs the type.
    ASSERT_TRUE(m_manager->WriteRecordFile(Record(manual, 4, At(10, 0), At(10, 30))));
    ASSERT_TRUE(m_manager->WriteRecordFile(Record(timed, 1, At(10, 0), At(10, 30))));
    ASSERT_TRUE(m_manager->WriteRecordFile(Record(picture, 4, At(10, 5), At(10, 5), 1)));

    EXPECT_EQ(
        SqliteOutput(m_db,
               "SELECT devID, ip, channelNo, recordType, fileSize, fileDriver, filePath FROM ManualRecord"),
        QStringLiteral("9000000000000000001|10.1.2.3|3|4|1234|%1|%2").arg(GerDriverPath(m_rec), manual));
    EXPECT_EQ(SqliteOutput(m_db, "SELECT filePath FROM TimeRecord"), timed);
    EXPECT_EQ(SqliteOutput(m_db, "SELECT filePath FROM Picture"), picture);

    const struct {
        RQ_QUERY_RECORD search;
        // The temporary QString() of the last row lives as long as the array, because brace
        // initialisation of an aggregate extends it.
        const QString &path;
    } rows[] = {
        {Search(4, At(9, 0), At(11, 0)), manual},
        {Search(1, At(9, 0), At(11, 0)), timed},
        {Search(4, At(9, 0), At(11, 0), 1), picture},
        {Search(7, At(10, 5), At(10, 5), 1), QString()},
    };
    for (const auto &row : rows) {
        RQ_RECORD_INFO found[4] = {};
        const int n = m_manager->SearchRecordFile(row.search, found, 4);
        if (row.path.isEmpty()) {
            EXPECT_EQ(n, 0) << "a snapshot search matches the record type too";
            continue;
        }
        ASSERT_EQ(n, 1) << row.path.toStdString();
        EXPECT_EQ(QString::fromUtf8(found[0].fileName), row.path);
        EXPECT_EQ(found[0].localOrigin, 1);
        EXPECT_EQ(found[0].flag, row.search.snapshots);
        EXPECT_EQ(found[0].deviceId, 9000000000000000001ull);
        EXPECT_EQ(found[0].channel, 3);
        EXPECT_EQ(found[0].fileSize, 1234);
        // The address was stored, as the SQL above shows, but a search result comes without it.
        EXPECT_EQ(found[0].address[0], '\0');
    }
}

TEST_F(StoryageTest, WindowsThatOverlapTheRecording)
{
    const QString path = m_rec + "/a.h264";
    ASSERT_TRUE(Touch(path));
    ASSERT_TRUE(m_manager->WriteRecordFile(Record(path, 4, At(10, 0), At(10, 30))));
    // The recording runs from 10:00 to 10:30 and its start counts as inside: a window ending at
    // exactly 10:00 finds it, one ending at 9:59 does not.
    const struct {
        qint64 begin, end;
        int found;
    } windows[] = {{At(10, 29), At(11, 0), 1},
                   {At(9, 0), At(10, 0), 1},
                   {At(10, 10), At(10, 20), 1},
                   {At(10, 31), At(11, 0), 0},
                   {At(9, 0), At(9, 59), 0}};
    for (const auto &w : windows) {
        RQ_RECORD_INFO found[1] = {};
        EXPECT_EQ(m_manager->SearchRecordFile(Search(4, w.begin, w.end), found, 1), w.found) << w.begin;
    }
}

TEST_F(StoryageTest, SearchKeepsToTheCallersArrayAndDropsVanishedFiles)
{
    for (int i = 0; i < 6; ++i) {
        const QString path = m_rec + QStringLiteral("/%1.h264").arg(i);
        ASSERT_TRUE(Touch(path));
        ASSERT_TRUE(m_manager->WriteRecordFile(Record(path, 4, At(10, i), At(10, i + 1))));
    }
    RQ_RECORD_INFO found[4];
    // A known pattern in every byte lets the fourth element show whether a search told of three
    // went too far.
    std::memset(found, 0x5A, sizeof(found));
    EXPECT_EQ(m_manager->SearchRecordFile(Search(4, At(9, 0), At(11, 0)), found, 3), 3);
    EXPECT_EQ(found[3].channel, 0x5A) << "nothing written past the capacity";
    // A null array is an error only when the capacity promises room; with capacity 0 the answer is
    // a plain 0.
    EXPECT_EQ(m_manager->SearchRecordFile(Search(4, At(9, 0), At(11, 0)), nullptr, 2), -1);
    EXPECT_EQ(m_manager->SearchRecordFile(Search(4, At(9, 0), At(11, 0)), nullptr, 0), 0);

    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(QFile::remove(m_rec + QStringLiteral("/%1.h264").arg(i)));
    // With room for 4 the search meets four of the six rows, finds their files gone and drops
    // them. Two rows are left for the next search to clear.
    EXPECT_EQ(m_manager->SearchRecordFile(Search(4, At(9, 0), At(11, 0)), found, 4), 0);
    EXPECT_EQ(Rows("ManualRecord"), 2) << "rows of the files the search met are gone";
    EXPECT_EQ(m_manager->SearchRecordFile(Search(4, At(9, 0), At(11, 0)), found, 4), 0);
    EXPECT_EQ(Rows("ManualRecord"), 0);
}

// The removal with a space check that counts the recording folder's files
// as the used megabytes of a volume of kVolumeMB.
class RemovalTest : public StoryageTest {
protected:
    static constexpr uint64_t kVolumeMB = 30;

    void SetUp() override
    {
        StoryageTest::SetUp();
        // The check captures the fixture, so the manager must not outlive it; TearDown drops the
        // manager while the members still exist.
        m_manager->SetSpaceCheck([this](const QString &folder, uint64_t minimumMB) {
            ++m_checks;
            const uint64_t used = static_cast<uint64_t>(QDir(folder).entryList(QDir::Files).size());
            // The subtraction is unsigned and would wrap to a huge free space if the files
            // outnumbered the volume's megabytes.
            const uint64_t free = used >= kVolumeMB ? 0 : kVolumeMB - used;
            // 0 means enough space and -2 too little. Exactly the minimum is still too little.
            return free > minimumMB ? 0 : -2;
        });
    }

    // Recordings 0..count-1, oldest first.
    void Record(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Padding to three digits makes name order equal age order, which the checks on the
            // first and last file left rely on.
            const QString path = m_rec + QStringLiteral("/%1.h264").arg(i, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(Touch(path));
            // Recording i fills seconds 0 to 59 of its own minute, so none overlap. The leading
            // colons reach the free function, which this member of the same name would otherwise
            // hide.
            ASSERT_TRUE(
                m_manager->WriteRecordFile(::Record(path, 4, At(8, 0) + i * 60, At(8, 0) + i * 60 + 59)));
        }
    }

    // Folders are left out, while a link to a file is listed and counts.
    QStringList Left() const { return QDir(m_rec).entryList(QDir::Files, QDir::Name); }

    // Atomic, because the check can run on the removal's thread while the test reads the count.
    std::atomic<int> m_checks{0};
};

TEST_F(RemovalTest, OldestRecordingsGoUntilTheLimitHolds)
{
    CDataCenter::Instance()->m_sysConfig.storage.MiniLimitSpace = 20;
    Record(25);
    // With true the tests count on the run having ended when the call returns; with false it goes
    // on while the test continues.
    m_manager->StartFileRemoveThread(1, true);
    // 30 MB with 25 used: 9 files left give 21 MB free, more than 20.
    const QStringList left = Left();
    // 25 less 9 is 16, so 000 to 015 went and 016 is now the oldest.
    ASSERT_EQ(left.size(), 9);
    EXPECT_EQ(left.first(), QStringLiteral("016.h264"));
    EXPECT_EQ(left.last(), QStringLiteral("024.h264"));
    EXPECT_EQ(Rows("ManualRecord"), 9);

    // Enough space: another request deletes nothing.
    m_manager->StartFileRemoveThread(0, true);
    EXPECT_EQ(Left().size(), 9);
}

TEST_F(RemovalTest, FilesItMayNotDeleteAreSkippedAndDoNotMakeItSpin)
{
    CDataCenter::Instance()->m_sysConfig.storage.MiniLimitSpace = 28;
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString foreign = outside.filePath(QStringLiteral("foreign.h264"));
    ASSERT_TRUE(Touch(foreign));
    ASSERT_TRUE(QDir(m_rec).mkpath(QStringLiteral("folder.h264")));
    ASSERT_TRUE(QFile::link(foreign, m_rec + QStringLiteral("/link.h264")));
    const QString gone = m_rec + QStringLiteral("/gone.h264");
    ASSERT_TRUE(Touch(gone));
    // These start at 7:00, an hour before the recordings added below, so an oldest-first run meets
    // them first and has to get past them.
    for (const QString &path :
         {foreign, m_rec + QStringLiteral("/folder.h264"), m_rec + QStringLiteral("/link.h264"), gone})
        ASSERT_TRUE(m_manager->WriteRecordFile(::Record(path, 4, At(7, 0), At(7, 1))));
    // Removed only after it was indexed, which leaves a row without a file; the run is expected to
    // drop that row.
    ASSERT_TRUE(QFile::remove(gone));
    Record(3);

    // Volume 30 MB, 28 wanted free: even an empty folder (link included)
    // falls short, so the run must end by itself.
    m_manager->StartFileRemoveThread(1, true);
    EXPECT_TRUE(QFile::exists(foreign)) << "outside the recording folder";
    EXPECT_TRUE(QFileInfo(m_rec + QStringLiteral("/folder.h264")).isDir());
    EXPECT_TRUE(QFileInfo(m_rec + QStringLiteral("/link.h264")).isSymLink());
    EXPECT_EQ(Left(), QStringList({QStringLiteral("link.h264")}));
    EXPECT_EQ(SqliteOutput(m_db, "SELECT count(*) FROM ManualRecord WHERE filePath LIKE '%gone.h264'"),
              QStringLiteral("0"));
    // These belong to the foreign file, the folder and the link.
    EXPECT_EQ(Rows("ManualRecord"), 3) << "the rows of the files left in place stay";
    // A run that kept going back to rows it cannot clear would ask for the free space far more
    // often.
    EXPECT_LT(m_checks, 20);
}

TEST_F(RemovalTest, UnreadableFreeSpaceEndsTheRunWithoutDeleting)
{
    Record(5);
    // The message handler is a plain function pointer, so its lambda cannot capture and needs a
    // static. It is set to 0 again because a static keeps its count if the test is repeated in one
    // process.
    static std::atomic<int> warnings{0};
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("free space cannot be read")))
                ++warnings;
        });
    // -1 says that the space is unknown, unlike -2 for too little, and must not lead to any
    // deletion.
    m_manager->SetSpaceCheck([](const QString &, uint64_t) { return -1; });
    m_manager->StartFileRemoveThread(1, true);
    qInstallMessageHandler(previous);
    EXPECT_EQ(Left().size(), 5);
    EXPECT_EQ(warnings, 1);

    // A recording folder that does not exist cannot be examined either.
    CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath = m_rec + QStringLiteral("/missing");
    // Without the test's check, which would answer -1 for any folder, the missing folder itself is
    // put to the test.
    m_manager->SetSpaceCheck(nullptr);
    m_manager->StartFileRemoveThread(0, true);
    EXPECT_EQ(Left().size(), 5);
}

TEST_F(RemovalTest, StopEndsTheRunAfterTheCurrentFile)
{
    CDataCenter::Instance()->m_sysConfig.storage.MiniLimitSpace = 29;
    Record(8);
    // The first check of free space holds the run until the stop has been
    // asked for, as if the stop came while that check ran.
    std::atomic<bool> inCheck{false};
    m_manager->SetSpaceCheck([&](const QString &, uint64_t) {
        inCheck = true;
        // Without a stop request this loop does not end, so the test has to reach
        // StopRemoveThread().
        while (!m_manager->RemoveStopRequested())
            std::this_thread::yield();
        return -2;
    });
    m_manager->StartFileRemoveThread(1, false);
    // Makes sure that the run is inside the check; a stop sent earlier could come before there was
    // anything to stop.
    ASSERT_TRUE(WaitUntil([&] { return inCheck.load(); }));
    ScopedThread stopper([&] { m_manager->StopRemoveThread(); });
    stopper.Join();
    const int left = Left().size();
    // The check has answered -2, so one of the 8 files may still go before the run sees the
    // request: 7 or 8 are left.
    EXPECT_GE(left, 7) << "at most the file in hand went";
    // The check refers to inCheck, a local of this test, and must not stay installed after it
    // returns.
    m_manager->SetSpaceCheck(nullptr);
}

TEST_F(StoryageTest, OperationLogLineGoesToTheApplicationQueue)
{
    // The program's clock: time() reads a coarser one, which may still be
    // in the second before.
    const int64_t before = CAppClock::Seconds();
    // Characters outside Latin-1 show that the text passes through the queue as UTF-8 without
    // loss.
    m_manager->InsertOperateLog(QStringLiteral("Removed old recordings: 東門"));
    const int64_t after = CAppClock::Seconds();
    Inner_Msg msg;
    ASSERT_EQ(CGlobalAppData::Instance()->PopFronInnerMsg(msg), 0);
    EXPECT_EQ(msg.type, MSG_PROMPT_INFO);
    EXPECT_EQ(msg.kind, LOGIC_MSG_NOTIFY);
    EXPECT_EQ(msg.param, PROMPT_PARAM_OPERATION_LOG);
    // The exact second is not known beforehand, so the stamp is held between clock readings taken
    // before and after the call.
    EXPECT_GE(msg.value, before);
    EXPECT_LE(msg.value, after);
    EXPECT_EQ(QString::fromUtf8(msg.text), QStringLiteral("Removed old recordings: 東門"));
}
