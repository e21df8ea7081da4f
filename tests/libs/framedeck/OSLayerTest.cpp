/*
 * Checks the event, thread and library-loading wrappers and the loop thread that runs a body in
 * repeated passes. Events and threads share WaitForSingleObjectEx: 0 means signalled or ended, 1 a
 * thread still running, and -1 an event that timed out or a handle already closed. The thread
 * tests hold their worker on a manual-reset event, so the state being checked lasts until the test
 * sets that event. A thread closed while running passes to CThreadReaper, and those tests wait for
 * it to go idle before they end.
 */
#include "LoopThread.h"
#include "OSLayer.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace framedeck;
using Clock = std::chrono::steady_clock;

namespace {

// The cast truncates, so 24.9 ms counts as 24 and a check for at least 25 passes only after the
// full wait.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

} // namespace

TEST(OSEvent, AutoResetLetsOneWaitThroughPerSet)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, false, false), 0);
    const auto t0 = Clock::now();
    EXPECT_EQ(WaitForSingleObjectEx(ev, 25), -1);
    EXPECT_GE(ElapsedMs(t0), 25) << "the timeout is waited out";
    EXPECT_EQ(SetEventEx(ev), 1);
    // The first wait consumes the signal, so the second finds none and gives up at once.
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1);

    COSEvent initially;
    // The last argument is the initial state: created signalled, the event behaves as if set once.
    ASSERT_EQ(CreateEventEx(initially, false, true), 0);
    EXPECT_EQ(WaitForSingleObjectEx(initially, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(initially, 0), -1);
}

TEST(OSEvent, ManualResetStaysSignalledUntilReset)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, true, false), 0);
    SetEventEx(ev);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 10), 0);
    EXPECT_EQ(ResetEventEx(ev), 1);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1);
    EXPECT_EQ(CloseEventEx(ev), 1);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1) << "a closed event";
}

TEST(OSEvent, WaitWithoutLimitWakesOnSetFromAnotherThread)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, false, false), 0);
    COSThread setter;
    ASSERT_EQ(CreateThreadEx(setter, [](void *e) -> void * {
        SetEventEx(*static_cast<COSEvent *>(e));
        return nullptr;
    }, &ev), 0);
    // Either order works: a set that comes before this wait stays pending in the event until the
    // wait takes it.
    EXPECT_EQ(WaitForSingleObjectEx(ev, kInfinite), 0);
    // The setter uses ev, a local, so it has to end before the test returns.
    EXPECT_EQ(WaitForSingleObjectEx(setter, kInfinite), 0);
}

namespace {

struct Gate
{
    COSEvent go;
    std::atomic<int> ran{0};
    // Manual reset keeps the gate open after one set, so threads started later pass straight
    // through.
    Gate() { CreateEventEx(go, true, false); }
    static void *Proc(void *arg)
    {
        auto *g = static_cast<Gate *>(arg);
        WaitForSingleObjectEx(g->go, kInfinite);
        ++g->ran;
        return nullptr;
    }
};

} // namespace

// A wait keeps to its timeout; a thread let go of while running is joined by
// the reaper once it ends, never left detached.
TEST(OSThread, WaitKeepsToItsTimeoutAndCloseLeavesTheRestToTheReaper)
{
    Gate gate;
    COSThread thread;
    ASSERT_EQ(CreateThreadEx(thread, &Gate::Proc, &gate), 0);
    EXPECT_EQ(CreateThreadEx(thread, &Gate::Proc, &gate), -1) << "already holds a thread";
    const auto t0 = Clock::now();
    EXPECT_EQ(WaitForSingleObjectEx(thread, 30), 1) << "still running";
    EXPECT_GE(ElapsedMs(t0), 30);
    EXPECT_TRUE(thread.valid());
    EXPECT_EQ(CloseThreadEx(thread), 1);
    EXPECT_FALSE(thread.valid());
    EXPECT_EQ(WaitForSingleObjectEx(thread, kInfinite), -1) << "let go of";
    SetEventEx(gate.go);
    // The closed thread still uses gate, a local, and nothing else waits for it now. Idle also
    // means the increment checked next has happened.
    EXPECT_TRUE(CThreadReaper::Instance().WaitIdle(30000));
    EXPECT_EQ(gate.ran, 1);

    // The gate is still open, so this thread ends without another set and brings the count to 2.
    COSThread ended;
    ASSERT_EQ(CreateThreadEx(ended, &Gate::Proc, &gate), 0);
    EXPECT_EQ(WaitForSingleObjectEx(ended, kInfinite), 0);
    EXPECT_EQ(gate.ran, 2);
}

