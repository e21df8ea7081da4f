// The alarm queue stays bounded however fast a device reports: repeats and
// flickers merge, a state change is kept, and a device that floods the
// manager over loopback holds at most the queue's bound, all of it freed by
// its logout.

#include "protocol/ByteOrder.h"
#include "session/AlarmQueue.h"
#include "session/Manager.h"

#include "RawDevice.h"

#include <mortar/ThreadReaper.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct AlarmWords {
    uint32_t channel, kind, value;
    bool operator==(const AlarmWords &o) const { return channel == o.channel && kind == o.kind && value == o.value; }
};

std::vector<char> AlarmStateBytes(AlarmWords w, uint32_t extra = 0)
{
    std::vector<char> state(CAlarmQueue::kStateSize, 0);
    auto *p = reinterpret_cast<uint8_t *>(state.data());
    WriteLe32(p, w.channel);
    WriteLe32(p + 4, w.kind);
    WriteLe32(p + 8, w.value);
    WriteLe32(p + 12, extra);
    return state;
}

AlarmWords WordsOf(const char *state)
{
    const auto *p = reinterpret_cast<const uint8_t *>(state);
    return {ReadLe32(p), ReadLe32(p + 4), ReadLe32(p + 8)};
}

std::string Describe(const std::vector<AlarmWords> &states)
{
    std::string out;
    for (const AlarmWords &w : states)
        out += "(" + std::to_string(w.channel) + "," + std::to_string(w.kind) + "," + std::to_string(w.value) + ")";
    return out;
}

constexpr uint32_t kMotion = 4, kInput = 1;
constexpr AlarmWords kOn{0, kMotion, 0}, kOff{0, kMotion, 1};

} // namespace

TEST(AlarmQueue, MergesWhatCannotBeSeenAndKeepsEveryChange)
{
    // Each step pushes one state, or takes one waiting record (delivers it).
    struct Step {
        bool deliver;
        AlarmWords state;
    };
    const Step deliver{true, {}};
    auto push = [](AlarmWords w) { return Step{false, w}; };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<AlarmWords> delivered; // in order, the rest taken at the end
        uint64_t repeats, flickers;
    } cases[] = {
        {"repeats merge", {push(kOn), push(kOn), push(kOn)}, {kOn}, 2, 0},
        {"a repeat of what was delivered", {push(kOn), deliver, push(kOn)}, {kOn}, 1, 0},
        {"on then off both seen", {push(kOn), push(kOff)}, {kOn, kOff}, 0, 0},
        {"a flicker while on waits ends as on", {push(kOn), push(kOff), push(kOn)}, {kOn}, 0, 1},
        {"a change after delivery is kept", {push(kOn), deliver, push(kOff), push(kOn)}, {kOn, kOff, kOn}, 0, 0},
        {"channels and kinds apart",
         {push(kOn), push({1, kMotion, 0}), push({0, kInput, 0}), push({1, kMotion, 0})},
         {kOn, {1, kMotion, 0}, {0, kInput, 0}}, 1, 0},
        {"a change after a run of repeats",
         {push(kOn), push(kOn), push(kOn), push(kOn), push(kOff)}, {kOn, kOff}, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CAlarmQueue queue;
        std::vector<AlarmWords> delivered;
        CAlarmQueue::Record record;
        for (const Step &step : c.steps) {
            if (step.deliver) {
                ASSERT_TRUE(queue.Pop(record));
                delivered.push_back(WordsOf(record.state));
            } else {
                queue.Push(7, AlarmStateBytes(step.state).data());
            }
        }
        while (queue.Pop(record))
            delivered.push_back(WordsOf(record.state));
        EXPECT_EQ(Describe(delivered), Describe(c.delivered));
        EXPECT_EQ(queue.Dropped(7).repeats, c.repeats);
        EXPECT_EQ(queue.Dropped(7).flickers, c.flickers);
        EXPECT_EQ(queue.Dropped(7).overflow, 0u);
    }
}

TEST(AlarmQueue, AMergedRecordCarriesTheNewestBytes)
{
    CAlarmQueue queue;
    queue.Push(1, AlarmStateBytes(kOn, 1).data());
    queue.Push(1, AlarmStateBytes(kOn, 2).data());
    queue.Push(1, AlarmStateBytes(kOff, 3).data());
    queue.Push(1, AlarmStateBytes(kOn, 4).data());
    CAlarmQueue::Record record;
    ASSERT_TRUE(queue.Pop(record));
    EXPECT_EQ(ReadLe32(reinterpret_cast<const uint8_t *>(record.state) + 12), 4u);
    EXPECT_FALSE(queue.Pop(record));
}

TEST(AlarmQueue, FloodsStayWithinTheBound)
{
    // Every channel and kind a device reports toggling without pause: at most
    // two records each wait, and none of them is lost.
    {
        CAlarmQueue queue;
        for (uint32_t round = 0; round < 2000; ++round)
            for (uint32_t channel = 0; channel < 32; ++channel)
                for (uint32_t kind : {1u, 2u, 4u, 5u, 6u})
                    queue.Push(1, AlarmStateBytes({channel, kind, round % 2}).data());
        EXPECT_LE(queue.Pending(1), 2u * 32 * 5);
        EXPECT_EQ(queue.Dropped(1).overflow, 0u);
    }
    // A hostile device with a new channel in every state: the bound holds and
    // the overflow is counted.
    {
        CAlarmQueue queue;
        const uint32_t sent = 100000;
        for (uint32_t i = 0; i < sent; ++i)
            queue.Push(1, AlarmStateBytes({i, kMotion, 0}).data());
        EXPECT_EQ(queue.Pending(1), CAlarmQueue::kPerDevice);
        EXPECT_EQ(queue.Dropped(1).overflow, sent - CAlarmQueue::kPerDevice);
        EXPECT_EQ(queue.TakeNewDrops().size(), 1u);
        EXPECT_TRUE(queue.TakeNewDrops().empty()) << "drops reported twice";
        queue.Clear(1);
        EXPECT_EQ(queue.Pending(), 0u);
    }
}

