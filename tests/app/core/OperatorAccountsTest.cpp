/*
 * Checks, right by right, what a user name and its power bits grant together, the administrator
 * being recognised whatever the case of the name.
 */
#include "OperatorAccounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(OperatorAccounts, RightsOfTheAdministratorAndOfUsers)
{
    COperatorAccounts accounts;
    const struct {
        const char *user;
        int power;
        // Rights not listed must be refused: 0x8B sets bits 0, 1, 3 and 7, so bob gets four, while
        // Admin with 0 lacks only RIGHT_DECODE_CTRL.
        std::vector<User_Right> granted;
    } cases[] = {
        {"Admin", 0, {RIGHT_MONITOR_PLAN, RIGHT_PLAYBACK, RIGHT_PTZ_CTRL, RIGHT_BACKUP, RIGHT_DEVICE_MANAGE,
                      RIGHT_ALARM_LINK, RIGHT_EMAP}},
        {"admin", 1 << RIGHT_DECODE_CTRL, {RIGHT_MONITOR_PLAN, RIGHT_PLAYBACK, RIGHT_PTZ_CTRL, RIGHT_BACKUP,
                                           RIGHT_DEVICE_MANAGE, RIGHT_DECODE_CTRL, RIGHT_ALARM_LINK, RIGHT_EMAP}},
        {"bob", 0x8B, {RIGHT_MONITOR_PLAN, RIGHT_PLAYBACK, RIGHT_BACKUP, RIGHT_EMAP}},
        {"bob", 0, {}},
    };
    for (const auto &c : cases) {
        accounts.Info().UserPower = c.power;
        EXPECT_EQ(COperatorAccounts::IsManager(c.user), QString(c.user).toLower() == "admin") << c.user;
        // Steps by enum value, so a right numbered outside these two ends goes unchecked.
        for (int r = RIGHT_MONITOR_PLAN; r <= RIGHT_EMAP; ++r) {
            const bool expected = std::find(c.granted.begin(), c.granted.end(), r) != c.granted.end();
            EXPECT_EQ(accounts.HasRight(c.user, static_cast<User_Right>(r)), expected) << c.user << " right " << r;
        }
    }
}
