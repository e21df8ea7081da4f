// Playback of the simulator's recordings through the public API: the whole
// stream in order under flow control, frames, seeking, the end, controls,
// and stops from inside the callbacks.

#include "ApiDevice.h"
#include "TestThreads.h"

#include <chunksieve/ChunkSieve.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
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

// What a playback handed over, with a consumer the test can hold back.
struct Consumer {
    // Guards bytes, frames and payloadSums, which the callbacks fill while a test may be reading
    // them. The flags and counters are atomics so that both sides can use them without this lock.
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    // While set, the data and frame callbacks answer 0 and store nothing. Clearing it lets the
    // stream go on.
    std::atomic<bool> hold{false};

    // Counts how often the end was told. It can pass 1 for a single playback, because a seek after
    // the end plays to an end again.
    std::atomic<int> ends{0};
    // The total that came with the latest end, not a running position.
    std::atomic<long> endPosition{0};
    // Makes the next accepted chunk stop its own playback, once.
    std::atomic<bool> stopInside{false};
    std::atomic<bool> calledAfterStop{false};
    std::atomic<bool> stopped{false};
    std::atomic<long> handle{0};
    std::atomic<int> stopResult{-1};
    std::vector<NET_SDK_PACKET_INFO_EX> frames;
    std::vector<uint32_t> payloadSums;

    size_t Size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes.size();
    }

    static int Data(long handle, long type, unsigned char *data, long length, long user)
    {
        // The user value is the consumer's address carried in a long, so a long must be as wide as
        // a pointer here, and the consumer must outlive its playback.
        auto *self = reinterpret_cast<Consumer *>(user);
        // Checked before anything else, so that even a refused or malformed chunk is noticed when
        // it comes after the stop.
        if (self->stopped.load())
            self->calledAfterStop.store(true);
        // Only stream data of type 0 in chunks of 1 to 1024 bytes is stored. Anything else is left
        // out, so the byte comparison in a test fails as well.
        if (type != 0 || length <= 0 || length > 1024)
            return -1;
        // 0 means not taken. The chunk must be offered again later, since the tests that hold the
        // consumer still expect every byte exactly once.
        if (self->hold.load())
            return 0;
        {
            // The lock's scope ends before the stop below, so the consumer never calls into the
            // library from here with its own mutex held.
            std::lock_guard<std::mutex> lock(self->mutex);
            self->bytes.insert(self->bytes.end(), data, data + length);
        }
        // The exchange reads and clears the flag in one step, so a further chunk could not stop
        // the playback a second time.
        if (self->stopInside.exchange(false)) {
            // The result is stored before the stopped flag is raised: the test waits for the flag
            // and then reads the result.
            self->stopResult.store(NET_SDK_StopPlayBack(handle));
            self->stopped.store(true);
        }
        return 1;
    }
    static int Frame(long, const NET_SDK_PACKET_INFO_EX *frame, unsigned long user)
    {
        auto *self = reinterpret_cast<Consumer *>(user);
        if (self->hold.load())
            return 0;
        // Folds every payload byte into one number, in order: bytes 1 and 2 give 1 * 31 + 2 = 33.
        // Unsigned arithmetic wraps, so long payloads are fine. The whole stated length is read
        // while the callback still runs.
        uint32_t sum = 0;
        for (int i = 0; i < frame->payloadLength; ++i)
            sum = sum * 31 + frame->payload[i];
        std::lock_guard<std::mutex> lock(self->mutex);
        self->frames.push_back(*frame);
        self->payloadSums.push_back(sum);
        return 1;
    }
    // A position of -1 tells the end, and other positions are ignored. The total is stored before
    // the count goes up, so a test that has seen the new count also sees the total that belongs to
    // it.
    static void Position(long, long total, long position, long user)
    {
        auto *self = reinterpret_cast<Consumer *>(user);
        if (position == -1) {
            self->endPosition.store(total);
            ++self->ends;
        }
    }
};

NET_SDK_TIME Time(int y, int mo, int d, int h, int mi, int s)
{
    return NET_SDK_TIME{y, mo, d, h, mi, s};
}

