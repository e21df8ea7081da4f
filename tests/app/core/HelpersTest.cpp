/*
 * Tests small helpers with little in common: time conversions, disk and path functions, backup
 * command texts and the geometry of the direction pad. Where an independent tool exists, results
 * are compared with it at run time: Python for local times, findmnt and df for volumes. Elsewhere
 * the expected values stand in tables. The time tests switch the zone of the whole process through
 * ScopedZone, so each one sets the zone before its first conversion.
 */
#include "AppPaths.h"
#include "BackupCommand.h"
#include "CalendarTime.h"
#include "DiskPaths.h"
#include "NetTime.h"
#include "PtzPadGeometry.h"
#include "ReferenceTool.h"
#include "ScopedZone.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

const char *const kZone = kCentralEuropeZone;

YWNET_TIME Time(int y, int mo, int d, int h, int mi, int s)
{
    YWNET_TIME t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

// Unpadded numbers with single spaces, the way Python's print writes them, so records and script
// output compare as text: "2024 3 31 2 30 0".
QByteArray Fields(const YWNET_TIME &t)
{
    return QByteArray::number(t.year) + ' ' + QByteArray::number(t.month) + ' ' + QByteArray::number(t.day) +
        ' ' + QByteArray::number(t.hour) + ' ' + QByteArray::number(t.minute) + ' ' +
        QByteArray::number(t.second);
}

} // namespace

// Local times around both clock changes of 2024 and other dates, against
// Python's time module in the same zone: seconds of a local time (mktime),
// local time of seconds (localtime) and one day later.
TEST(NetTime, AgreesWithPythonsTimeModuleAcrossClockChanges)
{
    ScopedZone zone(kZone);
    const YWNET_TIME times[] = {
        Time(2014, 12, 31, 23, 30, 0), Time(2024, 3, 31, 1, 59, 59), Time(2024, 3, 31, 2, 30, 0),
        Time(2024, 3, 31, 3, 0, 0),    Time(2024, 3, 30, 2, 30, 0),  Time(2024, 10, 27, 1, 30, 0),
        Time(2024, 10, 27, 2, 30, 0),  Time(2024, 10, 27, 3, 0, 0),  Time(2024, 10, 26, 2, 30, 0),
        Time(1970, 1, 1, 1, 0, 0),     Time(2000, 2, 29, 12, 0, 0),  Time(2038, 1, 19, 4, 14, 8),
        Time(2106, 2, 7, 6, 28, 14),
    };
    QByteArray input;
    for (const YWNET_TIME &t : times)
        input += Fields(t) + '\n';
    // The final -1 leaves it to the C library whether summer time applies. A day later means 86400
    // seconds, not the same clock time: 30 March 02:30 becomes 31 March 03:30, as the clocks go
    // forward in between.
    const char *script = "import sys, time\n"
                         "for line in sys.stdin.read().strip().split('\\n'):\n"
                         "    y, mo, d, h, mi, s = map(int, line.split())\n"
                         "    t = int(time.mktime((y, mo, d, h, mi, s, 0, 0, -1)))\n"
                         "    a = time.localtime(t)[:6]\n"
                         "    n = time.localtime(t + 86400)[:6]\n"
                         "    print(t, *a, *n)\n";
    // One Python process answers all rows through its standard input. It gets the zone in its own
    // environment, to match the one set above.
    const auto reference =
        RunReference(PythonInterpreter(), {QStringLiteral("-c"), QString::fromLatin1(script)}, input,
                     {QStringLiteral("TZ=") + QLatin1String(kZone)});
    ASSERT_TRUE(reference) << "python3 is needed as the reference";
    const QList<QByteArray> lines = reference->trimmed().split('\n');
    ASSERT_EQ(lines.size(), int(std::size(times)));
    for (size_t i = 0; i < std::size(times); ++i) {
        const QList<QByteArray> v = lines[int(i)].split(' ');
        // Thirteen columns: the seconds in 0, the local time in 1 to 6, the next day in 7 to 12.
        ASSERT_EQ(v.size(), 13);
        const uint32_t seconds = NetTimeToLong(times[i]);
        EXPECT_EQ(seconds, v[0].toUInt()) << Fields(times[i]).constData();
        YWNET_TIME local;
        LongToNetTime(local, seconds);
        EXPECT_EQ(Fields(local), v.mid(1, 6).join(' ')) << Fields(times[i]).constData();
        YWNET_TIME next;
        // The next day must still lie below the invalid marker. Subtracting on the right avoids a
        // 32-bit sum that could wrap round to a small number. Only the row of 2106 takes the other
        // branch, where GetNextDay has to refuse.
        if (seconds <= kNetTimeInvalid - 1 - 86400) {
            ASSERT_EQ(GetNextDay(times[i], next), 0);
            EXPECT_EQ(Fields(next), v.mid(7, 6).join(' ')) << Fields(times[i]).constData();
        } else {
            EXPECT_EQ(GetNextDay(times[i], next), -1);
        }
    }
}

