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
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEventEx(event);
    });
    EXPECT_EQ(WaitForSingleObjectEx(event, kInfinite), 0);
    setter.join();
}

namespace {
std::atomic<bool> g_release{false};
unsigned long WaitForRelease(void *arg)
{
    while (!g_release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    static_cast<std::atomic<int> *>(arg)->fetch_add(1);
    return 0;
}
} // namespace

TEST(OSThread, WaitTimesOutThenJoinsAndTerminateOnlyDetaches)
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

    // A thread that does not end is left to run, never killed.
    g_release = false;
    COSThread stuck;
    ASSERT_EQ(CreateThreadEx(stuck, 0, WaitForRelease, &ran, 0, nullptr), 0);
    EXPECT_EQ(WaitForSingleObjectEx(stuck, 10), 1);
    EXPECT_EQ(TerminateThreadEx(stuck, 0xFFFFFFFFul), 0);
    CloseThreadEx(stuck);
    g_release = true;
    for (int i = 0; i < 2000 && ran.load() != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ran.load(), 2) << "the detached thread ran to its end";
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
    EXPECT_GE(GetTickCountEx() - before, 14u);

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