class PlayBackTest : public ApiDeviceTest {
protected:
    // A trace line's `sent=` of the n-th line with this action (1-based).
    long Sent(const std::string &action, int n)
    {
        // The space after the action keeps a longer action name from matching. The count is the
        // last operand of the condition, so it rises only for lines that match. With fewer than n
        // such lines the result is -1, which no comparison with a real amount mistakes for
        // success.
        int seen = 0;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("FILE", 0) == 0 && line.find("action=" + action + " ") != std::string::npos &&
                ++seen == n)
                return std::stol(DevSimProcess::TraceField(line, "sent"));
        return -1;
    }
};

} // namespace

TEST_F(PlayBackTest, ASlowConsumerGetsEveryByteInOrderWhileTheDevicePausesAndResumes)
{
    // A 20 MB recording: the framed fixture over and over.
    char folder[] = "/tmp/wd_playbackXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string disk = folder;
    // A destructor does the removal because a failed ASSERT returns from the test early. The
    // error_code overload is used so that a failed removal does not throw out of the destructor.
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{disk};
    // The simulator's disk has a folder per day and in it one per channel, where 001 is channel 0.
    const std::string dir = disk + "/2024-01-01/001";
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    const std::vector<uint8_t> piece = ReadBytes(std::string(WD_FIXTURE_DIR) + "/v704_alaw_A.frm");
    // An empty fixture would make the loop below run for ever.
    ASSERT_FALSE(piece.empty());
    std::vector<uint8_t> recording;
    // Whole pieces are appended until at least 20,971,520 bytes are there, so the recording ends
    // on a piece boundary and may be a little longer than that.
    while (recording.size() < 20u * 1024 * 1024)
        recording.insert(recording.end(), piece.begin(), piece.end());
    {
        // The scope closes the stream, and so flushes it, before the simulator starts and looks at
        // the disk.
        std::ofstream out(dir + "/10.00.00-10.10.00[R][@1][0].h264", std::ios::binary);
        out.write(reinterpret_cast<const char *>(recording.data()),
                  static_cast<std::streamsize>(recording.size()));
    }
    Start({"--disk", disk});
    NET_SDK_FILE_DATA file = FileNamed("10.00.00-10.10.00");

    // The consumer is held until the device is paused, then let go until it
    // is resumed; twice. (A device faster than the consumer may pause and
    // resume it more often in between.)
    Consumer consumer;
    // Set before the playback starts, so that not one chunk is taken before the first pause.
    consumer.hold = true;
    const long play = NET_SDK_PlayBackByName(handle, &file, Consumer::Position, Consumer::Data,
                                             reinterpret_cast<long>(&consumer));
    ASSERT_NE(play, 0) << NET_SDK_GetLastError();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Waits for the pause numbered by the round, so the second round is not satisfied by the
        // line the first one left in the trace.
        ASSERT_TRUE(sim.WaitForTrace("action=pause", round, 60000));
        consumer.hold = false;
        ASSERT_TRUE(sim.WaitForTrace("action=resume", round, 60000));
        // Held again after round 1 to bring about the second pause. After round 2 it stays open,
        // or the end would never come.
        consumer.hold = round < 2;
    }
    // Paused once the high mark (2,097,152 bytes) waited unread, with nothing
    // taken yet; every later pause after more was sent.
    EXPECT_GE(Sent("pause", 1), 2097152);
    // Strictly more, which shows that the device really sent data between its first resume and its
    // second pause.
    EXPECT_GT(Sent("pause", 2), Sent("resume", 1));
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 1; }, 120s));
    // A playback by name tells its end with the size the search gave for the file, in that field's
    // own unit and not as a count of bytes received.
    EXPECT_EQ(consumer.endPosition.load(), file.size);
    // The sizes are compared first, so that lost or repeated bytes can be told from changed ones.
    EXPECT_EQ(consumer.Size(), recording.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print both vectors when they
    // differ.
    EXPECT_TRUE(consumer.bytes == recording) << "the stream differs from the recording";
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 1);
    // The first stop used the handle up, so a second one fails and sets an error rather than
    // succeeding quietly.
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    EXPECT_TRUE(sim.WaitForTrace("action=stop kind=playback"));
}

