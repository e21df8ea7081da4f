/*
 * Tests CLogWriteSearch, which keeps an alarm log and an operation log for each user in the SQLite
 * file User/ProcessInfo.db and purges old rows on a thread of its own. The LogDb fixture opens a
 * fresh log in a temporary folder for each test. Rows go in through the class and are checked
 * through its queries or the sqlite3 tool; other rows are written by the tool and read by the
 * class. Times are stored as local wall-clock text, so many checks turn on how instants and that
 * text convert. PurgeHold stops a purge at a known row to test the end of the thread.
 */
#include "AlarmType.h"
#include "AppPaths.h"
#include "LogWriteSearch.h"
#include "ScopedZone.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Fields run from year to second with leading zeros, so comparing two such texts gives the order
// of their wall-clock times. The SQL conditions and the string comparisons below rest on that.
const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Reads the date and time in the zone in force at the call, so under a ScopedZone it must be
// called after the zone is set.
qint64 LocalSecs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

QString Text(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(kFormat);
}

// Runs SQL through the sqlite3 command-line tool, independent of our code.
QString Sqlite(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db, sql});
    // A failure is recorded without ending the test, and the empty string returned then usually
    // fails the caller's comparison as well. The output is trimmed, so blanks at the ends of a
    // result are lost.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3 failed: " << sql.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The same through a shell, for use before the test has a second thread: a
// QProcess started while the process has one thread leaves ThreadSanitizer
// blind to the locks taken afterwards.
void SqliteScript(const QString &dir, const QString &db, const QByteArray &sql)
{
    // The SQL goes through a file and not the command line, which leaves room for the insert of
    // several thousand rows made further below.
    const QString script = dir + QStringLiteral("/script.sql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sql);
    // Closing flushes the buffered text; without it the shell could read an incomplete script.
    f.close();
    const QByteArray command = "sqlite3 -batch '" + db.toLocal8Bit() + "' < '" + script.toLocal8Bit() + "'";
    ASSERT_EQ(std::system(command.constData()), 0);
}

Prompt_Info Alarm(quint64 dev, int channel, int type, qint64 t)
{
    Prompt_Info p;
    p.lDeviceID = dev;
    p.nChannel = static_cast<quint8>(channel);
    p.nAlarmType = static_cast<quint8>(type);
    p.bAlarm = 1;
    p.tTime = t;
    return p;
}

// Keeps the pointer and copies only the text, so the entry must outlive the result. The copy stops
// at the size of the field and adds no terminator: a text of 256 bytes fills it to the last byte.
SysInfo Line(Prompt_Info *entry, const QByteArray &text)
{
    SysInfo s;
    s.pInfo = entry;
    std::memcpy(s.szInfo, text.constData(), static_cast<size_t>(qMin<int>(text.size(), sizeof s.szInfo)));
    return s;
}

// Clears the process-wide program folder on every way out of the scope, also when an ASSERT leaves
// the test early.
struct ScopedAppDir {
    explicit ScopedAppDir(const QString &dir) { CAppPaths::SetAppDir(dir); }
    ~ScopedAppDir() { CAppPaths::SetAppDir(QString()); }
};

class LogDb : public ::testing::Test
{
protected:
    // The order matters: the folders must exist and the program folder be set before the log opens
    // its file below it. The check interval has to be set before InitSqlDataBase(), which starts
    // the purge thread.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("bin"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("User"));
        CAppPaths::SetAppDir(m_tmp.path() + QStringLiteral("/bin"));
        m_log = std::make_unique<CLogWriteSearch>();
        m_log->SetUserName(QStringLiteral("admin"));
        // Rows of fixed past dates: the purge thread must not check during a test.
        m_log->SetPurgeCheckInterval(std::chrono::hours(24));
        ASSERT_TRUE(m_log->InitSqlDataBase());
        ASSERT_TRUE(m_log->CreateAllTable());
    }
    void TearDown() override
    {
        // The log goes first, while its folder is still there and the path still set; the
        // temporary folder is removed after that, with the fixture.
        m_log.reset();
        CAppPaths::SetAppDir(QString());
    }

    QString Db() const { return m_tmp.path() + QStringLiteral("/User/ProcessInfo.db"); }
    QString Sql(const QString &sql) const { return Sqlite(Db(), sql); }
    // Lists what is in the file, tables made by SQLite included: sqlite_sequence appears because
    // the ids use AUTOINCREMENT.
    QStringList Tables() const
    {
        return Sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<CLogWriteSearch> m_log;
};

TEST_F(LogDb, TablesAndColumnsAreTheStoredFormat)
{
    EXPECT_EQ(m_log->DatabasePath(), Db());
    EXPECT_TRUE(m_log->CreateAllTable()) << "tables that exist are kept";
    EXPECT_EQ(Tables(), (QStringList{"adminalarm", "adminoperater", "sqlite_sequence"}));
    EXPECT_EQ(Sql("PRAGMA table_info(adminalarm)"),
              "0|id|INTEGER|0||1\n"
              "1|devID|INTEGER|1||0\n"
              "2|channelNo|INTEGER|1||0\n"
              "3|alarmType|INTEGER|1||0\n"
              "4|receiveTime|datetime|0||0");
    EXPECT_EQ(Sql("PRAGMA table_info(adminoperater)"),
              "0|id|INTEGER|0||1\n"
              "1|receiveTime|datetime|0||0\n"
              "2|description|VARCHAR(256)|1||0");

    // Single-digit parts check the padding: 7:08:09 on 5 March must be stored as 07:08:09 and
    // 03-05.
    const qint64 t = LocalSecs(2024, 3, 5, 7, 8, 9);
    ASSERT_TRUE(m_log->InsertAlarmInfo(Alarm(42, 3, ALARM_VIDEO_LOSS, t)));
    Prompt_Info entry;
    entry.tTime = LocalSecs(2024, 12, 31, 23, 59, 59);
    ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entry, "Add device")));
    EXPECT_EQ(Sql("SELECT id,devID,channelNo,alarmType,receiveTime FROM adminalarm"),
              "1|42|3|3|2024-03-05 07:08:09");
    EXPECT_EQ(Sql("SELECT id,receiveTime,description FROM adminoperater"),
              "1|2024-12-31 23:59:59|Add device");
}

