// A device that takes no data, trickles a frame, or owes an answer and
// answers nothing is dropped within the connection's bounds and reported as
// disconnected, and logs in again once it behaves. The bounds are small here;
// the frame bound's clock is injected in the receive buffer's own test, the
// answer bound's in the watch's.

#include "protocol/CommandCodes.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/Manager.h"
#include "transport/AnswerWatch.h"
#include "transport/FrameAssembler.h"
#include "transport/LinkTimeouts.h"
#include "transport/TcpCliSocket.h"

#include "session/DevControl.h"

#include "DeviceOverLoopback.h"
#include "DisconnectReports.h"
#include "RawDevice.h"

#include <mortar/ThreadReaper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int64_t> g_stallTestNow{0};
int64_t StallTestClock()
{
    return g_stallTestNow.load();
}

// The first bytes of a frame that announces 255,000 bytes of payload.
std::vector<uint8_t> AnnouncedHugeFrame(size_t keep)
{
    std::vector<uint8_t> frame = MakeFrame(1504, std::vector<uint8_t>(255000, 0));
    frame.resize(keep);
    return frame;
}

} // namespace

TEST(FrameAssembler, KnowsSinceWhenAFrameIsIncomplete)
{
    SetLinkClockForTest(StallTestClock);
    CFrameAssembler buffer(true);
    std::vector<char> out(kFrameSizeLimit);
    auto append = [&](int64_t now, const std::vector<uint8_t> &bytes) {
        g_stallTestNow = now;
        buffer.Append(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    };
    EXPECT_EQ(buffer.PartialSince_ms(), -1);
    append(1000, AnnouncedHugeFrame(30));
    append(5000, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(buffer.PartialSince_ms(), 1000) << "later bytes of the same frame restarted the wait";
    buffer.Clear();
    EXPECT_EQ(buffer.PartialSince_ms(), -1);

    // A whole frame and the start of the next: the next one waits from when
    // the first one's delivery returned (the taker asks again), however long
    // that took.
    std::vector<uint8_t> two = MakeFrame(1504, std::vector<uint8_t>(60, 0));
    const std::vector<uint8_t> next = MakeFrame(1504, std::vector<uint8_t>(60, 0));
    two.insert(two.end(), next.begin(), next.begin() + 10);
    append(7000, two);
    g_stallTestNow = 8000;
    EXPECT_EQ(buffer.TakeFrame(out.data(), static_cast<int>(out.size())), 80);
    g_stallTestNow = 60000;
    EXPECT_EQ(buffer.TakeFrame(out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(buffer.PartialSince_ms(), 60000);
    g_stallTestNow = 61000;
    EXPECT_EQ(buffer.TakeFrame(out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(buffer.PartialSince_ms(), 60000) << "asking again restarted the wait";
    append(62000, std::vector<uint8_t>(next.begin() + 10, next.end()));
    EXPECT_EQ(buffer.TakeFrame(out.data(), static_cast<int>(out.size())), 80);
    EXPECT_EQ(buffer.PartialSince_ms(), -1);
    SetLinkClockForTest(nullptr);
}

// What the device owes, as seen at each step: requests awaited, answered,
// given up on or answered late, and the check a give-up asks, against a
// clock of the test's own and the default bound of 30 s.
TEST(AnswerWatch, CountsOnlyAnswersAndAsksOneCheckAtATimeOnceACallerGivesUp)
{
    constexpr int kBound_ms = 30000;
    struct Step {
        enum {
            Begin,
            Answered,
            GaveUp,
            CheckGivenUp,
            Late,
            Forget,
            ForgottenAnswer,
            CheckAnswered,
            AnyAnswerEnds,
            NothingAsked,
            Check,
            Held,
            Delivered
        } what;
        int64_t now;
        int request;   // Begin, Answered, GaveUp, CheckGivenUp, Late, Forget, ForgottenAnswer, Delivered: the test's
                       // number of the request (CheckGivenUp: the one it gives the check given up on);
                       // CheckAnswered, AnyAnswerEnds, NothingAsked: the test's number of the check (1 the first)
        int64_t value; // Begin: the caller's wait; GaveUp: 1 when a check is to be asked; ForgottenAnswer: 1
                       // when it settles; Check: the silence; Held: the forgotten give-ups held by id
    };
    const auto begin = [](int64_t now, int request, int wait_ms) { return Step{Step::Begin, now, request, wait_ms}; };
    const auto answered = [](int64_t now, int request) { return Step{Step::Answered, now, request, 0}; };
    const auto gaveUp = [](int64_t now, int request, bool asks) { return Step{Step::GaveUp, now, request, asks}; };
    const auto checkGivenUp = [](int64_t now, int request) { return Step{Step::CheckGivenUp, now, request, 0}; };
    const auto late = [](int64_t now, int request) { return Step{Step::Late, now, request, 0}; };
    const auto forget = [](int64_t now, int request) { return Step{Step::Forget, now, request, 0}; };
    const auto forgottenAnswer = [](int64_t now, int request, bool settles) {
        return Step{Step::ForgottenAnswer, now, request, settles};
    };
    const auto held = [](int64_t now, int64_t ids) { return Step{Step::Held, now, 0, ids}; };
    const auto checkAnswered = [](int64_t now, int check = 1) { return Step{Step::CheckAnswered, now, check, 0}; };
    const auto anyAnswerEnds = [](int64_t now, int check = 1) { return Step{Step::AnyAnswerEnds, now, check, 0}; };
    const auto nothingAsked = [](int64_t now, int check = 1) { return Step{Step::NothingAsked, now, check, 0}; };
    const auto silent = [](int64_t now, int64_t ms) { return Step{Step::Check, now, 0, ms}; };
    const auto delivered = [](int64_t now, int request) { return Step{Step::Delivered, now, request, 0}; };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"an idle device owes nothing, however long it is quiet", {silent(1000000, 0)}},
        {"a request waited for counts from when it went out",
         {begin(5000, 1, 8000), silent(5000, 0), silent(9000, 4000)}},
        {"an answered request owes nothing", {begin(5000, 1, 8000), answered(6000, 1), silent(90000, 0)}},
        {"an answer to another request restarts the count of one still waited for",
         {begin(5000, 1, 20000), begin(6000, 2, 8000), answered(9000, 2), silent(20000, 11000)}},
        {"a request given up on is owed from when it went out, and the check from when it was asked",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), silent(34999, 29999), silent(35000, 30000),
          silent(43000, 38000)}},
        {"the check's answer settles the request given up on",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), checkAnswered(13050), silent(1000000, 0)}},
        {"another caller's answer settles the request given up on but not the check, owed a whole bound",
         {begin(5000, 1, 8000), begin(6000, 2, 20000), gaveUp(13000, 1, true), answered(14000, 2),
          silent(42999, 29999), silent(43000, 30000)}},
        {"one check at a time, whatever the device answers meanwhile; once answered, the next give-up asks "
         "again",
         {begin(5000, 1, 8000), begin(6000, 2, 8000), gaveUp(13000, 1, true), gaveUp(14000, 2, false),
          silent(20000, 15000), begin(21000, 3, 1000), answered(21500, 3), begin(22000, 4, 1000),
          gaveUp(23000, 4, false), silent(30000, 17000), checkAnswered(30000), silent(100000, 0),
          begin(200000, 5, 1000), gaveUp(201000, 5, true), silent(202000, 2000)}},
        {"an answer to an earlier check is an answer, and settles no later check",
         {begin(0, 1, 1000), gaveUp(1000, 1, true), checkAnswered(2000, 1), begin(3000, 2, 1000),
          gaveUp(4000, 2, true), checkAnswered(5000, 1), silent(33999, 29999), silent(34000, 30000),
          checkAnswered(34000, 2), silent(100000, 0)}},
        {"nothing asked: the request given up on is owed until its own late answer",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), nothingAsked(5000), silent(29000, 29000), late(29000, 1),
          silent(1000000, 0)}},
        {"nothing asked and no answer: dropped a bound after the request went out",
         {begin(0, 1, 8000), gaveUp(8000, 1, true), nothingAsked(8000), silent(29999, 29999),
          silent(30000, 30000)}},
        {"nothing asked: no check is out, so the next give-up asks again",
         {begin(0, 1, 1000), gaveUp(1000, 1, true), nothingAsked(1000), begin(2000, 2, 1000),
          gaveUp(3000, 2, true), silent(3000, 3000)}},
        {"a check any answer ends: another caller's answer ends it",
         {begin(5000, 1, 8000), begin(6000, 2, 20000), gaveUp(13000, 1, true), anyAnswerEnds(13000),
          silent(20000, 15000), answered(21000, 2), silent(1000000, 0)}},
        {"a check any answer ends: an answer between the give-up and the sending ends it",
         {begin(5000, 1, 8000), begin(6000, 2, 8000), gaveUp(13000, 1, true), answered(13000, 2),
          silent(13000, 0), anyAnswerEnds(13010), silent(1000000, 0)}},
        {"a check any answer ends: a late answer ends it, and no answer drops the device",
         {begin(0, 1, 8000), gaveUp(8000, 1, true), anyAnswerEnds(8000), late(25000, 1), silent(1000000, 0),
          begin(2000000, 2, 8000), gaveUp(2008000, 2, true), anyAnswerEnds(2008000, 2),
          silent(2030000, 30000)}},
        {"a late answer settles its own request alone: a device slower than the bound is dropped",
         {begin(0, 1, 8000), begin(1000, 2, 8000), begin(2000, 3, 40000), gaveUp(8000, 1, true),
          nothingAsked(8000), gaveUp(9000, 2, true), nothingAsked(9000, 2), late(20000, 1),
          silent(30999, 29999), silent(31000, 30000)}},
        {"a late answer of a request given up on the moment it came settles it, and asks nothing",
         {begin(0, 1, 8000), late(8000, 1), gaveUp(8000, 1, false), silent(1000000, 0)}},
        {"a device slow by 29 s on every answer stays",
         {begin(0, 1, 8000), gaveUp(8000, 1, true), silent(29000, 29000), late(29000, 1),
          silent(29000, 21000), checkAnswered(37000), silent(37000, 0)}},
        {"a forgotten give-up is owed from its sending, and its own late answer settles every forgotten one",
         {begin(0, 1, 5000), begin(1000, 2, 5000), begin(2000, 3, 5000), gaveUp(5000, 1, true),
          nothingAsked(5000), gaveUp(6000, 2, true), nothingAsked(6000, 2), gaveUp(7000, 3, true),
          nothingAsked(7000, 3), forget(8000, 1), forget(8000, 2), held(8000, 2), silent(29999, 29999),
          forgottenAnswer(29000, 2, true), held(29000, 0), silent(29999, 27999), late(30000, 3),
          silent(1000000, 0)}},
        {"a reply to nothing given up on, or to a forgotten give-up already settled, settles nothing",
         {begin(0, 1, 5000), begin(1000, 2, 5000), begin(2000, 3, 5000), gaveUp(5000, 1, true),
          nothingAsked(5000), gaveUp(6000, 2, true), nothingAsked(6000, 2), forget(8000, 1),
          forgottenAnswer(9000, 99, false), forgottenAnswer(10000, 3, false), held(10000, 1),
          forgottenAnswer(11000, 1, true), forget(12000, 2), forgottenAnswer(13000, 1, false),
          silent(30999, 29999), silent(31000, 30000)}},
        {"forgotten give-ups and no answer: dropped a bound after the first went out",
         {begin(0, 1, 5000), begin(1000, 2, 5000), gaveUp(5000, 1, true), nothingAsked(5000),
          gaveUp(6000, 2, true), nothingAsked(6000, 2), forget(7000, 1), forget(7000, 2),
          silent(29999, 29999), silent(30000, 30000)}},
        {"forgotten before its caller gave up: forgotten with the give-up",
         {begin(0, 1, 5000), forget(4000, 1), silent(4999, 4999), held(4999, 0), gaveUp(5000, 1, true),
          nothingAsked(5000), held(5000, 1), silent(30000, 30000), forgottenAnswer(30000, 1, true),
          silent(1000000, 0)}},
        {"another caller's answer or a remembered give-up's late answer settles the forgotten ones",
         {begin(0, 1, 5000), begin(1000, 2, 20000), begin(2000, 3, 5000), gaveUp(5000, 1, true),
          nothingAsked(5000), forget(6000, 1), answered(7000, 2), held(7000, 0),
          forgottenAnswer(8000, 1, false), gaveUp(7000, 3, true), nothingAsked(7000, 2), begin(8000, 4, 5000),
          gaveUp(13000, 4, true), nothingAsked(13000, 3), forget(14000, 4), late(15000, 3), held(15000, 0),
          silent(15000, 0)}},
        {"the late answer, or the give-up forgotten, of a request another caller's answer settled settles nothing",
         {begin(0, 1, 5000), begin(1000, 2, 20000), begin(2000, 3, 5000), gaveUp(5000, 1, true),
          nothingAsked(5000), answered(6000, 2), gaveUp(7000, 3, true), nothingAsked(7000, 2), forget(8000, 1),
          held(8000, 0), forget(8000, 3), late(9000, 1), held(9000, 1), silent(35999, 29999),
          silent(36000, 30000)}},
        {"a forgotten id is held until the device has been silent on it for the bound",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), nothingAsked(5000), forget(6000, 1),
          begin(20000, 2, 5000), gaveUp(25000, 2, true), nothingAsked(25000, 2), forget(29999, 2),
          held(29999, 2), begin(30000, 3, 5000), gaveUp(35000, 3, true), nothingAsked(35000, 3),
          forget(35000, 3), held(35000, 2), forgottenAnswer(35000, 1, false), silent(35000, 35000)}},
        {"a device information check any answer ends: a reply to nothing given up on leaves it out, the late "
         "answer of a forgotten give-up ends it",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), anyAnswerEnds(5000), forget(6000, 1),
          forgottenAnswer(9000, 99, false), begin(10000, 2, 1000), gaveUp(11000, 2, false),
          forgottenAnswer(12000, 1, true), begin(13000, 3, 1000), gaveUp(14000, 3, true)}},
        {"a check given up on and forgotten is known by its id",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), nothingAsked(5000), checkGivenUp(6000, 9), forget(6000, 9),
          held(6000, 1), forgottenAnswer(7000, 9, true), silent(7000, 7000), late(8000, 1), silent(1000000, 0)}},
        {"the late answer of a check given up on settles the forgotten ones",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), anyAnswerEnds(5000), begin(6000, 2, 5000), answered(7000, 2),
          begin(8000, 3, 5000), gaveUp(13000, 3, true), checkGivenUp(13000, 9), nothingAsked(13000, 2),
          forget(14000, 3), held(14000, 1), silent(29999, 21999), late(30000, 9), held(30000, 0),
          silent(1000000, 0)}},
        {"the late answer, or the give-up forgotten, of a check another caller's answer settled settles nothing",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), anyAnswerEnds(5000), begin(6000, 2, 20000),
          begin(6000, 3, 5000), answered(7000, 2), begin(8000, 4, 20000), begin(8000, 5, 5000),
          gaveUp(11000, 3, true), checkGivenUp(11000, 9), nothingAsked(11000, 2), answered(12000, 4),
          gaveUp(13000, 5, true), nothingAsked(13000, 3), forget(14000, 5), late(15000, 9), held(15000, 1),
          forget(15000, 9), held(15000, 1), silent(41999, 29999), silent(42000, 30000)}},
        {"forgotten before its caller was answered: answered",
         {begin(0, 1, 5000), forget(4000, 1), answered(4500, 1), silent(1000000, 0)}},
        {"a caller that waits longer than the bound gives the device the whole wait",
         {begin(0, 1, 300000), silent(250000, 0), answered(250000, 1), silent(260000, 0)}},
        {"and the device owes the answer when that wait is over",
         {begin(0, 1, 300000), silent(299000, 29000), silent(300000, 30000)}},
        {"an answer delivered to its waiting caller counts when delivered, to the end of the wait; the caller's "
         "end, answered or not, then only closes it",
         {begin(0, 1, 20000), begin(1000, 2, 8000), begin(1000, 3, 8000), delivered(6000, 2), delivered(9000, 3),
          silent(9000, 0), answered(15000, 2), gaveUp(15000, 3, false), silent(38999, 29999),
          silent(39000, 30000)}},
        {"an answer delivered after its caller's wait ran out, before the caller gave up, is that request's late "
         "answer: it restarts no other count",
         {begin(0, 1, 20000), begin(1000, 2, 5000), delivered(6001, 2), silent(6001, 6001), gaveUp(7000, 2, false),
          silent(29999, 29999), silent(30000, 30000)}},
        {"a late answer delivered so settles the forgotten give-ups and ends a check any answer ends",
         {begin(0, 1, 5000), gaveUp(5000, 1, true), anyAnswerEnds(5000), forget(6000, 1), held(6000, 1),
          begin(7000, 2, 1000), delivered(9000, 2), held(9000, 0), silent(9000, 0), begin(10000, 3, 1000),
          gaveUp(11000, 3, true)}},
        {"a delivery to a caller that gave up, or to one answered already, counts nothing: a late answer is told "
         "by its id",
         {begin(0, 1, 5000), begin(1000, 2, 20000), gaveUp(5000, 1, true), nothingAsked(5000), delivered(6000, 1),
          silent(6000, 6000), begin(8000, 3, 1000), answered(8500, 3), delivered(9000, 3), silent(9000, 500)}},
    };
    // A request's id as the device session knows it (kind and request id).
    const auto IdOf = [](int request) { return (uint64_t{7} << 32) | static_cast<uint32_t>(1000 + request); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAnswerWatch watch(kBound_ms);
        std::map<int, uint64_t> tokens;
        std::vector<uint64_t> checks; // as the watch numbered them
        const auto check = [&](int number) { return number <= int(checks.size()) ? checks[number - 1] : 0; };
        for (const Step &step : c.steps) {
            switch (step.what) {
            case Step::Begin:
                tokens[step.request] = watch.Begin(step.now, static_cast<int>(step.value));
                break;
            case Step::Answered:
                EXPECT_EQ(watch.End(tokens.at(step.request), true, step.now), 0u) << "at " << step.now;
                break;
            case Step::GaveUp: {
                const uint64_t asked = watch.End(tokens.at(step.request), false, step.now);
                EXPECT_EQ(asked != 0, step.value != 0) << "whether to ask, at " << step.now;
                if (asked) {
                    EXPECT_EQ(std::count(checks.begin(), checks.end(), asked), 0) << "a check's number again";
                    checks.push_back(asked);
                }
                break;
            }
            case Step::CheckGivenUp:
                tokens[step.request] = watch.CheckGivenUp();
                break;
            case Step::Late:
                watch.LateAnswer(tokens.at(step.request));
                break;
            case Step::Forget:
                watch.Forget(tokens.at(step.request), IdOf(step.request), step.now);
                break;
            case Step::ForgottenAnswer:
                EXPECT_EQ(watch.ForgottenAnswer(IdOf(step.request)), step.value != 0) << "at " << step.now;
                break;
            case Step::Held:
                EXPECT_EQ(watch.ForgottenHeld(), static_cast<size_t>(step.value)) << "at " << step.now;
                break;
            case Step::CheckAnswered:
                ASSERT_NE(check(step.request), 0u);
                watch.CheckAnswered(check(step.request), step.now);
                break;
            case Step::AnyAnswerEnds:
                ASSERT_NE(check(step.request), 0u);
                watch.AnyAnswerEndsCheck(check(step.request));
                break;
            case Step::NothingAsked:
                ASSERT_NE(check(step.request), 0u);
                watch.NothingAsked(check(step.request));
                break;
            case Step::Delivered:
                watch.Delivered(tokens.at(step.request), step.now);
                break;
            case Step::Check:
                EXPECT_EQ(watch.Silent_ms(step.now), step.value) << "at " << step.now;
                EXPECT_EQ(watch.Stalled(step.now), step.value >= kBound_ms) << "at " << step.now;
                break;
            }
        }
    }
}

