// Downloads of the simulator's record files through the public API: by name
// into a file, by time into a folder, pictures, progress and stops.

#include "ApiDevice.h"
#include "TestThreads.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Collects what a download reports. The mutex guards positions and total; the atomics are shared
// between the callback and the test without it. The download holds this object's address, so it
// has to be stopped before the object goes away.
struct Progress {
    std::mutex mutex;
    std::vector<long> positions;
    long total = 0;
    std::atomic<bool> stopInside{false};
    std::atomic<int> stopResult{-1};
    std::atomic<bool> calledAfterStop{false};
    std::atomic<bool> stopped{false};

    static void Callback(long handle, long total, long position, long user)
    {
        // The object's address travels through the API as a long, which needs a long as wide as a
        // pointer, as on 64-bit Linux.
        auto *self = reinterpret_cast<Progress *>(user);
        if (self->stopped.load())
            self->calledAfterStop.store(true);
        {
            // The lock covers the recording only and is gone before the stop below, which may take
            // time and must not hold up a test asking Ended.
            std::lock_guard<std::mutex> lock(self->mutex);
            self->positions.push_back(position);
            self->total = total;
        }
        // The exchange clears the flag, so only one call stops the download.
        if (self->stopInside.exchange(false)) {
            // The result is stored before stopped is set: the test waits for stopped and then
            // reads the result.
            self->stopResult.store(NET_SDK_StopGetFile(handle));
            self->stopped.store(true);
        }
    }
    // A last position of -1 marks the end. The check for empty comes first, since back() on an
    // empty vector is undefined.
    bool Ended()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !positions.empty() && positions.back() == -1;
    }
};

class DownloadTest : public ApiDeviceTest {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the real name in place of the six X. The umask
        // set below makes the modes of created folders predictable.
        char folder[] = "/tmp/wd_downloadXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        temp = folder;
        ::umask(022);
    }
    // Also runs when SetUp failed, and then temp may be empty. The error code overload keeps a
    // failed removal from throwing.
    void TearDown() override
    {
        ApiDeviceTest::TearDown();
        std::error_code ignored;
        if (!temp.empty())
            std::filesystem::remove_all(temp, ignored);
    }

    std::string temp;
};

} // namespace

TEST_F(DownloadTest, ByNameTheLocalFileIsTheDevicesFile)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
    Progress progress;
    // The API takes a writable char pointer, hence a std::string passed as &path[0] and not a
    // literal.
    std::string path = temp + "/one.h264";
    const long download =
        NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback, reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    // An ended download keeps its handle, with position 100, until it is stopped. After the stop
    // below the same question gives -10003.
    EXPECT_EQ(NET_SDK_GetDownloadPos(download), 100);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(kSimDisk + "/2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264"));
    // Kilobytes received rise to the file's size (the first 16 bytes are
    // not counted) before the end.
    EXPECT_EQ(progress.total, file.size);
    // Needed for the last position but one below, and it shows more than a single step before the
    // end.
    ASSERT_GE(progress.positions.size(), 3u);
    // The final -1 is left out, as it would break the rising order: 10, 20, 30, -1 is checked as
    // 10, 20, 30.
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end() - 1));
    // The 16 bytes not counted can cost a whole kilobyte: a file of 102400 bytes counts 102384,
    // which is 99 full kilobytes and not 100.
    EXPECT_GE(progress.positions[progress.positions.size() - 2], file.size - 1);
    EXPECT_EQ(NET_SDK_GetDownloadPos(download), -10003);

    // A file that cannot be created, and missing arguments.
    std::string bad = temp + "/no/such/folder/x.h264";
    EXPECT_EQ(NET_SDK_GetFileByName(handle, &file, &bad[0], nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11402);
    EXPECT_EQ(NET_SDK_GetFileByName(handle, nullptr, &path[0], nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
}

TEST_F(DownloadTest, APictureLosesTheDevicesHead)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FILE_DATA file = FileNamed(".jpg");
    Progress progress;
    std::string path = temp + "/picture.jpg";
    const long download =
        NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback, reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    const std::vector<uint8_t> picture = ReadBytes(path);
    EXPECT_TRUE(picture == ReadBytes(kSimDisk + "/2024-01-01/001/10.30.00[A][@6][0].jpg"));
    ASSERT_GE(picture.size(), 2u);
    // 0xFF 0xD8 opens every JPEG file, so the local file starts with the picture itself and not
    // with the device's head.
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);
}