// A log written before this version: tables made by the plain statements.
TEST(LogDbFile, ReadsTablesMadeByThePlainStatements)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("bin");
    QDir(tmp.path()).mkpath("User");
    ScopedAppDir appDir(tmp.path() + "/bin");
    const QString db = tmp.path() + "/User/ProcessInfo.db";
    SqliteScript(tmp.path(), db, "CREATE TABLE adminalarm(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
               "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime);"
               "CREATE TABLE adminoperater(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
               "description VARCHAR(256) NOT NULL);"
               "INSERT INTO adminalarm(devID,channelNo,alarmType,receiveTime)VALUES(7,1,1,'2023-08-09 10:11:12');"
               "INSERT INTO adminoperater(receiveTime , description)VALUES('2023-08-09 10:11:13','Login');");
    {
        // The inner block closes the log while the program folder is still set and the temporary
        // folder still exists.
        CLogWriteSearch log;
        log.SetUserName("admin");
        log.SetPurgeCheckInterval(std::chrono::hours(24));
        ASSERT_TRUE(log.InitSqlDataBase());
        EXPECT_TRUE(log.CreateAllTable());

        __QueryLogParam param;
        param.nAlarmType = ALARM_MOTION;
        param.tBegin = LocalSecs(2023, 8, 9);
        param.tEnd = LocalSecs(2023, 8, 10);
        Prompt_Info rows[4];
        ASSERT_EQ(log.QueryAlarmInfo(param, rows), 1);
        EXPECT_EQ(rows[0].lDeviceID, 7u);
        EXPECT_EQ(rows[0].nChannel, 1);
        EXPECT_EQ(rows[0].tTime, LocalSecs(2023, 8, 9, 10, 11, 12));

        Prompt_Info entry;
        // The query writes each line's time through its pInfo, so the line that will be filled
        // needs an entry to point to.
        SysInfo lines[4] = {Line(&entry, "")};
        ASSERT_EQ(log.QueryOperInfo(QString(), param.tBegin, param.tEnd, lines, 4), 1);
        EXPECT_STREQ(lines[0].szInfo, "Login");
        EXPECT_EQ(entry.tTime, LocalSecs(2023, 8, 9, 10, 11, 13));
    }
}

TEST_F(LogDb, OneHourWindowsMatchTheSqliteTool)
{
    // 10,000 alarms over 10 days: 5 devices, 8 channels, all eight types.
    const qint64 t0 = LocalSecs(2024, 5, 1);
    std::vector<Prompt_Info> all;
    // A constant seed: this generator gives the same numbers on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        const quint32 r = random();
        // Each property comes from other bits of one random number. For r = 1000: device 1 + 1000
        // % 5 = 1, channel 125 % 8 = 5, type 15 % 8 = 7, and time t0 + 1.
        all.push_back(Alarm(1 + r % 5, (r >> 3) % 8, (r >> 6) % 8, t0 + (r >> 9) % (10 * 86400)));
    }

    const struct { int dev, channel, type; } cases[] = {
        {0, -1, ALARM_MOTION},        // every device
        {0, 4, ALARM_INPUT},          // channel needs a device
        {3, -1, ALARM_INPUT},         // every channel of a device
        {3, 2, ALARM_VIDEO_LOSS},     // one channel
        {2, 5, ALARM_DISK_FULL},      // device-wide types ignore the channel
        {4, 1, ALARM_DISK_ERROR},
        {5, 0, ALARM_DISCONNECT},
        {1, 6, ALARM_SOUND},
    };
    // 1234 seconds are 20 minutes and 34 seconds, so the window does not begin on a full hour.
    const qint64 from = t0 + 5 * 86400 + 1234;
    const qint64 to = from + 3600;
    auto deviceWide = [](int type) {
        return type == ALARM_DISK_FULL || type == ALARM_DISK_ERROR || type == ALARM_DISCONNECT;
    };
    for (const auto &c : cases) {
        // Rows exactly at both ends of the window: from is in, to is out. For
        // device-wide types they sit on another channel than the one asked.
        const int ch = c.channel < 0 ? 0 : (c.channel + (deviceWide(c.type) ? 1 : 0)) % 8;
        // For {2, 5, ALARM_DISK_FULL} the channel is (5 + 1) % 8 = 6, so the row is found only if
        // the query ignores the channel. Device 0 means every device and is no device itself, so
        // its rows are stored under device 1.
        all.push_back(Alarm(c.dev ? c.dev : 1, ch, c.type, from));
        all.push_back(Alarm(c.dev ? c.dev : 1, ch, c.type, to));
    }
    for (const Prompt_Info &p : all)
        ASSERT_TRUE(m_log->InsertAlarmInfo(p));

    std::vector<Prompt_Info> rows(2000);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "dev " << c.dev << " channel " << c.channel << " type " << c.type);
        // The expected rule in one place: a channel counts when a device is given, the channel is
        // not -1 and the type is not device-wide. Both the count in memory and the SQL below use
        // it.
        const bool byChannel = c.dev > 0 && c.channel != -1 && !deviceWide(c.type);
        auto matches = [&](const Prompt_Info &p) {
            return p.tTime >= from && p.tTime < to && p.nAlarmType == c.type
                   && (c.dev == 0 || p.lDeviceID == static_cast<quint64>(c.dev))
                   && (!byChannel || p.nChannel == c.channel);
        };
        // The expected number comes from the rows in memory. The tool then counts in the file, so
        // an error on the way in can be told from one in the query.
        int expected = 0;
        for (const Prompt_Info &p : all)
            expected += matches(p) ? 1 : 0;

        QString sql = QStringLiteral("SELECT count(*) FROM adminalarm WHERE receiveTime>='%1' AND receiveTime<'%2' "
                                     "AND alarmType=%3").arg(Text(from), Text(to)).arg(c.type);
        if (c.dev > 0)
            sql += QStringLiteral(" AND devID=%1").arg(c.dev);
        if (byChannel)
            sql += QStringLiteral(" AND channelNo=%1").arg(c.channel);

        __QueryLogParam param;
        param.nDevID = c.dev;
        param.nChannel = c.channel;
        param.nAlarmType = c.type;
        param.tBegin = from;
        param.tEnd = to;
        param.nMaxCount = static_cast<int>(rows.size());
        const int n = m_log->QueryAlarmInfo(param, rows.data(), static_cast<int>(rows.size()));
        // The row placed at the start of the window ensures at least one match, so a comparison of
        // 0 with 0 cannot pass unnoticed.
        EXPECT_GE(n, 1);
        EXPECT_EQ(n, expected);
        EXPECT_EQ(QString::number(n), Sql(sql));
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(matches(rows[static_cast<size_t>(i)])) << "row " << i;
    }

    __QueryLogParam param;
    param.nAlarmType = ALARM_MOTION;
    param.tBegin = from;
    param.tEnd = to;
    param.nMaxCount = 2;
    // The larger window result is cut by the smaller of two limits: nMaxCount = 2 against an array
    // of 2000 here, then an array of 1 against nMaxCount = 100.
    EXPECT_EQ(m_log->QueryAlarmInfo(param, rows.data(), static_cast<int>(rows.size())), 2) << "the limit caps the rows";
    param.nMaxCount = 100;
    EXPECT_EQ(m_log->QueryAlarmInfo(param, rows.data(), 1), 1) << "so does the caller's array";
    // A motion alarm lies exactly at this instant, yet the window takes its start in and leaves
    // its end out, so nothing is between them.
    param.tBegin = param.tEnd = to;
    EXPECT_EQ(m_log->QueryAlarmInfo(param, rows.data(), static_cast<int>(rows.size())), 0) << "an empty window";
}

