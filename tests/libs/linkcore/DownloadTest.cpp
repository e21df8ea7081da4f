// Downloads of the simulator's record files through the public API: by name
// into a file, by time into a folder, pictures, progress and stops.

#include "ApiDevice.h"
#include "TestThreads.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;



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
        auto *self = reinterpret_cast<Progress *>(user);
        if (self->stopped.load())
            self->calledAfterStop.store(true);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->positions.push_back(position);
            self->total = total;
        }
        if (self->stopInside.exchange(false)) {
            self->stopResult.store(NET_SDK_StopGetFile(handle));
            self->stopped.store(true);
        }
    }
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
        char folder[] = "/tmp/wd_downloadXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        temp = folder;
        ::umask(022);
    }
    void TearDown() override
    {
        ApiDeviceTest::TearDown();
        if (!temp.empty())
            std::system(("rm -rf '" + temp + "'").c_str());
    }


    std::string temp;
};

} // namespace

TEST_F(DownloadTest, ByNameTheLocalFileIsTheDevicesFile)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
    Progress progress;
    std::string path = temp + "/one.h264";
    const long download = NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    EXPECT_EQ(NET_SDK_GetDownloadPos(download), 100);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);
    EXPECT_TRUE(ReadFile(path) == ReadFile(kSimDisk + "/2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264"));
    // Kilobytes received rise to the file's size (the first 16 bytes are
    // not counted) before the end.
    EXPECT_EQ(progress.total, file.size);
    ASSERT_GE(progress.positions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end() - 1));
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
    const long download = NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    const std::vector<uint8_t> picture = ReadFile(path);
    EXPECT_TRUE(picture == ReadFile(kSimDisk + "/2024-01-01/001/10.30.00[A][@6][0].jpg"));
    ASSERT_GE(picture.size(), 2u);
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);
}

TEST_F(DownloadTest, ByTimeEachFileGetsItsOwnName)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FINDINFO find{0, 0, {2024, 1, 1, 9, 0, 0}, {2024, 1, 1, 10, 25, 0}};
    Progress progress;
    std::string folder = temp + "/a/b/c";
    const long download = NET_SDK_GetFileByTime(handle, &find, &folder[0], 0, Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    EXPECT_EQ(NET_SDK_GetDownloadPos(download), 100);
    const char *names[][2] = {
        {"00_127.0.0.1_01_20240101_100000.h264", "10.00.00-10.00.04[R][@1][0].h264"},
        {"00_127.0.0.1_01_20240101_101000.h264", "10.10.00-10.10.04[M][@2][0].h264"},
        {"00_127.0.0.1_01_20240101_102000.h264", "10.20.00-10.20.06[A][@3][0].h264"},
    };
    for (const auto &name : names)
        EXPECT_TRUE(ReadFile(folder + "/" + name[0]) == ReadFile(kSimDisk + "/2024-01-01/001/" + name[1])) << name[0];
    struct stat st {};
    ASSERT_EQ(::stat((temp + "/a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(NET_SDK_StopGetFile(download), 1);

    // All into one file, named after the first.
    Progress single;
    std::string one = temp + "/one";
    const long joined = NET_SDK_GetFileByTime_V2(handle, &find, &one[0], 1, Progress::Callback,
                                                 reinterpret_cast<long>(&single), 1);
    ASSERT_NE(joined, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return single.Ended(); }));
    std::vector<uint8_t> expected;
    for (const auto &name : names) {
        const auto bytes = ReadFile(kSimDisk + "/2024-01-01/001/" + name[1]);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(ReadFile(one + "/00_127.0.0.1_01_20240101_100000.avi") == expected);
    EXPECT_EQ(NET_SDK_StopGetFile(joined), 1);

    // Nothing in the range.
    find.start = {2020, 1, 1, 0, 0, 0};
    find.end = {2020, 1, 2, 0, 0, 0};
    EXPECT_EQ(NET_SDK_GetFileByTime(handle, &find, &folder[0], 0, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11501);
    std::string tooLong(200, 'x');
    find = NET_SDK_FINDINFO{0, 0, {2024, 1, 1, 9, 0, 0}, {2024, 1, 1, 10, 25, 0}};
    EXPECT_EQ(NET_SDK_GetFileByTime(handle, &find, &tooLong[0], 0, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
}

TEST_F(DownloadTest, StoppingFromInsideTheProgressCallbackReturns)
{
    Start({"--disk", kSimDisk});
    NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
    Progress progress;
    progress.stopInside = true;
    std::string path = temp + "/stopped.h264";
    const long download = NET_SDK_GetFileByName(handle, &file, &path[0], Progress::Callback,
                                                reinterpret_cast<long>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.stopped.load(); }));
    EXPECT_EQ(progress.stopResult.load(), 1);
    EXPECT_TRUE(sim.WaitForTrace("action=stop kind=download"));
    EXPECT_EQ(NET_SDK_StopGetFile(download), 0);
    EXPECT_FALSE(progress.calledAfterStop.load());
    EXPECT_LT(ReadFile(path).size(), static_cast<size_t>(file.size) * 1024);
}
