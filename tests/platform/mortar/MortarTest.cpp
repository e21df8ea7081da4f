/*
 * Checks events, threads, a read-write lock, counted buffers and small helpers behind Win32-like
 * calls. A wait gives 0 once the event is set or the thread has ended, 1 on a timeout and -1 after
 * the object was closed. Threads that outlast their bound go to a list shared by the whole
 * process, and ReapRetiredThreads joins them within a time limit and returns how many are left. A
 * test that retires a thread must therefore release it and reap down to 0 before it returns, or
 * later counts would be wrong and the thread would use dead locals.
 */
#include <mortar/Mortar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace KQ_LIB;

TEST(OSEvent, ManualResetStaysSignalledAutoResetIsConsumed)
{
    COSEvent manual, automatic;
    ASSERT_EQ(CreateEventEx(manual, 1, 0), 0);
    ASSERT_EQ(CreateEventEx(automatic, 0, 0), 0);
    // The refused second creation must leave the first event usable: the next wait times out with
    // 1 instead of failing with -1.
    EXPECT_LT(CreateEventEx(manual, 1, 0), 0) << "an event is created once";

    EXPECT_EQ(WaitForSingleObjectEx(manual, 0), 1);
    SetEventEx(manual);
    SetEventEx(automatic);
    EXPECT_EQ(WaitForSingleObjectEx(manual, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(manual, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(automatic, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(automatic, 0), 1);
    ResetEventEx(manual);
    EXPECT_EQ(WaitForSingleObjectEx(manual, 10), 1);

    CloseEventEx(manual);
    EXPECT_EQ(WaitForSingleObjectEx(manual, 0), -1);
}

TEST(OSEvent, WakesAWaiterOnAnotherThread)
{
    COSEvent event;
    CreateEventEx(event, 0, 0);
    std::thread setter([&event] {
        // The delay lets the main thread reach its wait first. If the setter wins all the same,
        // the signal stays set until the wait consumes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEventEx(event);
    });
    EXPECT_EQ(WaitForSingleObjectEx(event, kInfinite), 0);
    setter.join();
}

namespace {
// The thread function has a single argument, taken by the counter, so the release flag is global.
// Each test clears it before starting a thread that polls it.
std::atomic<bool> g_release{false};
unsigned long WaitForRelease(void *arg)
{
    while (!g_release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    static_cast<std::atomic<int> *>(arg)->fetch_add(1);
    return 0;
}
} // namespace

TEST(OSThread, WaitTimesOutThenJoins)
{
    std::atomic<int> ran{0};
    g_release = false;
    COSThread thread;
    unsigned long id = 0;
    ASSERT_EQ(CreateThreadEx(thread, 0, WaitForRelease, &ran, 0, &id), 0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObjectEx(thread, 20), 1);
    g_release = true;
    EXPECT_EQ(WaitForSingleObjectEx(thread, kInfinite), 0);
    EXPECT_EQ(ran.load(), 1);
    CloseThreadEx(thread);
    EXPECT_EQ(WaitForSingleObjectEx(thread, 0), -1);
}

TEST(OSThread, AThreadThatOutlivesItsStopIsReapedNotDetached)
{
    // A thread that does not end is left to run, never killed, and joined
    // once it has ended.
    std::atomic<int> ran{0};
    g_release = false;
    COSThread stuck;
    ASSERT_EQ(CreateThreadEx(stuck, 0, WaitForRelease, &ran, 0, nullptr), 0);
    EXPECT_EQ(WaitForSingleObjectEx(stuck, 10), 1);
    // Returns 0 although the thread goes on: ran is still 0 afterwards and reaches 1 after the
    // release.
    EXPECT_EQ(TerminateThreadEx(stuck, 0xFFFFFFFFul), 0);
    CloseThreadEx(stuck);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(ReapRetiredThreads(0), 1u) << "still running: stays with the reaper";
    g_release = true;
    EXPECT_EQ(ReapRetiredThreads(60000), 0u);
    EXPECT_EQ(ran.load(), 1) << "the thread ran to its end before it was joined";

    // Closing the object of a running thread hands it over too.
    g_release = false;
    {
        COSThread running;
        ASSERT_EQ(CreateThreadEx(running, 0, WaitForRelease, &ran, 0, nullptr), 0);
    }
    g_release = true;
    EXPECT_EQ(ReapRetiredThreads(60000), 0u);
    EXPECT_EQ(ran.load(), 2);
}

TEST(ThreadReaper, JoinWithinJoinsRetiresAndNeverWaitsForItself)
{
    auto start = [](std::atomic<bool> &release, ThreadEnd &end) {
        end = std::make_shared<CThreadEnd>();
        // The thread holds its own reference to the end mark, so reusing the variable for the next
        // thread does not take the mark away. The release flag is held by reference and must
        // outlive the thread.
        return std::thread([&release, end] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            end->Mark();
        });
    };
    std::atomic<bool> released{true}, held{false};
    ThreadEnd end;
    std::thread ended = start(released, end);
    EXPECT_TRUE(JoinWithin(ended, end, 60000));
    EXPECT_FALSE(ended.joinable());

    std::thread late = start(held, end);
    EXPECT_FALSE(JoinWithin(late, end, 10)) << "not ended within the bound";
    // The handle has moved to the retired list. Were it still joinable, the destructor of
    // std::thread would end the process.
    EXPECT_FALSE(late.joinable());
    ReapFinishedThreads();
    EXPECT_EQ(ReapRetiredThreads(0), 1u) << "a running thread is never joined by ReapFinishedThreads";
    held = true;
    EXPECT_EQ(ReapRetiredThreads(60000), 0u);

    // A thread that stops itself cannot join itself: it is retired at once.
    std::thread self;
    std::atomic<bool> go{false}, joined{true};
    auto selfEnd = std::make_shared<CThreadEnd>();
    self = std::thread([&] {
        // Holds the thread back until the assignment to self is complete, since the thread uses
        // that object itself.
        while (!go.load())
            std::this_thread::yield();
        joined = JoinWithin(self, selfEnd, 60000);
        selfEnd->Mark();
    });
    go = true;
    // The mark is set after joined is written, so the result can be read once this wait succeeds.
    EXPECT_TRUE(selfEnd->Wait(60000));
    EXPECT_FALSE(joined.load());
    EXPECT_EQ(ReapRetiredThreads(60000), 0u);
}

TEST(ReadWriteMutex, ReadersShareAWriterExcludes)
{
    CReadWriteMutex mutex;
    CReadWriteMutexLock reader1(mutex, false);
    std::atomic<bool> secondReader{false}, writer{false};
    std::thread r([&] {
        CReadWriteMutexLock reader2(mutex, false);
        secondReader = true;
    });
    r.join();
    EXPECT_TRUE(secondReader.load());
    std::thread w([&] {
        CReadWriteMutexLock lock(mutex, true);
        writer = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writer.load());
    // Unlocks before the end of the scope, as the join below would otherwise wait forever for the
    // writer.
    reader1.Unlock();
    w.join();
    EXPECT_TRUE(writer.load());
}

TEST(AutoBuffer, CopiesAndFreesWithTheLastHolder)
{
    const char text[] = "frame";
    auto buffer = CAutoBuffer::CreateBuffer(5, text);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->BufferSize(), 5);
    EXPECT_EQ(std::memcmp(buffer->GetBuf(), text, 5), 0);
    {
        auto copy = buffer;
        // The copy is a second holder, and its end brings the count back to 1.
        EXPECT_EQ(buffer->RefCount().value(), 2);
    }
    EXPECT_EQ(buffer->RefCount().value(), 1);
    EXPECT_FALSE(CAutoBuffer::CreateBuffer(-1, nullptr));
    auto zeroed = CAutoBuffer::CreateBuffer(3, nullptr);
    EXPECT_EQ(zeroed->GetBuf()[0] | zeroed->GetBuf()[1] | zeroed->GetBuf()[2], 0);
}

TEST(Mortar, CountersTicksAndItoa)
{
    atomic_t counter;
    EXPECT_EQ(InterlockedIncrementEx(&counter), 1);
    EXPECT_EQ(InterlockedDecrementEx(&counter), 0);
    InterlockedSetEx(&counter, 41);
    EXPECT_EQ(InterlockedIncrementEx(&counter), 42);

    const uint32_t before = GetTickCountEx();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    // The unsigned difference stays right when the tick count wraps. 14 instead of 15 allows for
    // ticks cut to whole milliseconds.
    EXPECT_GE(GetTickCountEx() - before, 14u);

    // The minus sign belongs to radix 10; in radix 16, -1 is written as its 32 bits. A radix of 1
    // gives an empty string.
    struct {
        int value, radix;
        const char *text;
    } cases[] = {{0, 10, "0"}, {-123, 10, "-123"}, {255, 16, "ff"}, {5, 2, "101"},
                 {-1, 16, "ffffffff"}, {7, 1, ""}};
    for (const auto &c : cases) {
        char out[40];
        EXPECT_STREQ(itoa(c.value, out, c.radix), c.text) << c.value << " radix " << c.radix;
    }
}
