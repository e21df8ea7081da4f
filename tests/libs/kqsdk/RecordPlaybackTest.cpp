// Record search page by page, playback and download of the simulator's
// recordings through the plug-in.

#include "KqDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <vector>

using kqtest::CountTrace;

namespace {

// The plug-in's record search, playback and download run against recordings on the simulator's
// disk, either this fixture or one built in a temporary folder. Results arrive through callbacks
// whose user value is the address of a collector: Query for searches, Playback for data and
// positions. A test starts an operation, waits on the collector, then compares it with the files
// and with the device's trace. Several tests freeze the device or hold a callback to fix the
// moment at which searches overlap or the plug-in closes. Others check that a playback stays
// silent once its stop has returned.
const std::string kSimDisk = wdtest::FixturePath("simdisk");

// Turns a local calendar time into seconds since the epoch. std::tm counts years from 1900 and
// months from 0, so February 2024 becomes 124 and 1. The -1 for tm_isdst lets mktime find out
// whether summer time applies.
int64_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

// Collects the result of one search. The count starts at -2 because callbacks report 0 for nothing
// found and -1 for a failed search, so an untouched Query stands out. Use a new one for each
// search, since Search waits for exactly one call.
struct Query {
    std::mutex mutex;
    std::vector<RQ_RECORD_INFO> records;
    int count = -2;
    std::atomic<int> calls{0};

    static void Callback(const RQ_RECORD_INFO *records, int32_t count, uint64_t user)
    {
        auto *self = reinterpret_cast<Query *>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->count = count;
            if (count > 0)
                self->records.assign(records, records + count);
        }
        // Raised last, so a test that sees the call counted also finds count and records filled
        // in; some tests then read count without the lock.
        ++self->calls;
    }
};

class RecordPlaybackTest : public kqtest::KqDeviceTest {
protected:
    // The base class closes the plug-in first, so the folder is removed only when the plug-in no
    // longer works with files in it.
    void TearDown() override
    {
        KqDeviceTest::TearDown();
        if (!temp.empty())
            std::system(("rm -rf '" + temp + "'").c_str());
    }
    void MakeTemp()
    {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char folder[] = "/tmp/wd_kqsdkXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        temp = folder;
    }
    // A device disk of `count` half-minute recordings of channel 0, one a
    // minute from 2024-02-01 10:00.
    void MakeDisk(int count)
    {
        MakeTemp();
        const std::string dir = temp + "/disk/2024-02-01/001";
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
        for (int i = 0; i < count; ++i) {
            char name[64];
            // File 75, for example, gets hour 11 and minute 15, and its number i + 1 = 76 is
            // written in hex: "11.15.00-11.15.30[R][@4c][0].h264".
            const int h = 10 + i / 60, m = i % 60;
            std::snprintf(name, sizeof name, "%02d.%02d.00-%02d.%02d.30[R][@%x][0].h264", h, m, h, m, i + 1);
            std::ofstream(dir + "/" + name) << "recording " << i;
        }
    }
    // Runs one search and waits for its callback. The previous search's
    // thread may still be ending after its callback returned.
    void Search(RQ_QUERY_RECORD request, Query &query)
    {
        ASSERT_TRUE(WaitUntil([&] {
            return KQRv_QueryRecrodFile(&request, Query::Callback, reinterpret_cast<uint64_t>(&query)) == 0;
        }));
        ASSERT_TRUE(WaitUntil([&] { return query.calls.load() == 1; }));
    }
    // Fills in the current login, so it can be used only after Start. Fields not set here stay
    // zero, which means a recording search unless the test sets snapshots.
    RQ_QUERY_RECORD Request(int channel, int64_t begin, int64_t end, int wanted)
    {
        RQ_QUERY_RECORD request{};
        request.loginHandle = login;
        request.deviceId = 0x1234;
        request.channel = channel;
        request.beginTime = begin;
        request.endTime = end;
        request.maxResults = wanted;
        return request;
    }
    // The space after the number keeps longer command numbers from matching. The count runs from
    // the simulator's start, so the expected values in a test add up from search to search.
    int Pages() const { return CountTrace(sim, "RX", "cmd=1440 "); }

