// The library's front door: exported names, version, errors, settings and
// callback registration.
#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

TEST(FrameDeckApi, ExportsOnlyTheApi)
{
    // The device SDK has a thread layer with the same names in the same
    // process: nothing but the API may leave this library. Besides the two
    // families: the JPEG encoder, the colour tables and the port registry.
    const std::set<std::string> others = {"PicJpeg_Enc", "RGB_Y_tab", "B_U_tab", "G_U_tab",
                                          "G_V_tab",     "R_V_tab",   "g_PlayManage"};
    const std::string names =
        fdtest::Run("nm -D --defined-only '" WD_SDK_DIR "/libFrameDeck.so' | awk '{print $3}'");
    ASSERT_FALSE(names.empty());
    std::istringstream in(names);
    std::string name;
    int api = 0;
    std::set<std::string> found;
    while (std::getline(in, name)) {
        const bool family = name.rfind("PLAY_SDK_", 0) == 0 || name.rfind("VMF_", 0) == 0;
        const bool other = others.count(name) != 0;
        EXPECT_TRUE(family || other) << name;
        api += family;
        if (other)
            found.insert(name);
    }
    EXPECT_GT(api, 20);
    EXPECT_EQ(found, others);
}

TEST(FrameDeckApi, ColourTablesHoldTheBt601Terms)
{
    // 13-bit fixed point: 9535 (Y-16), 16531 (U-128), 3203 (U-128),
    // 6660 (V-128), 13074 (V-128).
    const struct {
        const int32_t *table;
        int32_t factor, offset;
    } tables[] = {{RGB_Y_tab, 9535, 16}, {B_U_tab, 16531, 128}, {G_U_tab, 3203, 128},
                  {G_V_tab, 6660, 128},  {R_V_tab, 13074, 128}};
    for (const auto &t : tables)
        for (int i : {0, 16, 127, 128, 235, 255})
            EXPECT_EQ(t.table[i], t.factor * (i - t.offset)) << t.factor << " at " << i;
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
    EXPECT_EQ(PLAY_SDK_GetStreamOpenMode(5), PLAY_SDK_STREAM_LIVE);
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
    EXPECT_EQ(PLAY_SDK_GetStreamOpenMode(100), PLAY_SDK_STREAM_LIVE);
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
