// The renderer's pace and its threads. Timing is judged from the gaps the hook
// records, as lower bounds that hold on any machine and under any CPU quota;
// absolute speed is the pacing benchmark's.
#include "H264VideoRender.h"
#include "Timer.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace framedeck;
using Clock = std::chrono::steady_clock;
using fdtest::WaitFor;

namespace {

constexpr int kPaceW = 64, kPaceH = 32, kPacePicture = kPaceW * kPaceH * 3 / 2;

struct HookLog
{
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stamps.clear();
        threads.clear();
        pictures = sounds = hookMs = lastBits = lastRate = lastLength = 0;
        lastPort = -1;
    }
    std::vector<Clock::time_point> Stamps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stamps;
    }

    std::mutex mutex;
    std::vector<Clock::time_point> stamps;
    std::vector<std::thread::id> threads;
    std::atomic<int> pictures{0};
    std::atomic<int> sounds{0};
    std::atomic<int> hookMs{0};
    std::atomic<int> lastBits{0}, lastRate{0}, lastLength{0};
    std::atomic<long> lastPort{-1};
} g_log;

int Hook(long port, unsigned char *, int length, int type, int a, int b)
{
    g_log.lastPort = port;
    if (type == kDecodedPicture) {
        {
            std::lock_guard<std::mutex> lock(g_log.mutex);
            g_log.stamps.push_back(Clock::now());
            g_log.threads.push_back(std::this_thread::get_id());
        }
        if (g_log.hookMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(g_log.hookMs));
        g_log.lastLength = length;
        ++g_log.pictures;
    } else {
        g_log.lastBits = a;
        g_log.lastRate = b;
        g_log.lastLength = length;
        ++g_log.sounds;
    }
    return 0;
}

bool QueuePicture(H264VideoRender &r)
{
    FifoBuffer::WriteChunk chunk = r.pictures().GetNextWritePos();
    if (!chunk)
        return false;
    std::memset(chunk.data(), 0x80, kPacePicture);
    return r.pictures().write(chunk, kPaceW, kPaceH, kPacePicture) == 1;
}

