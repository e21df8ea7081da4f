#include "SoundOut.h"

#include <codecbridge/LibraryPin.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace playdeck {

namespace {

// How often the sound thread moves queued sound into the sinks: 160 samples.
constexpr int kPumpIntervalMs = 20;
// The sound output, made on first use. It goes at the library's unload (at
// the program's end once the library is pinned), unless its thread was left
// in the audio system: then it stays, for that thread may still wake and
// finds it there.
std::mutex g_soundOutMutex;
CSoundOut *g_soundOut = nullptr;

struct SoundOutEnd
{
    ~SoundOutEnd()
    {
        CSoundOut *sound;
        {
            std::lock_guard<std::mutex> lock(g_soundOutMutex);
            sound = g_soundOut;
            g_soundOut = nullptr;
        }
        if (sound && sound->Shutdown())
            delete sound;
    }
} g_soundOutEnd;

void ShutdownAtAppEnd()
{
    CSoundOut *sound;
    {
        std::lock_guard<std::mutex> lock(g_soundOutMutex);
        sound = g_soundOut;
    }
    if (sound)
        sound->Shutdown();
}

// Keeps the object that holds this code mapped for the rest of the process:
// a thread left running in it must find its code there when it wakes.
bool PinSoundOutLibrary()
{
    return PinLibraryHolding(reinterpret_cast<const void *>(&PinSoundOutLibrary));
}

} // namespace

CSoundOut &CSoundOut::Instance()
{
    std::lock_guard<std::mutex> lock(g_soundOutMutex);
    if (!g_soundOut)
        g_soundOut = new CSoundOut;
    return *g_soundOut;
}

CSoundOut::CSoundOut() : m_factory(MakeQtSoundSink)
{
    for (auto &v : m_volume)
        v = kFullVolume;
}

CSoundOut::~CSoundOut()
{
    // Unloaded before the application object ends: it must not call in here then.
    if (m_postRoutine)
        qRemovePostRoutine(ShutdownAtAppEnd);
    Shutdown();
}

void CSoundOut::SetSinkFactory(SoundSinkFactory factory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_factory = factory ? std::move(factory) : SoundSinkFactory(MakeQtSoundSink);
}

void CSoundOut::SetVolume(unsigned long port, unsigned volume)
{
    if (port < kPorts)
        m_volume[port] = volume > kFullVolume ? kFullVolume : volume;
}

unsigned CSoundOut::Volume(unsigned long port) const
{
    return port < kPorts ? m_volume[port].load() : 0;
}

std::int16_t CSoundOut::Scale(int sample, unsigned volume)
{
    if (volume >= kFullVolume)
        return static_cast<std::int16_t>(sample);
    // Rounded to the nearest value; a product never lies halfway between two.
    const std::int64_t p = std::int64_t(sample) * volume;
    return static_cast<std::int16_t>((p >= 0 ? p + kFullVolume / 2 : p - kFullVolume / 2) / kFullVolume);
}

void CSoundOut::PlayExclusive(unsigned long port)
{
    if (port >= kPorts)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (unsigned long p = 0; p < kPorts; ++p)
        if (p != port)
            SilenceLocked(p);
    m_ports[port].sounding = true;
    // Sound is played only where Qt runs: the sinks need its event loop.
    if (!m_running && QCoreApplication::instance()) {
        try {
            m_stop = false;
            m_done = false;
            m_thread = std::thread([this] { Run(); });
            m_running = true;
            // The sinks end with the application object, while Qt still runs.
            if (!m_postRoutine) {
                qAddPostRoutine(ShutdownAtAppEnd);
                m_postRoutine = true;
            }
        } catch (const std::system_error &) {
            std::fprintf(stderr, "playdeck: no sound thread\n");
        }
    }
    m_wake.notify_all();
}

void CSoundOut::SilenceLocked(unsigned long port)
{
    PortState &s = m_ports[port];
    if (!s.sounding && s.queued.empty())
        return;
    s.sounding = false;
    s.queued.clear();
    ++s.generation;
}

void CSoundOut::Silence(unsigned long port)
{
    if (port >= kPorts)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    SilenceLocked(port);
}

void CSoundOut::SilenceAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (unsigned long p = 0; p < kPorts; ++p)
        SilenceLocked(p);
}

bool CSoundOut::Sounding(unsigned long port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return port < kPorts && m_ports[port].sounding;
}

bool CSoundOut::AnySoundingLocked() const
{
    for (const PortState &s : m_ports)
        if (s.sounding)
            return true;
    return false;
}