namespace {

// Logs the raw device in (a new connection each time); its handle, 0 on failure.
long LogIn(CManager &manager, RawDevice &device)
{
    device.AnswerLogin();
    int error = 0;
    const long handle = manager.Login_Dev("127.0.0.1", device.Port(), "admin", "123456", nullptr, &error, 0, 30000, 1);
    device.LoginAnswered();
    EXPECT_NE(handle, 0) << "login error " << error;
    return handle;
}

using Misbehaviour = std::function<void(CManager &, long, RawDevice &, DisconnectReports &)>;

enum class Owing { StopsReading, Silent, SendsJunk };

// A device that takes a configuration read in and never answers it: it stops
// reading, reads and stays silent, or reads and goes on sending junk bytes
// and keep-alive frames. The caller waits for the answer until the drop, or
// gives up at once.
Misbehaviour OwesAnAnswer(Owing how, bool callerGivesUp)
{
    return [=](CManager &manager, long handle, RawDevice &device, DisconnectReports &reports) {
        CDvrDevice *session = nullptr;
        ASSERT_EQ(manager.IsDeviceValid(handle, &session, nullptr, nullptr), 0);
        Cdeviceconfig config([&](KQ_LIB::COSEvent &, unsigned long) {
            if (!callerGivesUp)
                reports.WaitFor(handle);
            return 1;
        });
        bool requestSeen = how == Owing::StopsReading;
        std::atomic<bool> over{false};
        {
            ScopedThread deviceSide([&] {
                if (how == Owing::StopsReading)
                    return;
                requestSeen = device.WaitRequest(kCmdDeviceInfo);
                const std::vector<uint8_t> keepAlive = MakeFrame(kCmdKeepAlive, {});
                // Paces the device; the wait is on the report.
                while (how == Owing::SendsJunk && !over && device.Send({0x5A, 0xA5}) && device.Send(keepAlive))
                    std::this_thread::sleep_for(10ms);
            });
            unsigned char info[396] = {};
            int returned = 0;
            EXPECT_EQ(config.QueryConfig(session, kCmdDeviceInfo, 0, -1, info, sizeof info, &returned, true, 100),
                      NET_SDK_ERR_TIMEOUT);
            EXPECT_TRUE(reports.WaitFor(handle)) << "the device that owes an answer was not reported";
            over = true;
        }
        EXPECT_TRUE(requestSeen) << "the device never got the request";
        manager.EndDeviceUse(session);
    };
}

} // namespace