    std::string temp;
};

} // namespace

TEST_F(RecordPlaybackTest, SearchesPageByPage)
{
    MakeDisk(150);
    Start({"--disk", temp + "/disk"}, {"--control", "stdin"});
    const int64_t day = LocalTime(2024, 2, 1, 0, 0, 0);

    // 150 files: pages of 64, 64 and 22, each page from one second after
    // the last file's end.
    {
        Query query;
        Search(Request(0, day, day + 86399, 1000), query);
        std::lock_guard<std::mutex> lock(query.mutex);
        ASSERT_EQ(query.count, 150);
        // The first page ends with file 63, which ends at 11:03:30, so the second is asked from
        // 11:03:31. The third page is short with 22 files, and no fourth request follows.
        EXPECT_EQ(Pages(), 3);
        for (int i = 0; i < 150; ++i) {
            const RQ_RECORD_INFO &r = query.records[size_t(i)];
            // 36000 seconds are the ten hours up to the first file. File 75 thus starts at day +
            // 40500, which is 11:15:00.
            EXPECT_EQ(r.startTime, day + 36000 + 60 * i) << i;
            EXPECT_EQ(r.endTime, r.startTime + 30) << i;
            EXPECT_EQ(r.deviceId, 0x1234u);
            EXPECT_EQ(r.channel, 0);
            EXPECT_EQ(r.flag, 0);
            EXPECT_EQ(std::string(r.fileName).rfind("/mnt/sd/", 0), 0u) << r.fileName;
        }
    }
    // At most the number wanted, even inside a page.
    {
        Query query;
        Search(Request(0, day, day + 86399, 10), query);
        std::lock_guard<std::mutex> lock(query.mutex);
        EXPECT_EQ(query.count, 10);
        // One more page than after the first search: ten records are cut from a single page.
        EXPECT_EQ(Pages(), 4);
    }
    // A full page whose last file ends after the range's end is the last.
    {
        Query query;
        // The range ends at 11:03:10, inside file 63, which runs from 11:03:00 to 11:03:30. That
        // file completes a page of 64, and the page total rises only from 4 to 5.
        Search(Request(0, day + 36000, day + 36000 + 63 * 60 + 10, 1000), query);
        std::lock_guard<std::mutex> lock(query.mutex);
        EXPECT_EQ(query.count, 64);
        EXPECT_EQ(Pages(), 5);
    }
    // Nothing in range: the device answers that it has no file, which is no
    // failure.
    {
        Query query;
        // MakeDisk writes files for channel 0 only, so channel 3 has none.
        Search(Request(3, day, day + 86399, 10), query);
        EXPECT_EQ(query.count, 0);
    }
    // The device refuses the first page otherwise: the search failed.
    {
        ASSERT_TRUE(sim.Command("dvr1 refuse-searches 1"));
        // The search must not overtake the command: until the device has taken it, the page would
        // be answered normally.
        ASSERT_TRUE(sim.WaitForTrace("action=refuse-searches count=1"));
        Query query;
        Search(Request(0, day, day + 86399, 10), query);
        EXPECT_EQ(query.count, -1);
    }
    // This call and the next are refused through the return value alone. The user value 0 is no
    // Query, so the callback must not run for them.
    EXPECT_EQ(KQRv_QueryRecrodFile(nullptr, Query::Callback, 0), -1);
    RQ_QUERY_RECORD none = Request(0, day, day + 1, 0);
    EXPECT_EQ(KQRv_QueryRecrodFile(&none, Query::Callback, 0), -1);
}