void CSoundOut::Write(unsigned long port, const char *samples, long bytes, long bits)
{
    if (port >= kPorts || !samples || bytes <= 0 || (bits != 8 && bits != 16))
        return;
    const unsigned volume = m_volume[port];
    std::lock_guard<std::mutex> lock(m_mutex);
    PortState &s = m_ports[port];
    if (!m_running || !s.sounding)
        return;
    const std::size_t count = bits == 8 ? std::size_t(bytes) : std::size_t(bytes) / 2;
    try {
        s.queued.reserve(s.queued.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            int sample;
            if (bits == 8) {
                sample = static_cast<signed char>(samples[i]) * 256;
            } else {
                std::int16_t v;
                std::memcpy(&v, samples + 2 * i, 2);
                sample = v;
            }
            s.queued.push_back(Scale(sample, volume));
        }
    } catch (const std::bad_alloc &) {
        s.queued.clear();
    }
    if (s.queued.size() > kMaxQueuedSamples)
        s.queued.erase(s.queued.begin(), s.queued.end() - long(kMaxQueuedSamples));
}

void CSoundOut::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || AnySoundingLocked(); });
            if (m_stop)
                break;
        }
        // The sinks are driven by this thread's event loop while any port sounds.
        QEventLoop loop;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &loop, [this, &loop] {
            if (!Pump())
                loop.quit();
        });
        timer.start(kPumpIntervalMs);
        if (Pump())
            loop.exec();
    }
    StopSinks();
    // Notified under the lock: a thread Shutdown left behind touches nothing
    // of this object once it lets go, so whoever sees m_done may destroy it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_finished.notify_all();
}

bool CSoundOut::Pump()
{
    bool sounding[kPorts];
    bool silenced[kPorts];
    bool stop;
    SoundSinkFactory factory;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stop = m_stop;
        factory = m_factory;
        for (unsigned long p = 0; p < kPorts; ++p) {
            PortState &s = m_ports[p];
            SinkState &k = m_sinks[p];
            sounding[p] = s.sounding && !stop;
            // Silenced since the last pump: nothing from before plays.
            silenced[p] = k.generation != s.generation;
            if (silenced[p]) {
                k.generation = s.generation;
                k.pending.clear();
            }
            if (!s.queued.empty()) {
                k.pending.insert(k.pending.end(), s.queued.begin(), s.queued.end());
                s.queued.clear();
            }
        }
    }
    // Sinks are stopped outside the lock: the audio system may take its time,
    // and the play SDK's threads must not wait for it to hand over sound.
    bool any = false;
    for (unsigned long p = 0; p < kPorts; ++p) {
        SinkState &k = m_sinks[p];
        if (silenced[p] && k.sink) {
            k.sink->Stop();
            k.sink.reset();
        }
        if (!sounding[p]) {
            if (k.sink) {
                k.sink->Stop();
                k.sink.reset();
            }
            k.pending.clear();
            continue;
        }
        any = true;
        if (!k.sink) {
            try {
                k.sink = factory(p);
            } catch (const std::exception &) {
                k.sink.reset();
            }
            // A sink without an output takes the sound and plays nothing.
            if (k.sink)
                k.sink->Start();
        }
        if (k.pending.size() > kMaxQueuedSamples)
            k.pending.erase(k.pending.begin(), k.pending.end() - long(kMaxQueuedSamples));
        if (!k.sink || k.pending.empty())
            continue;
        const std::size_t taken = k.sink->Write(reinterpret_cast<const char *>(k.pending.data()),
                                                k.pending.size() * sizeof(std::int16_t));
        k.pending.erase(k.pending.begin(), k.pending.begin() + long(taken / sizeof(std::int16_t)));
    }
    return any;
}

void CSoundOut::StopSinks()
{
    for (SinkState &k : m_sinks) {
        if (k.sink)
            k.sink->Stop();
        k.sink.reset();
        k.pending.clear();
    }
}

void CSoundOut::SetShutdownWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shutdownWait = wait;
}

bool CSoundOut::ThreadEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_running || m_done;
}

bool CSoundOut::Shutdown()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running)
        return true;
    // Already left behind once: nothing more to wait for.
    if (!m_thread.joinable())
        return false;
    m_stop = true;
    m_wake.notify_all();
    const bool ended = m_finished.wait_for(lock, m_shutdownWait, [this] { return m_done; });
    std::thread thread = std::move(m_thread);
    // A sink that hangs in the audio system: its thread is left to end on its
    // own, and no other takes its place.
    m_running = !ended;
    lock.unlock();
    if (ended) {
        thread.join();
        return true;
    }
    const bool pinned = PinSoundOutLibrary();
    std::fprintf(stderr, "playdeck: the sound thread did not end within %lld ms; left running%s\n",
                 static_cast<long long>(m_shutdownWait.count()),
                 pinned ? ", the plug-in stays loaded" : " and the plug-in could not be pinned");
    thread.detach();
    return false;
}

} // namespace playdeck
