#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

// The token by which other threads and the store know a thing the GUI owns.
// A widget or an item is alive only as far as the GUI thread knows, and a
// new one may take a destroyed one's address, so its address never leaves
// the GUI thread: what crosses is its token. Only the GUI thread turns a
// token back into its thing, through the owner that made it, and finds
// nothing once the thing is destroyed.
//
// One type per kind of thing: tokens of two kinds never mix, and a token
// mixes with no pointer and no number. Each kind gives every token once in
// the process, from 1 up; the default token is null and stands for none.
template <typename Kind>
class GuiToken
{
public:
    constexpr GuiToken() = default;

    // A token this kind has never given. Any thread.
    static GuiToken New() { return GuiToken(s_last.fetch_add(1, std::memory_order_relaxed) + 1); }

    // The token as the void * in which a pane record, a message or a decode
    // port carries a window, and back: only for a kind carried so.
    void *Handle() const
    {
        static_assert(Kind::kCarriedAsHandle, "only a window token is carried as a void *");
        return reinterpret_cast<void *>(m_value);
    }
    static GuiToken FromHandle(const void *handle)
    {
        static_assert(Kind::kCarriedAsHandle, "only a window token is carried as a void *");
        return GuiToken(reinterpret_cast<uintptr_t>(handle));
    }

    explicit constexpr operator bool() const { return m_value != 0; }
    friend constexpr bool operator==(GuiToken a, GuiToken b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(GuiToken a, GuiToken b) { return a.m_value != b.m_value; }

private:
    explicit constexpr GuiToken(uintptr_t value) : m_value(value) { }
    friend struct std::hash<GuiToken>;

    static inline std::atomic<uintptr_t> s_last{0};
    uintptr_t m_value = 0;
};

namespace std {
template <typename Kind>
struct hash<GuiToken<Kind>>
{
    size_t operator()(GuiToken<Kind> token) const noexcept { return hash<uintptr_t>()(token.m_value); }
};
} // namespace std

// A token held in a record that other threads may copy while the GUI thread
// sets or clears it: read and written atomically, and copied with the record.
template <typename Kind>
class AtomicGuiToken
{
public:
    AtomicGuiToken() = default;
    AtomicGuiToken(const AtomicGuiToken &other) : m_token(other.Load()) { }
    AtomicGuiToken &operator=(const AtomicGuiToken &other)
    {
        Store(other.Load());
        return *this;
    }

    GuiToken<Kind> Load() const { return m_token.load(std::memory_order_relaxed); }
    void Store(GuiToken<Kind> token) { m_token.store(token, std::memory_order_relaxed); }

private:
    std::atomic<GuiToken<Kind>> m_token{GuiToken<Kind>()};
};

// The kinds.
namespace GuiTokenKind {

// A pane's drawing label (WindowTokens.h), which pane records, messages and
// decode ports carry as a void *.
struct Window
{
    static constexpr bool kCarriedAsHandle = true;
};

// An item of the live device tree (CDeviceTreeWidget), which the store's
// device and group records keep.
struct TreeItem
{
    static constexpr bool kCarriedAsHandle = false;
};

} // namespace GuiTokenKind

using WindowToken = GuiToken<GuiTokenKind::Window>;
using TreeItemToken = GuiToken<GuiTokenKind::TreeItem>;