// Times read back are what the stored wall-clock text says in the process's
// zone, also where a clock change skips or repeats an hour, in zones whose
// changes are an hour or half an hour, and in windows that hold no change,
// one, or a whole year of them.
TEST_F(LogDb, TimesReadBackAcrossClockChanges)
{
    const char *const zones[] = {
        kCentralEuropeZone,
        "UTC0",
        "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", // half-hour change, southern summer
        "EST5EDT,M3.2.0,M11.1.0",
    };
    for (const char *zoneRule : zones) {
        SCOPED_TRACE(zoneRule);
        // Must come before every LocalSecs() and Text() of this round, as both follow the zone of
        // the process.
        ScopedZone zone(zoneRule);
        // Dropping and creating the tables empties them; rows from the zone before would otherwise
        // be read under the new one.
        ASSERT_TRUE(m_log->DelUserTable(QStringLiteral("admin")));
        ASSERT_TRUE(m_log->CreateAllTable());
        // Every 10 minutes for a day around each change of 2024, a few
        // seconds off the quarter hours, and a row in quiet months.
        std::vector<qint64> instants;
        for (const qint64 base : {LocalSecs(2024, 3, 9), LocalSecs(2024, 3, 30), LocalSecs(2024, 4, 6),
                                  LocalSecs(2024, 10, 5), LocalSecs(2024, 10, 26), LocalSecs(2024, 11, 2)}) {
            // Two days in steps of ten minutes give 288 instants for each start, so 6 * 288 + 2 =
            // 1730 with the two quiet ones. The added 0 to 6 seconds keep the stored times from
            // being all full minutes.
            for (qint64 t = base; t < base + 2 * 86400; t += 600)
                instants.push_back(t + (t / 600) % 7);
        }
        instants.push_back(LocalSecs(2024, 1, 15, 12));
        instants.push_back(LocalSecs(2024, 7, 15, 12));
        Prompt_Info entry;
        for (const qint64 t : instants) {
            ASSERT_TRUE(m_log->InsertAlarmInfo(Alarm(1, 0, ALARM_MOTION, t)));
            entry.tTime = t;
            ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entry, "line")));
        }

        const struct { qint64 from, to; } windows[] = {
            {LocalSecs(2024, 1, 15), LocalSecs(2024, 1, 16)},          // no change
            {LocalSecs(2024, 3, 9), LocalSecs(2024, 3, 11)},           // spring, America
            {LocalSecs(2024, 3, 30, 12), LocalSecs(2024, 3, 31, 12)},  // spring, Europe
            {LocalSecs(2024, 4, 6), LocalSecs(2024, 4, 8)},            // autumn, south
            {LocalSecs(2024, 10, 26), LocalSecs(2024, 10, 28)},        // autumn, Europe
            {LocalSecs(2024, 11, 2), LocalSecs(2024, 11, 4)},          // autumn, America
            {LocalSecs(2024, 1, 1), LocalSecs(2025, 1, 1)},            // the year
        };
        // One place more than there are rows: a surplus row would show up in the result and not be
        // cut off by the array.
        std::vector<Prompt_Info> rows(instants.size() + 1);
        std::vector<Prompt_Info> entries(instants.size() + 1);
        std::vector<SysInfo> lines(instants.size() + 1);
        // Each line gets an entry of its own, or all the times would be written over one another.
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].pInfo = &entries[i];
        for (const auto &w : windows) {
            SCOPED_TRACE(Text(w.from).toStdString() + " to " + Text(w.to).toStdString());
            // What the stored text reads as, by Qt's own parsing of it.
            std::vector<qint64> expected;
            // The expectation is what the text means, not the instant that was inserted. In a
            // repeated hour two instants an hour apart share the same wall clock, and both read
            // back as the one that Qt chooses for it. The window is compared as text for the same
            // reason.
            for (const qint64 t : instants) {
                const QString text = Text(t);
                if (text >= Text(w.from) && text < Text(w.to))
                    expected.push_back(QDateTime::fromString(text, kFormat).toSecsSinceEpoch());
            }
            // Rows are compared as sorted sets of times, so the test does not depend on the order
            // in which a query returns them.
            std::sort(expected.begin(), expected.end());
            // Every window must hold at least one instant, or the comparisons below would pass
            // with two empty lists.
            ASSERT_FALSE(expected.empty());

            __QueryLogParam param;
            param.nAlarmType = ALARM_MOTION;
            param.tBegin = w.from;
            param.tEnd = w.to;
            param.nMaxCount = static_cast<int>(rows.size());
            const int n = m_log->QueryAlarmInfo(param, rows.data(), static_cast<int>(rows.size()));
            std::vector<qint64> alarmTimes;
            for (int i = 0; i < n; ++i)
                alarmTimes.push_back(rows[static_cast<size_t>(i)].tTime);
            std::sort(alarmTimes.begin(), alarmTimes.end());
            EXPECT_EQ(alarmTimes, expected) << "alarm log";

            const int m = m_log->QueryOperInfo(QString(), w.from, w.to, lines.data(), static_cast<int>(lines.size()),
                                               static_cast<int>(lines.size()));
            std::vector<qint64> lineTimes;
            for (int i = 0; i < m; ++i)
                lineTimes.push_back(entries[static_cast<size_t>(i)].tTime);
            std::sort(lineTimes.begin(), lineTimes.end());
            EXPECT_EQ(lineTimes, expected) << "operation log";
        }
    }
}

