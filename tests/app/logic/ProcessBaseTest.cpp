/*
 * Checks how a message module queues, numbers, pairs, parks and answers messages. A Probe is the
 * module under test and a Sink is its parent: what the module sends or answers goes up to the
 * Sink, and Drain hands it to the test. Most tests call Heartbeat themselves, one message at a
 * time, so they run in a fixed order on one thread. Those for time-outs and stopping start the
 * module's own thread and wait for its effect.
 */
#include "ProcessBase.h"

#include "TestThreads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Collects what is pushed to it; drained by the test's own Heartbeat calls.
class Sink : public CProcessBase
{
public:
    Sink() : CProcessBase(nullptr, true) {}
    std::vector<Logic_Msg> Drain()
    {
        // Heartbeat returns 0 as long as it had a message to handle, so this loop ends when the
        // queue is empty.
        while (Heartbeat() == 0) {
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The returned vector is built by moving before the lock is released, which leaves m_got
        // empty for the next Drain.
        return std::move(m_got);
    }

protected:
    int DispatchMsg(Logic_Msg &msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_got.push_back(msg);
        return 0;
    }

private:
    std::mutex m_mutex;
    std::vector<Logic_Msg> m_got;
};

// A module that handles nothing but counts what reaches its handlers.
class Probe : public CProcessBase
{
public:
    explicit Probe(CProcessBase *parent) : CProcessBase(parent, false) {}
    // The default of -1 means that the request was not handled, which makes the base class answer
    // it automatically.
    int requestResult = -1;
    // The counters are atomic because the test reads them while the module's own thread may be
    // counting.
    std::atomic<int> responses{0};
    std::atomic<int> notifies{0};
    std::atomic<int> timeouts{0};
    // This has no lock, so it may be read only in a test that drives the module by its own
    // Heartbeat calls.
    Logic_Msg lastRequestOfResponse;

    using CProcessBase::AnswerAutomatically;

protected:
    int DealWithOneRequest(Logic_Msg &) override { return requestResult; }
    int DealWithOneNotify(Logic_Msg &) override
    {
        ++notifies;
        return 0;
    }
    int DealWithOneResponse(Logic_Msg &, Logic_Msg &request) override
    {
        lastRequestOfResponse = request;
        ++responses;
        return 0;
    }
    void OnParkTimeout(Logic_Msg &parked) override
    {
        ++timeouts;
        // The override only counts; the base version still has to run for the time-out to be dealt
        // with.
        CProcessBase::OnParkTimeout(parked);
    }
};

Logic_Msg Request(int32_t type, uint32_t seq, int32_t src, int32_t dst)
{
    Logic_Msg msg;
    msg.msg.type = type;
    msg.msg.kind = LOGIC_MSG_REQUEST;
    msg.msg.seq = seq;
    msg.src = src;
    msg.dst = dst;
    return msg;
}

} // namespace

TEST(ProcessBase, AnUnhandledRequestComesBackAsItsAnswerWithResultMinusOne)
{
    Sink hub;
    Probe module(&hub);
    Logic_Msg request = Request(MSG_PTZ_DIRECTION, 77, MODULE_APPLICATION, MODULE_CONFIGURE);
    request.msg.parkKey = 9;
    request.msg.channel = 3;
    request.msg.devId = 42;
    std::strcpy(request.msg.text, "payload");
    module.PushMsg(request);
    EXPECT_EQ(module.Heartbeat(), 0);
    // The 1 says that nothing was left to handle: the request was taken from the queue once and
    // not put back.
    EXPECT_EQ(module.Heartbeat(), 1);

    const std::vector<Logic_Msg> got = hub.Drain();
    ASSERT_EQ(got.size(), 1u);
    // The answer is the request with four changes: its kind, its result, and source and
    // destination swapped. Comparing all the bytes also proves that seq, parkKey, channel, devId
    // and the text come back untouched.
    Logic_Msg expected = request;
    expected.msg.kind = LOGIC_MSG_RESPONSE;
    expected.msg.result = -1;
    expected.src = MODULE_CONFIGURE;
    expected.dst = MODULE_APPLICATION;
    EXPECT_EQ(std::memcmp(&got[0], &expected, sizeof expected), 0);
}