// A device that owes an answer is dropped whether its caller still waits or
// gave up long before (a device that answered none of the reads it could be
// asked whether it still answers then owes any answer), however many bytes it
// sends meanwhile. A device that owes none stays, however long it is quiet
// (the watch's own test).
TEST(StalledLinks, ADeviceThatTakesNoDataTricklesAFrameOrOwesAnAnswerIsDroppedAndLogsInAgain)
{
    constexpr int kSmall_ms = 300, kLarge_ms = 3600 * 1000;
    struct Case {
        const char *name;
        LinkTimeouts bounds;
        // Misbehaves on the logged-in device until the report came.
        Misbehaviour misbehave;
    } cases[] = {
        {"a device that stops reading, its sends filling the buffers", {kSmall_ms, kLarge_ms, kLarge_ms},
         [](CManager &manager, long handle, RawDevice &, DisconnectReports &reports) {
             CDvrDevice *device = nullptr;
             ASSERT_EQ(manager.IsDeviceValid(handle, &device, nullptr, nullptr), 0);
             // Far more than both sockets' buffers hold; the device reads none.
             static_cast<CTcpCliSocket *>(device->MainTransport())->SetSendTimeout(3600 * 1000);
             std::vector<char> big(64 << 20);
             int sent = 1;
             {
                 ScopedThread sender([&] {
                     sent = device->MainTransport()->WriteData(0, 0, big.data(), static_cast<int>(big.size()));
                 });
                 EXPECT_TRUE(reports.WaitFor(handle)) << "the stalled device was not reported";
             }
             EXPECT_LE(sent, 0) << "the send that could not leave did not end with the connection";
             manager.EndDeviceUse(device);
         }},
        {"a device that trickles a huge frame, then sends whole frames", {kLarge_ms, kSmall_ms, kLarge_ms},
         [](CManager &, long handle, RawDevice &device, DisconnectReports &reports) {
             ASSERT_TRUE(device.Send(AnnouncedHugeFrame(kFrameHeaderSize)));
             const std::vector<uint8_t> whole = MakeFrame(1504, std::vector<uint8_t>(60, 0));
             // Paces the device; the wait is on the report.
             while (!reports.Reported(handle) && device.Send({0}) && device.Send(whole))
                 std::this_thread::sleep_for(10ms);
             EXPECT_TRUE(reports.WaitFor(handle)) << "the trickling device was not reported";
         }},
        {"a device that stops reading, the caller waiting", {kLarge_ms, kLarge_ms, kSmall_ms},
         OwesAnAnswer(Owing::StopsReading, false)},
        {"a device that stops reading, the caller gone", {kLarge_ms, kLarge_ms, kSmall_ms},
         OwesAnAnswer(Owing::StopsReading, true)},
        {"a silent device, the caller waiting", {kLarge_ms, kLarge_ms, kSmall_ms}, OwesAnAnswer(Owing::Silent, false)},
        {"a silent device, the caller gone", {kLarge_ms, kLarge_ms, kSmall_ms}, OwesAnAnswer(Owing::Silent, true)},
        {"a device that sends junk and keep-alives but no answer, the caller waiting",
         {kLarge_ms, kLarge_ms, kSmall_ms}, OwesAnAnswer(Owing::SendsJunk, false)},
        {"a device that sends junk and keep-alives but no answer, the caller gone",
         {kLarge_ms, kLarge_ms, kSmall_ms}, OwesAnAnswer(Owing::SendsJunk, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedLinkBounds bounds(c.bounds);
        CManager manager(200);
        DisconnectReports reports;
        ASSERT_EQ(manager.Init(DisconnectReports::OnDisconnect, reinterpret_cast<unsigned long>(&reports)), 0);
        RawDevice device;
        const long handle = LogIn(manager, device);
        ASSERT_NE(handle, 0);
        c.misbehave(manager, handle, device, reports);
        EXPECT_TRUE(device.WaitClosed()) << "the connection stayed open";

        // What the relogin queue does: log out, then in again; the device
        // now answers as it should.
        EXPECT_EQ(manager.Logout_Dev(handle), 0);
        const long again = LogIn(manager, device);
        EXPECT_NE(again, 0);
        EXPECT_NE(again, handle);
        EXPECT_FALSE(reports.Reported(again));
        manager.Uninit();
        EXPECT_EQ(KQ_LIB::ReapRetiredThreads(30000), 0u);
    }
}


namespace {

// What a caller gives up on, what the device is then asked, what it answers
// and when, and whether the bound then holds it as silent.
struct GiveUpCase {
    const char *name;
    bool loginReads; // the login's reads answered (else a bare login)
    enum Given { NetworkRead, InfoRead, SerialRead, Snapshot } given;
    uint16_t check; // the read the device is asked (1020 or 1048), 0 for none
    // AsGivenUp: the answer is delivered as the caller's wait times out,
    // before the caller ends it: an answer, whatever the wait gave.
    enum Answer { Nothing, OtherCaller, Late, AsGivenUp } answer;
    int64_t answerAt;
    int64_t keptAt;    // a time (ms) at which the device owes nothing for the bound, -1 for none
    int64_t droppedAt; // the first time at which it is silent for the bound, -1 for none
};

void PrintTo(const GiveUpCase &c, std::ostream *out)
{
    *out << c.name;
}

std::atomic<int64_t> g_giveUpNow{0};
int64_t GiveUpClock()
{
    return g_giveUpNow.load();
}

// A device over loopback, its login's reads answered as the case says, on a
// link clock that reads now, from 0 at each test's start.
template <typename Case, std::atomic<int64_t> &now, int64_t (*clock)()>
class OverLoopbackOnClock : public DeviceOverLoopback, public ::testing::WithParamInterface<Case> {
protected:
    OverLoopbackOnClock()
    {
        answerBound_ms = 30000;
        loginReadsAnswered = this->GetParam().loginReads;
    }
    void SetUp() override
    {
        now = 0;
        SetLinkClockForTest(clock);
        DeviceOverLoopback::SetUp();
    }
    void TearDown() override
    {
        DeviceOverLoopback::TearDown();
        SetLinkClockForTest(nullptr);
    }

    CTcpCliSocket &Connection() { return *static_cast<CTcpCliSocket *>(device->MainTransport()); }
    // Frames written before it have been delivered once the connection took
    // it: a login reply, which answers nothing on a logged-in connection.
    bool WriteAndSettle(const std::vector<uint8_t> &frames)
    {
        KQ_LIB::COSEvent &taken = device->MainTransport()->GetEvent();
        KQ_LIB::ResetEventEx(taken);
        return peer.Write(conn, frames) && peer.Write(conn, MakeFrame(1001, Words({1, 0, 100, 0, kSession, 0}))) &&
            KQ_LIB::WaitForSingleObjectEx(taken, 30000) == 0;
    }
    // Moves the clock to t, where a check of the connection falls due, and
    // what that check made of the device (the connection reads the clock too).
    CTcpCliSocket::Judgement JudgedAt(int64_t t)
    {
        now = t;
        WaitUntil([&] { return Connection().LastJudgement().at >= t || disconnects.load() > 0; });
        return Connection().LastJudgement();
    }
};

class GiveUpOverLoopback : public OverLoopbackOnClock<GiveUpCase, g_giveUpNow, GiveUpClock> {
protected:
    // What the connection's check would make of the device at that time.
    bool Stalled(int64_t now)
    {
        g_giveUpNow = now;
        return static_cast<CTcpCliSocket *>(device->MainTransport())->onCheck(0, 0, 0, 0) != 0;
    }
    // The caller's wait, which times out at 8 s (a serial read or a
    // snapshot at once); with AsGivenUp the device answered in that moment:
    // its answer was delivered before the wait returned.
    ReplyWait GivingUp()
    {
        return [this](KQ_LIB::COSEvent &answerSet, unsigned long) {
            const GiveUpCase &c = GetParam();
            if (c.answer == GiveUpCase::AsGivenUp) {
                given = ReadRequest();
                if (c.given == GiveUpCase::Snapshot) {
                    // A BMP snapshot: the packet with the request id plus
                    // one, then the empty last one.
                    const std::vector<uint8_t> bmp{'B', 'M', '1', '2'};
                    EXPECT_TRUE(peer.Write(conn, MakeFrame(1561, bmp, given.header.requestId + 1)));
                    EXPECT_TRUE(peer.Write(conn, MakeFrame(1561, {}, 0)));
                } else {
                    const uint32_t plusOne = c.given == GiveUpCase::SerialRead ? 1 : 0;
                    EXPECT_TRUE(peer.Write(conn, MakeFrame(given.header.command + 1, Words({kSession, 100, 0, 0}),
                                                           given.header.requestId + plusOne)));
                }
                EXPECT_EQ(KQ_LIB::WaitForSingleObjectEx(answerSet, 30000), 0) << "the answer was not delivered";
            }
            if (c.given == GiveUpCase::NetworkRead || c.given == GiveUpCase::InfoRead)
                g_giveUpNow = 8000;
            return 1;
        };
    }
    Request given; // the request given up on
};

} // namespace

// A request given up on is owed from when it went out until the device
// answers what it was asked: another caller's request, the check, or that
// request late (its channel closed by then). The check is a read of every
// login the device answered and owes none of now, owed a whole bound; else
// the device information, which any such answer ends; else nothing. A
// request answered as its caller's wait timed out is answered: nothing is
// asked.
TEST_P(GiveUpOverLoopback, TheCheckAndWhatSettlesAGiveUp)
{
    const GiveUpCase &c = GetParam();
    SCOPED_TRACE(c.name);
    // Requests go out at 0; a read is given up on at 8 s, a serial read or
    // a snapshot at 0.
    Cdeviceconfig givingUp(GivingUp());
    CDevControl control(GivingUp());
    int result = 0;
    {
        ScopedThread caller([&] {
            unsigned char record[516];
            char serial[64];
            int returned = 0;
            switch (c.given) {
            case GiveUpCase::SerialRead:
                result = control.SerialRead(device, NET_SDK_SERIAL_PORT1, serial, sizeof serial, &returned);
                break;
            case GiveUpCase::Snapshot:
                result = control.CatchPicInBuffer(device, -1, serial, sizeof serial, &returned);
                break;
            default:
                result = givingUp.QueryConfig(device, c.given == GiveUpCase::InfoRead ? 1020 : 1042,
                                              c.given == GiveUpCase::InfoRead ? 0 : 15, -1, record, sizeof record,
                                              &returned, true, 8000);
            }
        });
    }
    EXPECT_EQ(result, NET_SDK_ERR_TIMEOUT);
    if (c.answer != GiveUpCase::AsGivenUp)
        given = ReadRequest();
    if (c.check) {
        ExpectQuestion(c.check, c.check == 1020 ? 0 : 36);
    } else {
        // A read nobody waits for shows what was sent before it.
        unsigned char scratch[516];
        int returned = 0;
        ASSERT_EQ(givingUp.QueryConfig(device, 1042, 16, -1, scratch, sizeof scratch, &returned, false, 0), 0);
        const Request next = ReadRequest();
        EXPECT_EQ(next.header.command, 1042) << "the device was asked a check";
    }
    if (c.answer == GiveUpCase::OtherCaller) {
        g_giveUpNow = c.answerAt;
        Cdeviceconfig waiting;
        int answered = 1;
        ScopedThread other([&] {
            unsigned char record[516];
            int returned = 0;
            answered = waiting.QueryConfig(device, 1042, 16, -1, record, sizeof record, &returned, true, 30000);
        });
        const Request asked = ReadRequest();
        std::vector<uint8_t> payload = Words({kSession, 100, 0, 0});
        payload.resize(16 + 516);
        ASSERT_TRUE(peer.Write(conn, MakeFrame(1043, payload, asked.header.requestId)));
        other.Join();
        EXPECT_EQ(answered, 0);
    } else if (c.answer == GiveUpCase::Late) {
        g_giveUpNow = c.answerAt;
        const bool serial = c.given == GiveUpCase::SerialRead;
        // Control answers carry the request id plus one.
        ASSERT_TRUE(WriteAndSettle(MakeFrame(given.header.command + 1, Words({kSession, 100, 0, 0}),
                                             given.header.requestId + (serial ? 1 : 0))));
    }
    if (c.keptAt >= 0) {
        EXPECT_FALSE(Stalled(c.keptAt)) << "at " << c.keptAt;
    }
    if (c.droppedAt >= 0) {
        EXPECT_FALSE(Stalled(c.droppedAt - 1)) << "at " << c.droppedAt - 1;
        EXPECT_TRUE(Stalled(c.droppedAt)) << "at " << c.droppedAt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GiveUpOverLoopback,
    ::testing::Values(
        GiveUpCase{"after the login's reads, the device information asked and owed a bound whatever else",
                   true, GiveUpCase::NetworkRead, 1020, GiveUpCase::OtherCaller, 20000, 20000, 38000},
        GiveUpCase{"after the login's reads, a late answer leaves the device information owed", true,
                   GiveUpCase::NetworkRead, 1020, GiveUpCase::Late, 20000, 20000, 38000},
        GiveUpCase{"after the login's reads, given up on the device information: the channel names asked", true,
                   GiveUpCase::InfoRead, 1048, GiveUpCase::Nothing, -1, -1, 30000},
        GiveUpCase{"a bare login: the device information asked, and another caller's answer ends it", false,
                   GiveUpCase::NetworkRead, 1020, GiveUpCase::OtherCaller, 20000, 1000000, -1},
        GiveUpCase{"a bare login: the device information asked, and a late answer ends it", false,
                   GiveUpCase::NetworkRead, 1020, GiveUpCase::Late, 20000, 1000000, -1},
        GiveUpCase{"a bare login: the device information asked and nothing answered", false,
                   GiveUpCase::NetworkRead, 1020, GiveUpCase::Nothing, -1, -1, 30000},
        GiveUpCase{"a bare login given up on the device information: nothing asked, its late answer settles it",
                   false, GiveUpCase::InfoRead, 0, GiveUpCase::Late, 20000, 1000000, -1},
        GiveUpCase{"a bare login given up on the device information: nothing asked nor answered", false,
                   GiveUpCase::InfoRead, 0, GiveUpCase::Nothing, -1, -1, 30000},
        GiveUpCase{"a bare login: a late control answer, its id plus one, ends the device information asked",
                   false, GiveUpCase::SerialRead, 1020, GiveUpCase::Late, 20000, 1000000, -1},
        GiveUpCase{"after the login's reads, answered as the wait timed out: nothing asked nor owed", true,
                   GiveUpCase::NetworkRead, 0, GiveUpCase::AsGivenUp, -1, 1000000, -1},
        GiveUpCase{"a bare login given up on the device information as it answered: nothing asked nor owed",
                   false, GiveUpCase::InfoRead, 0, GiveUpCase::AsGivenUp, -1, 1000000, -1},
        GiveUpCase{"a bare login: a serial read answered as the wait timed out: nothing asked nor owed", false,
                   GiveUpCase::SerialRead, 0, GiveUpCase::AsGivenUp, -1, 1000000, -1},
        GiveUpCase{"a bare login: a snapshot answered as the wait timed out: nothing asked nor owed", false,
                   GiveUpCase::Snapshot, 0, GiveUpCase::AsGivenUp, -1, 1000000, -1}),
    [](const ::testing::TestParamInfo<GiveUpCase> &info) { return "Row" + std::to_string(info.index); });

namespace {

// Callers that each read the device information again and again, all at
// once, against a device that answers every read late, or answers none of
// them, on a clock of the test's own.
struct ManyCallersCase {
    int callers;
    LateDevice device;
    bool loginReads; // the login's reads answered (else a bare login)
};

void PrintTo(const ManyCallersCase &c, std::ostream *out)
{
    *out << c.callers << " callers, " << LateDeviceName(c.device) << ", "
         << (c.loginReads ? "after the login's reads" : "a bare login");
}

std::atomic<int64_t> g_manyNow{0};
int64_t ManyCallersClock()
{
    return g_manyNow.load();
}

// Where the callers wait: a caller's wait ends when the test moves the clock
// past its end, so the test knows when every caller has given up, sent its
// next read and waits again.
class CallerWaits {
public:
    // A caller's wait for the answer to the read it just sent.
    int Wait(KQ_LIB::COSEvent &answerSet, unsigned long wait_ms)
    {
        Park(g_manyNow.load() + static_cast<int64_t>(wait_ms), true);
        return KQ_LIB::WaitForSingleObjectEx(answerSet, 0) == 0 ? 0 : 1;
    }
    // A caller before its first read, or whose read could not go out.
    void Idle(int64_t until) { Park(until, false); }
    // Moves the clock to now; false when the callers did not all wait again
    // (each whose wait ended having sent its next read) within a minute.
    bool MoveTo(int64_t now, size_t callers)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        g_manyNow = now;
        m_callersWake.notify_all();
        return m_testWakes.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return m_ends.size() == callers && *m_ends.begin() > now; });
    }
    // The callers' reads sent so far.
    int64_t Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_callersWake.notify_all();
    }
    bool Stopped()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

private:
    void Park(int64_t end, bool sent)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto waiting = m_ends.insert(end);
        m_sent += sent;
        m_testWakes.notify_one();
        m_callersWake.wait(lock, [&] { return m_stop || g_manyNow.load() >= end; });
        m_ends.erase(waiting);
    }

    std::mutex m_mutex;
    std::condition_variable m_callersWake, m_testWakes;
    std::multiset<int64_t> m_ends;
    int64_t m_sent = 0;
    bool m_stop = false;
};