TEST_F(LogDb, SearchErrors)
{
    Prompt_Info rows[8];
    __QueryLogParam ok;
    ok.tEnd = LocalSecs(2030, 1, 1);
    // No match is 0 and not -1: a valid search of an empty log has to be told apart from one that
    // could not run.
    EXPECT_EQ(m_log->QueryAlarmInfo(ok, rows), 0);

    // Each bad parameter is a copy of the valid one with a single field changed, so the -1 below
    // can be laid to that field.
    __QueryLogParam negativeDevice = ok;
    negativeDevice.nDevID = -1;
    __QueryLogParam negativeLimit = ok;
    negativeLimit.nMaxCount = -1;
    __QueryLogParam noSuchUser = ok;
    // The name itself is acceptable, but no tables were made for that user, so the query fails and
    // does not report an empty log.
    noSuchUser.strUser = "nobody";
    EXPECT_EQ(m_log->QueryAlarmInfo(ok, nullptr, 8), -1);
    EXPECT_EQ(m_log->QueryAlarmInfo(ok, rows, -1), -1);
    EXPECT_EQ(m_log->QueryAlarmInfo(negativeDevice, rows), -1);
    EXPECT_EQ(m_log->QueryAlarmInfo(negativeLimit, rows), -1);
    EXPECT_EQ(m_log->QueryAlarmInfo(noSuchUser, rows), -1);

    SysInfo lines[2];
    EXPECT_EQ(m_log->QueryOperInfo(QString(), 0, ok.tEnd, nullptr, 2, 2), -1);
    EXPECT_EQ(m_log->QueryOperInfo(QString(), 0, ok.tEnd, lines, -1, 2), -1);
    EXPECT_EQ(m_log->QueryOperInfo(QString(), 0, ok.tEnd, lines, -1), -1);
    EXPECT_EQ(m_log->QueryOperInfo("nobody", 0, ok.tEnd, lines, 2), -1);
    EXPECT_FALSE(m_log->InsertOpertInfo(SysInfo())) << "a line without its entry";
}

TEST_F(LogDb, DescriptionsAreStoredVerbatim)
{
    // Quotes and SQL fragments would change a statement put together from text, and "%1" would be
    // taken for a place marker by QString::arg(). The others cover multi-byte characters, an empty
    // text and 255 bytes, which just leave room for the terminator.
    const QByteArray texts[] = {
        "O'Brien's \"front door\" camera",
        "'); DROP TABLE adminalarm; --",
        "x' , '2000-01-01 00:00:00'); DELETE FROM adminoperater; --",
        "%1 %2 %%",
        "Kamera 2: Bewegung \xE2\x80\x93 \xC3\x96lfeld \xE6\xB8\xA9\xE5\xBA\xA6",
        "",
        QByteArray(255, 'z'),
    };
    const qint64 t0 = LocalSecs(2024, 6, 1);
    Prompt_Info entries[std::size(texts)];
    for (size_t i = 0; i < std::size(texts); ++i) {
        // One second apart, so the time of a row read back names its text: an offset of 3 seconds
        // belongs to texts[3].
        entries[i].tTime = t0 + static_cast<qint64>(i);
        ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entries[i], texts[i]))) << i;
    }
    // Checked before reading: a text that ran as SQL would have removed a table.
    EXPECT_EQ(Tables(), (QStringList{"adminalarm", "adminoperater", "sqlite_sequence"}));

    Prompt_Info got[std::size(texts)];
    SysInfo lines[std::size(texts)];
    for (size_t i = 0; i < std::size(texts); ++i)
        lines[i].pInfo = &got[i];
    ASSERT_EQ(m_log->QueryOperInfo(QString(), t0, t0 + 100, lines, 100), static_cast<int>(std::size(texts)));
    for (size_t i = 0; i < std::size(texts); ++i) {
        const qint64 offset = got[i].tTime - t0;
        // The offset is used as an index next, so a wrong time has to end the test here.
        ASSERT_TRUE(offset >= 0 && offset < static_cast<qint64>(std::size(texts))) << i;
        EXPECT_EQ(QByteArray(lines[i].szInfo), texts[offset]);
        // The tool prints the stored bytes as hex digits, because plain output would be trimmed
        // and decoded by Sqlite(), hiding a difference in blanks or encoding.
        EXPECT_EQ(Sql(QStringLiteral("SELECT hex(description) FROM adminoperater WHERE receiveTime='%1'")
                          .arg(Text(got[i].tTime))),
                  QString::fromLatin1(texts[offset].toHex().toUpper()));
    }
}

TEST_F(LogDb, LongStoredTextsAreCutWithinTheField)
{
    // 256 bytes without a terminator in, and a 500-byte text written by another
    // program: the field gets at most 255 bytes and never half a character.
    Prompt_Info entry;
    entry.tTime = LocalSecs(2024, 6, 2);
    SysInfo full = Line(&entry, QByteArray(256, 'x'));
    ASSERT_TRUE(m_log->InsertOpertInfo(full));
    // 200 letters of one byte and 100 characters of three bytes make 500 bytes of UTF-8.
    const QString wide = QString(200, QLatin1Char('a')) + QString(100, QChar(0x6E29));
    Sql(QStringLiteral("INSERT INTO adminoperater(receiveTime,description)VALUES('%1','%2')")
            .arg(Text(entry.tTime + 1), wide));

    Prompt_Info got[2];
    SysInfo lines[2];
    lines[0].pInfo = &got[0];
    lines[1].pInfo = &got[1];
    // With both fields filled beforehand, a missing terminator or an unwritten field shows up as
    // "#" characters in the result.
    std::memset(lines[0].szInfo, '#', sizeof lines[0].szInfo);
    std::memset(lines[1].szInfo, '#', sizeof lines[1].szInfo);
    ASSERT_EQ(m_log->QueryOperInfo(QString(), entry.tTime, entry.tTime + 2, lines, 2), 2);
    for (int i = 0; i < 2; ++i) {
        const QByteArray text(lines[i].szInfo);
        // The time tells the two rows apart, whatever order they come in.
        if (got[i].tTime == entry.tTime) {
            EXPECT_EQ(text, QByteArray(255, 'x'));
        } else {
            // After the 200 letters 55 bytes are left of the 255. They hold 18 whole characters
            // (54 bytes), so the text is 254 bytes long; a 19th character would need 257.
            EXPECT_EQ(text.size(), 200 + 18 * 3);
            EXPECT_TRUE(wide.toUtf8().startsWith(text));
        }
    }
}