TEST_F(DownloadTest, ByTimeEachFileGetsItsOwnName)
{
    Start({"--disk", kSimDisk});
    // From 09:00 to 10:25 on channel 0, which takes in the recordings that start at 10:00, 10:10
    // and 10:20.
    NET_SDK_FINDINFO find{0, 0, {2024, 1, 1, 9, 0, 0}, {2024, 1, 1, 10, 25, 0}};
    Progress progress;
    // None of the three folders exists yet; the download has to create them all.
    std::string folder = temp + "/a/b/c";
    const long download = NET_SDK_GetFileByTime(handle, &find, &folder[0], 0, Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    EXPECT_EQ(NET_SDK_GetDownloadPos(download), 100);
    // Local name and the device's name. The local one is built from the device's address, the
    // channel and the start time: 10.10.00 on 2024-01-01 becomes 20240101_101000.
    const char *names[][2] = {
        {"00_127.0.0.1_01_20240101_100000.h264", "10.00.00-10.00.04[R][@1][0].h264"},
        {"00_127.0.0.1_01_20240101_101000.h264", "10.10.00-10.10.04[M][@2][0].h264"},
        {"00_127.0.0.1_01_20240101_102000.h264", "10.20.00-10.20.06[A][@3][0].h264"},
    };
    for (const auto &name : names)
        EXPECT_TRUE(ReadBytes(folder + "/" + name[0]) == ReadBytes(kSimDisk + "/2024-01-01/001/" + name[1]))
            << name[0];
    struct stat st { };
    ASSERT_EQ(::stat((temp + "/a/b").c_str(), &st), 0);
    // An intermediate folder, not the last one: mode 0777 less the umask 022 set in SetUp leaves
    // 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);

    // All into one file, named after the first.
    Progress single;
    std::string one = temp + "/one";
    // The 1 after the folder asks for a single file. This call also gives the file the ending
    // .avi, while its bytes stay those of the recordings.
    const long joined = NET_SDK_GetFileByTime_V2(handle, &find, &one[0], 1, Progress::Callback,
                                                 reinterpret_cast<long>(&single), 1);
    ASSERT_NE(joined, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return single.Ended(); }));
    // The recordings one after the other in order of time, with nothing between them.
    std::vector<uint8_t> expected;
    for (const auto &name : names) {
        const auto bytes = ReadBytes(kSimDisk + "/2024-01-01/001/" + name[1]);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(ReadBytes(one + "/00_127.0.0.1_01_20240101_100000.avi") == expected);
    EXPECT_EQ(NET_SDK_StopGetFile(joined), 1);

    // Nothing in the range.
    find.start = {2020, 1, 1, 0, 0, 0};
    find.end = {2020, 1, 2, 0, 0, 0};
    // An empty range fails at once with handle 0, and does not start a download that ends without
    // files.
    EXPECT_EQ(NET_SDK_GetFileByTime(handle, &find, &folder[0], 0, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11501);
    std::string tooLong(200, 'x');
    // Back to the range that has recordings, so the folder's length is all that is left to refuse.
    find = NET_SDK_FINDINFO{0, 0, {2024, 1, 1, 9, 0, 0}, {2024, 1, 1, 10, 25, 0}};
    EXPECT_EQ(NET_SDK_GetFileByTime(handle, &find, &tooLong[0], 0, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
}

TEST_F(DownloadTest, StoppingFromInsideTheProgressCallbackReturns)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
    Progress progress;
    // Set before the download starts, because the first callback may come before the call below
    // has returned.
    progress.stopInside = true;
    std::string path = temp + "/stopped.h264";
    const long download =
        NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback, reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    // Waits for stopped and not for Ended: a stopped download need not report -1.
    ASSERT_TRUE(WaitUntil([&] { return progress.stopped.load(); }));
    EXPECT_EQ(progress.stopResult.load(), 1);
    EXPECT_TRUE(sim.WaitForTrace("action=stop kind=download"));
    // The stop inside the callback already gave up the handle, so a second one finds nothing and
    // returns 0.
    EXPECT_EQ(NET_SDK_StopGetFile(download), 0);
    EXPECT_FALSE(progress.calledAfterStop.load());
    // The size is in kilobytes. A file shorter than that shows that the stop cut the transfer and
    // did not wait for its end.
    EXPECT_LT(ReadBytes(path).size(), static_cast<size_t>(file.size) * 1024);
}

TEST_F(DownloadTest, ARangeOfMoreThanOneSearchAndOfPictures)
{
    // 65 short recordings and 2 pictures on channel 0: the search by time
    // takes two pages of at most 64 files.
    const std::string disk = temp + "/disk";
    const std::string dir = disk + "/2024-01-01/001";
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    const std::vector<uint8_t> recording =
        ReadBytes(kSimDisk + "/2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264");
    const std::vector<uint8_t> picture = ReadBytes(kSimDisk + "/2024-01-01/001/10.30.00[A][@6][0].jpg");
    // Writes only the first length bytes, so one source gives files of different sizes. The source
    // must hold at least that many.
    auto write = [](const std::string &path, const std::vector<uint8_t> &bytes, size_t length) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(length));
    };
    // One recording a minute from 11:00: i = 59 is 11:59, i = 60 is 12:00 and i = 64, the last, is
    // 12:04.
    for (int i = 0; i < 65; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/%02d.%02d.00-%02d.%02d.30[R][@%x][0].h264", 11 + i / 60, i % 60,
                      11 + i / 60, i % 60, i);
        // Sizes from 1000 to 1064 bytes, each used once, so a local file's size tells which
        // recording it came from.
        write(dir + name, recording, 1000 + static_cast<size_t>(i));
    }
    write(dir + "/13.00.00[A][@1][0].jpg", picture, picture.size());
    // 100 bytes shorter than the first, so that the two pictures cannot be mistaken for each
    // other.
    write(dir + "/13.00.10[A][@2][0].jpg", picture, picture.size() - 100);
    Start({"--disk", disk});

    // Ends at 12:59:59, before the pictures at 13:00.
    NET_SDK_FINDINFO find{0, 0, {2024, 1, 1, 11, 0, 0}, {2024, 1, 1, 12, 59, 59}};
    Progress progress;
    std::string out = temp + "/out";
    const long download = NET_SDK_GetFileByTime(handle, &find, &out[0], 0, Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }, std::chrono::minutes(2)));
    // 65 files make a page of 64 and a page of 1, so two search requests.
    EXPECT_EQ(Received(1440).size(), 2u) << "two pages";
    size_t starts = 0;
    // Adds 1 for each line that reports a started download. 66 would mean that a file was fetched
    // again by the second search.
    for (const std::string &line : sim.TraceLines())
        starts += line.find("action=start kind=download") != std::string::npos;
    EXPECT_EQ(starts, 65u) << "the file at the end of the first page is fetched once";
    // The first file, the last of the first page and the only one of the second: 1000, 1063 and
    // 1064 bytes.
    for (int i : {0, 63, 64}) {
        char name[64];
        std::snprintf(name, sizeof name, "/00_127.0.0.1_01_20240101_%02d%02d00.h264", 11 + i / 60, i % 60);
        EXPECT_EQ(ReadBytes(out + name).size(), 1000u + static_cast<size_t>(i)) << name;
    }
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);

    // Pictures: the device's head of each is left out.
    find = NET_SDK_FINDINFO{0, 10, {2024, 1, 1, 13, 0, 0}, {2024, 1, 1, 13, 59, 59}};
    Progress pictures;
    std::string shots = temp + "/shots";
    const long second = NET_SDK_GetFileByTime(handle, &find, &shots[0], 1, Progress::Callback,
                                              reinterpret_cast<long>(&pictures));
    ASSERT_NE(second, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return pictures.Ended(); }));
    EXPECT_TRUE(ReadBytes(shots + "/00_127.0.0.1_01_20240101_130000.jpg") == picture);
    // What the shortened picture on the disk holds, to compare with the second local file.
    std::vector<uint8_t> shorter(picture.begin(), picture.end() - 100);
    EXPECT_TRUE(ReadBytes(shots + "/00_127.0.0.1_01_20240101_130010.jpg") == shorter)
        << "one file each, whatever the single-file flag";
    EXPECT_EQ(NET_SDK_StopGetFile(second), 1);
}