class ManyCallersOverLoopback : public OverLoopbackOnClock<ManyCallersCase, g_manyNow, ManyCallersClock> {};

} // namespace

// However many callers give up on a device that answers late, it is judged
// by its answers to what it was asked: a request whose give-up the device
// no longer remembers stays owed from its sending until its own late answer
// or an answer to another caller, so a device that answers every read 20 to
// 25 s late stays on its one connection for 5 minutes, what is held staying
// bounded, and one that answers nothing it was asked is dropped a bound
// after its first read went out, whatever replies it sends under ids never
// asked.
TEST_P(ManyCallersOverLoopback, ADeviceAnsweringLateIsKeptAndASilentOneDroppedAtAnyNumberOfCallers)
{
    const ManyCallersCase &c = GetParam();
    constexpr int kWait_ms = 5000, kLate_ms = 25000, kStep_ms = 500;
    constexpr int64_t kRun_ms = 5 * 60 * 1000, kFirstRead_ms = 0;
    const size_t callers = static_cast<size_t>(c.callers);
    CallerWaits waits;
    std::vector<std::unique_ptr<ScopedThread>> threads;
    // Before the threads are joined, however the test ends.
    struct StopAtEnd {
        CallerWaits &waits;
        ~StopAtEnd() { waits.Stop(); }
    } stopAtEnd{waits};
    for (size_t i = 0; i < callers; ++i) {
        threads.push_back(std::make_unique<ScopedThread>([&, i] {
            // The callers start in turn, a step apart, over one wait.
            waits.Idle(static_cast<int64_t>(i % (kWait_ms / kStep_ms)) * kStep_ms);
            bool waited = false;
            Cdeviceconfig reader([&](KQ_LIB::COSEvent &answerSet, unsigned long wait_ms) {
                waited = true;
                return waits.Wait(answerSet, wait_ms);
            });
            while (!waits.Stopped()) {
                waited = false;
                unsigned char record[396];
                int returned = 0;
                reader.QueryConfig(device, 1020, 0, -1, record, sizeof record, &returned, true, kWait_ms);
                if (!waited)
                    waits.Idle(INT64_MAX);
            }
        }));
    }
    std::multimap<int64_t, std::vector<uint8_t>> owed; // by due time
    std::mt19937 shuffle(static_cast<uint32_t>(c.callers));
    int64_t readsSeen = 0, droppedAt = -1;
    uint32_t neverAsked = kNeverAskedId;
    size_t mostRemembered = 0, mostHeld = 0, mostForgotten = 0;
    for (int64_t now = 0; now <= kRun_ms && droppedAt < 0 && !HasFatalFailure(); now += kStep_ms) {
        ASSERT_TRUE(waits.MoveTo(now, callers)) << "the callers did not all wait again at " << now;
        // What the callers and the checks sent: the callers' reads, and
        // before a caller's next read the check its give-up asked, if any.
        // A device that answers nothing leaves them unread.
        while (c.device != LateDevice::AnswersNothing && readsSeen < waits.Sent()) {
            const Request asked = ReadRequest();
            ASSERT_NE(asked.header.command, 0) << "a read did not come, at " << now;
            readsSeen += asked.header.command == 1020;
            if (asked.header.command != 1020 && asked.header.command != 1048)
                continue;
            const uint16_t command = static_cast<uint16_t>(asked.header.command);
            const std::vector<uint8_t> answer = ReadAnswer(command, asked.header.requestId, kSession);
            switch (c.device) {
            case LateDevice::OneIdForAll:
                owed.emplace(now + kLate_ms, ReadAnswer(command, kNeverAskedId, kSession));
                break;
            case LateDevice::AnswersLate:
                owed.emplace(now + kLate_ms, answer);
                break;
            case LateDevice::EachAnswerTwice:
                owed.emplace(now + kLate_ms, answer);
                owed.emplace(now + kLate_ms, answer);
                break;
            case LateDevice::Shuffled:
                owed.emplace(now + kLate_ms - static_cast<int64_t>(shuffle() % 11) * kStep_ms, answer);
                break;
            default:
                break;
            }
        }
        std::vector<uint8_t> answers;
        if (c.device == LateDevice::NeverAskedIds && now % 5000 == 0) {
            const std::vector<uint8_t> reply = ReadAnswer(1020, neverAsked++, kSession);
            answers.insert(answers.end(), reply.begin(), reply.end());
        }
        for (; !owed.empty() && owed.begin()->first <= now; owed.erase(owed.begin()))
            answers.insert(answers.end(), owed.begin()->second.begin(), owed.begin()->second.end());
        // At the step its bound ends, a silent device's connection may be
        // closed before its answers come: then no one takes them, and the
        // drop is judged below like any other.
        if (!answers.empty() && !WriteAndSettle(answers)) {
            ASSERT_NE(Connection().onCheck(0, 0, 0, 0), 0) << "the answers were not taken, at " << now;
        }
        mostRemembered = std::max(mostRemembered, device->GivenUpRemembered());
        mostHeld = std::max(mostHeld, Connection().OwedRequests());
        mostForgotten = std::max(mostForgotten, Connection().ForgottenGivenUp());
        if (Connection().onCheck(0, 0, 0, 0) != 0)
            droppedAt = now;
    }
    const int64_t sent = waits.Sent();
    waits.Stop();
    threads.clear();
    EXPECT_GT(sent, static_cast<int64_t>(callers)) << "the callers did not read again";
    EXPECT_LE(mostRemembered, CDvrDevice::kMaxGivenUp);
    EXPECT_LE(mostHeld, callers + CDvrDevice::kMaxGivenUp)
        << "what the answer bound holds grew with the give-ups";
    // At most the give-ups of one bound, a caller's each wait, and the checks'.
    EXPECT_LE(mostForgotten, 2 * callers * (30000 / kWait_ms + 1))
        << "the forgotten give-ups held grew past those of one bound";
    if (AnswersEveryRead(c.device)) {
        EXPECT_EQ(droppedAt, -1) << "dropped though every read was answered within 25 s of going out";
        EXPECT_EQ(disconnects.load(), 0) << "the connection broke";
        EXPECT_TRUE(Connection().IsConnected()) << "the connection was closed";
    } else {
        EXPECT_EQ(droppedAt, kFirstRead_ms + 30000) << "not dropped a bound after the first read went out";
        // The connection's own checks, a second apart, drop it too: at the
        // next one, or at the one after when the clock's step held it up.
        for (int64_t t = droppedAt + 1000; t <= droppedAt + 2000 && disconnects.load() == 0; t += 1000)
            JudgedAt(t);
        EXPECT_TRUE(WaitUntil([&] { return disconnects.load() > 0; })) << "the drop was not reported";
    }
}

