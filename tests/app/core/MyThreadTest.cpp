#include <MyThread.h>

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

unsigned long CountOnce(void *user)
{
    static_cast<std::atomic<int> *>(user)->fetch_add(1);
    return 0;
}

struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> done{false};
};

unsigned long WaitForGate(void *user)
{
    auto *gate = static_cast<Gate *>(user);
    while (!gate->open)
        CMyThread::mySleep(1);
    gate->done = true;
    return 0;
}

} // namespace

TEST(MyThread, RunsTheStoredProcedureOncePerStart)
{
    std::atomic<int> runs{0};
    CMyThread thread;
    thread.SetThreadProcess(CountOnce, &runs);
    thread.start();
    ASSERT_TRUE(thread.wait(60000));
    thread.start();
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(thread.isRunning());

    CMyThread empty;
    empty.start();
    EXPECT_TRUE(empty.wait(60000));
}

TEST(MyThread, DestroyingARunningThreadWaitsForItsProcedure)
{
    Gate gate;
    auto *thread = new CMyThread;
    thread->SetThreadProcess(WaitForGate, &gate);
    thread->start();
    std::thread opener([&gate] {
        CMyThread::mySleep(50);
        gate.open = true;
    });
    delete thread;
    EXPECT_TRUE(gate.done);
    opener.join();
}
