#include "H264VideoRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

using namespace framedeck;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 64, kH = 32, kPicture = kW * kH * 3 / 2;

struct HookLog
{
    void Reset()
    {
        pictures = sounds = hookMs = lastBits = lastRate = lastLength = 0;
        lastPort = -1;
    }

    std::atomic<int> pictures{0};
    std::atomic<int> sounds{0};
    std::atomic<int> hookMs{0};
    std::atomic<int> lastBits{0}, lastRate{0}, lastLength{0};
    std::atomic<long> lastPort{-1};
} g_log;

int Hook(long port, unsigned char *, int length, int type, int a, int b)
{
    g_log.lastPort = port;
    if (type == 1) {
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
    unsigned char *slot = r.pictures().GetNextWritePos();
    if (!slot)
        return false;
    std::memset(slot, 0x80, kPicture);
    return r.pictures().write(H264AVFrame{slot, kW, kH, kPicture}) == 1;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

template <class Pred>
bool WaitFor(Pred pred, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Feeds pictures as fast as the queue takes them, as the read thread does.
class Feeder
{
public:
    Feeder(H264VideoRender &r, int total) : m_thread([this, &r, total] {
        int queued = 0;
        while (queued < total && !m_stop) {
            if (QueuePicture(r))
                ++queued;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    })
    {
    }
    ~Feeder()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class RenderPacing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.Reset();
        RENDERTIME = 5;
    }
};

} // namespace

TEST_F(RenderPacing, RateAndIntervalBounds)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(3, 6, kPicture, Hook), 0);
    EXPECT_EQ(RENDERTIME.load(), 5);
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
    EXPECT_EQ(r.changeInterval(3), -1);
    EXPECT_EQ(r.changeInterval(160001), -1);
    EXPECT_EQ(r.changeInterval(100), 0);
    EXPECT_EQ(r.targetInterval(), 95);
    EXPECT_EQ(r.getRate(), 1000 / 35);
}

TEST_F(RenderPacing, RenderTimeIsLearnedFromQuickHooksOnly)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(4, 6, kPicture, Hook), 0);
    EXPECT_EQ(r.render(), 1) << "empty queue";
    EXPECT_EQ(g_log.pictures, 0);

    g_log.hookMs = 20;
    ASSERT_TRUE(QueuePicture(r));
    EXPECT_EQ(r.render(), 0);
    EXPECT_EQ(g_log.pictures, 1);
    EXPECT_EQ(g_log.lastPort, 4);
    EXPECT_EQ(g_log.lastLength, kPicture);
    EXPECT_EQ(r.renderTime(), 5) << "a slow hook teaches nothing";

    g_log.hookMs = 4;
    // A loaded machine may stretch the 4 ms sleep past 15 ms, which rightly
    // teaches nothing: try again until one call was quick.
    for (int attempt = 0; attempt < 20 && r.renderTime() == 5; ++attempt) {
        ASSERT_TRUE(QueuePicture(r));
        r.render();
    }
    // 0.5 x took + 0.5 x 5 + 2, where a 4 ms sleep takes 4 ms or more on a busy machine
    // and anything up to 15 ms still counts as quick.
    EXPECT_GE(r.renderTime(), 6);
    EXPECT_LE(r.renderTime(), 12);

    // A rate change takes the learned time into the interval once.
    ASSERT_EQ(r.changeRate(20), 0);
    g_log.hookMs = 0;
    ASSERT_TRUE(QueuePicture(r));
    r.render();
    EXPECT_EQ(r.interval(), 1000 / 20 - r.renderTime());
    EXPECT_EQ(RENDERTIME.load(), r.renderTime());
}