std::string Text(const CalendarTime &t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Both readings of calendar fields on either side of the 2024 clock changes
// of kZone (values from Python's time.mktime and calendar.timegm there). The
// local reading follows the wall clock: a skipped time lands after the jump,
// a repeated one on its first, summer-time pass. The UTC reading has no
// jumps, whatever TZ says.
TEST(CalendarTime, LocalAndUtcAcrossClockChanges)
{
    ScopedZone zone(kZone);
    struct Row {
        CalendarTime fields;
        int64_t local;
        const char *localBack; // the local time of `local`
        int64_t utc;
        const char *utcBack; // the UTC time of `utc`
    };
    // The gap between the two seconds columns is the zone's offset. The skipped 02:30 in March is
    // read with the winter offset, 1711852200 - 1711848600 = 3600, and so comes back as 03:30. The
    // repeated 02:30 in October has 1729996200 - 1729989000 = 7200, the summer offset. Hour 24 is
    // accepted and rolls over to midnight of the next day.
    const Row rows[] = {
        {{2024, 3, 31, 1, 59, 59}, 1711846799, "2024-03-31 01:59:59", 1711850399, "2024-03-31 01:59:59"},
        {{2024, 3, 31, 2, 30, 0}, 1711848600, "2024-03-31 03:30:00", 1711852200, "2024-03-31 02:30:00"},
        {{2024, 3, 31, 3, 0, 0}, 1711846800, "2024-03-31 03:00:00", 1711854000, "2024-03-31 03:00:00"},
        {{2024, 10, 27, 1, 59, 59}, 1729987199, "2024-10-27 01:59:59", 1729994399, "2024-10-27 01:59:59"},
        {{2024, 10, 27, 2, 30, 0}, 1729989000, "2024-10-27 02:30:00", 1729996200, "2024-10-27 02:30:00"},
        {{2024, 10, 27, 3, 0, 0}, 1729994400, "2024-10-27 03:00:00", 1729998000, "2024-10-27 03:00:00"},
        {{2024, 2, 29, 12, 0, 0}, 1709204400, "2024-02-29 12:00:00", 1709208000, "2024-02-29 12:00:00"},
        {{2024, 3, 31, 24, 0, 0}, 1711922400, "2024-04-01 00:00:00", 1711929600, "2024-04-01 00:00:00"},
        {{1970, 1, 1, 0, 0, 0}, -3600, "1970-01-01 00:00:00", 0, "1970-01-01 00:00:00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(Text(row.fields));
        EXPECT_EQ(LocalCalendarSeconds(row.fields), std::optional<int64_t>(row.local));
        const std::optional<CalendarTime> local = LocalCalendarTime(row.local);
        ASSERT_TRUE(local);
        EXPECT_EQ(Text(*local), row.localBack);
        EXPECT_EQ(UtcCalendarSeconds(row.fields), std::optional<int64_t>(row.utc));
        const std::optional<CalendarTime> utc = UtcCalendarTime(row.utc);
        ASSERT_TRUE(utc);
        EXPECT_EQ(Text(*utc), row.utcBack);
    }
    // Seconds on either side of each jump, read back both ways.
    const struct {
        int64_t seconds;
        const char *local;
        const char *utc;
    } instants[] = {
        {1711846799, "2024-03-31 01:59:59", "2024-03-31 00:59:59"},
        {1711846800, "2024-03-31 03:00:00", "2024-03-31 01:00:00"},
        {1729990799, "2024-10-27 02:59:59", "2024-10-27 00:59:59"},
        {1729990800, "2024-10-27 02:00:00", "2024-10-27 01:00:00"},
        {-1, "1970-01-01 00:59:59", "1969-12-31 23:59:59"},
    };
    // In March one second takes the local time from 01:59:59 to 03:00:00; in October one second
    // takes it back from 02:59:59 to 02:00:00. Every instant thus has one local text, though a
    // local text may belong to two instants.
    for (const auto &instant : instants) {
        SCOPED_TRACE(instant.seconds);
        // An empty result becomes an all-zero time, which fails the comparison instead of being
        // dereferenced.
        EXPECT_EQ(Text(LocalCalendarTime(instant.seconds).value_or(CalendarTime{})), instant.local);
        EXPECT_EQ(Text(UtcCalendarTime(instant.seconds).value_or(CalendarTime{})), instant.utc);
    }
    // 1969-12-31 23:59:59 UTC is -1, the C library's failure value, yet valid.
    EXPECT_EQ(UtcCalendarSeconds(CalendarTime{1969, 12, 31, 23, 59, 59}), std::optional<int64_t>(-1));
    // The zone is one hour ahead in January 1970, so 00:59:59 there is the same instant, -1.
    EXPECT_EQ(LocalCalendarSeconds(CalendarTime{1970, 1, 1, 0, 59, 59}), std::optional<int64_t>(-1));
}

// Any 32-bit field may come from a device or a file: a year or month below
// what the C library's fields hold, and an instant whose year is above it, are
// none.
TEST(CalendarTime, FieldsBeyondTheCLibrarysAreNone)
{
    const int lowest = std::numeric_limits<int>::min();
    // The C library counts years from 1900 and months from 0. The lowest int plus 1899, less 1900,
    // is one below the lowest int, so this is the nearest year that cannot be held; the lowest
    // month fails in the same way when 1 is taken off.
    for (const CalendarTime &fields : {CalendarTime{lowest, 1, 1, 0, 0, 0}, CalendarTime{lowest + 1899, 1, 1, 0, 0, 0},
                                       CalendarTime{2024, lowest, 1, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(fields.year) + "-" + std::to_string(fields.month));
        EXPECT_EQ(UtcCalendarSeconds(fields), std::nullopt);
        EXPECT_EQ(LocalCalendarSeconds(fields), std::nullopt);
    }
    // The C library's own bound: a year of the largest int less 100, 1900 on.
    std::tm far{};
    // This stands for the year max + 1800: it fits the C library's field, but not an int that
    // holds the full year.
    far.tm_year = std::numeric_limits<int>::max() - 100;
    // Days count from 1; a 0 would mean the last day of the month before.
    far.tm_mday = 1;
    const std::time_t seconds = timegm(&far);
    // Makes sure the instant itself exists, so that the empty results below come from the year and
    // not from a failed timegm.
    ASSERT_NE(seconds, std::time_t(-1));
    EXPECT_EQ(UtcCalendarTime(seconds), std::nullopt);
    EXPECT_EQ(LocalCalendarTime(seconds), std::nullopt);
    // The last year that fits is still read.
    far = std::tm{};
    // Adding 1900 gives exactly the largest int. Month 11 is December, so this is the last day of
    // the last year that can be read.
    far.tm_year = std::numeric_limits<int>::max() - 1900;
    far.tm_mon = 11;
    far.tm_mday = 31;
    const std::optional<CalendarTime> last = UtcCalendarTime(timegm(&far));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->year, std::numeric_limits<int>::max());
}

// The zone is the process's TZ of the moment: the same fields read in
// another zone are another instant, and UTC readings stay.
TEST(CalendarTime, FollowsTheZoneOfTheMoment)
{
    const CalendarTime noon{2024, 7, 1, 12, 0, 0};
    std::optional<int64_t> inZone;
    {
        // The block ends this zone before the next one is set, so the two never overlap.
        ScopedZone zone(kZone);
        inZone = LocalCalendarSeconds(noon);
    }
    ScopedZone zone("UTC0");
    // In July the zone is two hours ahead of UTC, so its noon comes 7200 seconds earlier:
    // 1719835200 - 7200 = 1719828000.
    EXPECT_EQ(inZone, std::optional<int64_t>(1719828000));
    EXPECT_EQ(LocalCalendarSeconds(noon), std::optional<int64_t>(1719835200));
    EXPECT_EQ(UtcCalendarSeconds(noon), std::optional<int64_t>(1719835200));
}

TEST(NetTime, InvalidRecordsAndRanges)
{
    ScopedZone zone("UTC0");
    // Unlike the calendar functions above, these refuse fields out of range, such as hour 24 or 30
    // February, rather than carry them over. The dates of 1969 and 2106 are well formed but fall
    // outside the unsigned 32-bit range: one is -1, the other 4294967296.
    const YWNET_TIME invalid[] = {
        Time(2024, 13, 1, 0, 0, 0),     Time(2024, 2, 30, 0, 0, 0),  Time(2023, 2, 29, 0, 0, 0),
        Time(2024, 1, 1, 24, 0, 0),     Time(2024, 1, 1, 0, 60, 0),  Time(2024, 1, 1, 0, 0, 60),
        Time(1969, 12, 31, 23, 59, 59), Time(2106, 2, 7, 6, 28, 16), Time(0, 0, 0, 0, 0, 0),
    };
    for (const YWNET_TIME &t : invalid) {
        EXPECT_EQ(NetTimeToLong(t), kNetTimeInvalid) << Fields(t).constData();
        // Recognisable contents, to show that a refused call leaves the output as it was.
        YWNET_TIME out = Time(1, 2, 3, 4, 5, 6);
        EXPECT_EQ(GetNextDay(t, out), -1) << Fields(t).constData();
        EXPECT_EQ(out.year, 1);
    }
    EXPECT_EQ(NetTimeToLong(Time(1970, 1, 1, 0, 0, 0)), 0u);
    EXPECT_EQ(NetTimeToLong(Time(2106, 2, 7, 6, 28, 14)), 4294967294u);
    YWNET_TIME next;
    ASSERT_EQ(GetNextDay(Time(2014, 12, 31, 23, 30, 0), next), 0);
    EXPECT_EQ(Fields(next), QByteArray("2015 1 1 23 30 0"));
}

// The volume of a path itself: its mount point and sizes as findmnt and df
// see them.
TEST(DiskPaths, VolumeOfThePathAgreesWithFindmntAndDf)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("a/b")));
    // A nested directory, the root, the build directory and a path in a file system without
    // storage of its own.
    const QString paths[] = {temp.path() + QStringLiteral("/a/b"), QStringLiteral("/"),
                             QStringLiteral(WD_BUILD_DIR), QStringLiteral("/proc/self")};
    for (const QString &path : paths) {
        const auto mount = RunReference(QStringLiteral("findmnt"), {"-n", "-o", "TARGET", "--target", path});
        ASSERT_TRUE(mount) << "findmnt is needed as the reference";
        // The function returns the mount point in lower case, so the reference is lowered too.
        EXPECT_EQ(GerDriverPath(path), QString::fromUtf8(mount->trimmed()).toLower()) << path.toStdString();

        const auto df = RunReference(QStringLiteral("df"), {"-B1", "--output=size,avail", path});
        ASSERT_TRUE(df) << "df is needed as the reference";
        const QList<QByteArray> numbers = df->split('\n').value(1).simplified().split(' ');
        ASSERT_EQ(numbers.size(), 2) << df->constData();
        uint64_t totalMB = 0;
        uint64_t availableMB = 0;
        ASSERT_TRUE(GetDiskSpace(totalMB, path.toUtf8().constData(), FS_TOTAL));
        ASSERT_TRUE(GetDiskSpace(availableMB, path.toUtf8().constData(), FS_AVAILABLE));
        // A shift by 20 bits turns bytes into whole megabytes, rounded down.
        EXPECT_EQ(totalMB, numbers[0].toULongLong() >> 20) << path.toStdString();
        // Other work on the machine changes the free space between the two looks.
        const int64_t dfAvailableMB = static_cast<int64_t>(numbers[1].toULongLong() >> 20);
        // The allowed difference is 64 MB or one percent, whichever is larger: with 100000 MB free
        // it is 1000 MB.
        EXPECT_NEAR(static_cast<double>(availableMB), static_cast<double>(dfAvailableMB),
                    std::max<double>(64.0, dfAvailableMB / 100.0))
            << path.toStdString();
        // Leaves out volumes with next to nothing free. The second request is far above the free
        // space, 4100 MB for 1000 MB, so that space released in the meantime cannot make it fit.
        if (availableMB > 2) {
            EXPECT_EQ(CheckDiskFreeSpace(path, 0), 0) << path.toStdString();
            EXPECT_EQ(CheckDiskFreeSpace(path, availableMB * 4 + 100), -2) << path.toStdString();
        }
    }

    const QString missing = temp.path() + QStringLiteral("/missing/dir");
    // A non-zero start shows that a failed measurement sets the size to 0.
    uint64_t size = 77;
    EXPECT_FALSE(GetDiskSpace(size, missing.toUtf8().constData(), FS_AVAILABLE));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(GetDiskSpace(size, nullptr, FS_TOTAL));
    EXPECT_TRUE(GetDiskSpace(size, temp.path().toUtf8().constData(), static_cast<fs_type>(5)));
    EXPECT_EQ(size, 0u) << "other kinds measure nothing";
    // -1 means the space could not be measured, as opposed to -2 above for too little of it.
    EXPECT_EQ(CheckDiskFreeSpace(missing, 1), -1);
    EXPECT_EQ(CheckDiskFreeSpace(QString(), 1), -1);
    EXPECT_TRUE(GerDriverPath(missing).isEmpty());
    EXPECT_TRUE(GerDriverPath(QString()).isEmpty());
}

