// A program whose play plug-in leaves its sound thread in an output that
// never returns, and ends while it is there; the output lets go only as the
// program ends, after the plug-in's own end (SoundPinTest.cpp runs it).
#include "SoundSink.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace {

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool inside = false;
    bool returned = false;
};

Gate g_gate;

class HangingSink : public playdeck::ISoundSink {
public:
    bool Start() override
    {
        std::unique_lock<std::mutex> lock(g_gate.mutex);
        g_gate.inside = true;
        g_gate.changed.notify_all();
        g_gate.changed.wait(lock, [] { return g_gate.released; });
        // As an output does once the audio system returns: its own state.
        m_started = true;
        g_gate.returned = true;
        g_gate.changed.notify_all();
        return true;
    }
    std::size_t Write(const char *, std::size_t bytes) override { return bytes; }
    void Stop() override { m_started = false; }

private:
    bool m_started = false;
};

// Made before the plug-in is loaded, so ended after it: the output lets go
// and the thread, waking in the plug-in, goes on with the sink it was
// starting. Qt has ended by then, so the thread then waits in its event loop
// until the process is gone.
struct ReleaseAtEnd
{
    ~ReleaseAtEnd()
    {
        std::unique_lock<std::mutex> lock(g_gate.mutex);
        g_gate.released = true;
        g_gate.changed.notify_all();
        g_gate.changed.wait_for(lock, std::chrono::minutes(2), [] { return g_gate.returned; });
    }
} g_releaseAtEnd;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    void *plugin = dlopen(WD_SOUND_HOOK_LIB, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "probe: %s\n", dlerror());
        return 2;
    }
    using PlayFn = void (*)(const playdeck::SoundSinkFactory *, long, unsigned long);
    auto play = reinterpret_cast<PlayFn>(dlsym(plugin, "WdTestSound_Play"));
    auto stopSound = reinterpret_cast<int (*)()>(dlsym(plugin, "PlayApi_StopSound"));
    if (!play || !stopSound)
        return 2;
    const playdeck::SoundSinkFactory factory = [](unsigned long) {
        return std::unique_ptr<playdeck::ISoundSink>(new HangingSink);
    };
    play(&factory, 50, 5);
    {
        std::unique_lock<std::mutex> lock(g_gate.mutex);
        if (!g_gate.changed.wait_for(lock, std::chrono::minutes(2), [] { return g_gate.inside; }))
            return 2;
    }
    stopSound();
    dlclose(plugin);
    std::printf("probe: done\n");
    return 0;
}
