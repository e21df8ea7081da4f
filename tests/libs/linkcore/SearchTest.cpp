// Record searches, the device log and the remote device search through the
// public API against the simulator's record files.

#include "ApiDevice.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

NET_SDK_TIME SdkTime(int y, int mo, int d, int h, int mi, int s)
{
    return NET_SDK_TIME{y, mo, d, h, mi, s};
}

NET_SDK_FINDINFO Find(int channel, int type, NET_SDK_TIME from, NET_SDK_TIME to)
{
    // Value-initialised, so any field not set below is zero.
    NET_SDK_FINDINFO find{};
    find.channel = channel;
    find.recordType = type;
    find.start = from;
    find.end = to;
    return find;
}

long FileKilobytes(const std::string &relative)
{
    struct stat st { };
    EXPECT_EQ(::stat((kSimDisk + "/" + relative).c_str(), &st), 0) << relative;
    // Rounds up to whole kilobytes: 1024 bytes give 1 and 1025 give 2. If stat fails, the zeroed
    // struct makes the result 0.
    return (st.st_size + 1023) / 1024;
}

class SearchTest : public ApiDeviceTest {
protected:
    // The count has to be one the search reported as success. After a refusal for lack of room it
    // can exceed the array.
    std::vector<std::string> Names(const NET_SDK_FILE_DATA *files, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(files[i].name);
        return names;
    }
};

// These are the names as the device reports them, under its own mount point and not under the
// simulator's folder. The letter in the first brackets is the kind of recording: R regular, M
// motion, A alarm.
const char kFirst[] = "/mnt/sd/2024-01-01/001/10.00.00-10.00.04[R][@1][0].h264";
const char kSecond[] = "/mnt/sd/2024-01-01/001/10.10.00-10.10.04[M][@2][0].h264";
const char kThird[] = "/mnt/sd/2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264";
// Folder 002 is channel 1, since channels count from 0.
const char kOtherChannel[] = "/mnt/sd/2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264";
const char kPicture[] = "/mnt/sd/2024-01-01/001/10.30.00[A][@6][0].jpg";
// Filed under the day it starts on, although its last two seconds belong to the next.
const char kMidnight[] = "/mnt/sd/2023-12-31/001/23.59.58-00.00.02[R][@5][0].h264";

} // namespace

