/*
 * Runs the logging classes from a single record up to Qt's message handler, and compares what
 * comes out with exact text, sizes and file names. Records go through a logger, or straight to
 * Publish, into a handler that keeps them in memory or one that writes files, and the files are
 * then read back. The tests of the singleton share process-wide state, namely the instance and
 * Qt's message handler, so they call UnInstance after setting up their own tree and again at the
 * end. Where a file name holds the time, a test either fixes the clock or reads it before and
 * after the step.
 */
#include "AppClock.h"
#include "AppPaths.h"
#include "CalendarTime.h"
#include "DiagnosticLog.h"
#include "FileLogHandler.h"
#include "Logger.h"
#include "LoggerSingleton.h"
#include "ScopedClock.h"
#include "TempAppTree.h"
#include "TestThreads.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <functional>
#include <thread>

namespace {

// A handler that keeps what it was given.
class Keeper : public CLogHandler {
public:
    bool Publish(CLogRecord &record) override
    {
        // GetFormatedMessage appends to its argument, as DetailedFormat checks, so each record
        // starts from an empty string of its own.
        std::string text;
        record.GetFormatedMessage(text, false);
        texts.push_back(text);
        return true;
    }
    // One entry per record, in the order published, in the short form: the message and a line
    // feed.
    std::vector<std::string> texts;
};

// The working directory for the length of a scope.
class ScopedCwd {
public:
    // The old directory is read in the initialiser list, before the body changes it; read
    // afterwards, it would be the new one and the destructor would restore nothing.
    explicit ScopedCwd(const QString &dir) : m_old(QDir::currentPath()) { m_ok = QDir::setCurrent(dir); }
    ~ScopedCwd() { QDir::setCurrent(m_old); }
    bool ok() const { return m_ok; }

private:
    QString m_old;
    bool m_ok = false;
};

// The fields have a fixed width and run from year to second, so comparing two stamps as text
// compares their times: 2031_07_09_08_05_03 sorts before 2031_07_09_08_05_04. The tests rely on
// this for their >= and <= checks.
QString FileStamp(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y_%m_%d_%H_%M_%S", &local);
    return QString::fromLatin1(text);
}

} // namespace

