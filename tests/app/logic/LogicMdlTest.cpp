/*
 * Runs a CLogicMdl with recording modules and checks where its messages end up. Application
 * messages go in through PushAppMsg, those with a source and destination of their own through
 * PushMsg. The hub hands them on to the modules, and what is meant for the application reaches a
 * Recorder through the callback. Delivery happens on other threads, so the tests wait for an
 * answer or a condition before they check.
 */
#include "LogicMdl.h"

#include "LogicTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>

using namespace logictest;

namespace {

// A module that records what reaches it and answers requests with -1, as a
// bare module does, or sends a request of its own on notify 999.
class RecordingModule : public CProcessBase
{
public:
    RecordingModule(int32_t id, CProcessBase *hub) : CProcessBase(hub, false), m_id(id) {}

    // Returns a copy made under the lock, so a test can go through it while the module's thread is
    // still adding messages.
    std::vector<Logic_Msg> Got() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_got;
    }
    std::atomic<int> responses{0};

protected:
    int DealWithOneRequest(Logic_Msg &msg) override
    {
        Record(msg);
        return -1;
    }
    int DealWithOneNotify(Logic_Msg &msg) override
    {
        Record(msg);
        if (msg.msg.type == 999) {
            Logic_Msg login;
            login.msg.type = MSG_LOGIN_DEVICE;
            login.msg.kind = LOGIC_MSG_REQUEST;
            login.msg.parkKey = 31;
            // The answer goes back to src, so this has to be the module's own id. The parkKey 31
            // travels along and is compared when the answer arrives.
            login.src = m_id;
            login.dst = MODULE_LOGIN_DEVICE;
            SendMsg(login);
        }
        return 0;
    }
    int DealWithOneResponse(Logic_Msg &response, Logic_Msg &request) override
    {
        if (response.msg.parkKey == request.msg.parkKey)
            ++responses;
        return 0;
    }

private:
    void Record(const Logic_Msg &msg)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_got.push_back(msg);
    }

    const int32_t m_id;
    mutable std::mutex m_mutex;
    std::vector<Logic_Msg> m_got;
};

struct Hub
{
    std::map<int32_t, RecordingModule *> modules;
    Recorder app; // outlives the hub's threads, which call it
    std::unique_ptr<CLogicMdl> hub;

    Hub()
    {
        hub = std::make_unique<CLogicMdl>([this](int32_t id, CLogicMdl *h) {
            auto *module = new RecordingModule(id, h);
            modules[id] = module;
            return module;
        });
    }
};

} // namespace

TEST(LogicMdl, RoutesEachTypeRangeToItsModuleAndAnswersTheRestItself)
{
    Hub h;
    h.hub->SetLogicCallback(&Recorder::Callback, &h.app);
    const struct {
        int32_t type;
        int32_t module; // 0: the hub answers
    } cases[] = {
        {152, MODULE_REAL_PLAY}, {199, MODULE_REAL_PLAY}, {202, MODULE_LOGIN_DEVICE}, {249, MODULE_LOGIN_DEVICE},
        {252, MODULE_CONFIGURE}, {349, MODULE_CONFIGURE}, {352, MODULE_DEV_TALK},      {399, MODULE_DEV_TALK},
        {402, MODULE_PLAYBACK},  {499, MODULE_PLAYBACK},  {1, 0},   {150, 0}, {151, 0}, {200, 0},
        {201, 0},                {250, 0},                {251, 0}, {350, 0}, {400, 0}, {500, 0},
    };
    uint32_t seq = 100;
    for (const auto &c : cases) {
        // Each row gets its own seq and a parkKey derived from it: the first, type 152, uses 101
        // and 303. An answer to another row cannot pass for this one.
        Inner_Msg request = Message(c.type, LOGIC_MSG_REQUEST, 7, ++seq);
        request.parkKey = seq * 3;
        h.hub->PushAppMsg(request);
        Inner_Msg answer;
        ASSERT_TRUE(h.app.Take(Answer(seq), &answer)) << c.type;
        EXPECT_EQ(answer.type, c.type);
        EXPECT_EQ(answer.result, -1);
        EXPECT_EQ(answer.parkKey, seq * 3);
        EXPECT_EQ(answer.devId, 7);
        for (const auto &entry : h.modules) {
            const std::vector<Logic_Msg> got = entry.second->Got();
            // The last message is enough to look at: the next request is pushed only after this
            // one's answer has come, and a module records before it returns -1. Going through all
            // modules also catches a request delivered to a second one.
            const bool reached = !got.empty() && got.back().msg.seq == seq;
            EXPECT_EQ(reached, entry.first == c.module) << c.type << " at module " << entry.first;
        }
    }
}

