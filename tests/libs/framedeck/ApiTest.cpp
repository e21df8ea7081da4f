// The library's front door: exported names, version, errors, settings and
// callback registration.
#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(FrameDeckApi, ExportsOnlyTheApi)
{
    // The device SDK has a thread layer with the same names in the same
    // process: nothing but the API may leave this library.
    const std::string names =
        fdtest::Run("nm -D --defined-only '" WD_SDK_DIR "/libFrameDeck.so' | awk '{print $3}'");
    ASSERT_FALSE(names.empty());
    std::istringstream in(names);
    std::string name;
    int api = 0;
    while (std::getline(in, name)) {
        const bool allowed = name.rfind("PLAY_SDK_", 0) == 0 || name.rfind("VMF_", 0) == 0;
        EXPECT_TRUE(allowed) << name;
        api += allowed;
    }
    EXPECT_GT(api, 20);
}

TEST(FrameDeckApi, VersionAndCapabilities)
{
    EXPECT_EQ(PLAY_SDK_GetSdkVersion(), 202753);
    const int caps = PLAY_SDK_GetCaps();
    EXPECT_TRUE(caps == 127 || caps == 255 || caps == 383 || caps == 511) << caps;
#if defined(__x86_64__)
    EXPECT_EQ(caps, 511) << "every x86-64 processor has MMX and SSE";
#endif
}

TEST(FrameDeckApi, PortSettingsAndRange)
{
    EXPECT_EQ(PLAY_SDK_GetStreamOpenMode(5), 0);
    int quality = -1;
    ASSERT_EQ(PLAY_SDK_GetPictureQuality(5, &quality), 1);
    EXPECT_EQ(quality, 0);
    EXPECT_EQ(PLAY_SDK_SetPicQuality(5, 3), 1);
    ASSERT_EQ(PLAY_SDK_GetPictureQuality(5, &quality), 1);
    EXPECT_EQ(quality, 3);
    EXPECT_EQ(PLAY_SDK_GetPictureQuality(5, nullptr), 0);

    // Ports of 100 and above are refused everywhere and record nothing.
    EXPECT_EQ(PLAY_SDK_SetPicQuality(100, 1), 0);
    EXPECT_EQ(PLAY_SDK_GetPictureQuality(100, &quality), 0);
    EXPECT_EQ(PLAY_SDK_GetStreamOpenMode(100), 0);
    EXPECT_EQ(PLAY_SDK_GetLastError(100), 0);
    EXPECT_EQ(PLAY_SDK_GetLastError(static_cast<unsigned long>(-1)), 0);
}

namespace {
void IgnoreDisplay(long, char *, long, long, long, long, long, long) {}
void OnPortEvent(long, long) {}
void OnSourceBuf(long, unsigned long, long) {}
} // namespace

TEST(FrameDeckApi, CallbackSetters)
{
    for (unsigned long port : {0ul, 7ul, 99ul}) {
        EXPECT_EQ(PLAY_SDK_SetDisplayCallBack(port, IgnoreDisplay, 1), 1);
        EXPECT_EQ(PLAY_SDK_SetFileEndCallBack(port, OnPortEvent, 2), 1);
        EXPECT_EQ(PLAY_SDK_SetFileRefCallBack(port, nullptr, 0), 1) << "null disables";
        EXPECT_EQ(PLAY_SDK_SetDecCallBack(port, nullptr), 1);
        EXPECT_EQ(PLAY_SDK_SetSourceBufCallBack(port, 1024, OnSourceBuf, 3), 1);
    }
    EXPECT_EQ(PLAY_SDK_SetDisplayCallBack(100, IgnoreDisplay, 1), 0);
    EXPECT_EQ(PLAY_SDK_SetDemuxCallBack(100, nullptr, 0), 0);
    // Nothing has fired yet, so there is nothing to re-arm.
    EXPECT_EQ(PLAY_SDK_ResetSourceBufFlag(7), 0);
    EXPECT_EQ(PLAY_SDK_ResetSourceBufFlag(8), 0) << "no callback registry";
}
