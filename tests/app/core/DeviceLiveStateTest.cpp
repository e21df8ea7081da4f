/*
 * Takes one device through status changes and checks that its screen division reads as 0 unless it
 * is online, and returns without being set again.
 */
#include "DeviceLiveState.h"

#include <gtest/gtest.h>

TEST(DeviceLiveState, ScreenDivisionShowsWhileOnline)
{
    CDeviceLiveState state;
    EXPECT_EQ(state.Status(5), DEV_STATUS_LOGGED_OUT);
    // Set while still logged out, so the 16 must be kept before it can show.
    state.SetDisplaySplit(9, 16);
    const struct
    {
        DEV_STATUS status;
        int split;
    } splits[] = {{DEV_STATUS_LOGGED_OUT, 0}, {DEV_STATUS_ONLINE, 16}, {DEV_STATUS_DISCONNECTED, 0}, {DEV_STATUS_ONLINE, 16}};
    for (const auto &s : splits) {
        state.SetStatus(9, s.status);
        EXPECT_EQ(state.DisplaySplit(9), s.split) << s.status;
    }
    EXPECT_EQ(state.DisplaySplit(10), 0);
    state.ForgetDevice(9);
    EXPECT_EQ(state.Status(9), DEV_STATUS_LOGGED_OUT);
}
