// The library unloads while a host callback of a port never returns: the
// thread in that callback is left, and when the callback does return, it
// finds the library's code still there and ends without touching anything
// freed. The program loads the library itself, as the play plug-in does, so
// that its unload is real.
#include <FrameDeck.h>

#include "MediaFixtures.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct HeldCallback
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool released = false;
    pid_t thread = 0;
};

void OnDisplay(long, char *, long, long, long, long, long, long user)
{
    HeldCallback &held = *reinterpret_cast<HeldCallback *>(user);
    std::unique_lock<std::mutex> lock(held.mutex);
    if (held.inside)
        return;
    held.inside = true;
    held.thread = static_cast<pid_t>(syscall(SYS_gettid));
    held.changed.notify_all();
    held.changed.wait(lock, [&held] { return held.released; });
}

bool ThreadRuns(pid_t thread)
{
    return access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) == 0;
}

bool Mapped(const char *path)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

template <class Fn>
Fn Get(void *library, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

TEST(FrameDeckUnload, AThreadLeftInAHostCallbackEndsAfterTheUnloadWithoutTheLibraryGone)
{
    void *library = dlopen(WD_FRAMEDECK_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto setDisplay = Get<decltype(&PLAY_SDK_SetDisplayCallBack)>(library, "PLAY_SDK_SetDisplayCallBack");
    auto openFile = Get<decltype(&PLAY_SDK_OpenFile)>(library, "PLAY_SDK_OpenFile");
    auto play = Get<decltype(&PLAY_SDK_Play)>(library, "PLAY_SDK_Play");
    auto stop = Get<decltype(&PLAY_SDK_Stop)>(library, "PLAY_SDK_Stop");
    auto closeFile = Get<decltype(&PLAY_SDK_CloseFile)>(library, "PLAY_SDK_CloseFile");
    ASSERT_TRUE(setDisplay && openFile && play && stop && closeFile);

    HeldCallback held;
    const unsigned long port = 3;
    ASSERT_EQ(setDisplay(port, OnDisplay, reinterpret_cast<long>(&held)), 1);
    ASSERT_EQ(openFile(port, wdtest::FixturePath("v704_10s_alaw_B.frm").c_str()), 1);
    ASSERT_EQ(play(port, nullptr), 1);
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::minutes(2), [&held] { return held.inside; }));
    }
    // The stop and the unload each wait their while for the callback, then
    // leave its thread.
    stop(port);
    closeFile(port);
    dlclose(library);
    EXPECT_TRUE(Mapped(WD_FRAMEDECK_LIB)) << "the library went with a thread still in it";

    {
        std::lock_guard<std::mutex> lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    // The thread returns into the library and ends.
    EXPECT_TRUE(WaitUntil([&] { return !ThreadRuns(held.thread); }, std::chrono::minutes(2)));
}
