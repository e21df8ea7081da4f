/*
 * Checks at compile time that a window token does not convert to or from pointers and numbers, and
 * at run time that a token looks up its object only while that object exists.
 */
#include "WindowTokens.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

// A token mixes with no pointer: no pointer or number makes one, and it
// becomes a pointer only through Handle.
static_assert(!std::is_constructible_v<WindowToken, void *> && !std::is_constructible_v<WindowToken, QObject *>);
static_assert(!std::is_constructible_v<WindowToken, uintptr_t> && !std::is_convertible_v<WindowToken, bool>);
static_assert(!std::is_convertible_v<WindowToken, void *> && !std::is_convertible_v<WindowToken, uintptr_t>);

TEST(WindowTokens, ATokenCarriedAsAHandleFindsItsLabelOnlyWhileItLives)
{
    auto label = std::make_unique<QObject>();
    const WindowToken token = WindowTokens::Register(label.get());
    ASSERT_TRUE(token);
    // Registering an object again gives the same token, so two callers' tokens compare equal.
    EXPECT_EQ(WindowTokens::Register(label.get()), token);
    const WindowToken carried = WindowToken::FromHandle(token.Handle());
    EXPECT_EQ(carried, token);
    EXPECT_EQ(WindowTokens::Find(carried), label.get());
    // Destroying the object is enough: the test makes no call to unregister it, and the token must
    // then find null rather than a dangling pointer.
    label.reset();
    EXPECT_EQ(WindowTokens::Find(carried), nullptr);
    EXPECT_FALSE(WindowTokens::Register(nullptr));
    EXPECT_EQ(WindowTokens::Find(WindowToken()), nullptr);
}
