#include "GuiToken.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>
#include <unordered_set>
#include <vector>

// Tokens of two kinds never mix, and no token mixes with a pointer or a
// number: none makes one, and one becomes none.
static_assert(!std::is_constructible_v<TreeItemToken, void *>);
static_assert(!std::is_constructible_v<TreeItemToken, uintptr_t>);
static_assert(!std::is_convertible_v<TreeItemToken, void *>);
static_assert(!std::is_convertible_v<TreeItemToken, uintptr_t>);
static_assert(!std::is_convertible_v<TreeItemToken, bool>);
static_assert(!std::is_constructible_v<TreeItemToken, WindowToken>);
static_assert(!std::is_constructible_v<WindowToken, TreeItemToken>);
static_assert(!std::is_assignable_v<AtomicGuiToken<GuiTokenKind::TreeItem> &, WindowToken>);

// Tokens made at once on several threads are all new, whatever the kind.
TEST(GuiToken, NoTokenIsGivenTwice)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 1000;
    std::vector<std::vector<TreeItemToken>> made(kThreads);
    std::vector<std::thread> threads;
    for (auto &tokens : made)
        threads.emplace_back([&tokens] {
            for (int i = 0; i < kEach; ++i) {
                tokens.push_back(TreeItemToken::New());
                WindowToken::New();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    std::unordered_set<TreeItemToken> seen;
    for (const auto &tokens : made)
        for (TreeItemToken token : tokens) {
            EXPECT_TRUE(token);
            EXPECT_TRUE(seen.insert(token).second);
        }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
    EXPECT_FALSE(TreeItemToken());
}

// A queued call carries a token as Qt copies its arguments, and a record
// copies the token it holds.
TEST(GuiToken, AQueuedCallAndACopiedRecordCarryTheTokenWhole)
{
    const TreeItemToken token = TreeItemToken::New();
    ASSERT_TRUE(QMetaType::fromType<TreeItemToken>().isValid());
    EXPECT_EQ(QVariant::fromValue(token).value<TreeItemToken>(), token);

    AtomicGuiToken<GuiTokenKind::TreeItem> held;
    EXPECT_FALSE(held.Load());
    held.Store(token);
    const AtomicGuiToken<GuiTokenKind::TreeItem> copy = held;
    EXPECT_EQ(copy.Load(), token);
    held.Store(TreeItemToken());
    EXPECT_EQ(copy.Load(), token);
}