TEST_F(SearchTest, ByNameFindsTheFilesOfAChannelTypeAndRange)
{
    Start({"--disk", kSimDisk, "--channels", "4"});
    // Starting at 01:00 keeps the recording across midnight, which ends at 00:00:02 on this day,
    // out of the cases that use these bounds.
    const NET_SDK_TIME dayStart = SdkTime(2024, 1, 1, 1, 0, 0), dayEnd = SdkTime(2024, 1, 1, 23, 59, 59);
    // The low byte 0x0A has bits 1 and 3 set, for alarm (1) and regular (3), and leaves out motion
    // (2). The same value without the 0xFF above it is plain type 10, pictures. A file counts as
    // soon as it overlaps the range: one starting at 10:00:02 still finds the file of 10:00:00 to
    // 10:00:04. Files come in order of start time, and channel 0 before channel 1 when they start
    // together.
    struct Case {
        const char *name;
        NET_SDK_FINDINFO find;
        std::vector<std::string> expected;
    } cases[] = {
        {"every recording of channel 0", Find(0, 0, dayStart, dayEnd), {kFirst, kSecond, kThird}},
        {"motion only", Find(0, 2, dayStart, dayEnd), {kSecond}},
        {"regular or alarm, as bits", Find(0, 0xFF0A, dayStart, dayEnd), {kFirst, kThird}},
        {"every channel", Find(255, 0, dayStart, dayEnd), {kFirst, kOtherChannel, kSecond, kThird}},
        {"pictures", Find(0, 10, dayStart, dayEnd), {kPicture}},
        {"a range cutting the first file",
         Find(0, 0, SdkTime(2024, 1, 1, 10, 0, 2), SdkTime(2024, 1, 1, 10, 15, 0)),
         {kFirst, kSecond}},
        {"across midnight", Find(0, 3, SdkTime(2024, 1, 1, 0, 0, 0), SdkTime(2024, 1, 1, 0, 0, 1)), {kMidnight}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NET_SDK_FINDINFO find = c.find;
        NET_SDK_FILE_DATA files[8];
        // Filled with a pattern so that a name is right only if the call wrote it, its terminator
        // included.
        std::memset(files, 0x5A, sizeof files);
        int count = -1;
        ASSERT_EQ(NET_SDK_FindFileByName(handle, &find, files, 8, &count, 30000), 1)
            << NET_SDK_GetLastError();
        EXPECT_EQ(Names(files, count), c.expected);
    }

    // The files' fields: channel from the name, size in kilobytes, times.
    NET_SDK_FINDINFO find = Find(255, 0, dayStart, dayEnd);
    NET_SDK_FILE_DATA files[8];
    int count = 0;
    ASSERT_EQ(NET_SDK_FindFileByName(handle, &find, files, 8, &count, 30000), 1);
    ASSERT_EQ(count, 4);
    // The second entry is the file in folder 002, the only one here that is not of channel 0.
    EXPECT_EQ(files[1].channel, 1);
    EXPECT_EQ(files[3].channel, 0);
    EXPECT_EQ(files[3].size, FileKilobytes("2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264"));
    const NET_SDK_SYSTEM_TIME start{2024, 1, 1, 0, 10, 20, 0, 0}, end{2024, 1, 1, 0, 10, 20, 6, 0};
    // Comparing the whole struct also checks the fields that must be 0, such as the one between
    // day and hour.
    EXPECT_EQ(std::memcmp(&files[3].start, &start, sizeof start), 0);
    EXPECT_EQ(std::memcmp(&files[3].end, &end, sizeof end), 0);
    find = Find(0, 3, SdkTime(2023, 12, 31, 0, 0, 0), SdkTime(2023, 12, 31, 23, 59, 59));
    ASSERT_EQ(NET_SDK_FindFileByName(handle, &find, files, 8, &count, 30000), 1);
    ASSERT_EQ(count, 1);
    // Folds the date into one number, so 1 January 2024 is 20240101.
    EXPECT_EQ(files[0].end.year * 10000 + files[0].end.month * 100 + files[0].end.day, 20240101)
        << "a recording across midnight ends on the next day";
}

TEST_F(SearchTest, ByNameFailures)
{
    Start({"--disk", kSimDisk, "--channels", "4"});
    NET_SDK_FINDINFO find = Find(0, 0, SdkTime(2024, 1, 1, 1, 0, 0), SdkTime(2024, 1, 1, 23, 59, 59));
    NET_SDK_FILE_DATA files[2];
    std::memset(files, 0x5A, sizeof files);
    int count = -1;
    // Three files match and there is room for two. The caller gets no partial list, but the count
    // tells how much room to bring.
    EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 2, &count, 30000), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11000) << "more files than room";
    EXPECT_EQ(count, 3) << "the full count";
    EXPECT_EQ(static_cast<unsigned char>(files[0].name[0]), 0x5A) << "nothing copied";

    find.start = find.end = SdkTime(2020, 1, 1, 0, 0, 0);
    EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 2, &count, 30000), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11501) << "the device's refusal, not 0 files";
    // The count is reset as well; the 3 from the call before does not linger.
    EXPECT_EQ(count, 0);

    // With 4 channels the valid numbers are 0 to 3, so 4 is the first one past the end.
    find.channel = 4;
    // Compared at the end to show that none of the four calls below sent the device a request.
    const size_t before = ReceivedCount();
    EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 2, &count, 30000), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11200) << "a channel the device does not have";
    // The channel is still out of range here, yet the error is the one for arguments, so the lack
    // of room is found first.
    EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 0, &count, 30000), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(NET_SDK_FindFileByName(handle, nullptr, files, 2, &count, 30000), 0);
    EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 2, nullptr, 30000), 0);
    EXPECT_EQ(ReceivedCount(), before);
}

