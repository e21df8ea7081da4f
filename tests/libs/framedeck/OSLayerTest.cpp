#include "OSLayer.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace framedeck;
using Clock = std::chrono::steady_clock;

namespace {

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

} // namespace

TEST(OSEvent, AutoResetLetsOneWaitThroughPerSet)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, false, false), 0);
    const auto t0 = Clock::now();
    EXPECT_EQ(WaitForSingleObjectEx(ev, 25), -1);
    EXPECT_GE(ElapsedMs(t0), 20);
    EXPECT_EQ(SetEventEx(ev), 1);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1);

    COSEvent initially;
    ASSERT_EQ(CreateEventEx(initially, false, true), 0);
    EXPECT_EQ(WaitForSingleObjectEx(initially, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(initially, 0), -1);
}

TEST(OSEvent, ManualResetStaysSignalledUntilReset)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, true, false), 0);
    SetEventEx(ev);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), 0);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 10), 0);
    EXPECT_EQ(ResetEventEx(ev), 1);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1);
    EXPECT_EQ(CloseEventEx(ev), 1);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 0), -1) << "a closed event";
}

TEST(OSEvent, WaitWithoutLimitWakesOnSetFromAnotherThread)
{
    COSEvent ev;
    ASSERT_EQ(CreateEventEx(ev, false, false), 0);
    std::thread setter([&ev] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SetEventEx(ev);
    });
    EXPECT_EQ(WaitForSingleObjectEx(ev, kInfinite), 0);
    setter.join();
}

TEST(OSThread, RunsJoinsAndCounts)
{
    struct Shared
    {
        atomic_t counter;
        COSEvent go;
    } shared;
    ASSERT_EQ(CreateEventEx(shared.go, true, false), 0);
    auto proc = [](void *arg) -> void * {
        auto *s = static_cast<Shared *>(arg);
        WaitForSingleObjectEx(s->go, kInfinite);
        for (int i = 0; i < 1000; ++i)
            InterlockedIncrementEx(s->counter);
        return nullptr;
    };
    COSThread threads[4];
    for (COSThread &t : threads)
        ASSERT_EQ(CreateThreadEx(t, 0, proc, &shared), 0);
    EXPECT_EQ(SetSysThreadPriorityEx(threads[0], 2), 1);
    SetEventEx(shared.go);
    for (COSThread &t : threads) {
        EXPECT_EQ(WaitForSingleObjectEx(t, kInfinite), 0);
        CloseThreadEx(t);
    }
    EXPECT_EQ(shared.counter.value, 4000);
    EXPECT_EQ(InterlockedDecrementEx(shared.counter), 3999);
    EXPECT_EQ(WaitForSingleObjectEx(threads[0], kInfinite), -1) << "closed thread";
}

TEST(OSLayer, DynamicLoading)
{
    EXPECT_EQ(LoadLibraryEx(nullptr), nullptr);
    EXPECT_EQ(GetProcAddressEx(nullptr, "CreateAVDecoder"), nullptr);
    void *lib = LoadLibraryEx(WD_BIN_DIR "/libCodecBridge.so.1.0.0");
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(GetProcAddressEx(lib, "CreateAVDecoder"), nullptr);
    EXPECT_EQ(GetProcAddressEx(lib, nullptr), nullptr);
    EXPECT_EQ(FreeLibraryEx(lib), 1);
}

TEST(OSLayer, CreateDirectoryMakesEveryFolderBeforeTheLastSlash)
{
    fdtest::TempDir tmp;
    const std::string base = tmp.path();
    EXPECT_EQ(CreateDirectoryEx((base + "/a/b/c.jpg").c_str(), 0744), 1);
    EXPECT_TRUE(fdtest::Exists(base + "/a/b"));
    EXPECT_FALSE(fdtest::Exists(base + "/a/b/c.jpg"));
    EXPECT_EQ(CreateDirectoryEx((base + "/d/e/").c_str(), 0744), 1);
    EXPECT_TRUE(fdtest::Exists(base + "/d/e"));
    EXPECT_EQ(CreateDirectoryEx((base + "/a/b").c_str(), 0744), 1) << "existing folders";

    fdtest::WriteFile(base + "/file", "x");
    EXPECT_EQ(CreateDirectoryEx((base + "/file/sub/x").c_str(), 0744), 0) << "through a file";
    EXPECT_EQ(CreateDirectoryEx(nullptr, 0744), 0);
    EXPECT_EQ(CreateDirectoryEx(std::string(1025, 'a').c_str(), 0744), 0);
}

TEST(OSLayer, TextHelpers)
{
    const struct
    {
        int value, base;
        const char *text;
    } cases[] = {{26, 16, "1a"}, {161, 16, "a1"}, {0, 10, "0"}, {255, 2, "11111111"},
                 {2147483647, 10, "2147483647"}, {-5, 10, "-5"}};
    for (const auto &c : cases) {
        char buf[34];
        EXPECT_STREQ(itoa(c.value, buf, c.base), c.text) << c.value << " base " << c.base;
    }
    char word[] = "Play1";
    EXPECT_STREQ(_strupr(word), "PLAY1");
    EXPECT_STREQ(_strlwr(word), "play1");
    EXPECT_STREQ(_strrev(word), "1yalp");
    EXPECT_STREQ(_strrev(nullptr), "");
    EXPECT_EQ(_stricmp("Frame", "fRAME"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_GT(_stricmp("abcd", "ABC"), 0);
}

TEST(OSLayer, TickCountIsMonotonicMilliseconds)
{
    const std::uint32_t t0 = GetTickCountEx();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t elapsed = GetTickCountEx() - t0;
    EXPECT_GE(elapsed, 45u);
    EXPECT_LT(elapsed, 5000u);
}