std::vector<ManyCallersCase> ManyCallersRows()
{
    std::vector<ManyCallersCase> rows;
    for (int callers : {8, 24, 40, 100})
        for (LateDevice how : {LateDevice::AnswersNothing, LateDevice::NeverAskedIds, LateDevice::OneIdForAll,
                               LateDevice::AnswersLate, LateDevice::EachAnswerTwice, LateDevice::Shuffled})
            for (bool loginReads : {false, true})
                rows.push_back({callers, how, loginReads});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, ManyCallersOverLoopback, ::testing::ValuesIn(ManyCallersRows()),
                         [](const ::testing::TestParamInfo<ManyCallersCase> &info) {
                             return std::to_string(info.param.callers) + "Callers" +
                                 LateDeviceName(info.param.device) +
                                 (info.param.loginReads ? "AfterLoginReads" : "BareLogin");
                         });

namespace {

// The connection's own thread held up, as a loaded machine or a listener slow
// to take a frame holds it: held inside the delivery of a frame the device
// sends for it, until the test lets it go, once or several times in a row,
// while the test's clock, the connection's too, moves on. The device owes
// the answer to a read sent at 0 and answers it within the bound during the
// last hold-up, or sends nothing.
struct HeldUpCase {
    const char *name;
    int holdUps;    // in a row
    int holdUp_pct; // each one's length, in hundredths of a check period
    enum Answer { Nothing, InSocket, BehindLargeFrames } answer;
    // The caller takes its answer only once the check after the hold-ups
    // judged; else as soon as it is delivered.
    bool callerSlow;
    // What that check makes of a device that answered: it read the answer
    // first, which counts as it is delivered, or puts its judgement off.
    enum AtEnd { ReadFirst, PutOff, Either } atEnd;
    bool loginReads = true; // the login's reads answered, as the fixture asks
};

void PrintTo(const HeldUpCase &c, std::ostream *out)
{
    *out << c.name;
}

std::atomic<int64_t> g_heldUpNow{0};
int64_t HeldUpClock()
{
    return g_heldUpNow.load();
}

// No reply to anything: it only holds the thread that delivers it.
constexpr uint16_t kHoldingFrame = 9999;
// No reply to anything either, and dropped.
constexpr uint16_t kLargeFrame = 9998;

struct HeldThread {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    int released = 0;
};
HeldThread *g_heldThread = nullptr;

int HoldingDelivery(int object, int conn, char *frame, int length, void *device)
{
    DvrFrameHeader header;
    DecodeFrameHeader(reinterpret_cast<const uint8_t *>(frame), static_cast<size_t>(length), header);
    if (header.command != kHoldingFrame)
        return OnOtherPacket(object, conn, frame, length, device);
    std::unique_lock<std::mutex> lock(g_heldThread->mutex);
    const int mine = ++g_heldThread->entered;
    g_heldThread->changed.notify_all();
    g_heldThread->changed.wait(lock, [mine] { return g_heldThread->released >= mine; });
    return 0;
}

class HeldUpOverLoopback : public OverLoopbackOnClock<HeldUpCase, g_heldUpNow, HeldUpClock> {
protected:
    // A bound small enough for the connection to check it every 100 ms.
    HeldUpOverLoopback() { answerBound_ms = kBound_ms; }
    void SetUp() override
    {
        OverLoopbackOnClock::SetUp();
        g_heldThread = &held;
        device->MainTransport()->SetCallBack(OnDisconnect, HoldingDelivery, nullptr, device);
    }
    void TearDown() override
    {
        Release(INT_MAX);
        OverLoopbackOnClock::TearDown();
        g_heldThread = nullptr;
    }
    void Release(int upTo)
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        held.released = upTo;
        held.changed.notify_all();
    }
    bool Entered(int holdUp)
    {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(held.mutex);
            return held.entered == holdUp || disconnects.load() > 0;
        });
    }

    static constexpr int kBound_ms = 400, kCheckPeriod_ms = kBound_ms / 4;
    HeldThread held;
};

} // namespace