TEST(DiskPaths, SplittingAndRelativePaths)
{
    // The cut falls after the last slash, which stays with the directory. Without a slash all of
    // the text is the file name.
    const struct {
        const char *path;
        const char *dir;
        const char *file;
    } splits[] = {{"/a/b/c.h264", "/a/b/", "c.h264"},
                  {"c.h264", "", "c.h264"},
                  {"/a/b/", "/a/b/", ""},
                  {"/", "/", ""},
                  {"", "", ""}};
    for (const auto &row : splits) {
        QString dir = QStringLiteral("x");
        QString file = QStringLiteral("y");
        ParaseFileToDirFile(QLatin1String(row.path), dir, file);
        EXPECT_EQ(dir, QLatin1String(row.dir)) << row.path;
        EXPECT_EQ(file, QLatin1String(row.file)) << row.path;
    }

    // Paths below the parent of this directory, /opt/wd, are rewritten to start with "..". The
    // parent must match from the start of the path and as a whole component, so /srv/opt/wd/x and
    // /opt/wdx/y stay as they are.
    CAppPaths::SetAppDir(QStringLiteral("/opt/wd/bin"));
    EXPECT_EQ(GetRelative(QStringLiteral("/opt/wd/Resources/icons/a.png")),
              QStringLiteral("../Resources/icons/a.png"));
    EXPECT_EQ(GetRelative(QStringLiteral("/opt/wd/bin/SDK")), QStringLiteral("../bin/SDK"));
    EXPECT_EQ(GetRelative(QStringLiteral("/srv/opt/wd/x")), QStringLiteral("/srv/opt/wd/x"));
    EXPECT_EQ(GetRelative(QStringLiteral("/opt/wdx/y")), QStringLiteral("/opt/wdx/y"));
    // The directory is static and would otherwise carry over into later tests.
    CAppPaths::SetAppDir(QString());
}

