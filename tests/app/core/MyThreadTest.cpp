/*
 * Checks how threads end: a stored procedure runs once per start, deleting a running CMyThread
 * blocks until its procedure returns, and CThreadEndSignal lets others join a thread but not the
 * thread itself. Atomic flags and counters carry results from the workers to the assertions, and a
 * gate keeps a worker alive until a test opens it.
 */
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
    // Set last, so a delete that returned too early would find it still false.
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
    // The delete below blocks the test's own thread, so another one has to open the gate
    // meanwhile.
    std::thread opener([&gate] {
        CMyThread::mySleep(50);
        gate.open = true;
    });
    delete thread;
    EXPECT_TRUE(gate.done);
    opener.join();
}

// The join of a thread that signals its end: not from the thread itself, not
// before the thread has ended, and after it once it has.
TEST(ThreadEndSignal, JoinWaitsForTheThreadToEndButNotOnTheThreadItself)
{
    class Worker : public QThread
    {
    public:
        CThreadEndSignal end;
        Gate gate;
        std::atomic<int> selfJoin{-1};

    protected:
        void run() override
        {
            end.Begin();
            // Without a time limit, a join that waited here would keep run from ever ending. The
            // initial -1 tells a join never reached from a refused one, 0.
            selfJoin = end.Join(*this, -1) ? 1 : 0;
            while (!gate.open)
                QThread::msleep(1);
        }
    } worker;
    worker.start();
    EXPECT_FALSE(worker.end.Join(worker, 20)) << "the thread still waits at its gate";
    worker.gate.open = true;
    EXPECT_TRUE(worker.end.Join(worker, -1));
    EXPECT_EQ(worker.selfJoin.load(), 0) << "the thread's own join returns at once";
    EXPECT_TRUE(worker.end.Join(worker, 0)) << "an ended thread is joined again at once";
}