TEST(LogDbNames, SafeUserNames)
{
    // The name becomes part of a table name. Letters of any script, digits, inner blanks, "-", "."
    // and "_" pass in these rows, while quotes, separators, control characters, a leading dot and
    // blanks at either end do not. The prefix "sqlite_" is reserved by SQLite in either case.
    const struct { const char *name; bool safe; } cases[] = {
        {"admin", true},
        {"Operator 2", true},
        {"night-shift.lead_1", true},
        {"\xE5\xBC\xA0\xE4\xB8\x89", true},
        {"\xC3\x96laf", true},
        {"", false},
        {"o'brien", false},
        {"a\"b", false},
        {"x; DROP TABLE adminalarm", false},
        {"a/b", false},
        {"a\tb", false},
        {".hidden", false},
        {" lead", false},
        {"trail ", false},
        {"sqlite_master", false},
        {"SQLITE_x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLogWriteSearch::IsSafeUserName(QString::fromUtf8(c.name)), c.safe) << c.name;
    // The limit of 255 counts UTF-8 bytes and not characters: 128 letters of two bytes each are
    // already too long.
    EXPECT_TRUE(CLogWriteSearch::IsSafeUserName(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(CLogWriteSearch::IsSafeUserName(QString(256, QLatin1Char('a'))));
    EXPECT_FALSE(CLogWriteSearch::IsSafeUserName(QString(128, QChar(0x00D6)))) << "256 UTF-8 bytes";
}

TEST_F(LogDb, UnsafeUserNameRunsNoStatement)
{
    // SetUp() has made the tables of "admin" by now. They serve as the witness: the last line
    // checks that they are all still there.
    m_log->SetUserName("x\"alarm; DROP TABLE adminalarm; --");
    Prompt_Info rows[2];
    SysInfo lines[2];
    __QueryLogParam param;
    param.tEnd = LocalSecs(2030, 1, 1);
    EXPECT_FALSE(m_log->CreateAllTable());
    EXPECT_FALSE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, 1000)));
    EXPECT_FALSE(m_log->DelAlarmInfo(1));
    EXPECT_EQ(m_log->QueryAlarmInfo(param, rows), -1);
    EXPECT_EQ(m_log->QueryOperInfo(QString(), 0, param.tEnd, lines, 2), -1);
    // This call takes a name of its own, so it needs its own check, apart from the name set above.
    EXPECT_FALSE(m_log->DelUserTable("admin\"; DROP TABLE adminoperater; --"));
    EXPECT_EQ(m_log->PurgeIfDue(LocalSecs(2024, 1, 1)), CLogWriteSearch::PurgeResult::Failed);
    EXPECT_EQ(Tables(), (QStringList{"adminalarm", "adminoperater", "sqlite_sequence"}));
}

TEST_F(LogDb, EachUserHasTablesOfHisOwn)
{
    const qint64 t = LocalSecs(2024, 7, 1, 12);
    Prompt_Info entry;
    entry.tTime = t;
    ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entry, "by admin")));

    m_log->SetUserName("operator");
    // Setting a user does not create the tables; until CreateAllTable() runs, inserting fails.
    EXPECT_FALSE(m_log->InsertOpertInfo(Line(&entry, "no table yet")));
    ASSERT_TRUE(m_log->CreateAllTable());
    ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entry, "by operator")));

    // An empty name stands for the user who is set, here "operator". Another name reads that
    // user's tables without changing the user, and "Admin" finds the tables of "admin".
    const struct { const char *user; const char *text; } cases[] = {
        {"", "by operator"},
        {"operator", "by operator"},
        {"admin", "by admin"},
        {"Admin", "by admin"},
    };
    for (const auto &c : cases) {
        SysInfo lines[4];
        ASSERT_EQ(m_log->QueryOperInfo(c.user, t, t + 1, lines, 4), 1) << c.user;
        EXPECT_STREQ(lines[0].szInfo, c.text) << c.user;
    }

    // The user list keeps names as typed; the tables follow the login's lower case.
    EXPECT_TRUE(m_log->DelUserTable("Operator"));
    // The tables of "admin" must survive the removal of the other user's.
    EXPECT_EQ(Tables(), (QStringList{"adminalarm", "adminoperater", "sqlite_sequence"}));
    EXPECT_FALSE(m_log->InsertOpertInfo(Line(&entry, "dropped")));
    EXPECT_FALSE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, t)));
    ASSERT_TRUE(m_log->CreateAllTable());
    EXPECT_TRUE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, t)));

    m_log->SetUserName(QString::fromUtf8("\xC3\xB6laf"));
    ASSERT_TRUE(m_log->CreateAllTable());
    // Two tables each for admin, operator and the new user, plus sqlite_sequence, make 7.
    EXPECT_EQ(Tables().size(), 7);
    // The capital letter lies outside ASCII. SQLite by itself folds only ASCII letters, so the
    // lower case has to be made before the name reaches it.
    EXPECT_TRUE(m_log->DelUserTable(QString::fromUtf8("\xC3\x96laf")));
    EXPECT_EQ(Tables().size(), 5);
}