TEST_F(PlayBackTest, SeekingByPercentLandsInTheFilesSpan)
{
    Start({"--disk", kSimDisk});
    Consumer consumer;
    // The expected start is the file's start plus the percentage of its length. Half of the 6
    // seconds from 10:20:00 is 10:20:03. The other file lasts 4 seconds across midnight: half is 2
    // seconds, which lands on the next day, and a quarter is 1 second, which stays on the old one.
    struct Case {
        const char *name;
        unsigned percent;
        const char *start;
    } cases[] = {
        {"10.20.00-10.20.06", 50, "start=2024-01-01_10:20:03"},
        {"23.59.58-00.00.02", 50, "start=2024-01-01_00:00:00"},
        {"23.59.58-00.00.02", 25, "start=2023-12-31_23:59:59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NET_SDK_FILE_DATA file = FileNamed(c.name);
        // No position callback is given here; a playback by name starts without one.
        const long play =
            NET_SDK_PlayBackByName(handle, &file, nullptr, Consumer::Data, reinterpret_cast<long>(&consumer));
        ASSERT_NE(play, 0) << NET_SDK_GetLastError();
        EXPECT_EQ(NET_SDK_PlayBackControl(play, 5, c.percent), 1);
        // The three expected starts all differ, so a trace line from an earlier case cannot
        // satisfy a later one.
        EXPECT_TRUE(sim.WaitForTrace(c.start));
        EXPECT_EQ(NET_SDK_StopPlayBack(play), 1);
    }
}

TEST_F(PlayBackTest, AControlIsAcceptedWhateverItsStepGivesAndTheStreamGoesOn)
{
    Start({"--disk", kSimDisk});
    Consumer consumer;
    // Held so that the stream cannot play to its end while the controls below are still being
    // given.
    consumer.hold = true;
    NET_SDK_FINDINFO find{0, 0, Time(2024, 1, 1, 10, 0, 0), Time(2024, 1, 1, 10, 0, 4)};
    // The data and the position callback each have a user value of their own here, whereas a
    // playback by name shares one between them.
    const long byTime = NET_SDK_PlayBackByTime(handle, &find, Consumer::Data, reinterpret_cast<long>(&consumer),
                                               Consumer::Position, reinterpret_cast<long>(&consumer));
    ASSERT_NE(byTime, 0) << NET_SDK_GetLastError();
    // Code 2 seeks by seconds and code 5 by percent. Neither moves a playback by time, and the
    // edge values, the unknown code and the unknown handle are answered in the same way.
    struct Case {
        const char *what;
        long handle;
        long code, value;
    } cases[] = {
        {"a seek in seconds of a playback by time", byTime, 2, 10},
        {"a seek by percent of a playback by time", byTime, 5, 50},
        {"a percent of 0", byTime, 5, 0},
        {"a percent of 100", byTime, 5, 100},
        {"a negative second", byTime, 2, -1},
        {"an unknown code", byTime, 9, 0},
        {"an unknown handle", byTime + 1000, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NET_SDK_PlayBackControl(c.handle, c.code, c.value), 1) << c.what;
    // Nothing of it reached the device, and the stream plays on to its end.
    consumer.hold = false;
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 1; }));
    std::lock_guard<std::mutex> lock(consumer.mutex);
    EXPECT_TRUE(consumer.bytes == ReadBytes(kSimDisk + "/2024-01-01/001/10.00.00-10.00.04[R][@1][0].h264"));
    // The trace is searched after the stream's end, when any seek from the calls above would have
    // had time to show.
    for (const std::string &line : sim.TraceLines())
        EXPECT_EQ(line.find("action=seek"), std::string::npos) << line;
    EXPECT_EQ(NET_SDK_StopPlayBack(byTime), 1);
}