TEST_F(RenderPacing, HundredPicturesAtRate25TakeTheInterval)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(1, 6, kPicture, Hook), 0);
    Feeder feeder(r, 100);
    ASSERT_TRUE(WaitFor([&r] { return r.pictures().chunkCount() >= 5; }, 2000));
    const auto t0 = Clock::now();
    r.SetPause(0);
    ASSERT_EQ(r.startTimer(), 0);
    EXPECT_EQ(r.startTimer(), -1);
    ASSERT_TRUE(WaitFor([] { return g_log.pictures >= 100; }, 10000));
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.stopTimer();
    RecordProperty("seconds_for_100", std::to_string(seconds));
    EXPECT_GE(seconds, 3.2);
    EXPECT_LE(seconds, 4.5);
}

TEST_F(RenderPacing, FastestRateDoesNotSpin)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(2, 6, kPicture, Hook), 0);
    // 250 frames per second leaves an interval of 0 ms or less after the
    // render time: the timer must still sleep between ticks.
    ASSERT_EQ(r.changeRate(250), 0);
    r.SetPause(0);
    ASSERT_EQ(r.startTimer(), 0);
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    {
        Feeder feeder(r, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    r.stopTimer();
    EXPECT_LE(r.interval(), 1);
    EXPECT_EQ(g_log.pictures, 200) << "all shown, one per tick";
    RecordProperty("cpu_share", std::to_string(cpu / wall));
    EXPECT_LT(cpu, 0.3 * wall);
}

TEST_F(RenderPacing, PausedTimerKeepsRunningAndResumesWithinAnInterval)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(5, 6, kPicture, Hook), 0);
    ASSERT_EQ(r.startTimer(), 0);
    ASSERT_TRUE(QueuePicture(r));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(g_log.pictures, 0) << "paused after init";
    EXPECT_TRUE(r.timerStarted());
    r.SetPause(0);
    EXPECT_TRUE(WaitFor([] { return g_log.pictures == 1; }, 200));
    r.clear();
    EXPECT_FALSE(r.timerStarted());
}

TEST_F(RenderPacing, SoundIsPassedOnAsItArrives)
{
    H264VideoRender r;
    ASSERT_EQ(r.init(6, 6, kPicture, Hook), 0);
    r.SetPause(0);
    r.StartSoundThread();
    ASSERT_TRUE(r.soundThreadRunning());
    std::vector<unsigned char> pcm(320, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.sound().write(H264AVFrame{pcm.data(), 16, 8000, 320}), 1);
    EXPECT_TRUE(WaitFor([] { return g_log.sounds == 3; }, 500));
    EXPECT_EQ(g_log.lastBits, 16);
    EXPECT_EQ(g_log.lastRate, 8000);
    EXPECT_EQ(g_log.lastLength, 320);
    r.StopSoundThread();
    EXPECT_FALSE(r.soundThreadRunning());
}

namespace {

H264VideoRender *g_restarted = nullptr;

// Stops and starts its renderer's timer from within the first tick, as a
// host that restarts playing from its display callback would.
int RestartingHook(long port, unsigned char *data, int length, int type, int a, int b)
{
    if (type == 1 && g_log.pictures == 0) {
        g_restarted->stopTimer();
        g_restarted->startTimer();
    }
    return Hook(port, data, length, type, a, b);
}

} // namespace

TEST_F(RenderPacing, TimerRestartedFromItsOwnTickRunsOnce)
{
    H264VideoRender r;
    g_restarted = &r;
    ASSERT_EQ(r.init(7, 6, kPicture, RestartingHook), 0);
    r.SetPause(0);
    Feeder feeder(r, 1000);
    ASSERT_TRUE(WaitFor([&r] { return r.pictures().chunkCount() >= 5; }, 2000));
    ASSERT_EQ(r.startTimer(), 0);
    ASSERT_TRUE(WaitFor([] { return g_log.pictures >= 3; }, 2000));
    // One loop shows one picture per 35 ms interval, or fewer on a busy
    // machine; a loop of the first start left running would show twice as many.
    const int before = g_log.pictures;
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int during = g_log.pictures - before;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_LE(during, ms / 35 + 2);
    r.stopTimer();
    // Once stopped, no loop is left showing pictures.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int shown = g_log.pictures;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(g_log.pictures, shown);
}
