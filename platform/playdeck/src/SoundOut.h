// The sound of the play ports: PCM from the play SDK's audio callbacks, scaled
// by each port's volume and played through one sink per sounding port. The
// sinks live on the sound thread, which owns them and runs a Qt event loop
// while any port sounds.
#ifndef WD_PLAYDECK_SOUNDOUT_H
#define WD_PLAYDECK_SOUNDOUT_H

#include "SoundSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace playdeck {

class CSoundOut {
public:
    static constexpr unsigned long kPorts = 100;
    static constexpr unsigned kFullVolume = 65535;
    // Sound waiting for a port's sink, at most 2 s; older sound is dropped.
    static constexpr std::size_t kMaxQueuedSamples = 16000;

    // Made on first use; it goes at the library's unload, unless Shutdown
    // left its thread in the audio system, which then finds it when it wakes.
    static CSoundOut &Instance();

    CSoundOut();
    ~CSoundOut();
    CSoundOut(const CSoundOut &) = delete;
    CSoundOut &operator=(const CSoundOut &) = delete;

    // The sinks made from now on; by default the audio output.
    void SetSinkFactory(SoundSinkFactory factory);

    // 0..65535, kept per port; sound is scaled by volume / 65535.
    void SetVolume(unsigned long port, unsigned volume);
    unsigned Volume(unsigned long port) const;

    // The port sounds; every other port falls silent.
    void PlayExclusive(unsigned long port);
    // The port falls silent: what waits for its sink is dropped and the sink stops.
    void Silence(unsigned long port);
    void SilenceAll();
    bool Sounding(unsigned long port) const;

    // Decoded sound of a port (signed 8- or 16-bit mono PCM): dropped unless
    // the port sounds, else scaled and queued for its sink. Any thread.
    void Write(unsigned long port, const char *samples, long bytes, long bits);

    // Ends the sound thread (its sinks stop), waiting for it at most the
    // shutdown wait (5 s unless set). A later PlayExclusive starts it again.
    // False when the thread did not end in time: it is left to end on its
    // own, no other takes its place, and the library holding this code is
    // pinned first so that unloading it never unmaps the thread's code.
    bool Shutdown();
    void SetShutdownWait(std::chrono::milliseconds wait);
    // Whether no sound thread runs: never started, joined, or one left
    // behind by Shutdown that has since ended its work.
    bool ThreadEnded() const;

    static std::int16_t Scale(int sample, unsigned volume);

private:
    struct PortState {
        bool sounding = false;
        std::uint64_t generation = 0; // counts silences, so a sink never plays sound from before one
        std::vector<std::int16_t> queued;
    };
    struct SinkState {
        std::unique_ptr<ISoundSink> sink;
        std::uint64_t generation = 0;
        std::vector<std::int16_t> pending;
    };

    void SilenceLocked(unsigned long port);
    bool AnySoundingLocked() const;
    void Run();
    bool Pump();
    void StopSinks();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    PortState m_ports[kPorts];
    SoundSinkFactory m_factory;
    std::thread m_thread;
    std::chrono::milliseconds m_shutdownWait{5000};
    bool m_running = false;
    bool m_stop = false;
    bool m_done = false;
    bool m_postRoutine = false;
    std::atomic<unsigned> m_volume[kPorts];
    // The sound thread's own.
    SinkState m_sinks[kPorts];
};

} // namespace playdeck

#endif
