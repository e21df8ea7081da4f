#include "H264VideoRender.h"

#include "Timer.h"

#include <chrono>
#include <thread>

namespace framedeck {

std::atomic<int> RENDERTIME{5};

H264VideoRender::H264VideoRender() : m_timer(new CTimer(this))
{
    RENDERTIME = 5;
}

H264VideoRender::~H264VideoRender()
{
    clear();
}

int H264VideoRender::init(long port, int count, int size, DecodeHook hook)
{
    stopTimer();
    m_pictures.clear();
    m_sound.clear();
    const int rc = m_pictures.init(count, size) == 0
                           && m_sound.init(kSoundChunks, kSoundChunkSize) == 0
                       ? 0
                       : -1;
    m_hook = hook;
    m_port = port;
    m_interval = 40 - RENDERTIME;
    m_targetInterval = 40 - RENDERTIME;
    m_rate = 25;
    m_timerStarted = false;
    m_paused = true;
    m_timerMode = 1;
    m_soundRunning = true;
    return rc;
}

int H264VideoRender::changeRate(int fps)
{
    if (fps < 1 || fps > 250)
        return 1;
    m_targetInterval = 1000 / fps - RENDERTIME;
    m_rate = fps;
    return 0;
}

int H264VideoRender::changeInterval(int ms)
{
    if (ms < 4 || ms > 160000)
        return -1;
    const int before = m_targetInterval;
    if (before > 0)
        m_rate = 1000 / before;
    m_targetInterval = ms - RENDERTIME;
    return 0;
}

int H264VideoRender::render()
{
    std::lock_guard<std::mutex> lock(m_renderLock);
    if (!m_pictures.read(m_readNode, m_readBuffer))
        return 1;
    const auto begin = std::chrono::steady_clock::now();
    if (const DecodeHook hook = m_hook) {
        hook(m_port, m_readNode.data, m_readNode.width * m_readNode.height * 3 / 2, 1,
               m_readNode.width, m_readNode.height);
    }
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count();
    if (tookMs <= 15.0)
        m_renderTime = static_cast<int>(0.5 * tookMs + 0.5 * m_renderTime + 2.0);
    // The pace follows a rate change once: the new interval is the frame time
    // less what this renderer has learned the hook takes.
    if (m_targetInterval != m_interval) {
        m_targetInterval = m_targetInterval + RENDERTIME - m_renderTime;
        RENDERTIME = m_renderTime.load();
        if (m_timerMode == 1) {
            m_interval = m_targetInterval.load();
            m_timer->SetTimer(0, static_cast<std::int64_t>(m_interval) * 1000);
        }
    }
    return 0;
}

void H264VideoRender::OnTimer()
{
    if (!m_paused)
        render();
}

int H264VideoRender::startTimer()
{
    if (m_timerStarted)
        return -1;
    m_timerMode = 1;
    m_timer->SetTimer(0, static_cast<std::int64_t>(m_interval) * 1000);
    if (m_timer->StartTimer() != 0)
        return -1;
    m_timerStarted = true;
    return 0;
}

void H264VideoRender::stopTimer()
{
    if (!m_timerStarted)
        return;
    m_timer->StopTimer();
    m_timerStarted = false;
}

void *H264VideoRender::SoundThreadProc(void *self)
{
    static_cast<H264VideoRender *>(self)->SoundLoop();
    return nullptr;
}

void H264VideoRender::SoundLoop()
{
    std::vector<unsigned char> buffer(kSoundChunkSize);
    H264AVFrame node;
    while (m_soundRunning) {
        if (!m_paused && m_sound.read(node, buffer)) {
            if (const DecodeHook hook = m_hook)
                hook(m_port, node.data, node.length, 2, node.width, node.height);
            continue;
        }
        // Woken by the next sound unit, or after 15 ms to look at the flags.
        m_sound.waitForData(std::chrono::milliseconds(15));
        if (m_paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

void H264VideoRender::StartSoundThread()
{
    if (m_soundThread.m_valid)
        return;
    m_soundRunning = true;
    if (CreateThreadEx(m_soundThread, 0, &H264VideoRender::SoundThreadProc, this) == 0)
        SetSysThreadPriorityEx(m_soundThread, 2);
}

void H264VideoRender::StopSoundThread()
{
    if (!m_soundThread.m_valid)
        return;
    m_soundRunning = false;
    WaitForSingleObjectEx(m_soundThread, kInfinite);
    CloseThreadEx(m_soundThread);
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