TEST_F(LogDb, DeletesOnlyTheRowsAsked)
{
    const qint64 t = LocalSecs(2024, 8, 1);
    for (const Prompt_Info &p : {Alarm(1, 0, 1, t), Alarm(1, 1, 1, t), Alarm(2, 0, 1, t), Alarm(3, 0, 1, t),
                                 Alarm(3, 0, 1, t + 1)})
        ASSERT_TRUE(m_log->InsertAlarmInfo(p));
    Prompt_Info e1, e2;
    e1.tTime = t;
    e2.tTime = t + 60;
    ASSERT_TRUE(m_log->InsertOpertInfo(Line(&e1, "one")));
    ASSERT_TRUE(m_log->InsertOpertInfo(Line(&e2, "two")));

    // A device number alone removes the alarms of all its channels, here both of device 1.
    EXPECT_TRUE(m_log->DelAlarmInfo(1));
    EXPECT_EQ(Sql("SELECT devID,channelNo FROM adminalarm ORDER BY id"), "2|0\n3|0\n3|0");
    // Given a whole alarm, the time counts as well: of two alarms that differ by one second, the
    // earlier one stays.
    EXPECT_TRUE(m_log->DelAlarmInfo(Alarm(3, 0, 1, t + 1)));
    // arg() replaces both places marked %1, since the two remaining rows have the same time.
    EXPECT_EQ(Sql("SELECT devID,receiveTime FROM adminalarm ORDER BY id"),
              QStringLiteral("2|%1\n3|%1").arg(Text(t)));
    EXPECT_TRUE(m_log->DelOpertInfo(t + 60));
    EXPECT_EQ(Sql("SELECT description FROM adminoperater"), "one");
}

TEST_F(LogDb, PurgeKeepsTheRetentionDays)
{
    // Zero or a negative number of days falls back to 10, for either log. The two limits work
    // separately: in the first row alarms stay 3 days and operations 5.
    const struct { int alarmDays, operDays, alarmKept, operKept; } cases[] = {
        {3, 5, 3, 5},
        {0, 0, 10, 10},     // a missing key or 0
        {-4, 365, 10, 365},
    };
    const qint64 base = LocalSecs(2024, 9, 1, 15, 30);
    qint64 now = base;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.alarmDays << "/" << c.operDays);
        // The rows kept in the round before would otherwise appear in this round's lists.
        Sql("DELETE FROM adminalarm; DELETE FROM adminoperater;");
        m_log->SetRetentionDays(c.alarmDays, c.operDays);
        const QDateTime local = QDateTime::fromSecsSinceEpoch(now);
        // Counts calendar days back in local time and not multiples of 86400 seconds, so the
        // cut-off keeps its wall-clock time across a clock change.
        const qint64 alarmCut = local.addDays(-c.alarmKept).toSecsSinceEpoch();
        const qint64 operCut = local.addDays(-c.operKept).toSecsSinceEpoch();
        // A row exactly at the cut-off goes; one a second later stays.
        for (qint64 t : {alarmCut - 86400 * 30, alarmCut, alarmCut + 1, now})
            ASSERT_TRUE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, t)));
        Prompt_Info entries[4];
        int i = 0;
        for (qint64 t : {operCut - 1, operCut, operCut + 1, now}) {
            entries[i].tTime = t;
            // The index moves on after the address is taken, so each line points to the entry
            // whose time was just set.
            ASSERT_TRUE(m_log->InsertOpertInfo(Line(&entries[i++], "line")));
        }
        EXPECT_EQ(m_log->PurgeIfDue(now), CLogWriteSearch::PurgeResult::Purged);
        EXPECT_EQ(m_log->LastPurgeTime(), now);
        EXPECT_EQ(Sql("SELECT receiveTime FROM adminalarm ORDER BY receiveTime"),
                  Text(alarmCut + 1) + "\n" + Text(now));
        EXPECT_EQ(Sql("SELECT receiveTime FROM adminoperater ORDER BY receiveTime"),
                  Text(operCut + 1) + "\n" + Text(now));
        // One second more than a day, because a purge exactly 86400 seconds after the last one is
        // not yet due.
        now += 86401;
    }
}

// The purge deletes in batches in time order, while the rows' ids follow
// the order they were written in, which a clock set back makes another: it
// leaves exactly the rows after the cut-off, also where a batch is all of
// one time (the first one here).
TEST_F(LogDb, PurgeLeavesExactlyTheRowsAfterTheCutInAnyWriteOrder)
{
    const qint64 now = LocalSecs(2024, 10, 1, 12);
    m_log->SetRetentionDays(10, 10);
    const qint64 cut = QDateTime::fromSecsSinceEpoch(now).addDays(-10).toSecsSinceEpoch();
    // 2500 rows of a single second, the oldest of all. Deleting up to a given time cannot split
    // them, which is the case of a batch all of one time.
    std::vector<qint64> times(2500, cut - 5000);
    for (int k = 0; k < 2000; ++k)
        times.push_back(cut - 4000 + k);
    // Three rows share each second, so the end of a batch can fall between rows of equal time.
    for (int k = 0; k < 300; ++k)
        times.push_back(cut - 1000 + k / 3);
    const int kept = 205;
    // Of these 210 rows, 5 lie at the cut-off and go. 5 lie one second after it and 200 more at
    // cut + 10 to cut + 209, which makes the 205 that are kept.
    for (int k = 0; k < kept + 5; ++k)
        times.push_back(k < 5 ? cut : k < 10 ? cut + 1 : cut + k);
    // After shuffling, the ids given on insertion no longer follow the times. A purge that took a
    // range of ids for a range of times would delete wrong rows here.
    std::shuffle(times.begin(), times.end(), std::mt19937(11));
    QByteArray sql = "INSERT INTO adminoperater(receiveTime,description) VALUES";
    for (size_t i = 0; i < times.size(); ++i)
        sql += (i ? ",('" : "('") + Text(times[i]).toUtf8() + "','line')";
    // An ASSERT inside the helper ends the helper alone; the macro carries the failure over, so
    // the test stops before it purges an empty table.
    ASSERT_NO_FATAL_FAILURE(SqliteScript(m_tmp.path(), Db(), sql + ";"));

    EXPECT_EQ(m_log->PurgeIfDue(now), CLogWriteSearch::PurgeResult::Purged);
    // The count shows that no row too many was deleted, the smallest time that none at or before
    // the cut-off was left.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*),min(receiveTime) FROM adminoperater")).toStdString(),
              QStringLiteral("%1|%2").arg(kept).arg(Text(cut + 1)).toStdString());
}

