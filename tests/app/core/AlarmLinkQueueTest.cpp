/*
 * Checks that Push moves an order's linkage into CAlarmLinkQueue and that Pop, by id, moves it out
 * to the caller. Push numbers the orders from 1 and writes the number into the order as well. A
 * queue at its capacity answers 0 and takes nothing, so the caller can offer the same order again.
 */
#include "AlarmLinkQueue.h"

#include <gtest/gtest.h>

TEST(AlarmLinkQueue, OrderHandsItsLinkageOver)
{
    CAlarmLinkQueue queue;
    Alarm_Link_Info first;
    first.devId = 11;
    first.channel = 2;
    first.alarmType = kMotionDetect;
    first.linkage = std::make_unique<XMLAlarmType>(kMotionDetect);
    first.linkage->m_record = 1;
    EXPECT_EQ(queue.Push(first), 1u);
    EXPECT_EQ(first.id, 1u);
    EXPECT_FALSE(first.linkage) << "the queue owns the linkage now";

    Alarm_Link_Info second;
    second.devId = 12;
    second.linkage = std::make_unique<XMLAlarmType>(kVideoLost);
    EXPECT_EQ(queue.Push(second), 2u);

    Alarm_Link_Info taken;
    ASSERT_EQ(queue.Pop(1, taken), 0);
    EXPECT_EQ(taken.id, 1u);
    EXPECT_EQ(taken.devId, 11);
    EXPECT_EQ(taken.channel, 2);
    EXPECT_EQ(taken.alarmType, kMotionDetect);
    ASSERT_TRUE(taken.linkage);
    EXPECT_EQ(taken.linkage->m_record, 1);

    // Clearing frees what is still queued and leaves the taken linkage alone.
    queue.Clear();
    EXPECT_EQ(taken.linkage->m_alarmType, kMotionDetect);
    // A failed Pop must not write to its output: devId 77 survives the cleared id 2 as well as id
    // 1, which was taken earlier.
    Alarm_Link_Info none;
    none.devId = 77;
    EXPECT_EQ(queue.Pop(2, none), -1);
    EXPECT_EQ(queue.Pop(1, none), -1);
    EXPECT_EQ(none.devId, 77);
}

TEST(AlarmLinkQueue, FullQueueRefusesTheOrderAndLeavesItsLinkageWithTheCaller)
{
    CAlarmLinkQueue queue(1);
    Alarm_Link_Info first;
    first.linkage = std::make_unique<XMLAlarmType>(kMotionDetect);
    ASSERT_EQ(queue.Push(first), 1u);

    Alarm_Link_Info second;
    second.devId = 9;
    second.linkage = std::make_unique<XMLAlarmType>(kVideoLost);
    EXPECT_EQ(queue.Push(second), 0u);
    EXPECT_EQ(second.id, 0u);
    ASSERT_TRUE(second.linkage) << "a refused order keeps its linkage";

    Alarm_Link_Info taken;
    ASSERT_EQ(queue.Pop(1, taken), 0);
    // The refused push used up no id, so the retry gets 2, and only now does the linkage leave the
    // caller.
    EXPECT_EQ(queue.Push(second), 2u);
    EXPECT_FALSE(second.linkage);
}