namespace {

std::atomic<bool> g_selfWaitResult{false};
std::atomic<bool> g_selfDone{false};
COSThread g_self;
COSEvent g_selfHeld;

void *WaitsForItself(void *)
{
    // Started before g_self holds the thread: wait for that first.
    WaitForSingleObjectEx(g_selfHeld, kInfinite);
    // A thread waiting for its own end would block forever, so even an unlimited wait has to
    // return 1, still running.
    g_selfWaitResult = WaitForSingleObjectEx(g_self, kInfinite) == 1;
    CloseThreadEx(g_self);
    // Stored last, since the test polls this flag and then reads the result and g_self.
    g_selfDone = true;
    return nullptr;
}

} // namespace

TEST(OSThread, AThreadCannotWaitForItselfAndMayLetItselfGo)
{
    ASSERT_EQ(CreateEventEx(g_selfHeld, true, false), 0);
    ASSERT_EQ(CreateThreadEx(g_self, &WaitsForItself, nullptr), 0);
    SetEventEx(g_selfHeld);
    ASSERT_TRUE(fdtest::WaitFor([] { return g_selfDone.load(); }));
    EXPECT_FALSE(g_self.valid());
    EXPECT_TRUE(g_selfWaitResult);
    EXPECT_TRUE(CThreadReaper::Instance().WaitIdle(30000));
}

TEST(LoopThread, StopFromAnotherThreadWaitsForThePassInProgress)
{
    std::atomic<int> passes{0};
    std::atomic<bool> inside{false};
    CLoopThread loop;
    ASSERT_EQ(loop.Start([&](CLoopControl &control, std::uint64_t run) {
        while (control.Running(run)) {
            // Stays true through the sleep, so a Stop that returned in mid-pass would leave it set
            // for the check after Stop.
            inside = true;
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            inside = false;
            control.WaitUntil(run, Clock::now() + std::chrono::milliseconds(1));
        }
    }), 0);
    EXPECT_EQ(loop.Start([](CLoopControl &, std::uint64_t) {}), -1) << "already running";
    ASSERT_TRUE(fdtest::WaitFor([&] { return inside.load(); }));
    loop.Stop();
    EXPECT_FALSE(inside);
    EXPECT_FALSE(loop.running());
    const int atStop = passes;
    // A new run starts cleanly after the stop.
    std::atomic<bool> second{false};
    // The body never asks Running, so it sets the flag even when Stop follows immediately, and
    // Stop returns only after it has finished.
    ASSERT_EQ(loop.Start([&](CLoopControl &, std::uint64_t) { second = true; }), 0);
    loop.Stop();
    EXPECT_TRUE(second);
    EXPECT_EQ(passes, atStop);
}

TEST(OSLayer, DynamicLoading)
{
    EXPECT_EQ(LoadLibraryEx(nullptr), nullptr);
    EXPECT_EQ(GetProcAddressEx(nullptr, "CreateAVDecoder"), nullptr);
    void *lib = LoadLibraryEx(WD_SDK_DIR "/libCodecBridge.so.1.0.0");
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(GetProcAddressEx(lib, "CreateAVDecoder"), nullptr);
    EXPECT_EQ(GetProcAddressEx(lib, nullptr), nullptr);
    EXPECT_EQ(FreeLibraryEx(lib), 1);
}