TEST(BackupCommand, TextsBothWays)
{
    // The position in the table is the command code. Spelling and the closing newline are part of
    // the text, as both directions compare it exactly.
    const char *texts[] = {"qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n", "qprocess::quite\n",
                           "qprocess::restart\n"};
    for (int code = 0; code < 5; ++code) {
        QString text;
        PacketSendData(code, text);
        EXPECT_EQ(text, QLatin1String(texts[code]));
        int parsed = -1;
        ParaseData(text, parsed);
        EXPECT_EQ(parsed, code);
    }
    // Codes outside 0 to 4 leave the text alone; likewise, text without its newline or in capitals
    // leaves the code alone.
    QString kept = QStringLiteral("kept");
    PacketSendData(5, kept);
    PacketSendData(-1, kept);
    EXPECT_EQ(kept, QStringLiteral("kept"));
    int code = 9;
    ParaseData(QStringLiteral("qprocess::quite"), code);
    ParaseData(QStringLiteral("QPROCESS::START\n"), code);
    EXPECT_EQ(code, 9);
}

TEST(PtzPadGeometry, SectorsOfTheDirectionPad)
{
    QPoint points[8];
    getSector(30, points);
    // Offsets from the centre, clockwise from the upper left, with y growing downwards.
    const QPoint expected[8] = {{-20, -22}, {0, -30}, {20, -22}, {30, 0},
                                {20, 22},   {0, 30},  {-20, 22}, {-30, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], expected[i]) << i;

    const struct {
        void (*sector)(int, int[8], const QPoint[8]);
        int polygon[8];
    } sectors[] = {
        {getup, {40, 40, 20, 18, 40, 10, 60, 18}},
        {getright, {40, 40, 60, 18, 70, 40, 60, 62}},
        {getdown, {40, 40, 60, 62, 40, 70, 20, 62}},
        {getleft, {40, 40, 20, 62, 10, 40, 20, 18}},
    };
    for (const auto &row : sectors) {
        int polygon[8] = {};
        row.sector(40, polygon, points);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(polygon[i], row.polygon[i]) << i;
    }
    // A second radius shows that the points scale and stay whole pixels.
    getSector(62, points);
    EXPECT_EQ(points[0], QPoint(-41, -46));
}