// Feeds pictures as fast as the queue takes them, as the read thread does;
// joined when it goes out of scope, before any assertion can leave the test.
class PacedFeeder
{
public:
    PacedFeeder(H264VideoRender &r, int total)
        : m_thread([this, &r, total] {
              int queued = 0;
              while (queued < total && !m_stop) {
                  if (QueuePicture(r))
                      ++queued;
                  else
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~PacedFeeder()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Any two consecutive gaps between shown pictures add up to at least the
// interval: no burst, and no spinning even at an interval of 1 ms. The
// deadlines themselves never fall short, however late a tick came.
void ExpectNoBurst(const std::vector<Clock::time_point> &stamps, int intervalMs)
{
    const auto interval = std::chrono::milliseconds(intervalMs < 1 ? 1 : intervalMs);
    for (size_t i = 2; i < stamps.size(); ++i)
        ASSERT_GE(stamps[i] - stamps[i - 2], interval) << "pictures " << i - 2 << " and " << i;
}

class RenderPacing : public ::testing::Test
{
protected:
    void SetUp() override { g_log.Reset(); }
    // A port of its own per test: the render time is learned per port.
    static long NextPort()
    {
        static long port = 20;
        return port++;
    }
};

} // namespace

TEST_F(RenderPacing, RateBounds)
{
    H264VideoRender r;
    const long port = NextPort();
    ASSERT_EQ(r.init(port, 6, kPacePicture, Hook), 0);
    EXPECT_EQ(PortRenderTime(port), 5);
    EXPECT_EQ(r.interval(), 35);
    EXPECT_EQ(r.changeRate(0), 1);
    EXPECT_EQ(r.changeRate(251), 1);
    EXPECT_EQ(r.targetInterval(), 35);
    EXPECT_EQ(r.getRate(), 25);
    EXPECT_EQ(r.changeRate(50), 0);
    EXPECT_EQ(r.targetInterval(), 15);
    EXPECT_EQ(r.getRate(), 50);
    EXPECT_EQ(r.changeRate(25), 0);
    EXPECT_EQ(r.targetInterval(), 35);
}

TEST_F(RenderPacing, RenderTimeIsLearnedPerPortFromQuickHooksOnly)
{
    H264VideoRender r, other;
    const long port = NextPort(), otherPort = NextPort();
    ASSERT_EQ(r.init(port, 6, kPacePicture, Hook), 0);
    ASSERT_EQ(other.init(otherPort, 6, kPacePicture, Hook), 0);
    EXPECT_EQ(r.render(), 1) << "empty queue";
    EXPECT_EQ(g_log.pictures, 0);

    g_log.hookMs = 20;
    ASSERT_TRUE(QueuePicture(r));
    EXPECT_EQ(r.render(), 0);
    EXPECT_EQ(g_log.pictures, 1);
    EXPECT_EQ(g_log.lastPort, port);
    EXPECT_EQ(g_log.lastLength, kPacePicture);
    EXPECT_EQ(r.renderTime(), 5) << "a slow hook teaches nothing";

    g_log.hookMs = 4;
    // A loaded machine may stretch the 4 ms sleep past 15 ms, which rightly
    // teaches nothing: try again until one call was quick.
    for (int attempt = 0; attempt < 50 && r.renderTime() == 5; ++attempt) {
        ASSERT_TRUE(QueuePicture(r));
        r.render();
    }
    // 0.5 x took + 0.5 x 5 + 2, where took is 4 to 15 ms.
    EXPECT_GE(r.renderTime(), 6);
    EXPECT_LE(r.renderTime(), 12);

    // A rate change takes the learned time into the interval once, for this
    // port only.
    ASSERT_EQ(r.changeRate(20), 0);
    g_log.hookMs = 0;
    ASSERT_TRUE(QueuePicture(r));
    r.render();
    EXPECT_EQ(r.interval(), 1000 / 20 - r.renderTime());
    EXPECT_EQ(PortRenderTime(port), r.renderTime());
    EXPECT_EQ(PortRenderTime(otherPort), 5);
    ASSERT_EQ(other.changeRate(20), 0);
    EXPECT_EQ(other.targetInterval(), 1000 / 20 - 5);
    // The port's next start keeps what it learned.
    ASSERT_EQ(r.init(port, 6, kPacePicture, Hook), 0);
    EXPECT_EQ(r.interval(), 40 - r.renderTime());
}

TEST(RenderTimer, NextDeadlineNeverBurstsNorDrifts)
{
    using std::chrono::microseconds;
    const Clock::time_point t0{};
    const struct
    {
        const char *what;
        long previousUs, nowUs, waitUs, nextUs;
    } cases[] = {
        {"on time: the next deadline is one wait on", 0, 10, 35000, 35000},
        {"a slow tick does not push the schedule", 0, 20000, 35000, 35000},
        {"a tick late by less than a wait is caught up", 35000, 69000, 35000, 70000},
        {"a whole wait behind: start again from now", 0, 35000, 35000, 70000},
        {"a stall of many waits: one tick, not a burst", 0, 500000, 35000, 535000},
        {"a wait of 0 still waits 1 ms", 0, 0, 0, 1000},
        {"a negative wait still waits 1 ms", 5000, 5000, -4000, 6000},
        {"behind with a negative wait: 1 ms from now", 0, 7000, -4000, 8000},
    };
    for (const auto &c : cases) {
        const auto next = CTimer::NextDeadline(t0 + microseconds(c.previousUs),
                                               t0 + microseconds(c.nowUs), c.waitUs);
        EXPECT_EQ(next, t0 + microseconds(c.nextUs)) << c.what;
        EXPECT_GT(next, t0 + microseconds(c.nowUs)) << c.what << ": the wait is never zero";
    }
}

TEST_F(RenderPacing, TimerKeepsTheIntervalBetweenPictures)
{
    for (int fps : {50, 250}) {
        SCOPED_TRACE(fps);
        g_log.Reset();
        H264VideoRender r;
        ASSERT_EQ(r.init(NextPort(), 6, kPacePicture, Hook), 0);
        // 250 frames per second leaves an interval of 0 ms or less after the
        // render time: the timer still waits 1 ms between ticks.
        ASSERT_EQ(r.changeRate(fps), 0);
        const int total = fps == 50 ? 40 : 200;
        {
            PacedFeeder feeder(r, total);
            ASSERT_TRUE(WaitFor([&r] { return r.pictures().chunkCount() >= 4; }));
            r.SetPause(0);
            ASSERT_EQ(r.startTimer(), 0);
            EXPECT_EQ(r.startTimer(), -1);
            ASSERT_TRUE(WaitFor([total] { return g_log.pictures >= total; }));
        }
        r.stopTimer();
        const std::vector<Clock::time_point> stamps = g_log.Stamps();
        ASSERT_EQ(stamps.size(), size_t(total)) << "all shown, one per tick";
        ExpectNoBurst(stamps, r.interval());
        // Never ahead of the schedule: n pictures take at least n - 2
        // intervals (the first gap may make up for a late first tick).
        const auto interval = std::chrono::milliseconds(std::max(1, r.interval()));
        EXPECT_GE(stamps.back() - stamps.front(), (total - 2) * interval);
    }
}

TEST_F(RenderPacing, PausedTimerKeepsTickingAndShowsOnceResumed)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(NextPort(), 6, kPacePicture, Hook), 0);
    ASSERT_TRUE(QueuePicture(r));
    const std::uint64_t ticks0 = r.timerTicks();
    ASSERT_EQ(r.startTimer(), 0);
    ASSERT_TRUE(WaitFor([&r, ticks0] { return r.timerTicks() >= ticks0 + 3; }));
    EXPECT_EQ(g_log.pictures, 0) << "paused after init";
    EXPECT_TRUE(r.timerStarted());
    r.SetPause(0);
    EXPECT_TRUE(WaitFor([] { return g_log.pictures == 1; }));
    r.clear();
    EXPECT_FALSE(r.timerStarted());
}

TEST_F(RenderPacing, SoundIsPassedOnAsItArrives)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(NextPort(), 6, kPacePicture, Hook), 0);
    r.SetPause(0);
    r.StartSoundThread();
    ASSERT_TRUE(r.soundThreadRunning());
    std::vector<unsigned char> pcm(320, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.sound().write(H264AVFrame{pcm.data(), 16, 8000, 320}), 1);
    EXPECT_TRUE(WaitFor([] { return g_log.sounds == 3; }));
    EXPECT_EQ(g_log.lastBits, 16);
    EXPECT_EQ(g_log.lastRate, 8000);
    EXPECT_EQ(g_log.lastLength, 320);
    r.StopSoundThread();
    EXPECT_FALSE(r.soundThreadRunning());
}

