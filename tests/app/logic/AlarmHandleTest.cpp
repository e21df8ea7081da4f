/*
 * Pushes alarms into the alarm handle and checks which messages it puts into the application
 * queue, depending on the stored linkage, the accept-all setting and the kind of alarm. An alarm
 * may rightly produce nothing, so a sentinel alarm follows each message under test, and the queue
 * is read until the sentinel's prompt appears. This works because the handle deals with messages
 * in the order they were pushed. The linkage is written to the store once, before the first alarm,
 * while accept-all is set anew for each case.
 */
#include "AlarmHandle.h"

#include "LogicTestSupport.h"

#include <gtest/gtest.h>

using namespace logictest;

namespace {

// A start of 1 begins the alarm and 0 ends it. The value differs by channel, 1700000002 for
// channel 2, so a prompt carrying another alarm's value would be noticed.
Inner_Msg Alarm(int64_t devId, int channel, int type, int start)
{
    Inner_Msg msg = Message(MSG_ALARM, LOGIC_MSG_NOTIFY, devId);
    msg.channel = channel;
    msg.param = type;
    msg.param2 = start;
    msg.value = 1700000000 + channel;
    return msg;
}

// What the handle put into the application queue up to and including the
// prompt of the disk-error sentinel on channel 31.
std::vector<Inner_Msg> Sent()
{
    std::vector<Inner_Msg> sent;
    // Type 5 prompts without any linkage, and no case uses channel 31, so this prompt can't be
    // mistaken for a result.
    Inner_Msg sentinel = Alarm(1, 31, 5, 1);
    CAlarmHandle::Instance()->PushInnerMsg(sentinel);
    const bool done = WaitUntil([&] {
        Inner_Msg msg;
        while (CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0) {
            if (msg.channel == 31 && msg.param == 5)
                return true;
            // Messages collected in one poll are kept for the next, because the list lives outside
            // the lambda.
            sent.push_back(msg);
        }
        return false;
    });
    EXPECT_TRUE(done);
    return sent;
}

} // namespace

TEST(AlarmHandle, LinkageAndAcceptAllDecideWhatReachesTheApplication)
{
    LogicTree tree;
    AddDevice(1, "10.0.0.1", 8000, 1);
    CDataCenter *store = CDataCenter::Instance();
    {
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmSource *motion = store->m_alarmLink.addSource(1, 2, kAlarmSourceVideo);
        motion->addAlarmType(kMotionDetect)->addPolicy(XMLAlarmPolicy());
        // A type with settings but no policy counts as no linkage.
        motion->addAlarmType(kVideoLost);
        store->m_alarmLink.addSource(1, 3, kAlarmSourceAlarmInput)->addAlarmType(kAlarmSensor)->addPolicy(
            XMLAlarmPolicy());
    }

    const struct {
        const char *name;
        bool acceptAll;
        Inner_Msg alarm;
        std::vector<int32_t> sent; // types, in order
    } cases[] = {
        {"no linkage", false, Alarm(1, 1, 0, 1), {}},
        {"no linkage, accept all", true, Alarm(1, 1, 0, 1), {MSG_PROMPT_INFO}},
        {"no linkage, accept all, end", true, Alarm(1, 1, 0, 0), {}},
        {"a type without policies", false, Alarm(1, 2, 3, 1), {}},
        {"linked motion start", false, Alarm(1, 2, 1, 1), {MSG_ALARM_LINK_VIDEO, MSG_PROMPT_INFO}},
        {"linked motion end", false, Alarm(1, 2, 1, 0), {MSG_ALARM_LINK_VIDEO}},
        {"linked alarm input", false, Alarm(1, 3, 0, 1), {MSG_ALARM_LINK_VIDEO, MSG_PROMPT_INFO}},
        {"an alarm input is not a video channel's source", false, Alarm(1, 2, 0, 1), {}},
        {"disk full start", false, Alarm(1, 0, 4, 1), {MSG_PROMPT_INFO}},
        {"disk full end", false, Alarm(1, 0, 4, 0), {MSG_PROMPT_INFO}},
        {"a device the store lost", true, Alarm(99, 2, 1, 1), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, as the store keeps the value left by the case before.
        store->m_sysConfig.alarm.AcceptAll = c.acceptAll;
        Inner_Msg alarm = c.alarm;
        CAlarmHandle::Instance()->PushInnerMsg(alarm);
        const std::vector<Inner_Msg> sent = Sent();
        ASSERT_EQ(sent.size(), c.sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].type, c.sent[i]);
            EXPECT_EQ(sent[i].kind, LOGIC_MSG_NOTIFY);
            if (sent[i].type == MSG_PROMPT_INFO) {
                EXPECT_EQ(sent[i].devId, c.alarm.devId);
                EXPECT_EQ(sent[i].channel, c.alarm.channel);
                EXPECT_EQ(sent[i].param, c.alarm.param);
                EXPECT_EQ(sent[i].value, c.alarm.value);
                // The upper 32 bits hold 1 and the lower ones the start flag: 4294967297 for a
                // start, 4294967296 for an end.
                EXPECT_EQ(sent[i].value2, (int64_t(1) << 32) | c.alarm.param2);
            } else {
                EXPECT_EQ(sent[i].param2, c.alarm.param2);
                Alarm_Link_Info link;
                // The channel of a link message is the number of its record, not a camera channel;
                // popping it also leaves no record behind for the next case.
                ASSERT_EQ(CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(sent[i].channel), link),
                          0);
                EXPECT_EQ(link.devId, 1);
                EXPECT_EQ(link.channel, c.alarm.channel);
                EXPECT_EQ(link.alarmType, c.alarm.param);
                ASSERT_TRUE(link.linkage);
                EXPECT_FALSE(link.linkage->isEmpty());
            }
        }
    }
    // Other types are ignored; stopping discards what is queued.
    Inner_Msg other = Message(MSG_DEV_STATUS, LOGIC_MSG_NOTIFY, 1);
    CAlarmHandle::Instance()->PushInnerMsg(other);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(CAlarmHandle::Instance()->StopThread(-1));
    CAlarmHandle::Uninstance();
    EXPECT_FALSE(CAlarmHandle::Exists());
}