TEST(LogicMdl, ABrokenDeviceReachesLiveViewAndTalkOnceEach)
{
    Hub h;
    h.hub->PushAppMsg(Message(MSG_DEVICE_BROKEN, LOGIC_MSG_NOTIFY, 55));
    // Both messages have to be in before the threads are stopped, or a stop could come ahead of a
    // delivery and the size check below would fail.
    ASSERT_TRUE(WaitUntil([&] {
        return !h.modules[MODULE_REAL_PLAY]->Got().empty() && !h.modules[MODULE_DEV_TALK]->Got().empty();
    }));
    // Every thread stopped: nothing more can arrive.
    h.hub->StopThread(-1);
    for (const auto &entry : h.modules)
        entry.second->StopThread(-1);
    for (const auto &entry : h.modules) {
        const std::vector<Logic_Msg> got = entry.second->Got();
        if (entry.first != MODULE_REAL_PLAY && entry.first != MODULE_DEV_TALK) {
            EXPECT_TRUE(got.empty()) << entry.first;
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msg.type, entry.first == MODULE_REAL_PLAY ? MSG_CHECK_SESSION : MSG_TALK_CHECK_SESSION);
        EXPECT_EQ(got[0].msg.kind, LOGIC_MSG_NOTIFY);
        EXPECT_EQ(got[0].msg.devId, 55);
        EXPECT_EQ(got[0].src, MODULE_LOGIC_HUB);
        EXPECT_EQ(got[0].dst, entry.first);
    }
}

TEST(LogicMdl, TheCallbackGetsTheFirst600BytesAndNothingBeforeItIsSet)
{
    Hub h;
    // Answered by the hub while no callback is set: dropped.
    h.hub->PushAppMsg(Message(500, LOGIC_MSG_REQUEST, 1, 1));
    // If the callback were set with the request still queued, its answer could get through and the
    // count of type 500 at the end would not be 0.
    ASSERT_TRUE(WaitUntil([&] { return h.hub->QueuedCount() == 0; }));
    h.hub->SetLogicCallback(&Recorder::Callback, &h.app);

    Logic_Msg notify;
    notify.msg.type = MSG_ALARM;
    notify.msg.kind = LOGIC_MSG_NOTIFY;
    notify.msg.devId = 9;
    std::memset(notify.msg.text, 'a', sizeof notify.msg.text);
    notify.msg.parkKey = 0xABCDEF;
    notify.src = MODULE_LOGIN_DEVICE;
    notify.dst = MODULE_APPLICATION;
    h.hub->PushMsg(notify);
    Inner_Msg got;
    ASSERT_TRUE(h.app.Take(Notify(MSG_ALARM, 9), &got));
    // Compares the whole Inner_Msg byte for byte, so a shortened text or a lost parkKey shows. src
    // and dst belong to the surrounding Logic_Msg and are not compared.
    EXPECT_EQ(std::memcmp(&got, &notify.msg, sizeof got), 0);
    h.hub->SetLogicCallback(nullptr, nullptr);
    EXPECT_EQ(h.app.Count([](const Inner_Msg &m) { return m.type == 500; }), 0u);
}

TEST(LogicMdl, ARequestBetweenModulesIsAnsweredBackToItsSender)
{
    Hub h;
    // The configuration module asks the login module; the answer (-1) comes
    // back through the hub and pairs with the remembered request.
    Logic_Msg route;
    // Type 999 lies beyond the ranges that lead to a module, so the message names its destination
    // itself and goes in through PushMsg.
    route.msg = Message(999, LOGIC_MSG_NOTIFY);
    route.src = MODULE_APPLICATION;
    route.dst = MODULE_CONFIGURE;
    h.hub->PushMsg(route);
    ASSERT_TRUE(WaitUntil([&] { return h.modules[MODULE_CONFIGURE]->responses.load() == 1; }));
    EXPECT_EQ(h.modules[MODULE_CONFIGURE]->OutstandingCount(), 0u);
    const std::vector<Logic_Msg> atLogin = h.modules[MODULE_LOGIN_DEVICE]->Got();
    ASSERT_EQ(atLogin.size(), 1u);
    EXPECT_EQ(atLogin[0].msg.seq, 1u);
    EXPECT_EQ(atLogin[0].src, MODULE_CONFIGURE);
}
