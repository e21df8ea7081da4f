// The alarm handle looks sources up on its own thread while the alarm source
// list saves on the GUI thread: every linkage the handle hands on is one of
// the saved states, whole. Built with WD_SANITIZE=thread, this is the race
// check of the model's lock.

#include "AlarmSourceList.h"
#include "AppReceivers.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicBootstrap.h"
#include "StoredDevice.h"
#include "UiHarness.h"
#include "XMLAlarmLink.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>

// One lambda, run again and again by qWaitFor on the GUI thread, raises alarms, saves a changed
// linkage and checks what came back, so lookups and saves overlap until all 600 alarms have been
// linked.
TEST(AlarmLinkSaveUnderAlarms, LookupsSeeWholeSavedStatesWhileSourcesAreSaved)
{
    constexpr int64_t kDevice = 10;
    constexpr int kAlarms = 600;
    constexpr int kPolicies = 9;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_TRUE(wdtest::StoredDevice(kDevice).Group(1).Name("dvr1").Type(1).Channels(16).Store());
    store->m_userDir = dir.path();
    {
        // The store's model is shared with the alarm thread, so even the set-up takes its lock.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmType *motion = store->m_alarmLink.addSource(kDevice, 0, 0)->addAlarmType(kMotionDetect);
        for (int p = 0; p < kPolicies; ++p) {
            XMLAlarmPolicy policy;
            policy.m_deviceId = kDevice;
            // The channel doubles as the window number, which keeps the nine policies distinct and
            // lets getPolicy find each by channel.
            policy.m_channel = static_cast<int16_t>(p);
            policy.m_window = static_cast<int16_t>(p);
            policy.m_stayTime = 10;
            motion->addPolicy(policy);
        }
    }
    CAlarmSourceList list;
    list.slot_refreshAllAlarmList();
    ASSERT_EQ(list.count(), 1);
    // Fetched once and edited before each save, so the working model has to keep this object alive
    // across slot_saveAlarmSource.
    XMLAlarmType *edited = list.WorkingModel()->getSource(kDevice, 0, 0)->getAlarmType(kMotionDetect);
    ASSERT_NE(edited, nullptr);

    int linked = 0;
    int pushed = 0;
    int save = 0;
    const bool done = QTest::qWaitFor(
        [&] {
            // At most four alarms a pass: 600 alarms take at least 150 passes, each with a save,
            // instead of all being queued before the first one.
            for (int i = 0; i < 4 && pushed < kAlarms; ++i, ++pushed) {
                Inner_Msg alarm = NewInnerMsg(MSG_ALARM, LOGIC_MSG_NOTIFY, kDevice);
                alarm.param = kMotionDetect;
                alarm.param2 = 0;
                CLogicBootstrap::Alarms()->PushInnerMsg(alarm);
            }
            // Every save gives all nine policies one new stay time.
            ++save;
            for (int p = 0; p < kPolicies; ++p) {
                XMLAlarmPolicy policy;
                EXPECT_EQ(edited->getPolicy(kDevice, p, policy), 0);
                // The first save writes 11, the next 12, so two states never share a stay time.
                policy.m_stayTime = 10 + save;
                edited->updatePolicy(kDevice, p, policy);
            }
            list.slot_saveAlarmSource();
            Inner_Msg msg;
            while (CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0) {
                if (msg.type != MSG_ALARM_LINK_VIDEO)
                    continue;
                Alarm_Link_Info info;
                if (CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(msg.channel), info) != 0 ||
                    !info.linkage) {
                    ADD_FAILURE() << "a link notification without its record";
                    // Not counted as linked, so a lost record also keeps the wait from succeeding.
                    continue;
                }
                ++linked;
                // Which save a lookup met is a matter of timing, so the policies are compared with
                // each other and not with the current number.
                const auto &policies = info.linkage->policies();
                EXPECT_EQ(policies.size(), size_t(kPolicies));
                for (const XMLAlarmPolicy &policy : policies)
                    EXPECT_EQ(policy.m_stayTime, policies.front().m_stayTime) << "a half-saved linkage";
            }
            return linked == kAlarms;
        },
        120000);
    CLogicBootstrap::StopAlarms();
    EXPECT_TRUE(done) << linked << " of " << kAlarms << " alarms linked";
    // With a single save there would have been no changing states to mix.
    EXPECT_GT(save, 1);
}
