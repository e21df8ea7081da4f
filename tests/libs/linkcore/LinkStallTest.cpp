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

#include "DisconnectReports.h"
#include "RawDevice.h"

#include <mortar/ThreadReaper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// What the device owes, as seen at each step: requests awaited, answered or
// given up on, and the question a give-up asks, against a clock of the
// test's own and the default bound of 30 s.
TEST(AnswerWatch, CountsOnlyAnswersAndAsksOneQuestionAtATimeOnceACallerGivesUp)
{
    constexpr int kBound_ms = 30000;
    struct Step {
        enum { Begin, Answered, GaveUp, QuestionAnswered, NothingAsked, Check } what;
        int64_t now;
        int request;   // Begin, Answered, GaveUp: the test's number of the request;
                       // QuestionAnswered, NothingAsked: the test's number of the question (1 the first asked)
        int64_t value; // Begin: the caller's wait; GaveUp: 1 when a question is to be asked; Check: the silence
    };
    const auto begin = [](int64_t now, int request, int wait_ms) { return Step{Step::Begin, now, request, wait_ms}; };
    const auto answered = [](int64_t now, int request) { return Step{Step::Answered, now, request, 0}; };
    const auto gaveUp = [](int64_t now, int request, bool asks) { return Step{Step::GaveUp, now, request, asks}; };
    const auto questionAnswered = [](int64_t now, int question = 1) {
        return Step{Step::QuestionAnswered, now, question, 0};
    };
    const auto nothingAsked = [](int64_t now, int question = 1) { return Step{Step::NothingAsked, now, question, 0}; };
    const auto check = [](int64_t now, int64_t silent) { return Step{Step::Check, now, 0, silent}; };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"an idle device owes nothing, however long it is quiet", {check(1000000, 0)}},
        {"a request waited for counts from when it went out",
         {begin(5000, 1, 8000), check(5000, 0), check(9000, 4000)}},
        {"an answered request owes nothing", {begin(5000, 1, 8000), answered(6000, 1), check(90000, 0)}},
        {"an answer to another request restarts the count of one still waited for",
         {begin(5000, 1, 20000), begin(6000, 2, 8000), answered(9000, 2), check(20000, 11000)}},
        {"a caller that gives up has the device asked, the question owed a whole bound from then",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), check(42999, 29999), check(43000, 30000)}},
        {"an answered question forgives the request given up on",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), questionAnswered(13050), check(1000000, 0)}},
        {"one question at a time; once it is answered, the next give-up asks again",
         {begin(5000, 1, 8000), begin(6000, 2, 8000), gaveUp(13000, 1, true), gaveUp(14000, 2, false),
          check(20000, 7000), questionAnswered(20000), check(100000, 0), begin(200000, 3, 1000),
          gaveUp(201000, 3, true), check(202000, 1000)}},
        {"answers to other requests leave the question owed, and no other is asked meanwhile",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), begin(14000, 2, 1000), answered(15000, 2),
          begin(20000, 3, 1000), gaveUp(21000, 3, false), begin(30000, 4, 1000), answered(30500, 4),
          check(42999, 29999), check(43000, 30000)}},
        {"an answer to an earlier question settles nothing",
         {begin(0, 1, 1000), gaveUp(1000, 1, true), questionAnswered(2000, 1), begin(3000, 2, 1000),
          gaveUp(4000, 2, true), questionAnswered(5000, 1), check(34000, 30000), questionAnswered(34000, 2),
          check(100000, 0)}},
        {"nothing could be asked: the device's next answer settles the question",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), nothingAsked(13000), check(20000, 7000),
          begin(20000, 2, 1000), answered(20500, 2), check(1000000, 0)}},
        {"nothing could be asked and the device answers nothing: owed a whole bound",
         {begin(5000, 1, 8000), gaveUp(13000, 1, true), nothingAsked(13000), check(43000, 30000)}},
        {"an answer that came between the give-up and the finding that nothing could be asked settles it",
         {begin(5000, 1, 8000), begin(6000, 2, 8000), gaveUp(13000, 1, true), answered(13000, 2),
          check(13000, 0), nothingAsked(13010), check(1000000, 0)}},
        {"a device slow by 29 s on every answer stays",
         {begin(0, 1, 8000), gaveUp(8000, 1, true), check(37000, 29000), questionAnswered(37000),
          check(37000, 0)}},
        {"a caller that waits longer than the bound gives the device the whole wait",
         {begin(0, 1, 300000), check(250000, 0), answered(250000, 1), check(260000, 0)}},
        {"and the device owes the answer when that wait is over",
         {begin(0, 1, 300000), check(299000, 29000), check(300000, 30000)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAnswerWatch watch(kBound_ms);
        std::map<int, uint64_t> tokens;
        std::vector<uint64_t> questions; // as the watch numbered them
        const auto question = [&](int number) { return number <= int(questions.size()) ? questions[number - 1] : 0; };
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
                    EXPECT_EQ(std::count(questions.begin(), questions.end(), asked), 0) << "a question's number again";
                    questions.push_back(asked);
                }
                break;
            }
            case Step::QuestionAnswered:
                ASSERT_NE(question(step.request), 0u);
                watch.QuestionAnswered(question(step.request), step.now);
                break;
            case Step::NothingAsked:
                ASSERT_NE(question(step.request), 0u);
                watch.NothingAsked(question(step.request));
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