// Every picture search marks its records as pictures, the one for all
// types (10) too; recording searches mark none.
TEST_F(RecordPlaybackTest, PictureSearchesMarkTheirRecordsAsPictures)
{
    Start({"--disk", kSimDisk});
    const int64_t day = LocalTime(2024, 3, 5, 0, 0, 0);
    const struct {
        int32_t type;
        uint8_t flag;
    } cases[] = {{0, 0}, {3, 0}, {10, 1}, {11, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        RQ_QUERY_RECORD request = Request(0, day, day + 86399, 10);
        request.snapshots = c.flag;
        request.recordType = c.type;
        Query query;
        Search(request, query);
        std::lock_guard<std::mutex> lock(query.mutex);
        // Without a record the loop below would check nothing and the case would pass.
        ASSERT_GT(query.count, 0);
        for (int i = 0; i < query.count; ++i) {
            const RQ_RECORD_INFO &r = query.records[size_t(i)];
            const std::string name = r.fileName;
            EXPECT_EQ(r.flag, c.flag) << name;
            // Both sides are truth values: the name ends in .jpg exactly when the search was for
            // pictures. The length is tested first because size() - 4 would wrap around for a
            // shorter name and compare would throw.
            EXPECT_EQ(name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0, c.flag != 0) << name;
        }
    }
}

TEST_F(RecordPlaybackTest, OneSearchAtATimeAndFilesAcrossMidnight)
{
    Start({"--disk", kSimDisk});
    const int64_t begin = LocalTime(2023, 12, 31, 23, 0, 0), end = LocalTime(2024, 1, 1, 0, 0, 1);
    Query first, second;
    // A frozen device holds the first search on its page.
    sim.Kill(SIGSTOP);
    RQ_QUERY_RECORD request = Request(0, begin, end, 10);
    ASSERT_EQ(KQRv_QueryRecrodFile(&request, Query::Callback, reinterpret_cast<uint64_t>(&first)), 0);
    // The refused search never touches second, so its call count is still 0 and the Search below
    // can use it.
    EXPECT_EQ(KQRv_QueryRecrodFile(&request, Query::Callback, reinterpret_cast<uint64_t>(&second)), -1);
    sim.Kill(SIGCONT);
    ASSERT_TRUE(WaitUntil([&] { return first.calls.load() == 1; }));
    {
        std::lock_guard<std::mutex> lock(first.mutex);
        ASSERT_EQ(first.count, 1);
        EXPECT_EQ(first.records[0].startTime, LocalTime(2023, 12, 31, 23, 59, 58));
        EXPECT_EQ(first.records[0].endTime, end) << "a file across midnight ends with the range";
    }
    // The next search is taken once the callback has returned.
    Search(request, second);
    EXPECT_EQ(second.count, 1);
}

// The caller asks for the next search as soon as the last one's result
// reaches it, which is while that search's callback still runs: the search
// is taken, and its result comes.
TEST_F(RecordPlaybackTest, TheNextSearchIsTakenOnceTheLastOneHandedOverItsResult)
{
    Start({"--disk", kSimDisk});
    // Two flags under one mutex set the order: inside tells the test that the callback has begun,
    // asked tells the callback that the next request was made. Waiting on the condition variable
    // releases the mutex, so the test can get in meanwhile.
    struct Handing {
        std::mutex mutex;
        std::condition_variable changed;
        bool inside = false;
        bool asked = false;
        static void Callback(const RQ_RECORD_INFO *, int32_t, uint64_t user)
        {
            auto *self = reinterpret_cast<Handing *>(user);
            std::unique_lock<std::mutex> lock(self->mutex);
            self->inside = true;
            self->changed.notify_all();
            // Bounded only so that a search that waits for this callback cannot hang the run.
            self->changed.wait_for(lock, std::chrono::seconds(30), [self] { return self->asked; });
        }
    } first;
    const RQ_QUERY_RECORD request = Request(0, LocalTime(2024, 1, 1, 0, 0, 0), LocalTime(2024, 1, 2, 0, 0, 0), 10);
    ASSERT_EQ(KQRv_QueryRecrodFile(&request, Handing::Callback, reinterpret_cast<uint64_t>(&first)), 0);
    {
        std::unique_lock<std::mutex> lock(first.mutex);
        ASSERT_TRUE(first.changed.wait_for(lock, std::chrono::seconds(30), [&] { return first.inside; }));
    }
    Query next;
    // The answer is only stored here. A failed check at this point would leave the test while the
    // callback still waits on first, so it is released before the value is judged.
    const int64_t taken = KQRv_QueryRecrodFile(&request, Query::Callback, reinterpret_cast<uint64_t>(&next));
    {
        std::lock_guard<std::mutex> lock(first.mutex);
        first.asked = true;
    }
    first.changed.notify_all();
    ASSERT_EQ(taken, 0) << "refused while the last search handed over its result";
    ASSERT_TRUE(WaitUntil([&] { return next.calls.load() == 1; }));
    // The range covers the whole of 2024-01-01, for which the fixture has four recordings on
    // channel 0.
    EXPECT_EQ(next.count, 4);
}

TEST_F(RecordPlaybackTest, UnInitWaitsForTheSearchWhoseCallbackCallsBack)
{
    Start({"--disk", kSimDisk});
    // The callback asks for another search with itself as the callback. Had that one been taken,
    // calls could rise above 1.
    struct Again {
        std::atomic<int> calls{0};
        std::atomic<int64_t> again{0};
        static void Callback(const RQ_RECORD_INFO *, int32_t, uint64_t user)
        {
            auto *self = reinterpret_cast<Again *>(user);
            RQ_QUERY_RECORD request{};
            request.maxResults = 1;
            self->again = KQRv_QueryRecrodFile(&request, Callback, user);
            ++self->calls;
        }
    } again;
    sim.Kill(SIGSTOP); // the search waits on its first page
    RQ_QUERY_RECORD request = Request(0, LocalTime(2024, 1, 1, 0, 0, 0), LocalTime(2024, 1, 2, 0, 0, 0), 10);
    ASSERT_EQ(KQRv_QueryRecrodFile(&request, Again::Callback, reinterpret_cast<uint64_t>(&again)), 0);
    // The device is frozen and cannot answer, so the search has to be ended by this call. That
    // calls is 1 right afterwards shows that the callback ran before the call returned.
    KQRv_UnInitSDK();
    EXPECT_EQ(again.calls.load(), 1) << "the search ended before the call returned";
    EXPECT_EQ(again.again.load(), -1) << "no search starts while the plug-in stops";
    // Woken only after the checks, so an answer from the device had no part in ending the search.
    sim.Kill(SIGCONT);
}

namespace {

// Gathers what one playback delivers; a download uses only Position. The test sets stopped once
// the stop call has returned, and a callback that begins after that leaves its mark in afterStop.
// Both flags are atomic because the callbacks read and write them before they take the mutex.
struct Playback {
    std::mutex mutex;
    std::string bytes;
    std::vector<uint64_t> positions;
    std::atomic<bool> stopped{false}, afterStop{false};

    static void Data(uint64_t, uint64_t, const uint8_t *data, uint64_t length, uint64_t user)
    {
        auto *self = reinterpret_cast<Playback *>(user);
        if (self->stopped)
            self->afterStop = true;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.append(reinterpret_cast<const char *>(data), length);
    }
    static void Position(int64_t, uint64_t, uint64_t position, uint64_t user)
    {
        auto *self = reinterpret_cast<Playback *>(user);
        if (self->stopped)
            self->afterStop = true;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->positions.push_back(position);
    }
    bool Ended()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A position with all bits set marks the end of the recording. Only the last position
        // counts, and an empty list means that nothing has been reported yet.
        return !positions.empty() && positions.back() == uint64_t(-1);
    }
};

std::string FileBytes(const std::string &path)
{
    const std::vector<uint8_t> bytes = wdtest::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(RecordPlaybackTest, PlaybackByTimeAndByRecordDeliversTheRecording)
{
    Start({"--disk", kSimDisk});
    // Folder 002 holds channel 1, the channel asked for below: folders count from 1 and channels
    // from 0.
    const std::string recording = FileBytes(kSimDisk + "/2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264");
    ASSERT_FALSE(recording.empty());
    const int64_t start = LocalTime(2024, 1, 1, 10, 0, 0), end = LocalTime(2024, 1, 1, 10, 0, 4);
    {
        Playback playback;
        const int64_t handle = KQRv_PlaybackByTime(login, 1, start, end, Playback::Position, Playback::Data,
                                                   reinterpret_cast<uint64_t>(&playback), 0);
        ASSERT_NE(handle, 0) << NET_SDK_GetLastError();
        ASSERT_TRUE(WaitUntil([&] { return playback.Ended(); }));
        // The recording has ended, but the handle stays usable until it is stopped, so these
        // controls are still accepted and reach the device.
        EXPECT_TRUE(KQRv_PausePlayback(handle, 0, 0, true));
        EXPECT_TRUE(KQRv_PausePlayback(handle, 0, 0, false));
        // Control 1 with value 2 shows up in the trace as "fast2", and control 2 with value 1 in
        // the next line as "slow1".
        EXPECT_TRUE(KQRv_PlaybackControl(handle, 1, 2, 0, 0));
        EXPECT_TRUE(KQRv_PlaybackControl(handle, 2, 1, 0, 0));
        EXPECT_FALSE(KQRv_SeekPlayBack(handle, 7, 9, 0, 0)) << "two positions";
        EXPECT_TRUE(KQRv_StopPlayback(handle, 0, 0));
        playback.stopped = true;
        std::lock_guard<std::mutex> lock(playback.mutex);
        EXPECT_TRUE(playback.bytes == recording);
        EXPECT_FALSE(playback.afterStop);
        // The first stop used up the handle, so a second one is refused.
        EXPECT_FALSE(KQRv_StopPlayback(handle, 0, 0));
    }
    std::vector<std::string> actions;
    for (const std::string &line : kqtest::TraceOf(sim, "FILE"))
        actions.push_back(DevSimProcess::TraceField(line, "action") + DevSimProcess::TraceField(line, "level"));
    // Only the last five entries are compared, as the playback itself leaves FILE lines before the
    // controls. The seek is not among them, since the plug-in refused it.
    const std::vector<std::string> controls(actions.end() - 5, actions.end());
    EXPECT_EQ(controls, (std::vector<std::string>{"pause", "resume", "fast2", "slow1", "stop"}));

    // By record: the record's times, whatever its name.
    RQ_RECORD_INFO record{};
    record.startTime = start;
    record.endTime = end;
    Playback byRecord;
    const int64_t handle = KQRv_PlaybackByRecordFile(login, 1, &record, Playback::Position, Playback::Data,
                                                     reinterpret_cast<uint64_t>(&byRecord));
    ASSERT_NE(handle, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return byRecord.Ended(); }));
    EXPECT_TRUE(KQRv_StopPlayback(handle, 0, 0));
    std::lock_guard<std::mutex> lock(byRecord.mutex);
    EXPECT_TRUE(byRecord.bytes == recording);
    EXPECT_EQ(KQRv_PlaybackByTime(login, 1, start, end, nullptr, nullptr, 1, 0), 0) << "no data callback";
}