TEST_F(PlayBackTest, ByTimeDeliversEveryFileOfTheRangeThenItsEnd)
{
    Start({"--disk", kSimDisk});
    Consumer consumer;
    // The range opens before the first of the three files and closes after the last, so each is
    // wanted whole.
    NET_SDK_FINDINFO find{0, 0, Time(2024, 1, 1, 9, 0, 0), Time(2024, 1, 1, 10, 25, 0)};
    const long play = NET_SDK_PlayBackByTime(handle, &find, Consumer::Data, reinterpret_cast<long>(&consumer),
                                             Consumer::Position, reinterpret_cast<long>(&consumer));
    ASSERT_NE(play, 0) << NET_SDK_GetLastError();
    // The files are expected back to back in order of their start times, with nothing between
    // them, and a single end after the last.
    std::vector<uint8_t> expected;
    for (const char *name : {"10.00.00-10.00.04[R][@1][0].h264", "10.10.00-10.10.04[M][@2][0].h264",
                             "10.20.00-10.20.06[A][@3][0].h264"}) {
        const auto bytes = ReadBytes(kSimDisk + "/2024-01-01/001/" + name);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 1; }));
    EXPECT_TRUE(consumer.bytes == expected);
    EXPECT_EQ(consumer.endPosition.load(), 0) << "a playback by time has no file size";

    // The made-up file of the range went to the device.
    EXPECT_TRUE(sim.WaitForTrace("action=start kind=playback ch=0 files=3 result=100"));
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 1);

    // A range without recordings is the device's refusal.
    find.start = Time(2020, 1, 1, 0, 0, 0);
    find.end = Time(2020, 1, 2, 0, 0, 0);
    // A missing position callback with a user value of 0 is not what fails here: the error is the
    // device's refusal. Only the data callback's user value has to be other than 0, as the next
    // call shows.
    EXPECT_EQ(
        NET_SDK_PlayBackByTime(handle, &find, Consumer::Data, reinterpret_cast<long>(&consumer), nullptr, 0),
        0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11501);
    EXPECT_EQ(NET_SDK_PlayBackByTime(handle, &find, Consumer::Data, 0, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002) << "the user value must not be 0";
}

TEST_F(PlayBackTest, FramesOfAFileAndItsEnd)
{
    Start({"--disk", kSimDisk});
    const std::string path = kSimDisk + "/2024-01-01/001/10.00.00-10.00.04[R][@1][0].h264";
    // The frames the parser finds in the file itself.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The parser's types are mapped to the frameKind numbers the API hands out: 10 for audio, 1
    // for a key frame and 3 for other video.
    std::vector<int> kinds;
    void *parser = CHUNK_SIEVE_Create(0, 0);
    // The whole file goes in at once, so the loop below can draw frames until the parser returns
    // null.
    CHUNK_SIEVE_InputData(parser, bytes.data(), static_cast<unsigned>(bytes.size()));
    while (const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(parser))
        kinds.push_back(f->nType == CHUNK_SIEVE_FRAME_AUDIO        ? 10
                            : f->nSubType == CHUNK_SIEVE_VIDEO_KEY ? 1
                                                                   : 3);
    CHUNK_SIEVE_Destroy(parser);
    // Without this, two empty or nearly empty lists would match and the test would prove nothing.
    ASSERT_GT(kinds.size(), 100u);

    Consumer consumer;
    NET_SDK_FILE_DATA file = FileNamed("10.00.00-10.00.04");
    const long play = NET_SDK_PlayBackByName_Ex(handle, &file, Consumer::Position, Consumer::Frame,
                                                reinterpret_cast<long>(&consumer));
    ASSERT_NE(play, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 1; }));
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 1);
    // Has to be an ASSERT, since the loop below indexes the received frames by the parser's count.
    ASSERT_EQ(consumer.frames.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(consumer.frames[i].frameKind, kinds[i]) << i;
    const NET_SDK_PACKET_INFO_EX &key = consumer.frames.front();
    EXPECT_EQ(key.frameKind, 1);
    EXPECT_EQ(key.width, 704);
    EXPECT_EQ(key.height, 576);
    EXPECT_EQ(key.frameRate, 25);
    // Folds the date into one number: 2024 * 10000 + 1 * 100 + 1 = 20240101. The time is folded
    // the same way, 10:00:00 giving 100000, which is the start in the file's name.
    EXPECT_EQ(key.year * 10000 + key.month * 100 + key.day, 20240101);
    EXPECT_EQ(key.hour * 10000 + key.minute * 100 + key.second, 100000);
}