TEST_F(LogDb, PurgeRunsOncePerDayAndRetriesFailures)
{
    const qint64 now = LocalSecs(2024, 10, 1, 8);
    // Without the tables the purge has nothing to delete from and fails.
    m_log->DelUserTable("admin");
    EXPECT_EQ(m_log->PurgeIfDue(now), CLogWriteSearch::PurgeResult::Failed);
    EXPECT_EQ(m_log->LastPurgeTime(), 0) << "a failed purge is not recorded";
    ASSERT_TRUE(m_log->CreateAllTable());
    // Only 9 seconds later: had the failed attempt been recorded as a purge, this one would not be
    // due.
    EXPECT_EQ(m_log->PurgeIfDue(now + 9), CLogWriteSearch::PurgeResult::Purged);

    // Each step depends on the time recorded by the steps before. Exactly one day is not enough,
    // one second more is. A time before the last purge is due at once, and counting starts anew
    // from there, so an hour later nothing is due.
    const struct { qint64 at; CLogWriteSearch::PurgeResult result; } steps[] = {
        {now + 9 + 86400, CLogWriteSearch::PurgeResult::NotDue},
        {now + 9 + 86401, CLogWriteSearch::PurgeResult::Purged},
        {now, CLogWriteSearch::PurgeResult::Purged},  // clock set back
        {now + 3600, CLogWriteSearch::PurgeResult::NotDue},
    };
    for (const auto &s : steps)
        EXPECT_EQ(m_log->PurgeIfDue(s.at), s.result) << s.at - now;
}

TEST_F(LogDb, PurgeThreadPurgesAtItsFirstCheck)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, now - 20 * 86400)));
    ASSERT_TRUE(m_log->InsertAlarmInfo(Alarm(1, 0, 0, now)));

    // The fixture's thread waits with an interval of 24 hours. The short interval is set before
    // opening again, so that the newly started thread works with it.
    m_log->SetPurgeCheckInterval(std::chrono::milliseconds(20));
    ASSERT_TRUE(m_log->InitSqlDataBase()) << "opening starts the purge thread";
    // Waits at most 500 * 10 ms, five seconds, and goes on at once when a purge is recorded; if
    // none is, the check of the time below fails.
    for (int i = 0; i < 500 && m_log->LastPurgeTime() == 0; ++i)
        QThread::msleep(10);
    m_log->StopRemoveFileThread();
    EXPECT_GE(m_log->LastPurgeTime(), now);
    // The alarm of 20 days ago is gone and the one of now remains.
    EXPECT_EQ(Sql("SELECT count(*) FROM adminalarm"), "1");
}

// Holds a statement of the purge in the middle of its batch until its
// connection is interrupted: every SQLite connection opened while it lives
// gets the function purge_hold(), which a trigger calls on the delete of one
// row. It holds once.
class PurgeHold
{
public:
    PurgeHold()
    {
        // Set before the registration, because from then on any connection opened in the process
        // may lead to Hold(), which reads it. The destructor goes the opposite way.
        s_current = this;
        // Applies to the whole process but not to the sqlite3 tool, which runs in a process of its
        // own. Connections already open do not get the function.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PurgeHold::Register));
    }
    ~PurgeHold()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&PurgeHold::Register));
        s_current = nullptr;
    }
    PurgeHold(const PurgeHold &) = delete;
    PurgeHold &operator=(const PurgeHold &) = delete;

    bool WaitHeld()
    {
        // False after 60 seconds without a hold, so a purge that does not reach the row fails the
        // test and does not block it.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::seconds(60), [this] { return m_held; });
    }
    bool Interrupted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_interrupted;
    }

private:
    static int Register(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        return sqlite3_create_function(db, "purge_hold", 0, SQLITE_UTF8, nullptr, &PurgeHold::Hold, nullptr, nullptr);
    }
    static void Hold(sqlite3_context *context, int, sqlite3_value **)
    {
        PurgeHold *self = s_current;
        {
            // The lock covers the flag alone. It must be free again before the wait below, as
            // WaitHeld() needs it to see that the row was reached.
            std::lock_guard<std::mutex> lock(self->m_mutex);
            if (self->m_held)
                return;
            self->m_held = true;
        }
        self->m_wake.notify_all();
        // This SQLite has no sqlite3_is_interrupted(); a statement begun on
        // a connection interrupted while another of its statements runs
        // fails as interrupted. The give-up only turns a stop that never
        // interrupts into a failure rather than a hang.
        sqlite3 *db = sqlite3_context_db_handle(context);
        const QDeadlineTimer giveUp(60000);
        // Runs on the purge's own connection, inside its delete statement, so the answer changes
        // when that connection is interrupted. The test thread takes no part in this.
        while (sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr) != SQLITE_INTERRUPT) {
            if (giveUp.hasExpired())
                return;
            QThread::msleep(2);
        }
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_interrupted = true;
    }

    // SQLite calls Register() and Hold() as plain functions, and no object is passed to them, so
    // they find it here. Hence one PurgeHold may live at a time.
    static std::atomic<PurgeHold *> s_current;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    bool m_interrupted = false;
};
std::atomic<PurgeHold *> PurgeHold::s_current{nullptr};