TEST_F(RecordPlaybackTest, DownloadOfAFoundRecord)
{
    MakeTemp();
    Start({"--disk", kSimDisk});
    Query query;
    // Ten minutes around 10:10 take in a single recording, so the record to download is not in
    // doubt.
    Search(Request(0, LocalTime(2024, 1, 1, 10, 5, 0), LocalTime(2024, 1, 1, 10, 15, 0), 10), query);
    ASSERT_EQ(query.count, 1);
    const RQ_RECORD_INFO record = query.records[0];
    EXPECT_NE(std::string(record.fileName).find("10.10.00-10.10.04"), std::string::npos);

    Playback progress;
    const std::string path = temp + "/one.h264";
    const int64_t download = KQRv_DownLoadByRecordFile(login, 0, &record, path.c_str(), Playback::Position,
                                                       reinterpret_cast<uint64_t>(&progress));
    ASSERT_NE(download, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }));
    EXPECT_TRUE(KQRv_StopDownLoad(download, 0, 0));
    progress.stopped = true;
    // Compared after the stop has returned, when the download is no longer at work on the file.
    // Folder 001 is channel 0, the one searched.
    EXPECT_TRUE(FileBytes(path) == FileBytes(kSimDisk + "/2024-01-01/001/10.10.00-10.10.04[M][@2][0].h264"));
    EXPECT_FALSE(progress.afterStop);
    EXPECT_FALSE(KQRv_StopDownLoad(download, 0, 0));
    // The target folder does not exist, so no file can be created there and the download returns
    // no handle.
    EXPECT_EQ(KQRv_DownLoadByRecordFile(login, 0, &record, (temp + "/no/such/dir/x").c_str(), nullptr, 0), 0);
}