TEST_F(SearchTest, ByTimeGivesEachChannelsMinuteMap)
{
    Start({"--disk", kSimDisk, "--channels", "4"});
    NET_SDK_SearchByTime find{};
    find.channel = 0;
    find.start = NET_SDK_SYSTEM_TIME{2024, 1, 1, 0, 9, 0, 0, 0};
    find.end = NET_SDK_SYSTEM_TIME{2024, 1, 1, 0, 11, 0, 0, 0};
    std::vector<NET_SDK_SearchByTimeResult> result(1);
    ASSERT_EQ(NET_SDK_FindFileByTime(handle, &find, result.data(), 30000), 1) << NET_SDK_GetLastError();
    ASSERT_EQ(result[0].count, 1);
    const NET_SDK_SearchByTimeInfo &map = result[0].info[0];
    EXPECT_EQ(map.channel, 0);
    // One 4-bit record type per minute of the day: 10:00 regular (3),
    // 10:10 motion (2), 10:20 alarm (1), nothing at 10:01.
    auto minute = [&map](int m) { return (map.map[m / 2] >> (m % 2 ? 4 : 0)) & 0xF; };
    EXPECT_EQ(minute(600), 3);
    EXPECT_EQ(minute(601), 0);
    EXPECT_EQ(minute(610), 2);
    EXPECT_EQ(minute(620), 1);

    find.start.year = find.end.year = 2019;
    EXPECT_EQ(NET_SDK_FindFileByTime(handle, &find, result.data(), 30000), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11501);
    // A refused search also clears the count that the search before left at 1.
    EXPECT_EQ(result[0].count, 0);
}

TEST_F(SearchTest, TheDeviceLogPagesFromAPosition)
{
    Start({"--log-entries", "300"});
    NET_SDK_LogSearchCondition condition{};
    condition.start = NET_SDK_SYSTEM_TIME{2024, 1, 1, 0, 0, 0, 0, 0};
    condition.end = NET_SDK_SYSTEM_TIME{2025, 1, 1, 0, 0, 0, 0, 0};
    std::vector<NET_SDK_LogList> list(1);
    int *buffer = reinterpret_cast<int *>(list.data());

    // One page of 128 per call, then from the last entry's next position on.
    std::vector<int> counts;
    // 300 entries make pages of 128, 128 and 44. The first entry of each page has the next
    // position 1, 129 and 257, one more than the position the page began at.
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(NET_SDK_FindDVRLog(handle, &condition, buffer, sizeof list[0]), 1)
            << NET_SDK_GetLastError();
        counts.push_back(list[0].count);
        EXPECT_EQ(list[0].entries[0].nextPosition, 128 * page + 1);
        // The last entry's next position is where the following page begins: 128 after the first,
        // 256 after the second. It is read before the next call overwrites the list.
        condition.position = list[0].entries[list[0].count - 1].nextPosition;
    }
    EXPECT_EQ(counts, (std::vector<int>{128, 128, 44}));
    EXPECT_EQ(Received(1442).size(), 3u) << "one query per call";
    // Texts are UTF-8 on the device, GBK here: entry 256 is an alarm input.
    EXPECT_STREQ(list[0].entries[0].text, "\xB1\xA8\xBE\xAF\xCA\xE4\xC8\xEB 256");
    EXPECT_STREQ(list[0].entries[0].typeName, "EventStart");
    EXPECT_EQ(list[0].entries[0].time.year, 2024);
    EXPECT_EQ(list[0].entries[0].time.hour, 4);
    EXPECT_EQ(list[0].entries[0].time.minute, 16);

    // Only one type, within a time range.
    condition.position = 0;
    condition.type = 2;
    condition.end = NET_SDK_SYSTEM_TIME{2024, 1, 1, 0, 1, 0, 0, 0}; // 61 entries
    ASSERT_EQ(NET_SDK_FindDVRLog(handle, &condition, buffer, sizeof list[0]), 1);
    EXPECT_EQ(list[0].count, 9);
    EXPECT_STREQ(list[0].entries[0].text, "\xD3\xC3\xBB\xA7\xB5\xC7\xC2\xBC 1");

    // A buffer of another size is left alone.
    std::memset(list.data(), 0x5A, sizeof list[0]);
    EXPECT_EQ(NET_SDK_FindDVRLog(handle, &condition, buffer, sizeof list[0] - 4), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11000);
    EXPECT_EQ(list[0].count, 0x5A5A5A5A);

    // Clearing the log (device command 1) empties it.
    ASSERT_EQ(NET_SDK_ControlDVR(handle, 1, 30000), 1);
    // Back to every type, so that the 0 below comes from the cleared log and not from the filter.
    // An empty log is a success with no entries, unlike a file search without a match.
    condition.type = 0;
    ASSERT_EQ(NET_SDK_FindDVRLog(handle, &condition, buffer, sizeof list[0]), 1);
    EXPECT_EQ(list[0].count, 0);
}