namespace {

// A hook that takes its time while the owner stops it.
struct SlowHook
{
    static int Call(long, unsigned char *, int, int type, int, int)
    {
        const bool mine = type == kind;
        if (!mine)
            return 0;
        inside = true;
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        inside = false;
        return 0;
    }
    static std::atomic<int> kind;
    static std::atomic<bool> inside;
    static std::atomic<int> calls;
};
std::atomic<int> SlowHook::kind{kDecodedPicture};
std::atomic<bool> SlowHook::inside{false};
std::atomic<int> SlowHook::calls{0};

} // namespace

// Once a stop has returned, the hook is not running and is never called
// again, even when it was in the middle of a slow call when the stop came.
TEST_F(RenderPacing, NoHookCallAfterAStopReturns)
{
    for (int kind : {kDecodedPicture, kDecodedSound}) {
        SCOPED_TRACE(kind == kDecodedPicture ? "timer" : "sound thread");
        SlowHook::kind = kind;
        SlowHook::calls = 0;
        int callsAtStop = 0;
        {
            H264VideoRender r;
            ASSERT_EQ(r.init(NextPort(), 6, kPacePicture, &SlowHook::Call), 0);
            r.SetPause(0);
            std::vector<unsigned char> pcm(320, 1);
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(QueuePicture(r));
                ASSERT_EQ(r.sound().write(H264AVFrame{pcm.data(), 16, 8000, 320}), 1);
            }
            if (kind == kDecodedPicture) {
                ASSERT_EQ(r.startTimer(), 0);
            } else {
                r.StartSoundThread();
            }
            ASSERT_TRUE(WaitFor([] { return SlowHook::inside.load(); }));
            if (kind == kDecodedPicture)
                r.stopTimer();
            else
                r.StopSoundThread();
            EXPECT_FALSE(SlowHook::inside) << "the stop returned during a call";
            callsAtStop = SlowHook::calls;
        }
        // Nothing is left that could call it: the renderer is gone and the
        // reaper holds no thread.
        ASSERT_TRUE(CThreadReaper::Instance().WaitIdle(10000));
        EXPECT_EQ(SlowHook::calls, callsAtStop);
    }
}

