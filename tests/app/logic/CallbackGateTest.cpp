/*
 * Checks that a gate hands out its object by token until it is closed, and that closing waits for
 * callbacks on other threads but not for one on the closing thread itself.
 */
#include "CallbackGate.h"

#include "JoinGuard.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(CallbackGate, CloseWaitsForACallbackInsideAndShutsLaterOnesOut)
{
    int target = 0;
    const unsigned long token = CCallbackGate::Open(&target);
    std::atomic<bool> inside{false}, release{false}, left{false};
    std::vector<std::thread> threads;
    // If an ASSERT returned early, the callback thread would spin until release is set and could
    // not be joined.
    CJoinGuard guard(threads, [&] { release = true; });
    threads.emplace_back([&] {
        CCallbackGate::Entry entry(token);
        inside = entry.object() == &target;
        while (!release)
            std::this_thread::yield();
        left = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    std::atomic<bool> closed{false};
    threads.emplace_back([&] {
        CCallbackGate::Close(token);
        closed = true;
    });
    // Close cannot return while the callback is inside.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // release is still false, so a Close that had returned would not have waited for the entry.
    EXPECT_FALSE(closed.load());
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return closed.load(); }));
    EXPECT_TRUE(left.load());
    guard.JoinAll();
    CCallbackGate::Entry late(token);
    EXPECT_EQ(late.object(), nullptr);
    CCallbackGate::Entry unknown(0);
    EXPECT_EQ(unknown.object(), nullptr);
}

TEST(CallbackGate, ACallbackMayCloseItsOwnGate)
{
    int target = 0;
    const unsigned long token = CCallbackGate::Open(&target);
    {
        CCallbackGate::Entry entry(token);
        ASSERT_EQ(entry.object(), &target);
        // Waiting for the entry above would never end, since this very thread holds it.
        CCallbackGate::Close(token);
        CCallbackGate::Entry nested(token);
        EXPECT_EQ(nested.object(), nullptr);
    }
    CCallbackGate::Entry after(token);
    EXPECT_EQ(after.object(), nullptr);
    // Reopening gives a new token, so the old one cannot reach the new gate.
    EXPECT_NE(CCallbackGate::Open(&target), token);
}
