// The play plug-in unloaded after its last call: with a sound output that
// ends, nothing of it stays; with one that never returns, its sound call
// returns after the shutdown wait and the plug-in pins itself, so the
// thread left in it still finds its code when the output lets go.
#include "ProbeRun.h"
#include "SoundSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

using PlayFn = void (*)(const playdeck::SoundSinkFactory *, long, unsigned long);
using StopSoundFn = int (*)();
using EndedFn = int (*)();

// A sink whose Start blocks until released, for the hanging case.
struct SinkGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool hang = false;
    bool released = false;
    int started = 0;
    int inside = 0;

    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Generous: the condition, not the time, is what the test checks.
        return changed.wait_for(lock, std::chrono::minutes(2), pred);
    }
};

SinkGate g_soundPinGate;

class GateSink : public playdeck::ISoundSink {
public:
    bool Start() override
    {
        std::unique_lock<std::mutex> lock(g_soundPinGate.mutex);
        ++g_soundPinGate.started;
        ++g_soundPinGate.inside;
        g_soundPinGate.changed.notify_all();
        g_soundPinGate.changed.wait(lock, [] { return !g_soundPinGate.hang || g_soundPinGate.released; });
        --g_soundPinGate.inside;
        g_soundPinGate.changed.notify_all();
        return true;
    }
    std::size_t Write(const char *, std::size_t bytes) override { return bytes; }
    void Stop() override { }
};

struct PluginCopy {
    void *handle = nullptr;
    PlayFn play = nullptr;
    StopSoundFn stopSound = nullptr;
    EndedFn ended = nullptr;

    bool Load()
    {
        handle = dlopen(WD_SOUND_HOOK_LIB, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        play = reinterpret_cast<PlayFn>(dlsym(handle, "WdTestSound_Play"));
        stopSound = reinterpret_cast<StopSoundFn>(dlsym(handle, "PlayApi_StopSound"));
        ended = reinterpret_cast<EndedFn>(dlsym(handle, "WdTestSound_ThreadEnded"));
        return play && stopSound && ended;
    }
    static bool Mapped() { return dlopen(WD_SOUND_HOOK_LIB, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
};

// The libraries the plug-in loads stay for the process's life, as they keep
// records until its end: only the plug-in itself comes and goes.
void PinSoundPluginDependencies()
{
    ASSERT_NE(dlopen(WD_FRAMEDECK_LIB, RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
    ASSERT_NE(dlopen("libQt6Multimedia.so.6", RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
}

TEST(SoundPin, UnloadsWhenTheSoundThreadEndsAndStaysWhenItHangs)
{
    PinSoundPluginDependencies();
    const playdeck::SoundSinkFactory factory = [](unsigned long) {
        return std::unique_ptr<playdeck::ISoundSink>(new GateSink);
    };

    // An output that returns: the last call ends the thread and the library goes.
    {
        PluginCopy plugin;
        ASSERT_TRUE(plugin.Load()) << dlerror();
        plugin.play(&factory, 60000, 3);
        ASSERT_TRUE(g_soundPinGate.WaitFor([] { return g_soundPinGate.started == 1; }));
        EXPECT_EQ(plugin.stopSound(), 1);
        dlclose(plugin.handle);
        // Another reference to the library is only ours (a handle from NOLOAD).
        void *still = dlopen(WD_SOUND_HOOK_LIB, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the plug-in stayed loaded without a thread left in it";
        if (still)
            dlclose(still);
    }

    // An output that never returns: the call returns after its wait, and the
    // library stays mapped through dlclose.
    {
        std::lock_guard<std::mutex> lock(g_soundPinGate.mutex);
        g_soundPinGate.hang = true;
    }
    PluginCopy plugin;
    ASSERT_TRUE(plugin.Load()) << dlerror();
    plugin.play(&factory, 50, 5);
    ASSERT_TRUE(g_soundPinGate.WaitFor([] { return g_soundPinGate.inside == 1; }));
    EXPECT_EQ(plugin.stopSound(), 1);
    EXPECT_EQ(plugin.ended(), 0);
    dlclose(plugin.handle);
    EXPECT_TRUE(PluginCopy::Mapped());

    // The output lets go: the thread ends inside the still mapped plug-in.
    {
        std::lock_guard<std::mutex> lock(g_soundPinGate.mutex);
        g_soundPinGate.released = true;
    }
    g_soundPinGate.changed.notify_all();
    EXPECT_TRUE(g_soundPinGate.WaitFor([] { return g_soundPinGate.inside == 0; }));
    // Still callable after dlclose: the object is pinned.
    while (!plugin.ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

// The program ends with the plug-in's sound thread still in an output that
// never returned: the plug-in's end leaves the sound output to that thread,
// which finds it, and its sink, when the output lets go as the process ends.
TEST(SoundPin, AThreadLeftInTheOutputAtTheProgramsEndFindsWhatItUses)
{
    wdtest::ExpectProbeDone(QStringLiteral(WD_SOUND_EXIT_PROBE));
}