namespace {

H264VideoRender *g_selfStopped = nullptr;
std::atomic<bool> g_stopReturned{false};
std::atomic<bool> g_restart{false};

// Stops its renderer's timer (or sound thread) from within the first call,
// as a host that stops its port from its display callback does; optionally
// starts it again at once.
int SelfStoppingHook(long port, unsigned char *data, int length, int type, int a, int b)
{
    if (!g_stopReturned) {
        if (type == kDecodedPicture) {
            g_selfStopped->stopTimer();
            g_selfStopped->stopTimer(); // a second stop does not wait for this call either
            if (g_restart)
                g_selfStopped->startTimer();
        } else {
            g_selfStopped->StopSoundThread();
        }
        g_stopReturned = true;
    }
    return Hook(port, data, length, type, a, b);
}

} // namespace

// A stop from inside the hook returns, and the thread that called the hook
// touches nothing of its renderer afterwards: the renderer is destroyed right
// away here (the sanitizer builds see any late access).
TEST_F(RenderPacing, StopFromInsideTheHookReturns)
{
    for (int kind : {kDecodedPicture, kDecodedSound}) {
        SCOPED_TRACE(kind == kDecodedPicture ? "timer" : "sound thread");
        g_log.Reset();
        g_stopReturned = false;
        g_restart = false;
        auto r = std::make_unique<H264VideoRender>();
        g_selfStopped = r.get();
        ASSERT_EQ(r->init(NextPort(), 6, kPacePicture, SelfStoppingHook), 0);
        r->SetPause(0);
        std::vector<unsigned char> pcm(320, 1);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(QueuePicture(*r));
            ASSERT_EQ(r->sound().write(H264AVFrame{pcm.data(), 16, 8000, 320}), 1);
        }
        if (kind == kDecodedPicture) {
            ASSERT_EQ(r->startTimer(), 0);
        } else {
            r->StartSoundThread();
        }
        ASSERT_TRUE(WaitFor([] { return g_stopReturned.load(); }));
        r.reset();
        ASSERT_TRUE(CThreadReaper::Instance().WaitIdle(10000));
        EXPECT_EQ(g_log.pictures + g_log.sounds, 1) << "one call, the one that stopped";
    }
}

TEST_F(RenderPacing, TimerRestartedFromItsOwnTickRunsOneLoop)
{
    g_stopReturned = false;
    g_restart = true;
    H264VideoRender r;
    g_selfStopped = &r;
    ASSERT_EQ(r.init(NextPort(), 6, kPacePicture, SelfStoppingHook), 0);
    ASSERT_EQ(r.changeRate(100), 0);
    r.SetPause(0);
    {
        PacedFeeder feeder(r, 30);
        ASSERT_EQ(r.startTimer(), 0);
        ASSERT_TRUE(WaitFor([] { return g_log.pictures >= 30; }));
    }
    r.stopTimer();
    ASSERT_TRUE(CThreadReaper::Instance().WaitIdle(10000));
    std::vector<std::thread::id> threads;
    {
        std::lock_guard<std::mutex> lock(g_log.mutex);
        threads = g_log.threads;
    }
    ASSERT_EQ(threads.size(), 30u);
    // The first picture came from the loop that stopped itself; every later
    // one from the single loop started in its place.
    for (size_t i = 2; i < threads.size(); ++i)
        EXPECT_EQ(threads[i], threads[1]) << "picture " << i;
    EXPECT_NE(threads[0], threads[1]);
    const std::vector<Clock::time_point> stamps = g_log.Stamps();
    ExpectNoBurst(std::vector<Clock::time_point>(stamps.begin() + 1, stamps.end()), r.interval());
}