// A device is judged by what it answers, not by how long the connection's
// own thread was kept from reading it: a check the thread comes to late reads
// what the socket holds before it judges, and puts its judgement off to the
// next check once for one silence, so a device whose answer came within the
// bound stays, and one that owes it and sends nothing is dropped at most a
// bound after its bound ran out, however many hold-ups come in a row.
TEST_P(HeldUpOverLoopback, AThreadHeldUpPastTheBoundReadsWhatCameBeforeItJudges)
{
    const HeldUpCase &c = GetParam();
    const int64_t holdUp_ms = kCheckPeriod_ms * c.holdUp_pct / 100;
    // A silent device's hold-ups begin at once; else they end at 1.1 bounds.
    const int64_t start = c.answer == HeldUpCase::Nothing ? 0 : kBound_ms * 11 / 10 - c.holdUps * holdUp_ms;
    const int64_t end = start + c.holdUps * holdUp_ms;
    ASSERT_TRUE(start == 0 || start >= kCheckPeriod_ms);
    std::atomic<bool> stopWaiting{false}, callerDone{false}, callerMayTake{!c.callerSlow};
    Cdeviceconfig waiting([&](KQ_LIB::COSEvent &answerSet, unsigned long) {
        while (!stopWaiting)
            if (KQ_LIB::WaitForSingleObjectEx(answerSet, 10) == 0) {
                WaitUntil([&] { return callerMayTake || stopWaiting; });
                return 0;
            }
        return 1;
    });
    int answered = 1;
    ScopedThread caller([&] {
        unsigned char record[516];
        int returned = 0;
        answered = waiting.QueryConfig(device, 1042, 16, -1, record, sizeof record, &returned, true, kBound_ms / 2);
        callerDone = true;
    });
    // Before the caller is joined, however the test ends.
    struct StopAtEnd {
        std::atomic<bool> &stop;
        ~StopAtEnd() { stop = true; }
    } stopAtEnd{stopWaiting};
    // Asked at 0 on the test's clock: owed from then on.
    const Request asked = ReadRequest();
    ASSERT_EQ(asked.header.command, 1042);
    ASSERT_TRUE(WaitUntil([&] { return Connection().OwedRequests() == 1; })) << "the read is not owed";
    // The hold-ups begin right after a check that came on time.
    for (int64_t t = start - (start - kCheckPeriod_ms) / kCheckPeriod_ms * kCheckPeriod_ms; start > 0 && t <= start;
         t += kCheckPeriod_ms)
        ASSERT_EQ(JudgedAt(t).at, t);
    ASSERT_TRUE(peer.Write(conn, MakeFrame(kHoldingFrame, {})));
    for (int holdUp = 1; holdUp <= c.holdUps; ++holdUp) {
        // A connection already dropped is held no more: judged below.
        ASSERT_TRUE(Entered(holdUp)) << "the thread was not held, hold-up " << holdUp;
        if (disconnects.load() > 0)
            break;
        const int64_t holdUpEnd = start + holdUp * holdUp_ms;
        // The next hold-up waits in the socket, and so does an answer.
        if (holdUp < c.holdUps) {
            ASSERT_TRUE(peer.Write(conn, MakeFrame(kHoldingFrame, {})));
        } else if (c.answer != HeldUpCase::Nothing) {
            g_heldUpNow = std::max<int64_t>(holdUpEnd - holdUp_ms, kBound_ms * 9 / 10);
            if (c.answer == HeldUpCase::BehindLargeFrames)
                for (int i = 0; i < 2; ++i)
                    ASSERT_TRUE(peer.Write(conn, MakeFrame(kLargeFrame, std::vector<uint8_t>(150000, 0))));
            std::vector<uint8_t> payload = Words({kSession, 100, 0, 0});
            payload.resize(16 + 516);
            ASSERT_TRUE(peer.Write(conn, MakeFrame(1043, payload, asked.header.requestId)));
        }
        // In the connection's socket before the thread goes on; frames larger
        // than it takes in while no one reads wait partly on the device's side.
        if (c.answer != HeldUpCase::BehindLargeFrames) {
            ASSERT_TRUE(peer.WaitArrived(conn));
        }
        g_heldUpNow = holdUpEnd;
        Release(holdUp);
    }
    if (c.answer == HeldUpCase::Nothing) {
        // The connection judges at the end of the hold-ups, and then a period
        // apart, until it drops the device.
        CTcpCliSocket::Judgement judged;
        for (int64_t t = end; disconnects.load() == 0 && t <= end + 3 * kBound_ms; t += kCheckPeriod_ms)
            judged = JudgedAt(t);
        judged = Connection().LastJudgement();
        EXPECT_TRUE(WaitUntil([&] { return disconnects.load() > 0; })) << "a device that owes an answer stayed";
        EXPECT_EQ(judged.verdict, CTcpCliSocket::Judgement::Dropped);
        EXPECT_GE(judged.silent_ms, kBound_ms);
        EXPECT_LE(judged.silent_ms, 2 * kBound_ms) << "dropped more than a bound after its bound ran out";
        stopWaiting = true;
        caller.Join();
        EXPECT_NE(answered, 0);
        return;
    }
    // The first check after the hold-ups: at their end when one fell due
    // during them, else a period after the one before them.
    const int64_t firstAt = c.holdUps > 1 || holdUp_ms >= kCheckPeriod_ms ? end : start + kCheckPeriod_ms;
    const CTcpCliSocket::Judgement first = JudgedAt(firstAt);
    EXPECT_EQ(first.at, firstAt);
    switch (c.atEnd) {
    case HeldUpCase::ReadFirst:
        EXPECT_EQ(first.verdict, CTcpCliSocket::Judgement::Kept) << "judged before the answer in the socket was read";
        EXPECT_EQ(first.silent_ms, 0);
        break;
    case HeldUpCase::PutOff:
        EXPECT_EQ(first.verdict, CTcpCliSocket::Judgement::PutOff);
        break;
    case HeldUpCase::Either:
        EXPECT_NE(first.verdict, CTcpCliSocket::Judgement::Dropped);
        break;
    }
    callerMayTake = true;
    EXPECT_TRUE(WaitUntil([&] { return callerDone.load() || disconnects.load() > 0; }));
    const CTcpCliSocket::Judgement next = JudgedAt(firstAt + kCheckPeriod_ms);
    EXPECT_EQ(next.verdict, CTcpCliSocket::Judgement::Kept);
    EXPECT_EQ(next.silent_ms, 0) << "the answer that came while the thread was held up was not taken";
    stopWaiting = true;
    caller.Join();
    EXPECT_EQ(answered, 0) << "the answer that came while the thread was held up was not taken";
    EXPECT_EQ(disconnects.load(), 0) << "dropped for the time its own thread was held up";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HeldUpOverLoopback,
    ::testing::Values(
        HeldUpCase{"held up half a check period, the answer in the socket: kept", 1, 50, HeldUpCase::InSocket, false,
                   HeldUpCase::ReadFirst},
        HeldUpCase{"held up one check period, the answer in the socket: read first, kept", 1, 100,
                   HeldUpCase::InSocket, false, HeldUpCase::ReadFirst},
        HeldUpCase{"held up 1.5 check periods, the answer in the socket: read first, kept", 1, 150,
                   HeldUpCase::InSocket, false, HeldUpCase::ReadFirst},
        HeldUpCase{"held up 2.2 check periods, the answer in the socket: read first, kept", 1, 220,
                   HeldUpCase::InSocket, false, HeldUpCase::ReadFirst},
        // The socket takes in about one chunk (128,000 bytes here) while no one
        // reads it: the rest, the answer with it, may still be on the device's
        // side when the check reads.
        HeldUpCase{"held up 2.2 check periods, the answer behind frames larger than one receive chunk: kept", 1,
                   220, HeldUpCase::BehindLargeFrames, false, HeldUpCase::Either},
        HeldUpCase{"held up one check period, the answer read, its caller slow to take it: read first, kept", 1,
                   100, HeldUpCase::InSocket, true, HeldUpCase::ReadFirst},
        HeldUpCase{"held up twice in a row, the answer coming while the check reads: put off, kept", 2, 220,
                   HeldUpCase::InSocket, false, HeldUpCase::PutOff},
        HeldUpCase{"held up twice in a row, the device sending nothing: dropped", 2, 220, HeldUpCase::Nothing, false,
                   HeldUpCase::Either},
        HeldUpCase{"held up 8 times in a row, the device sending nothing: dropped", 8, 220, HeldUpCase::Nothing,
                   false, HeldUpCase::Either},
        HeldUpCase{"held up 20 times in a row, the device sending nothing: dropped", 20, 220, HeldUpCase::Nothing,
                   false, HeldUpCase::Either}),
    [](const ::testing::TestParamInfo<HeldUpCase> &info) { return "Row" + std::to_string(info.index); });