TEST(ProcessBase, RequestsAndParksAreNumberedFromOneAndPairedOnce)
{
    Sink hub;
    Probe module(&hub);
    Logic_Msg login = Request(MSG_LOGIN_DEVICE, 0, MODULE_CONFIGURE, MODULE_LOGIN_DEVICE);
    ASSERT_EQ(module.SendMsg(login), 0);
    EXPECT_EQ(login.msg.seq, 1u);
    // The copy still carries number 1, and SendMsg overwrites it with 2 in the caller's own
    // message.
    Logic_Msg second = login;
    module.SendMsg(second);
    EXPECT_EQ(second.msg.seq, 2u);
    EXPECT_EQ(hub.Drain().size(), 2u);

    Logic_Msg parked;
    parked.msg.type = MSG_GET_DEV_CONFIG;
    // Parked messages have a numbering of their own: this one gets 1 although two requests have
    // already been numbered.
    EXPECT_EQ(module.PushOriginalMsg(parked), 1u);
    EXPECT_EQ(module.PushOriginalMsg(parked), 2u);
    Logic_Msg out;
    EXPECT_EQ(module.PopOriginalMsg(1, out), 0);
    EXPECT_EQ(out.msg.type, MSG_GET_DEV_CONFIG);
    EXPECT_EQ(module.PopOriginalMsg(1, out), -1);

    // The answer pairs with its request once; a repeat or a stranger calls nothing.
    Logic_Msg answer;
    CProcessBase::CreateMsgAck(login, answer, 0);
    EXPECT_EQ(answer.src, MODULE_LOGIN_DEVICE);
    EXPECT_EQ(answer.dst, MODULE_CONFIGURE);
    module.PushMsg(answer);
    module.PushMsg(answer);
    Logic_Msg stranger = answer;
    stranger.msg.seq = 99;
    module.PushMsg(stranger);
    while (module.Heartbeat() == 0) {
    }
    EXPECT_EQ(module.responses.load(), 1);
    EXPECT_EQ(module.lastRequestOfResponse.msg.seq, 1u);
    // Two requests were sent and one was answered, so the second is still outstanding. The repeat
    // and number 99 must not remove it.
    EXPECT_EQ(module.OutstandingCount(), 1u);

    // Without a parent or target nothing is sent.
    Probe orphan(nullptr);
    Logic_Msg lost = login;
    EXPECT_EQ(orphan.SendMsg(lost), -1);
    // A send that fails must not leave a kept copy behind, since no answer would ever come to
    // remove it.
    EXPECT_EQ(orphan.OutstandingCount(), 0u);
}

TEST(ProcessBase, AParkedRequestIsAnsweredWhenItsWaitRunsOutAndNotAgainLater)
{
    Sink hub;
    Probe module(&hub);
    module.StartThread();
    Logic_Msg waiting = Request(MSG_GET_DEV_CONFIG, 5, MODULE_APPLICATION, MODULE_CONFIGURE);
    waiting.msg.parkKey = 0;
    // The first wait runs out after 20 milliseconds, while -1 means no limit, so the second
    // message is still parked at the end.
    const uint32_t key = module.PushOriginalMsg(waiting, 20);
    const uint32_t untimed = module.PushOriginalMsg(waiting, -1);

    std::vector<Logic_Msg> got;
    ASSERT_TRUE(WaitUntil([&] {
        for (const Logic_Msg &m : hub.Drain())
            got.push_back(m);
        return !got.empty();
    }));
    // The thread is stopped before the results are checked, so nothing can be added to them
    // meanwhile.
    module.StopThread(-1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg.kind, LOGIC_MSG_RESPONSE);
    EXPECT_EQ(got[0].msg.seq, 5u);
    EXPECT_EQ(got[0].msg.result, CProcessBase::kParkTimeoutResult);
    EXPECT_EQ(module.timeouts.load(), 1);
    // A completion after the time-out finds nothing to resume.
    Logic_Msg out;
    EXPECT_EQ(module.PopOriginalMsg(key, out), -1);
    EXPECT_EQ(module.PopOriginalMsg(untimed, out), 0);
    EXPECT_EQ(module.ParkedCount(), 0u);
}

TEST(ProcessBase, APushWakesTheThreadAndStopFromItsOwnThreadReturns)
{
    Sink hub;
    class SelfStopper : public Probe
    {
    public:
        using Probe::Probe;
        std::atomic<bool> stopReturned{false};

    protected:
        int DealWithOneNotify(Logic_Msg &msg) override
        {
            Probe::DealWithOneNotify(msg);
            // A thread cannot wait for its own end, so StopThread returns false here instead of
            // blocking for ever, and the flag records that. The call from the test thread at the
            // end returns true.
            stopReturned = !StopThread(-1);
            return 0;
        }
    } module(&hub);
    module.StartThread();
    Logic_Msg notify;
    notify.msg.kind = LOGIC_MSG_NOTIFY;
    module.PushMsg(notify);
    ASSERT_TRUE(WaitUntil([&] { return module.isFinished(); }));
    EXPECT_TRUE(module.stopReturned);
    EXPECT_EQ(module.notifies.load(), 1);
    EXPECT_TRUE(module.StopThread(-1));
}

TEST(ProcessBase, KeptCopiesAndAnswersOfANetworkChangeHoldNoPassword)
{
    Sink hub;
    Probe module(&hub);
    Logic_Msg change = Request(MSG_SET_DEV_NET_INFO, 0, MODULE_APPLICATION, MODULE_CONFIGURE);
    // The text is filled to its last byte, so a zero found later at offset 360 was put there by
    // the module. Offset 0 must keep its letter, as only the password is to be blanked.
    std::memset(change.msg.text, 'p', sizeof change.msg.text);
    module.SendMsg(change);
    Logic_Msg kept;
    ASSERT_EQ(module.PopRequestMsg(change.msg.seq, kept), 0);
    EXPECT_EQ(kept.msg.text[360], '\0');
    EXPECT_EQ(kept.msg.text[0], 'p');

    // Now the module receives the same request itself. The Probe does not handle it, so the
    // automatic answer is made from a text that still held the password.
    module.PushMsg(change);
    module.Heartbeat();
    std::vector<Logic_Msg> got = hub.Drain();
    ASSERT_EQ(got.size(), 2u); // the request sent, then the automatic answer
    EXPECT_EQ(got[1].msg.kind, LOGIC_MSG_RESPONSE);
    EXPECT_EQ(got[1].msg.text[360], '\0');
}