TEST_F(DownloadTest, TheSimulatorPacesRefusesStallsAndDropsDownloads)
{
    constexpr int kPace = 400000; // bytes per second
    // The fixture's own Start is called because the simulator needs a second set of arguments
    // here, to take commands on its standard input. The handle the tests use is then set by hand.
    livetest::DeviceFixture::Start({"--disk", kSimDisk, "--record-pace", std::to_string(kPace)},
                                   {"--control", "stdin"});
    handle = login;
    NET_SDK_FILE_DATA file = FileNamed("10.00.00-10.00.04");
    const std::vector<uint8_t> original = ReadBytes(kSimDisk + "/2024-01-01/001/10.00.00-10.00.04[R][@1][0].h264");

    // A refused start, then the next one goes through, at the pace.
    ASSERT_TRUE(sim.Command("dvr1 refuse-downloads 1"));
    // The command is carried out by another process. Without waiting for its trace line, the
    // download could be asked for before the refusal is in force.
    ASSERT_TRUE(sim.WaitForTrace("action=refuse count=1"));
    std::string path = temp + "/paced.h264";
    EXPECT_EQ(NET_SDK_GetFileByName(handle, &file, &path[0], nullptr, 0), 0);
    EXPECT_TRUE(sim.WaitForTrace("refused"));
    Progress progress;
    // Taken before the call, so that bytes sent while it is still running are within the measured
    // time.
    const auto started = std::chrono::steady_clock::now();
    const long download =
        NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback, reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }, std::chrono::minutes(1)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Bytes * 1000 / pace is the least time in milliseconds, with 100 allowed for timing: 800000
    // bytes at 400000 per second need 2000, so 1900 would pass.
    EXPECT_GE(took.count(), static_cast<long>(original.size() * 1000 / kPace) - 100) << "no faster than the pace";
    {
        // The download is not stopped yet, so the positions are read under the lock.
        std::lock_guard<std::mutex> lock(progress.mutex);
        EXPECT_GE(progress.positions.size(), 4u) << "progress arrives in steps";
    }
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);
    EXPECT_TRUE(ReadBytes(path) == original);

    // A stalled download sends nothing more: two stall reports in a row
    // count the same bytes.
    Progress stalled;
    std::string stalledPath = temp + "/stalled.h264";
    NET_SDK_FILE_DATA big = FileNamed("10.20.00-10.20.06");
    const long slow =
        NET_SDK_GetFileByName(handle, &big, &stalledPath[0], Progress::Callback, reinterpret_cast<long>(&stalled));
    ASSERT_NE(slow, 0) << NET_SDK_GetLastError();
    // The stall has to hit a running download, so a first progress report is awaited. That is also
    // why the sent count below cannot be 0.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(stalled.mutex);
        return !stalled.positions.empty();
    }));
    ASSERT_TRUE(sim.Command("dvr1 stall-downloads"));
    ASSERT_TRUE(sim.WaitForTrace("action=stall"));
    ASSERT_TRUE(sim.Command("dvr1 stall-downloads"));
    // The 2 asks for the second such line, as the first is in the trace already.
    ASSERT_TRUE(sim.WaitForTrace("action=stall", 2));
    std::vector<std::string> sent;
    for (const std::string &line : sim.TraceLines())
        if (line.find("action=stall") != std::string::npos)
            sent.push_back(DevSimProcess::TraceField(line, "sent"));
    ASSERT_EQ(sent.size(), 2u);
    // Equal counts mean that nothing was sent between the two reports.
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_NE(sent[0], "0");
    // A stall is not an end: no -1 has been reported.
    EXPECT_FALSE(stalled.Ended());

    // Dropped: the device closes the download's connection.
    ASSERT_TRUE(sim.Command("dvr1 drop-downloads"));
    EXPECT_TRUE(sim.WaitForTrace("action=drop kind=download"));
    // Needed although the connection is gone: the download still holds the address of stalled,
    // which is about to go out of scope. The result is left unchecked.
    NET_SDK_StopGetFile(slow);
    // A dropped download does not report -1, so a caller cannot take it for a complete one.
    EXPECT_FALSE(stalled.Ended());
}