TEST(AlarmQueue, DevicesAreServedInTurn)
{
    CAlarmQueue queue;
    for (uint32_t channel = 0; channel < 3; ++channel)
        queue.Push(1, AlarmStateBytes({channel, kMotion, 0}).data());
    queue.Push(2, AlarmStateBytes(kOn).data());
    std::vector<long> order;
    CAlarmQueue::Record record;
    while (queue.Pop(record))
        order.push_back(record.handle);
    EXPECT_EQ(order, (std::vector<long>{1, 2, 1, 1}));
}

namespace {

std::vector<uint8_t> AlarmStateFrame(AlarmWords w)
{
    std::vector<uint8_t> payload(16, 0);
    const std::vector<char> state = AlarmStateBytes(w);
    payload.insert(payload.end(), state.begin(), state.end());
    return MakeFrame(1504, payload);
}

// A message callback that holds the routine thread on its first state until
// released, and records every state it gets.
struct HeldAlarmCallback {
    std::mutex mutex;
    std::condition_variable cond;
    bool entered = false, released = false;
    std::vector<AlarmWords> states;

    static bool OnState(long, char *data, unsigned long length, long user)
    {
        auto *self = reinterpret_cast<HeldAlarmCallback *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (length == CAlarmQueue::kStateSize)
            self->states.push_back(WordsOf(data));
        self->entered = true;
        self->cond.notify_all();
        self->cond.wait(lock, [self] { return self->released; });
        return true;
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, 30s, [this] { return entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cond.notify_all();
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states.size();
    }
};

} // namespace

TEST(AlarmFlood, ADeviceFloodingAlarmsHoldsAtMostTheBoundUntilItsLogout)
{
    CManager manager(200);
    HeldAlarmCallback held;
    ASSERT_EQ(manager.Init(nullptr, 0), 0);
    manager.SetMessCallBack(HeldAlarmCallback::OnState, reinterpret_cast<unsigned long>(&held));
    RawDevice device;
    device.AnswerLogin();
    int error = 0;
    const long handle = manager.Login_Dev("127.0.0.1", device.Port(), "admin", "123456", nullptr, &error, 0, 30000, 1);
    device.LoginAnswered();
    ASSERT_NE(handle, 0) << error;
    CDvrDevice *dvr = nullptr;
    ASSERT_EQ(manager.IsDeviceValid(handle, &dvr, nullptr, nullptr), 0);
    ASSERT_EQ(manager.AlarmDeal().SetupAlarmChan(dvr), 0);
    manager.EndDeviceUse(dvr);
    ASSERT_TRUE(device.WaitRequest(1500)); // the subscription

    // The first state holds the routine thread, so nothing drains the queue.
    ASSERT_TRUE(device.Send(AlarmStateFrame(kOn)));
    ASSERT_TRUE(held.WaitEntered());

    // Repeats, flickers and a hostile run of ever new channels, then the one
    // change the operator must see.
    std::vector<uint8_t> burst;
    uint64_t sent = 0;
    auto add = [&](AlarmWords w) {
        const auto frame = AlarmStateFrame(w);
        burst.insert(burst.end(), frame.begin(), frame.end());
        ++sent;
    };
    for (int i = 0; i < 50000; ++i)
        add(kOn);
    for (int i = 0; i < 50000; ++i)
        add(i % 2 ? kOn : kOff);
    for (uint32_t channel = 100; channel < 100 + 2 * CAlarmQueue::kPerDevice; ++channel)
        add({channel, kInput, 0});
    add({0, kInput, 0});
    for (int i = 0; i < 50000; ++i)
        add(kOn);
    const AlarmWords kMustSee{0, kMotion, 1};
    add(kMustSee);
    ASSERT_TRUE(device.Send(burst));

    // Every state taken: queued or counted as merged or dropped.
    const CAlarmQueue &queue = manager.AlarmQueue();
    ASSERT_TRUE(WaitUntil([&] { return queue.Pending(handle) + queue.Dropped(handle).Total() +
                                           queue.Dropped(handle).flickers >= sent; }))
        << queue.Pending(handle) << " waiting, " << queue.Dropped(handle).Total() << " merged or dropped";
    const size_t waiting = queue.Pending(handle);
    EXPECT_LE(waiting, CAlarmQueue::kPerDevice);
    EXPECT_GT(queue.Dropped(handle).overflow, 0u);

    held.Release();
    ASSERT_TRUE(WaitUntil([&] { return held.Count() == 1 + waiting; }));
    // The change at the very end is the last state of its channel and kind
    // the callback got.
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        AlarmWords last{};
        for (const AlarmWords &w : held.states)
            if (w.channel == kMustSee.channel && w.kind == kMustSee.kind)
                last = w;
        EXPECT_EQ(Describe({last}), Describe({kMustSee})) << Describe(held.states).substr(0, 200);
    }
    EXPECT_EQ(manager.Logout_Dev(handle), 0);
    EXPECT_EQ(queue.Pending(), 0u);
    manager.Uninit();
    EXPECT_EQ(KQ_LIB::ReapRetiredThreads(30000), 0u);
}
