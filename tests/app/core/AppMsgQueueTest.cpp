#include "AppMsgQueue.h"
#include "JoinGuard.h"
#include "TestMessages.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

TEST(AppMsgQueue, HandsOutInPushOrderAndLeavesTheRecordAloneWhenEmpty)
{
    CAppMsgQueue queue;
    EXPECT_EQ(queue.Push(TestMessage(7)), 1u);
    EXPECT_EQ(queue.Push(TestMessage(8)), 2u);
    EXPECT_EQ(queue.Push(TestMessage(9)), 3u);

    Inner_Msg out;
    ASSERT_EQ(queue.Pop(2, out), 0);
    EXPECT_EQ(out.type, 8);
    EXPECT_EQ(queue.Pop(2, out), -1);
    ASSERT_EQ(queue.PopFront(out), 0);
    EXPECT_EQ(out.type, 7);
    ASSERT_EQ(queue.PopFront(out), 0);
    EXPECT_EQ(out.type, 9);

    Inner_Msg untouched = TestMessage(42, 5);
    EXPECT_EQ(queue.PopFront(untouched), -1);
    EXPECT_EQ(queue.Pop(4, untouched), -1);
    EXPECT_EQ(untouched.type, 42);
    EXPECT_EQ(untouched.channel, 5);
}

// Four producers of 250,000 messages each and one consumer at once: every
// message arrives once, each producer's in its order, and the records come
// out in the order of the ids their pushes returned.
TEST(AppMsgQueue, KeepsOrderAndLosesNothingUnderFourProducers)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 250000;
    constexpr int kTotal = kProducers * kPerProducer;
    // Room for every record: the consumer may fall behind on a loaded machine.
    CAppMsgQueue queue(kTotal);
    std::vector<std::vector<uint32_t>> pushedIds(kProducers, std::vector<uint32_t>(kPerProducer));
    std::vector<std::pair<int, int>> popped;
    popped.reserve(kTotal);
    std::vector<int> nextSeen(kProducers, 0);
    bool producerOrderKept = true;
    std::vector<std::thread> threads;
    CJoinGuard guard(threads);
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&queue, p, &pushedIds] {
            for (int i = 0; i < kPerProducer; ++i)
                pushedIds[p][i] = queue.Push(TestMessage(p, i));
        });
    threads.emplace_back([&] {
        Inner_Msg msg;
        while (popped.size() < size_t(kTotal)) {
            if (queue.PopFront(msg) != 0) {
                std::this_thread::yield();
                continue;
            }
            if (msg.type < 0 || msg.type >= kProducers || msg.channel != nextSeen[msg.type]) {
                producerOrderKept = false;
                return;
            }
            ++nextSeen[msg.type];
            popped.emplace_back(msg.type, msg.channel);
        }
    });
    guard.JoinAll();

    ASSERT_TRUE(producerOrderKept);
    ASSERT_EQ(popped.size(), size_t(kTotal));
    uint32_t last = 0;
    for (const auto &entry : popped) {
        const uint32_t id = pushedIds[entry.first][entry.second];
        ASSERT_GT(id, last) << "taken out of push order";
        last = id;
    }
    EXPECT_EQ(last, uint32_t(kTotal));
    Inner_Msg rest;
    EXPECT_EQ(queue.PopFront(rest), -1);
}

// The devices feed the queue: beyond its capacity a push is dropped (id 0)
// and the queued records stay as they were; taking one makes room again.
TEST(AppMsgQueue, FullQueueDropsThePushUntilThereIsRoom)
{
    CAppMsgQueue queue(3);
    EXPECT_EQ(queue.Push(TestMessage(1)), 1u);
    EXPECT_EQ(queue.Push(TestMessage(2)), 2u);
    EXPECT_EQ(queue.Push(TestMessage(3)), 3u);
    EXPECT_EQ(queue.Push(TestMessage(4)), 0u);
    EXPECT_EQ(queue.Size(), 3u);

    Inner_Msg out;
    ASSERT_EQ(queue.PopFront(out), 0);
    EXPECT_EQ(out.type, 1);
    EXPECT_EQ(queue.Push(TestMessage(5)), 4u) << "a dropped push takes no id";
    for (int expected : {2, 3, 5}) {
        ASSERT_EQ(queue.PopFront(out), 0);
        EXPECT_EQ(out.type, expected);
    }
}

TEST(AppMsgQueue, WaitEndsWithAPushedRecordOrEmptyOnAWake)
{
    constexpr int kLongWaitMs = 3600 * 1000; // never reached: the other thread ends the wait
    CAppMsgQueue queue;
    std::thread pusher([&queue] { queue.Push(TestMessage(7)); });
    Inner_Msg out;
    EXPECT_EQ(queue.WaitFront(out, kLongWaitMs), 0);
    EXPECT_EQ(out.type, 7);
    pusher.join();

    // A wake between two waits is not kept, so the waker repeats it until
    // the wait has ended.
    std::atomic<bool> ended{false};
    std::thread waker([&] {
        while (!ended)
            queue.WakeWaiters();
    });
    Inner_Msg untouched = TestMessage(42);
    EXPECT_EQ(queue.WaitFront(untouched, kLongWaitMs), -1);
    ended = true;
    waker.join();
    EXPECT_EQ(untouched.type, 42);
}