// Four playbacks with data flowing are stopped while a logout on another
// thread stops them too, then the plug-in closes; round after round. Once a
// stop has returned no callback of its playback runs: the plug-in frees what
// the callbacks use then.
TEST_F(RecordPlaybackTest, PlaybacksStoppedDuringALogoutThenClosedCallNothingAfterwards)
{
    constexpr int kPlaybacks = 4;
    Start({"--channels", "4", "--disk", kSimDisk, "--record-pace", "100000"});
    const int64_t start = LocalTime(2024, 3, 5, 9, 0, 0), end = LocalTime(2024, 3, 5, 10, 0, 0);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The first round uses the login made by Start. Each round ends by closing the plug-in, so
        // later ones initialise it and log in again to the same running simulator.
        if (round > 0) {
            ASSERT_TRUE(KQRv_InitSDK(7));
            login = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
            ASSERT_NE(login, 0) << NET_SDK_GetLastError();
        }
        // New in each round, so the stop flags start out clear. They are declared outside the
        // block with the threads and outlast KQRv_UnInitSDK, so callbacks have valid targets until
        // the plug-in is closed.
        Playback playbacks[kPlaybacks];
        int64_t handles[kPlaybacks] = {};
        for (int i = 0; i < kPlaybacks; ++i) {
            handles[i] = KQRv_PlaybackByTime(login, i, start, end, Playback::Position, Playback::Data,
                                             reinterpret_cast<uint64_t>(&playbacks[i]), 0);
            ASSERT_NE(handles[i], 0) << NET_SDK_GetLastError();
        }
        // Each playback must have delivered data before the stops begin; otherwise a stop could
        // hit one that had not started to call back.
        for (Playback &p : playbacks)
            ASSERT_TRUE(WaitUntil([&] {
                std::lock_guard<std::mutex> lock(p.mutex);
                return !p.bytes.empty();
            }));
        {
            // Logout and the four stops have no fixed order. A stop may find its playback running
            // or already ended by the logout, so the results of these calls are not checked.
            ScopedThread logout([&] { KQRv_Logout(login); });
            std::vector<std::unique_ptr<ScopedThread>> stops;
            // The index is captured by value, because the loop goes on changing i while the
            // threads run; the arrays are shared by reference.
            for (int i = 0; i < kPlaybacks; ++i)
                stops.push_back(std::make_unique<ScopedThread>([&, i] {
                    KQRv_StopPlayback(handles[i], 0, 0);
                    playbacks[i].stopped = true;
                }));
        }
        KQRv_UnInitSDK();
        // Checked only after the plug-in has closed, so a callback made during the closing counts
        // as well.
        for (int i = 0; i < kPlaybacks; ++i)
            EXPECT_FALSE(playbacks[i].afterStop) << "playback " << i << " called back after its stop returned";
    }
}
