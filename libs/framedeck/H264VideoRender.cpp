#include "H264VideoRender.h"

#include "PlayManager.h"
#include "Timer.h"

#include <array>
#include <chrono>

namespace framedeck {

namespace {

constexpr int kInitialRenderTime = 5;
constexpr auto kSoundIdleWait = std::chrono::milliseconds(15);

struct RenderTimes
{
    RenderTimes()
    {
        for (auto &t : ports)
            t = kInitialRenderTime;
        other = kInitialRenderTime;
    }
    std::array<std::atomic<int>, kPortCount> ports;
    std::atomic<int> other; // ports outside 0..99 share one value
};

RenderTimes &Times()
{
    static RenderTimes times;
    return times;
}

} // namespace

int PortRenderTime(long port)
{
    return port >= 0 && port < kPortCount ? Times().ports[port].load() : Times().other.load();
}

std::atomic<int> &H264VideoRender::PortTime() const
{
    const long port = m_port;
    return port >= 0 && port < kPortCount ? Times().ports[port] : Times().other;
}

H264VideoRender::H264VideoRender() : m_timer(new CTimer(this))
{
    // Threads this renderer lets go of are joined by the reaper, which must
    // outlive it.
    CThreadReaper::Instance();
}

H264VideoRender::~H264VideoRender()
{
    clear();
}

int H264VideoRender::init(long port, int count, int size, DecodeHook hook)
{
    stopTimer();
    const int rc = m_pictures.init(count, size) == 0
                           && m_sound.init(kSoundChunks, kSoundChunkSize) == 0
                       ? 0
                       : -1;
    m_hook = hook;
    m_port = port;
    m_interval = 40 - PortTime();
    m_targetInterval = m_interval.load();
    m_rate = 25;
    m_timerStarted = false;
    m_paused = true;
    m_stepsShown = m_stepsAsked.load();
    m_timerMode = 1;
    return rc;
}

int H264VideoRender::changeRate(int fps)
{
    if (fps < 1 || fps > 250)
        return 1;
    m_targetInterval = 1000 / fps - PortTime();
    m_rate = fps;
    return 0;
}

int H264VideoRender::changeInterval(int ms)
{
    if (ms < 4 || ms > 160000)
        return -1;
    const int before = m_targetInterval;
    m_rate = 1000 / (before < 1 ? 1 : before);
    m_targetInterval = ms - PortTime();
    return 0;
}

int H264VideoRender::render()
{
    std::lock_guard<std::mutex> lock(m_renderLock);
    if (!m_pictures.read(m_readNode, m_readBuffer))
        return 1;
    const auto begin = std::chrono::steady_clock::now();
    Deliver(m_readNode.data, m_readNode.width * m_readNode.height * 3 / 2, kDecodedPicture,
            m_readNode.width, m_readNode.height);
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count();
    if (tookMs <= 15.0)
        m_renderTime = static_cast<int>(0.5 * tookMs + 0.5 * m_renderTime + 2.0);
    // The pace follows a rate change once: the new interval is the frame time
    // less what this port has learned its hook takes.
    if (m_targetInterval != m_interval) {
        std::atomic<int> &portTime = PortTime();
        m_targetInterval = m_targetInterval + portTime - m_renderTime;
        portTime = m_renderTime.load();
        if (m_timerMode == 1) {
            // A fast rate less a slow hook leaves nothing: the timer still
            // waits 1 ms.
            m_interval = m_targetInterval < 1 ? 1 : m_targetInterval.load();
            m_timer->SetTimer(0, TimerPeriodUs());
        }
    }
    return 0;
}

bool H264VideoRender::rendering()
{
    // A picture leaves the queue and goes through the hook under this lock.
    std::unique_lock<std::mutex> lock(m_renderLock, std::try_to_lock);
    return !lock.owns_lock();
}

std::int64_t H264VideoRender::TimerPeriodUs() const
{
    // The interval is the frame time less the hook's learned time, a wait
    // counted from the end of one hook to the start of the next. The timer
    // keeps deadlines from tick to tick, hook included, so it is given the
    // whole frame time back: the pictures go out at the stream's own rate.
    return (static_cast<std::int64_t>(m_interval) + m_renderTime) * 1000;
}

int H264VideoRender::Deliver(unsigned char *data, int length, int type, int a, int b)
{
    const DecodeHook hook = m_hook;
    return hook ? hook(m_port, data, length, type, a, b) : 0;
}

void H264VideoRender::OnTimer()
{
    if (!m_paused) {
        render();
        return;
    }
    // A step waits for its picture when the decoder has not queued it yet.
    // Only the steps asked for before this picture count as shown.
    const std::uint64_t asked = m_stepsAsked;
    if (asked != m_stepsShown && render() == 0)
        m_stepsShown = asked;
}

void H264VideoRender::RenderSoon()
{
    m_timer->Wake();
}

void H264VideoRender::StepOne()
{
    m_paused = true;
    ++m_stepsAsked;
    m_timer->Wake();
}

int H264VideoRender::startTimer()
{
    if (m_timerStarted)
        return -1;
    m_timerMode = 1;
    m_timer->SetTimer(0, TimerPeriodUs());
    if (m_timer->StartTimer() != 0)
        return -1;
    m_timerStarted = true;
    return 0;
}

void H264VideoRender::stopTimer()
{
    m_timer->StopTimer();
    m_timerStarted = false;
}

std::uint64_t H264VideoRender::timerTicks() const
{
    return m_timer->ticks();
}

void H264VideoRender::SoundLoop(CLoopControl &control, std::uint64_t run)
{
    std::vector<unsigned char> buffer(kSoundChunkSize);
    H264AVFrame node;
    while (control.Running(run)) {
        if (!m_paused && m_sound.read(node, buffer)) {
            Deliver(node.data, node.length, kDecodedSound, node.width, node.height);
            continue;
        }
        // Woken by the next sound unit, or after a while to look at the flags.
        if (m_paused)
            control.WaitUntil(run, std::chrono::steady_clock::now() + kSoundIdleWait);
        else
            m_sound.waitForData(kSoundIdleWait);
    }
}

void H264VideoRender::StartSoundThread()
{
    m_soundThread.Start(
        [this](CLoopControl &control, std::uint64_t run) { SoundLoop(control, run); });
}

void H264VideoRender::StopSoundThread()
{
    m_soundThread.Stop();
}

void H264VideoRender::clear()
{
    m_paused = true;
    stopTimer();
    StopSoundThread();
    m_pictures.clear();
    m_sound.clear();
}

} // namespace framedeck
