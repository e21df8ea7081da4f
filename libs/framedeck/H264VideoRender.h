#pragma once

#include "FifoBuffer.h"
#include "LoopThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

class CTimer;

// What a decoded unit holds.
constexpr int kDecodedPicture = 1;
constexpr int kDecodedSound = 2;

// The port's decode hook: (port, data, length, type, a, b); type
// kDecodedPicture a picture (a width, b height), type kDecodedSound sound (a
// bits per sample, b sample rate).
using DecodeHook = int (*)(long port, unsigned char *data, int length, int type, int a, int b);

// The render time in milliseconds learned most recently on a port (5 until
// the port has rendered); another port's host may take a different time.
int PortRenderTime(long port);

// A port's picture and sound queues and the threads that empty them: the
// timer thread shows one picture per interval, the sound thread passes sound
// on as soon as it arrives. Once stopTimer / StopSoundThread / clear has
// returned, the hook is not called from that thread again; they may be called
// from the hook itself.
class H264VideoRender
{
public:
    static constexpr int kSoundChunks = 20;
    static constexpr int kSoundChunkSize = 16384;

    H264VideoRender();
    virtual ~H264VideoRender();
    H264VideoRender(const H264VideoRender &) = delete;
    H264VideoRender &operator=(const H264VideoRender &) = delete;

    // Re-creates both queues (count pictures of size bytes) and resets the
    // pace to 25 frames per second less the port's render time. 0, or -1
    // when a queue cannot be allocated.
    int init(long port, int count, int size, DecodeHook hook);

    void SetPause(int value) { m_paused = value > 0; }
    int GetPause() const { return m_paused ? 1 : 0; }
    // 1..250 frames per second: 0; otherwise 1 and nothing changes.
    int changeRate(int fps);
    // A pace of one picture every ms milliseconds (4..160,000): 0; otherwise
    // -1 and nothing changes.
    int changeInterval(int ms);
    int getRate() const { return m_rate; }
    int interval() const { return m_interval; }
    int targetInterval() const { return m_targetInterval; }
    int renderTime() const { return m_renderTime; }

    // Shows the oldest picture through the hook; 1 when none was queued.
    int render();
    // A picture is being shown through the hook right now.
    bool rendering();
    // A timer tick: renders unless paused (or a single step is asked for).
    void OnTimer();
    // Shows the next picture at once on the timer thread, then keeps the pace
    // from there.
    void RenderSoon();
    // Pauses and shows exactly one picture, on the timer thread (as soon as
    // one is queued).
    void StepOne();
    bool StepPending() const { return m_stepsAsked != m_stepsShown; }

    int startTimer();
    void stopTimer();
    bool timerStarted() const { return m_timerStarted; }
    // Timer ticks since the renderer was built, paused ones included.
    std::uint64_t timerTicks() const;

    void StartSoundThread();
    void StopSoundThread();
    bool soundThreadRunning() { return m_soundThread.running(); }

    // Both queues freed, paused, sound thread and timer stopped.
    void clear();

    FifoBuffer &pictures() { return m_pictures; }
    FifoBuffer &sound() { return m_sound; }

protected:
    // Hands one unit to whoever takes them (by default the hook); called on
    // the timer thread (pictures) and the sound thread (sound).
    virtual int Deliver(unsigned char *data, int length, int type, int a, int b);
    std::int64_t TimerPeriodUs() const;

private:
    void SoundLoop(CLoopControl &control, std::uint64_t run);
    std::atomic<int> &PortTime() const;

    std::mutex m_renderLock;
    H264AVFrame m_readNode;
    std::vector<unsigned char> m_readBuffer;
    FifoBuffer m_pictures{FifoBuffer::kPictures};
    FifoBuffer m_sound{FifoBuffer::kSound};

    std::atomic<bool> m_paused{true};
    std::atomic<int> m_rate{25};
    std::atomic<int> m_interval{35};
    std::atomic<int> m_targetInterval{35};
    std::atomic<int> m_timerMode{1};
    std::atomic<int> m_renderTime{5};
    std::atomic<bool> m_timerStarted{false};
    // Steps are counted, not flagged: a step asked for while the picture of
    // the one before is still in the hook stays pending after it.
    std::atomic<std::uint64_t> m_stepsAsked{0};
    std::atomic<std::uint64_t> m_stepsShown{0};
    std::atomic<long> m_port{0};
    std::atomic<DecodeHook> m_hook{nullptr};

    CLoopThread m_soundThread;
    std::unique_ptr<CTimer> m_timer;
};

} // namespace framedeck