TEST_F(SearchTest, AShortLogIsOnePage)
{
    Start({"--log-entries", "100"});
    NET_SDK_LogSearchCondition condition{};
    // The start stays all zero, which comes before every entry, so only the end has to be given.
    condition.end = NET_SDK_SYSTEM_TIME{2030, 1, 1, 0, 0, 0, 0, 0};
    std::vector<NET_SDK_LogList> list(1);
    ASSERT_EQ(NET_SDK_FindDVRLog(handle, &condition, reinterpret_cast<int *>(list.data()), sizeof list[0]),
              1);
    EXPECT_EQ(list[0].count, 100);
    // Positions count from 0, so the last of 100 entries points to 100, just past the log.
    EXPECT_EQ(list[0].entries[99].nextPosition, 100);
}

// The host's times go to the device as given: a year no calendar holds (the
// lowest int) is the earliest of times, before every entry of the log.
TEST_F(SearchTest, ALogSearchFromOrToTheLowestYearIsBoundedByTheEarliestTime)
{
    Start({"--log-entries", "100"});
    const int lowest = std::numeric_limits<int>::min();
    const struct {
        const char *what;
        NET_SDK_SYSTEM_TIME start, end;
        int count;
    } cases[] = {
        {"from it", {lowest, 1, 1, 0, 0, 0, 0, 0}, {2030, 1, 1, 0, 0, 0, 0, 0}, 100},
        {"to it", {2024, 1, 1, 0, 0, 0, 0, 0}, {lowest, 1, 1, 0, 0, 0, 0, 0}, 0},
    };
    std::vector<NET_SDK_LogList> list(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NET_SDK_LogSearchCondition condition{};
        condition.start = c.start;
        condition.end = c.end;
        ASSERT_EQ(NET_SDK_FindDVRLog(handle, &condition, reinterpret_cast<int *>(list.data()), sizeof list[0]),
                  1)
            << NET_SDK_GetLastError();
        EXPECT_EQ(list[0].count, c.count);
    }
}

TEST_F(SearchTest, RemoteSearchListsTheCamerasTheDeviceFinds)
{
    Start({"--remote-devices", "3"});
    std::vector<NET_SDK_SearchByRemote_DeviceAll> found(1);
    ASSERT_EQ(NET_SDK_SearchDeviceByRemote(handle, 1, found.data(), 30000), 1) << NET_SDK_GetLastError();
    // Has to hold before the records are indexed up to 2 below.
    ASSERT_EQ(found[0].count, 3);
    // Each record is read as raw bytes at fixed offsets: text at 0, a four-byte address at 36, and
    // more text at 44, 76 and 108. A change to the layout has to be followed here.
    EXPECT_STREQ(reinterpret_cast<const char *>(found[0].devices[2]), "IPC-3");
    const unsigned char address[4] = {192, 168, 1, 102};
    EXPECT_EQ(std::memcmp(found[0].devices[2] + 36, address, 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(found[0].devices[0] + 44), "02:00:00:00:01:01");
    EXPECT_STREQ(reinterpret_cast<const char *>(found[0].devices[1] + 76), "admin");
    EXPECT_STREQ(reinterpret_cast<const char *>(found[0].devices[1] + 108), "cam2");

    EXPECT_EQ(NET_SDK_SearchDeviceByRemote(handle, 7, found.data(), 30000), 0)
        << "a protocol it does not know";
    EXPECT_EQ(NET_SDK_GetLastError(), -10009);
    // The refusal also clears the 3 that the successful search left behind.
    EXPECT_EQ(found[0].count, 0);
}