// One LOG_INFO record is offered to a handler at each of five levels. At LOG_WARNING a file is
// still expected, only without the record; at LOG_OFF there must be no file at all.
TEST(Logger, LevelsFilterRecordsPerHandler)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        _level_ handler;
        bool written;
    } rows[] = {
        {LOG_CONFIG, true}, {LOG_INFO, true}, {LOG_WARNING, false}, {LOG_OFF, false}, {LOG_ALL, true}};
    for (const auto &row : rows) {
        // Each level has a folder of its own, so the listing below counts the files of this
        // handler alone.
        const std::string base = dir.filePath(QStringLiteral("lv%1/log").arg(row.handler)).toStdString();
        // Declared before the logger, which is given its address, so the handler is destroyed
        // after it.
        CFileLogHandler handler(row.handler, base.c_str(), 1 << 20, false, false);
        CLogger logger("levels");
        ASSERT_EQ(logger.AddHandler(&handler), 1);
        logger.log(LOG_INFO, __FILE__, __LINE__, "info record");
        const QStringList files =
            QDir(dir.filePath(QStringLiteral("lv%1").arg(row.handler))).entryList(QDir::Files);
        if (row.handler == LOG_OFF) {
            EXPECT_TRUE(files.isEmpty()) << "nothing is opened at OFF";
            continue;
        }
        ASSERT_EQ(files.size(), 1) << row.handler;
        // The handler still exists here, so the test also requires a record to be readable in the
        // file before the handler is destroyed.
        QFile f(dir.filePath(QStringLiteral("lv%1/").arg(row.handler) + files.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll() == "info record\n", row.written) << row.handler;
        EXPECT_EQ(QFileInfo(f).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << "mode 0600";
    }
}

TEST(Logger, HandlerSlots)
{
    CLogger logger("slots");
    // One more than the slots, to have a handler that no longer fits. The vector gets its full
    // size at once and never grows, so the addresses given to the logger stay valid.
    std::vector<Keeper> keepers(CLogger::kHandlerSlots + 1);
    // AddHandler gives 1 when the handler is in the table afterwards, also if it was there before,
    // and -1 for a null pointer or a full table.
    EXPECT_EQ(logger.AddHandler(&keepers[0]), 1);
    EXPECT_EQ(logger.AddHandler(&keepers[0]), 1);
    EXPECT_EQ(logger.GetHandlerAt(1), nullptr) << "the same handler takes one slot";
    for (int i = 1; i < CLogger::kHandlerSlots; ++i)
        EXPECT_EQ(logger.AddHandler(&keepers[i]), 1);
    EXPECT_EQ(logger.AddHandler(&keepers[CLogger::kHandlerSlots]), -1);
    EXPECT_EQ(logger.AddHandler(nullptr), -1);
    // The nearest indexes outside the range, one below the first slot and one above the last.
    for (int index : {-1, CLogger::kHandlerSlots}) {
        EXPECT_EQ(logger.GetHandlerAt(index), nullptr);
        EXPECT_EQ(logger.RemoveHandlerAt(index), nullptr);
    }
    // Removing leaves a gap and does not move the later handlers down: the new handler lands in
    // slot 5, not in the last one.
    EXPECT_EQ(logger.RemoveHandlerAt(5), &keepers[5]);
    EXPECT_EQ(logger.AddHandler(&keepers[CLogger::kHandlerSlots]), 1);
    EXPECT_EQ(logger.GetHandlerAt(5), &keepers[CLogger::kHandlerSlots]) << "the lowest free slot";

    logger.logf(LOG_INFO, "f.cpp", 1, "%s-%d", "value", 42);
    EXPECT_EQ(keepers[0].texts, std::vector<std::string>({"value-42\n"}));
    // Well over what logf keeps of a formatted message, so the text is cut and the line feed still
    // follows it.
    const std::string longText(3000, 'x');
    logger.logf(LOG_INFO, "f.cpp", 1, "%s", longText.c_str());
    EXPECT_EQ(keepers[0].texts.back().size(), 1024u) << "1,023 bytes and the line feed";
}

TEST(Logger, DetailedFormat)
{
    CLogRecord record(LOG_WARNING, "MulitCLog", "disk is slow", "Storage.cpp", 77);
    // Built from local calendar fields because the record prints local time; the expected text is
    // then the same in every time zone.
    const std::optional<int64_t> noon = LocalCalendarSeconds(CalendarTime{2024, 5, 6, 12, 0, 1});
    ASSERT_TRUE(noon);
    record.SetTime(static_cast<std::time_t>(*noon), 5);
    record.SetSequence(3);
    std::string text = "before|";
    // The text already in the string must survive, since the formatted record is added after it.
    // The date is written day first, so 2024, 5, 6 becomes 06/05/2024, and the fraction is not
    // padded, so 5 becomes ".5". An empty line ends the record.
    EXPECT_EQ(record.GetFormatedMessage(text, true), 0);
    EXPECT_EQ(text,
              "before|Logger name: MulitCLog\nLevel: WARNING\nTime: 06/05/2024 12:00:01.5\nSequence: 3\n"
              "Source file: Storage.cpp\nSource line: 77\nMessage: disk is slow\n\n");
}

// The files are in log/ of the run-time tree, whatever the current directory.
TEST(Logger, SingletonWritesDetailedFilesAndStartsANewOneAtOneMebibyte)
{
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir, so the old working directory is restored before the temporary one is
    // removed.
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(cwd.ok());
    // Ends an instance left by another test, so that the Instance call below opens a file in this
    // tree.
    CLoggerSingleton::UnInstance();
    // The program's clock throughout: time() reads a coarser one, which may
    // still be in the second before.
    const std::time_t opened = CAppClock::Seconds();
    // The file is opened between two readings of the clock, so the stamp in its name must lie
    // between them even if a second passes meanwhile.
    CLoggerSingleton *logger = CLoggerSingleton::Instance();
    const std::time_t openedBy = CAppClock::Seconds();
    const QString first = QString::fromStdString(logger->FileHandler().CurrentFile());
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing in the current directory";

    // The whole path is matched, with the tree's path escaped because it may hold characters
    // special to a pattern. Nothing may stand between stamp and ".log", so a numbered name such as
    // "_1.log" does not match.
    const QRegularExpression pattern(
        QStringLiteral("^%1/log/ClienetLog_(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})\\.log$")
            .arg(QRegularExpression::escape(QDir::cleanPath(tree.path()))));
    const QRegularExpressionMatch match = pattern.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    EXPECT_GE(match.captured(1), FileStamp(opened));
    EXPECT_LE(match.captured(1), FileStamp(openedBy));

    // Records of 4,000 bytes of message, up to the one that 1 MiB cannot
    // take. That one is written in a later second than the opening, so the
    // new file's name is that second's alone.
    const std::string message(4000, 'm');
    int records = 0;
    // Stops with room left for at least one more record, if a record with its heading stays under
    // 4,300 bytes: before the last write there were more than 8,600 bytes free, so more than 4,300
    // remain. The first file is thus still current while the test waits for the next second.
    while (QFileInfo(first).size() + 2 * 4300 < CLoggerSingleton::kFileSizeLimit) {
        // Ends the test instead of looping forever if the file does not grow; about 260 records of
        // this size already fill 1 MiB.
        ASSERT_LT(records, 1000);
        logger->log(LOG_FINE, __FILE__, static_cast<uint32_t>(__LINE__), message.c_str());
        ++records;
    }
    // In the same second the second file would need a number to differ from the first, and the
    // pattern would refuse its name.
    ASSERT_TRUE(WaitUntil([&] { return FileStamp(CAppClock::Seconds()) > match.captured(1); }));
    // Both are set again in each round, so after the loop they enclose the one call that changed
    // the file.
    std::time_t switchedFrom = 0;
    std::time_t switchedBy = 0;
    while (logger->FileHandler().CurrentFile() == first.toStdString()) {
        ASSERT_LT(records, 1000);
        switchedFrom = CAppClock::Seconds();
        logger->log(LOG_FINE, __FILE__, static_cast<uint32_t>(__LINE__), message.c_str());
        switchedBy = CAppClock::Seconds();
        ++records;
    }
    const qint64 firstSize = QFileInfo(first).size();
    EXPECT_LE(firstSize, CLoggerSingleton::kFileSizeLimit);
    EXPECT_GT(firstSize, CLoggerSingleton::kFileSizeLimit - 4200)
        << "closed before the record that it could not take";
    const QString second = QString::fromStdString(logger->FileHandler().CurrentFile());
    const QRegularExpressionMatch secondMatch = pattern.match(second);
    ASSERT_TRUE(secondMatch.hasMatch()) << second.toStdString();
    EXPECT_GE(secondMatch.captured(1), FileStamp(switchedFrom));
    EXPECT_LE(secondMatch.captured(1), FileStamp(switchedBy));

    logger->log(LOG_SEVERE, "x.cpp", 9, "after the switch");
    // The instance is ended before the contents are read, so nothing more is added to them.
    CLoggerSingleton::UnInstance();
    QFile firstFile(first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    const QByteArray head = firstFile.read(200);
    EXPECT_TRUE(head.startsWith("Logger name: MulitCLog\nLevel: FINE\nTime: ")) << head.constData();
    EXPECT_TRUE(head.contains("\nSequence: 0\n"));
    QFile secondFile(second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    const QByteArray tail = secondFile.readAll();
    // Numbers start at 0 and run on across the change of file. If 256 records came before, they
    // have 0 to 255 and the last one has 256.
    EXPECT_TRUE(tail.contains(QByteArray("\nSequence: ") + QByteArray::number(records) + "\n"));
    EXPECT_TRUE(tail.endsWith("Message: after the switch\n\n"));
}

namespace {

// The files of base in the order they were made: "<base>_<stamp>.log", then
// "<base>_<stamp>_1.log", "_2" … of the same stamp.
QStringList FilesInOrder(const QString &folder, const QString &baseName)
{
    // The stamp is four digits and five groups of two, then perhaps a number; files with other
    // names are left out.
    const QRegularExpression name(QStringLiteral("^%1_(\\d{4}(?:_\\d{2}){5})(?:_(\\d+))?\\.log$")
                                      .arg(QRegularExpression::escape(baseName)));
    // Sorted by stamp, then by number, then by name. A name without a number gives 0 and so comes
    // before "_1", and comparing numbers puts "_2" before "_10", which comparing names would not.
    std::vector<std::pair<std::pair<QString, int>, QString>> found;
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            found.push_back({{match.captured(1), match.captured(2).toInt()}, file});
    }
    std::sort(found.begin(), found.end());
    QStringList files;
    for (const auto &entry : found)
        files << QDir(folder).filePath(entry.second);
    return files;
}

// A file that cannot be opened gives no bytes, so a comparison with expected content fails.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the handler that lines are passed on to, and keeps the 20,000 warnings off the
// standard error.
void DropLine(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The program's log within one second: 20,000 warnings go to files of 1 MiB
// at most, each opened once under a name no file had, every record kept in
// order.
TEST(Logger, ManyWarningsInOneSecondKeepEachFileWithinItsLimit)
{
    // The log folder has to be there before the earlier file can be written into it.
    TempAppTree tree{"User", "log"};
    ASSERT_TRUE(tree.isValid());
    // Left by an earlier run in the same second: kept as it is.
    const QString earlier = tree.filePath(QStringLiteral("log/ClienetLog_2031_07_09_08_05_03_1.log"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier run\n");
    }
    // The clock is fixed before the log opens its first file, so every file gets the same stamp
    // and only the number can tell them apart.
    const ScopedClock clock(QDateTime(QDate(2031, 7, 9), QTime(8, 5, 3, 250)));
    CLoggerSingleton::UnInstance();
    // Has to come before SendDiagnosticsToLog, which passes lines on to the handler it finds
    // installed.
    const QtMessageHandler original = qInstallMessageHandler(&DropLine);
    SendDiagnosticsToLog();
    const int kWarnings = 20000;
    for (int i = 0; i < kWarnings; ++i)
        qWarning("warning %d of one second", i);
    CLoggerSingleton::UnInstance();
    qInstallMessageHandler(original);

    EXPECT_EQ(FileBytes(earlier), "an earlier run\n");
    QStringList files = FilesInOrder(tree.filePath(QStringLiteral("log")), QStringLiteral("ClienetLog"));
    files.removeAll(earlier);
    ASSERT_GE(files.size(), 2);
    // Six files of 1 MiB have room for 20,000 records of about 314 bytes each, heading included.
    EXPECT_LE(files.size(), 6) << "each file is opened once, and filled";
    const QRegularExpression message(QStringLiteral("\nMessage: warning (\\d+) of one second\n"));
    // Runs on from file to file, so a record lost, doubled or out of place at a change of file
    // shows up as well.
    int next = 0;
    for (int f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f].toStdString());
        const QByteArray bytes = FileBytes(files[f]);
        EXPECT_LE(bytes.size(), qint64(CLoggerSingleton::kFileSizeLimit));
        // The last file may end anywhere; each earlier one must have had less than 400 bytes free.
        if (f + 1 < files.size()) {
            EXPECT_GT(bytes.size(), qint64(CLoggerSingleton::kFileSizeLimit) - 400) << "closed only when full";
        }
        EXPECT_TRUE(bytes.startsWith("Logger name: MulitCLog\n")) << "whole records";
        for (const QRegularExpressionMatch &m : message.globalMatch(QString::fromUtf8(bytes))) {
            ASSERT_EQ(m.captured(1).toInt(), next);
            ++next;
        }
    }
    EXPECT_EQ(next, kWarnings);
}

// The handler's files: a record the rest of a file cannot take starts the
// next, one longer than a file fills files in pieces, and a name taken by a
// file already there is passed over, the file left as it is.
TEST(Logger, EachFileStaysWithinItsLimitUnderANameOfItsOwn)
{
    const ScopedClock clock(QDateTime(QDate(2031, 7, 9), QTime(8, 5, 3)));
    const QString stamp = QStringLiteral("2031_07_09_08_05_03");
    // With its line feed the record takes 100 bytes.
    const std::string line(99, 'r');
    const struct
    {
        const char *what;
        uint32_t limit;
        std::vector<std::string> records; // each written with a line feed
        QStringList taken;                // names of files already there, by their sequence ("" none)
        // At a limit of 250, two records of 100 fit and a third would make 300, so five give 200,
        // 200, 100. At 300, three fit exactly: the limit itself is allowed. The long record takes
        // 600 bytes and starts a new file after the first 100, in pieces of 250, 250 and 100; the
        // next record then joins the last piece, making 200. Taken names change the names used but
        // not the sizes.
        std::vector<int> sizes;           // of the handler's files, in order
    } cases[] = {
        {"records of 100 bytes in files of 250", 250, std::vector<std::string>(5, line), {}, {200, 200, 100}},
        {"files of 300 filled exactly", 300, std::vector<std::string>(7, line), {}, {300, 300, 100}},
        {"a record longer than a file", 250, {line, std::string(599, 'L'), line}, {}, {100, 250, 250, 200}},
        {"names taken by an earlier run", 250, std::vector<std::string>(5, line), {"", "_1", "_3"},
         {200, 200, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList kept;
        for (const QString &suffix : c.taken) {
            kept << dir.filePath(QStringLiteral("log_%1%2.log").arg(stamp, suffix));
            QFile file(kept.back());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept\n");
        }
        {
            const std::string base = dir.filePath(QStringLiteral("log")).toStdString();
            // Lives only in this block, so it is gone before the files are listed and measured.
            CFileLogHandler handler(LOG_ALL, base.c_str(), c.limit, false, false);
            for (const std::string &text : c.records) {
                CLogRecord record(LOG_INFO, "n", text.c_str(), "f.cpp", 1);
                EXPECT_TRUE(handler.Publish(record));
            }
        }
        QStringList files = FilesInOrder(dir.path(), QStringLiteral("log"));
        for (const QString &path : kept) {
            EXPECT_EQ(FileBytes(path), "kept\n") << path.toStdString();
            files.removeAll(path);
        }
        // The files joined in order must equal the records joined in order, which shows that no
        // byte is lost or repeated where a long record is split.
        QByteArray written;
        std::vector<int> sizes;
        for (const QString &path : files) {
            written += FileBytes(path);
            sizes.push_back(static_cast<int>(QFileInfo(path).size()));
        }
        EXPECT_EQ(sizes, c.sizes);
        std::string expected;
        for (const std::string &text : c.records)
            expected += text + "\n";
        EXPECT_EQ(written.toStdString(), expected);
    }
}

TEST(Logger, UnusableFolderDropsRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file stands where a folder is needed, so the folder cannot be made whatever rights
    // the user running the test has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string base = dir.filePath(QStringLiteral("file/sub/log")).toStdString();
    EXPECT_FALSE(CFileLogHandler::MakeSureDirectoryExist(base.c_str()));
    CFileLogHandler handler(LOG_ALL, base.c_str(), 1 << 20, false, true);
    CLogRecord record(LOG_SEVERE, "n", "m", "f", 1);
    // Publish returns true although the record is dropped, so its result does not tell a caller
    // that nothing was written; the empty CurrentFile does.
    EXPECT_TRUE(handler.Publish(record));
    EXPECT_TRUE(handler.CurrentFile().empty());

    // A single name of 300 characters is longer than common file systems allow, usually 255 bytes.
    const std::string longBase =
        dir.filePath(QString(300, QLatin1Char('d')) + QStringLiteral("/log")).toStdString();
    EXPECT_FALSE(CFileLogHandler::MakeSureDirectoryExist(longBase.c_str())) << "a name the system refuses";
    // The last part of the path is the base of the file names, and the folders before it are made,
    // here two levels. The backslash is an ordinary character in a name, so "b\c" is one folder
    // and not two.
    EXPECT_TRUE(CFileLogHandler::MakeSureDirectoryExist(
        dir.filePath(QStringLiteral("a/b\\c/log")).toStdString().c_str()));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b\\c"))).isDir());
}

namespace {

// Qt takes a plain function as message handler, which cannot carry data of its own, so the lines
// are collected here.
QStringList g_linesBefore;

void KeepLineBefore(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_linesBefore << text;
}

QByteArray FileText(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The program's diagnostic lines, of any thread, reach the log's file with
// their level and category, and still reach the handler before it (the
// standard error); a debug line that is off reaches neither.
TEST(DiagnosticLog, TheProgramsLinesGoToTheLogFileAndOnAsBefore)
{
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    CLoggerSingleton::UnInstance();
    g_linesBefore.clear();
    // Installed first, so that it is the handler SendDiagnosticsToLog replaces, returns and passes
    // lines on to.
    const QtMessageHandler original = qInstallMessageHandler(&KeepLineBefore);
    EXPECT_EQ(SendDiagnosticsToLog(), &KeepLineBefore);
    // Static, so that the lambdas below can use the categories without capturing them.
    static QLoggingCategory on("wd.test.on");
    static QLoggingCategory off("wd.test.off");
    // Set explicitly, so the result does not depend on the defaults for debug lines.
    on.setEnabled(QtDebugMsg, true);
    off.setEnabled(QtDebugMsg, false);
    const struct {
        const char *what;
        std::function<void()> say;
        const char *level; // null: nowhere
        // A line of a named category carries the name in front, as in "wd.test.on: traced"; a line
        // of the default category is logged as it is.
        const char *message;
    } cases[] = {
        {"a warning", [] { qWarning("disk %d is slow", 2); }, "WARNING", "disk 2 is slow"},
        {"an error of a category", [] { qCCritical(on) << "no plug-in"; }, "SEVERE",
         "wd.test.on: no plug-in"},
        {"information", [] { qInfo("started"); }, "INFO", "started"},
        {"a debug line turned on", [] { qCDebug(on) << "traced"; }, "FINE", "wd.test.on: traced"},
        {"a debug line turned off", [] { qCDebug(off) << "quiet"; }, nullptr, "quiet"},
        {"a warning of another thread",
         [] {
             // The join makes sure the line has been handled before g_linesBefore and the file are
             // read.
             std::thread other([] { qWarning("from a thread"); });
             other.join();
         },
         "WARNING", "from a thread"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        g_linesBefore.clear();
        c.say();
        const std::string file = CLoggerSingleton::Instance()->FileHandler().CurrentFile();
        EXPECT_EQ(QFileInfo(QString::fromStdString(file)).absolutePath(),
                  QDir::cleanPath(tree.filePath("log")));
        // The four lines skipped are Time, Sequence, Source file and Source line, which stand
        // between level and message in the detailed form. The file still holds the records of
        // earlier cases, so each case needs a message of its own.
        const QRegularExpression record(QStringLiteral("Level: (\\w+)\n(?:[^\n]*\n){4}Message: %1\n\n")
                                            .arg(QRegularExpression::escape(QString::fromUtf8(c.message))));
        const QRegularExpressionMatch logged = record.match(QString::fromUtf8(FileText(file)));
        EXPECT_EQ(logged.hasMatch(), c.level != nullptr) << FileText(file).toStdString();
        if (c.level && logged.hasMatch()) {
            EXPECT_EQ(logged.captured(1).toStdString(), c.level);
        }
        // Exactly one line, so a line passed on twice fails too.
        EXPECT_EQ(g_linesBefore.size(), c.level ? 1 : 0);
    }
    // Qt gets back the handler in force before the test, so lines of later tests do not end up in
    // g_linesBefore.
    qInstallMessageHandler(original);
    CLoggerSingleton::UnInstance();
}
