/*
 * Checks the message table and the functions that go with it: lookup by code and by name, routing
 * by code, and wiping the password from network-change messages. The first test also holds table
 * and routing together, so an added or moved code has to agree with both.
 */
#include "LogicMsgTable.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LogicMsgTable, EveryCodeIsFoundByCodeAndName)
{
    int count = 0;
    const LogicMsgTypeInfo *types = LogicMsgTypes(count);
    ASSERT_EQ(count, 72);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(types[i - 1].type, types[i].type) << "the table is in code order";
        }
        // Compares addresses, so both lookups have to return the table's own entry. Two codes
        // sharing a name would fail here.
        EXPECT_EQ(FindLogicMsgType(types[i].type), &types[i]);
        EXPECT_EQ(FindLogicMsgTypeByName(types[i].name), &types[i]);
        // Messages for a module go where the hub routes them.
        if (types[i].module != MODULE_APPLICATION) {
            EXPECT_EQ(LogicMsgRoute(types[i].type), types[i].module) << types[i].name;
        }
    }
    // 155, 161 and 265 lie inside ranges that route to a module, yet have no entry: a route does
    // not mean the code is known.
    for (int missing : {0, 16, 100, 155, 161, 200, 265, 500, -1})
        EXPECT_EQ(FindLogicMsgType(missing), nullptr) << missing;
    EXPECT_STREQ(FindLogicMsgType(202)->name, "MSG_LOGIN_DEVICE");
    EXPECT_EQ(FindLogicMsgType(MSG_STOP_TALK)->kinds, KIND_MASK_REQUEST | KIND_MASK_NOTIFY);
}

TEST(LogicMsgTable, RoutesByUnsignedRange)
{
    const struct {
        int32_t type;
        int32_t dst;
    } cases[] = {
        {1, MODULE_LOGIC_HUB},    {101, MODULE_LOGIC_HUB},     {150, MODULE_LOGIC_HUB},
        {151, MODULE_LOGIC_HUB},  {152, MODULE_REAL_PLAY},     {199, MODULE_REAL_PLAY},
        {200, MODULE_LOGIC_HUB},  {201, MODULE_LOGIC_HUB},     {202, MODULE_LOGIN_DEVICE},
        {249, MODULE_LOGIN_DEVICE}, {250, MODULE_LOGIC_HUB},   {251, MODULE_LOGIC_HUB},
        {252, MODULE_CONFIGURE},  {349, MODULE_CONFIGURE},     {350, MODULE_LOGIC_HUB},
        {352, MODULE_DEV_TALK},   {399, MODULE_DEV_TALK},      {400, MODULE_LOGIC_HUB},
        {402, MODULE_PLAYBACK},   {499, MODULE_PLAYBACK},      {500, MODULE_LOGIC_HUB},
        {-1, MODULE_LOGIC_HUB},   {INT32_MIN, MODULE_LOGIC_HUB},
    };
    // Read as unsigned, -1 becomes 4294967295, far beyond 499, so it goes to the hub just as 500
    // does.
    for (const auto &c : cases)
        EXPECT_EQ(LogicMsgRoute(c.type), c.dst) << c.type;
}

TEST(LogicMsgTable, OnlyNetworkChangesCarryASecretAndOnlyThePasswordIsWiped)
{
    for (int32_t type : {MSG_SET_DEV_NET_INFO, MSG_OVERNET_SET_DEV_NET_INFO}) {
        Inner_Msg msg;
        msg.type = type;
        std::memset(msg.text, 'x', sizeof msg.text);
        WipeLogicMsgSecret(msg);
        // The login record at record offset 336: password at 104, 64 bytes.
        for (size_t i = 0; i < sizeof msg.text; ++i) {
            // Text byte 0 is record byte 80, so the password at record bytes 440 to 503 is
            // text[360] to text[423].
            const size_t record = i + 80;
            const bool password = record >= 336 + 104 && record < 336 + 168;
            ASSERT_EQ(msg.text[i], password ? '\0' : 'x') << "byte " << record;
        }
    }
    Inner_Msg other;
    other.type = MSG_GET_DEV_CONFIG;
    std::memset(other.text, 'x', sizeof other.text);
    WipeLogicMsgSecret(other);
    EXPECT_EQ(other.text[360], 'x');
    EXPECT_FALSE(LogicMsgCarriesSecret(MSG_GET_DEV_CONFIG));
}