namespace {

// A caller's own thread held once its answer is delivered, as a loaded
// machine wakes it late, while the connection's thread checks on time: the
// device answers a read at 0.9 of the bound, within its caller's wait or
// after it ran out, or sends the first packet of a snapshot then and never
// its last, or nothing.
struct SlowCallerCase {
    const char *name;
    enum Ask { Read, Snapshot } ask;
    int wait_pct; // a read's wait, in hundredths of the bound (a snapshot waits 8 s)
    enum Answer { Whole, FirstPacketOnly, Nothing } answer;
    bool loginReads = true; // the login's reads answered, as the fixture asks
};

void PrintTo(const SlowCallerCase &c, std::ostream *out)
{
    *out << c.name;
}

std::atomic<int64_t> g_slowCallerNow{0};
int64_t SlowCallerClock()
{
    return g_slowCallerNow.load();
}

class SlowCallerOverLoopback : public OverLoopbackOnClock<SlowCallerCase, g_slowCallerNow, SlowCallerClock> {
protected:
    // A bound small enough for the connection to check it every 100 ms.
    SlowCallerOverLoopback() { answerBound_ms = kBound_ms; }

    static constexpr int kBound_ms = 400, kCheckPeriod_ms = kBound_ms / 4;
};

} // namespace

// An answer counts when the connection's thread delivers it to the caller
// that waits for it, however late that caller's own thread takes it: checks
// that come on time past the bound keep a device that answered within it
// (its answer an answer within its caller's wait, else that request's late
// one), and still drop one that answered nothing, or only part of an answer,
// at the first check at its bound.
TEST_P(SlowCallerOverLoopback, AnAnswerCountsWhenTheConnectionDeliversItNotWhenItsCallerWakes)
{
    const SlowCallerCase &c = GetParam();
    std::atomic<bool> letGo{false};
    std::atomic<unsigned long> waiting_ms{0};
    // The caller takes its answer once it is delivered, then its thread is
    // held until the test lets it go. A wait shorter than 0.9 of the bound
    // ran out before the answer came.
    const ReplyWait heldOnceDelivered = [&](KQ_LIB::COSEvent &answerSet, unsigned long wait_ms) {
        waiting_ms = wait_ms;
        bool set = false;
        while (!set && !letGo)
            set = KQ_LIB::WaitForSingleObjectEx(answerSet, 10) == 0;
        WaitUntil([&] { return letGo.load(); });
        return set && static_cast<int64_t>(wait_ms) >= kBound_ms * 9 / 10 ? 0 : 1;
    };
    Cdeviceconfig config(heldOnceDelivered);
    CDevControl control(heldOnceDelivered);
    int result = -1;
    ScopedThread caller([&] {
        if (c.ask == SlowCallerCase::Snapshot) {
            char picture[64];
            int length = 0;
            result = control.CatchPicInBuffer(device, -1, picture, sizeof picture, &length);
        } else {
            unsigned char record[516];
            int returned = 0;
            result = config.QueryConfig(device, 1042, 16, -1, record, sizeof record, &returned, true,
                                        kBound_ms * c.wait_pct / 100);
        }
    });
    // Before the caller is joined, however the test ends.
    struct LetGoAtEnd {
        std::atomic<bool> &letGo;
        ~LetGoAtEnd() { letGo = true; }
    } letGoAtEnd{letGo};
    const Request asked = ReadRequest();
    ASSERT_TRUE(WaitUntil([&] { return waiting_ms.load() != 0 && Connection().OwedRequests() == 1; }))
        << "the caller does not wait";
    // Owed from 0 on the test's clock, or, for a wait longer than the bound,
    // from so much later; the checks come on time up to the answer.
    const int64_t origin = std::max<int64_t>(0, static_cast<int64_t>(waiting_ms.load()) - kBound_ms);
    const int64_t answerAt = origin + kBound_ms * 9 / 10;
    for (int64_t t = std::max<int64_t>(kCheckPeriod_ms, origin - kCheckPeriod_ms); t < answerAt; t += kCheckPeriod_ms)
        ASSERT_EQ(JudgedAt(t).verdict, CTcpCliSocket::Judgement::Kept) << "at " << t;
    g_slowCallerNow = answerAt;
    if (c.answer == SlowCallerCase::Whole) {
        std::vector<uint8_t> payload = Words({kSession, 100, 0, 0});
        payload.resize(16 + 516);
        ASSERT_TRUE(WriteAndSettle(MakeFrame(1043, payload, asked.header.requestId)));
    } else if (c.answer == SlowCallerCase::FirstPacketOnly) {
        // A BMP snapshot's first packet carries the request id plus one.
        ASSERT_TRUE(WriteAndSettle(MakeFrame(1561, {'B', 'M', '1', '2'}, asked.header.requestId + 1)));
    }
    CTcpCliSocket::Judgement judged;
    for (int64_t t = origin + kBound_ms; t <= origin + 5 * kBound_ms / 2 && disconnects.load() == 0;
         t += kCheckPeriod_ms) {
        judged = JudgedAt(t);
        if (c.answer == SlowCallerCase::Whole) {
            EXPECT_EQ(judged.verdict, CTcpCliSocket::Judgement::Kept)
                << "after " << judged.silent_ms << " ms of silence at " << t << ", the answer delivered at "
                << answerAt << " and not yet taken by its caller";
            if (judged.verdict != CTcpCliSocket::Judgement::Kept)
                break;
        }
    }
    if (c.answer != SlowCallerCase::Whole) {
        judged = Connection().LastJudgement();
        EXPECT_TRUE(WaitUntil([&] { return disconnects.load() > 0; })) << "a device that owes an answer stayed";
        EXPECT_EQ(judged.verdict, CTcpCliSocket::Judgement::Dropped);
        EXPECT_GE(judged.silent_ms, kBound_ms);
        // At the first check at its bound, or at the next when the clock's
        // step held that one up.
        EXPECT_LE(judged.silent_ms, kBound_ms + kCheckPeriod_ms) << "dropped later than its bound's rule allows";
        letGo = true;
        caller.Join();
        EXPECT_NE(result, 0);
        return;
    }
    EXPECT_EQ(judged.silent_ms, 0);
    EXPECT_EQ(disconnects.load(), 0) << "dropped though its answer came within the bound";
    // The caller let go ends its wait: answered, or timed out when its wait
    // ran out first; either way the device owes nothing.
    letGo = true;
    caller.Join();
    EXPECT_EQ(result, c.wait_pct >= 90 ? 0 : NET_SDK_ERR_TIMEOUT);
    const CTcpCliSocket::Judgement after = JudgedAt(origin + 3 * kBound_ms);
    EXPECT_EQ(after.verdict, CTcpCliSocket::Judgement::Kept);
    EXPECT_EQ(after.silent_ms, 0);
    EXPECT_EQ(Connection().OwedRequests(), 0u);
    EXPECT_EQ(disconnects.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SlowCallerOverLoopback,
    ::testing::Values(
        SlowCallerCase{"a read answered at 0.9 of the bound within its caller's wait of one bound, the caller "
                       "slow to take it: kept",
                       SlowCallerCase::Read, 100, SlowCallerCase::Whole},
        SlowCallerCase{"a read answered at 0.9 of the bound after its caller's wait of half the bound ran out, "
                       "the caller slow to see it: kept",
                       SlowCallerCase::Read, 50, SlowCallerCase::Whole},
        SlowCallerCase{"a read answered with nothing, its caller waiting: dropped at its bound", SlowCallerCase::Read,
                       100, SlowCallerCase::Nothing},
        SlowCallerCase{"a snapshot's first packet at 0.9 of the bound and never its last, its caller waiting: "
                       "dropped at its bound",
                       SlowCallerCase::Snapshot, 0, SlowCallerCase::FirstPacketOnly}),
    [](const ::testing::TestParamInfo<SlowCallerCase> &info) { return "Row" + std::to_string(info.index); });