TEST_F(PlayBackTest, ControlsReachTheDevice)
{
    Start({"--disk", kSimDisk});
    Consumer consumer;
    // Held so that the playback is still under way when the controls are given.
    consumer.hold = true;
    // Smaller than the buffer's high mark: only the controls pause the device.
    NET_SDK_FILE_DATA file = FileNamed("10.00.00-10.00.04");
    const long play = NET_SDK_PlayBackByName(handle, &file, Consumer::Position, Consumer::Data,
                                             reinterpret_cast<long>(&consumer));
    ASSERT_NE(play, 0) << NET_SDK_GetLastError();
    // The second number of this call and the next is the level that the trace has to show: 2 for
    // fast, 1 for slow.
    EXPECT_EQ(NET_SDK_PlayBackControl(play, 3, 2), 1);
    EXPECT_EQ(NET_SDK_PlayBackControl(play, 4, 1), 1);
    EXPECT_EQ(NET_SDK_PlayBackControl(play, 0, 0), 1);
    EXPECT_EQ(NET_SDK_PlayBackControl(play, 1, 0), 1);
    EXPECT_TRUE(sim.WaitForTrace("action=fast ch=0 level=2"));
    EXPECT_TRUE(sim.WaitForTrace("action=slow ch=0 level=1"));
    EXPECT_TRUE(sim.WaitForTrace("action=resume"));
    EXPECT_TRUE(sim.WaitForTrace("action=pause"));

    // After the end, a seek asks for the file again first.
    consumer.hold = false;
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 1; }));
    // Code 2 with 3 means 3 seconds into the file, which starts at 10:00:00, hence the start of
    // 10:00:03 in the trace.
    EXPECT_EQ(NET_SDK_PlayBackControl(play, 2, 3), 1);
    ASSERT_TRUE(sim.WaitForTrace("action=seek ch=0 start=2024-01-01_10:00:03"));
    // After the end the file is asked for again, then the seek is sent with
    // the device held paused.
    std::string actions;
    const bool sent = WaitUntil([&] {
        // The list is built anew from the whole trace at every poll; without clearing it, the
        // actions would pile up twice over.
        actions.clear();
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("FILE", 0) == 0)
                actions += DevSimProcess::TraceField(line, "action") + " ";
        const size_t end = actions.find("end ");
        // The search for the new start begins at the end, so the playback's first start does not
        // count. When no end is there yet, npos is passed on and the poll goes on waiting.
        const size_t again = end == std::string::npos ? end : actions.find("start ", end);
        // The three actions must stand next to each other and come after the new start, so the
        // pause and resume given by hand earlier cannot stand in for them.
        return again != std::string::npos && actions.find("pause seek resume", again) != std::string::npos;
    });
    EXPECT_TRUE(sent) << actions;
    // The seek's bytes come again and their end is told again.
    ASSERT_TRUE(WaitUntil([&] { return consumer.ends.load() == 2; }));
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 1);
}

TEST_F(PlayBackTest, StoppingFromInsideTheDataCallbackReturns)
{
    Start({"--disk", kSimDisk});
    Consumer consumer;
    // Set before the playback starts, so the very first chunk stops it.
    consumer.stopInside = true;
    NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
    const long play =
        NET_SDK_PlayBackByName(handle, &file, nullptr, Consumer::Data, reinterpret_cast<long>(&consumer));
    ASSERT_NE(play, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return consumer.stopped.load(); }));
    EXPECT_EQ(consumer.stopResult.load(), 1);
    EXPECT_TRUE(sim.WaitForTrace("action=stop kind=playback"));
    EXPECT_EQ(NET_SDK_StopPlayBack(play), 0) << "already stopped";
    EXPECT_FALSE(consumer.calledAfterStop.load());

    // A logout ends a playback: no callback after it returns.
    Consumer other;
    const long second = NET_SDK_PlayBackByName(handle, &file, Consumer::Position, Consumer::Data,
                                               reinterpret_cast<long>(&other));
    ASSERT_NE(second, 0);
    // Waits for data first, so that the logout meets a playback that is really running.
    ASSERT_TRUE(WaitUntil([&] { return other.Size() > 0; }));
    EXPECT_EQ(NET_SDK_Logout(handle), 1);
    // The size is taken only after the logout returned. From then on the raised flag makes any
    // further data callback record itself, and the size shows any further bytes.
    const size_t after = other.Size();
    other.stopped = true;
    EXPECT_EQ(NET_SDK_StopPlayBack(second), 0);
    // Leaves a late callback time to arrive before the two checks below.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(other.Size(), after);
    EXPECT_FALSE(other.calledAfterStop.load());
}