// A stop ends the purge it finds under way, whether its statement waits for
// another writer's lock or it is in a batch of many rows, and returns only
// once the thread has ended: nothing of the purge (its connection, its
// statements) is left running after it. The batches done before the stop
// stay done, the one under way is undone whole. The next start purges what
// is left.
TEST_F(LogDb, AStopEndsThePurgeUnderWayBeforeItReturns)
{
    const auto waitFor = [](const std::function<bool()> &done) {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QThread::msleep(5);
        // Asks once more after the deadline, so a condition that came true during the last sleep
        // still counts.
        return done();
    };
    const auto purgeConnections = [] {
        // A connection stays listed until it is removed by name, so an empty result means that the
        // purge has closed up after itself.
        return QSqlDatabase::connectionNames().filter(QStringLiteral("ProcessInfo.purge"));
    };
    // One row is enough when the purge waits for the lock. The second case needs far more rows
    // than one batch takes, so that some batches are done before the held one.
    const struct {
        const char *name;
        int oldRows;
        bool heldUp;
    } cases[] = {
        {"held up by another writer", 1, true},
        {"in a batch of many rows", 200000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A log that has not purged yet: its first check purges.
        m_log = std::make_unique<CLogWriteSearch>();
        // The tables made in SetUp() are still in the file, so this object only needs the user's
        // name, and its last purge time starts at 0.
        m_log->SetUserName(QStringLiteral("admin"));
        m_log->SetPurgeCheckInterval(std::chrono::milliseconds(10));
        Sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO adminoperater(receiveTime,description) "
                           "SELECT '2001-01-01 00:00:00','old' FROM n")
                .arg(c.oldRows));
        // The batch that reaches the middle row holds there until the stop;
        // the purge deletes in the order of the rows.
        PurgeHold hold;
        // The hold must exist before InitSqlDataBase() below, since a connection gets purge_hold()
        // when it is opened.
        if (!c.heldUp) {
            // The row of the first case had id 1, and AUTOINCREMENT does not use an id twice, so
            // these rows have ids 2 to 200001. Row 100000 is therefore still close to the middle.
            Sql(QStringLiteral("CREATE TRIGGER hold AFTER DELETE ON adminoperater WHEN old.id=%1 "
                               "BEGIN SELECT purge_hold(); END")
                    .arg(c.oldRows / 2));
        }
        const QString blockerName = QStringLiteral("blocker");
        {
            // The inner block ends the life of the connection object and its query. Qt requires
            // that before removeDatabase().
            QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), blockerName);
            blocker.setDatabaseName(Db());
            ASSERT_TRUE(blocker.open());
            QSqlQuery query(blocker);
            // Sees what has been committed, not the deletes of the batch under way. finish()
            // releases the read, so that it does not stand in the way of the purge; -1 marks a
            // failed read.
            const auto rows = [&query] {
                const bool read = query.exec(QStringLiteral("SELECT count(*) FROM adminoperater")) && query.next();
                const int n = read ? query.value(0).toInt() : -1;
                query.finish();
                return n;
            };
            if (c.heldUp) {
                // Takes the write lock at once, although nothing is written, so the purge has to
                // wait at its first delete.
                ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            }

            ASSERT_TRUE(m_log->InitSqlDataBase());
            // The stop must meet a purge that has begun; stopping earlier would pass without
            // testing anything.
            EXPECT_TRUE(waitFor([&] { return m_log->PurgesBegun() > 0; })) << "the purge never began";
            int rowsAtStop = -1;
            if (!c.heldUp) {
                ASSERT_TRUE(hold.WaitHeld()) << "no batch reached the middle row";
                // Taken while the batch is held, so the number is stable: batches already done are
                // missing from it, and the rows of the held one are still counted.
                rowsAtStop = rows();
                EXPECT_LT(rowsAtStop, c.oldRows) << "no batch was done before the one under way";
            }
            m_log->StopRemoveFileThread();
            EXPECT_EQ(purgeConnections(), QStringList()) << "the purge still runs after its stop";
            EXPECT_EQ(m_log->LastPurgeTime(), 0) << "a purge ended by a stop counts as done";
            if (c.heldUp) {
                // Gives the write lock back only after the stop has returned, which shows that the
                // stop did not need the other writer to finish.
                EXPECT_TRUE(query.exec(QStringLiteral("ROLLBACK")));
            } else {
                EXPECT_TRUE(hold.Interrupted()) << "the stop did not interrupt the batch under way";
                // The same number as before the stop means both that the held batch was rolled
                // back and that no later one was committed.
                EXPECT_EQ(rows(), rowsAtStop) << "the batch under way was not undone, or another began";
            }
            query.finish();
            blocker.close();
        }
        QSqlDatabase::removeDatabase(blockerName);
        if (!c.heldUp)
            Sql(QStringLiteral("DROP TRIGGER hold"));

        // Opening again starts a new thread. With the blocker and the trigger gone it can run to
        // its end and delete what the stopped purge left.
        ASSERT_TRUE(m_log->InitSqlDataBase());
        EXPECT_TRUE(waitFor([this] { return m_log->LastPurgeTime() != 0; }));
        m_log->StopRemoveFileThread();
        EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM adminoperater")), QStringLiteral("0"));
    }
}

TEST_F(LogDb, PurgeOnAnotherThreadWhileTheLogIsWritten)
{
    const qint64 now = LocalSecs(2024, 11, 1);
    std::atomic<int> purged{0};
    std::thread purger([&] {
        // Each round lies 86401 seconds after the one before, so all 40 are due and each of them
        // has to succeed.
        for (int i = 0; i < 40; ++i)
            purged += m_log->PurgeIfDue(now + i * 86401) == CLogWriteSearch::PurgeResult::Purged ? 1 : 0;
    });
    int inserted = 0;
    // These alarms are dated after the last purge time used, now + 39 * 86401, so no purge may
    // take them. All 400 inserts must succeed although the other thread writes to the same file.
    for (int i = 0; i < 400; ++i)
        inserted += m_log->InsertAlarmInfo(Alarm(1, i % 8, 1, now + 40 * 86401)) ? 1 : 0;
    // The numbers are compared after the thread has ended; before that, the count of purges could
    // still grow.
    purger.join();
    EXPECT_EQ(inserted, 400);
    EXPECT_EQ(purged, 40);
    EXPECT_EQ(Sql("SELECT count(*) FROM adminalarm"), "400");
}

TEST(LogDbFile, UnusableDatabaseIsReported)
{
    // In the first case the folder for the file is missing. In the second the file exists, but its
    // 4096 equal bytes do not begin with the header of an SQLite database.
    const struct { const char *name; bool userDir; QByteArray content; } cases[] = {
        {"no User folder", false, {}},
        {"not a database", true, QByteArray(4096, '\x5a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath("bin");
        const QString db = tmp.path() + "/User/ProcessInfo.db";
        if (c.userDir) {
            QDir(tmp.path()).mkpath("User");
            QFile f(db);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        {
            // The inner block destroys the log before the file is looked at again, so anything
            // written on closing would be noticed too.
            ScopedAppDir appDir(tmp.path() + "/bin");
            CLogWriteSearch log;
            log.SetUserName("admin");
            EXPECT_FALSE(log.InitSqlDataBase());
            EXPECT_FALSE(log.CreateAllTable());
            // After a failed opening, each call has to report its own failure through its usual
            // result: false, -1 or Failed.
            EXPECT_FALSE(log.InsertAlarmInfo(Alarm(1, 0, 0, 1000)));
            Prompt_Info rows[2];
            __QueryLogParam param;
            EXPECT_EQ(log.QueryAlarmInfo(param, rows), -1);
            EXPECT_EQ(log.PurgeIfDue(LocalSecs(2024, 1, 1)), CLogWriteSearch::PurgeResult::Failed);
        }
        if (c.userDir) {
            QFile f(db);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content) << "the file is left as it was";
        } else {
            // A failed opening must not leave a new database behind.
            EXPECT_FALSE(QFileInfo::exists(db));
        }
    }
}

} // namespace