// The caller stops a playback while a logout on another thread is stopping
// it, its callback still running: the caller's stop returns only once the
// logout's has, so nothing of the caller's that the callback uses may be
// freed before then. A stop that a loaded machine starts only after the
// logout's has ended finds the playback gone (0): the run is made again
// until one lands while the logout's waits.
TEST_F(PlayBackTest, AStopWhileALogoutStopsThePlaybackWaitsForIt)
{
    Start({"--disk", kSimDisk});
    struct Blocker {
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = true; // the first block is held
        bool inside = false;
        bool released = false;

        static int Data(long, long, unsigned char *, long, long user)
        {
            // Waiting on the condition gives the mutex up, so the test can take it and set the
            // flags while this callback is still inside. Only the first chunk is blocked; later
            // ones return 1 at once.
            auto *self = reinterpret_cast<Blocker *>(user);
            std::unique_lock<std::mutex> lock(self->mutex);
            if (!self->armed)
                return 1;
            self->armed = false;
            self->inside = true;
            self->changed.notify_all();
            // Bounded only so that a broken stop cannot hang the run.
            self->changed.wait_for(lock, 60s, [self] { return self->released; });
            // Cleared under the lock just before leaving, so whoever reads false under the same
            // lock knows the blocked callback is past its wait.
            self->inside = false;
            return 1;
        }
    };
    // The trace keeps the stops of earlier runs, so callers compare two counts instead of looking
    // for a single line.
    const auto stopsSeen = [&] {
        const std::vector<std::string> lines = sim.TraceLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
            return line.find("action=stop kind=playback") != std::string::npos;
        });
    };
    constexpr int kRuns = 5;
    bool landed = false;
    for (int run = 0; run < kRuns && !landed; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        // Each run ends with a logout, so the next one needs a login of its own.
        if (run > 0) {
            handle = NET_SDK_Login("127.0.0.1", port, "admin", "123456", nullptr, 0, nullptr, 30000, 1);
            ASSERT_NE(handle, 0) << NET_SDK_GetLastError();
        }
        // Declared before the two threads in this scope, so it is destroyed after them.
        Blocker blocker;
        NET_SDK_FILE_DATA file = FileNamed("10.20.00-10.20.06");
        const long play =
            NET_SDK_PlayBackByName(handle, &file, nullptr, Blocker::Data, reinterpret_cast<long>(&blocker));
        ASSERT_NE(play, 0) << NET_SDK_GetLastError();
        {
            std::unique_lock<std::mutex> lock(blocker.mutex);
            // The logout must not start before the callback is blocked, or it would have nothing
            // to wait for.
            ASSERT_TRUE(blocker.changed.wait_for(lock, 30s, [&] { return blocker.inside; }));
        }
        // Counted before the logout thread exists, so that its stop is what raises the count.
        const auto stopsBefore = stopsSeen();
        ScopedThread logout([&] { EXPECT_EQ(NET_SDK_Logout(handle), 1); });
        // The logout has taken the playback: its stop reached the device.
        ASSERT_TRUE(WaitUntil([&] { return stopsSeen() > stopsBefore; }));
        // Only this flag is read while the thread runs and so is atomic. The two plain variables
        // are read after the join.
        std::atomic<bool> calling{false};
        int result = -1;
        bool insideAtReturn = true;
        ScopedThread stop([&] {
            calling = true;
            result = NET_SDK_StopPlayBack(play);
            std::lock_guard<std::mutex> lock(blocker.mutex);
            insideAtReturn = blocker.inside;
        });
        // Tells that the thread is about to call, not that it is inside the stop yet. That gap is
        // why a result of 0 is possible.
        ASSERT_TRUE(WaitUntil([&] { return calling.load(); }));
        {
            // Changed under the mutex, so the waiting callback cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> lock(blocker.mutex);
            blocker.released = true;
        }
        blocker.changed.notify_all();
        stop.Join();
        logout.Join();
        EXPECT_FALSE(insideAtReturn) << "the stop returned while the logout's was still waiting for the callback";
        EXPECT_EQ(NET_SDK_StopPlayBack(play), 0) << "stopped and gone";
        // 1: it came while the logout's stop waited, and waited for it; 0: it
        // came once that had ended.
        ASSERT_TRUE(result == 1 || result == 0) << result;
        // Only a result of 1 shows the case wanted, a stop that overlapped the logout's. A 0 leads
        // to another run, up to kRuns.
        landed = result == 1;
    }
    EXPECT_TRUE(landed) << "in " << kRuns << " runs, no stop that came while the logout's waited waited for it";
}
