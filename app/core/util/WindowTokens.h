#pragma once

#include <cstdint>

class QObject;
class WindowToken;

// The token by which the logic and the decode ports know a pane's drawing
// label. A widget is alive only as far as the GUI thread knows, so its
// pointer never leaves that thread: the page registers the label on the GUI
// thread and hands over the token, which any thread may keep and pass on.
// Only the GUI thread turns a token back into the label, and gets nothing
// once the label is destroyed. A token is never reused, so a new label at a
// destroyed one's address is never taken for it.
namespace WindowTokens {

// GUI thread. The label's token (the same while it lives), never null for a
// label; null for null.
WindowToken Register(QObject *label);
// GUI thread. The live label of a token; null once it is destroyed, and for
// a token never registered.
QObject *Find(WindowToken token);

} // namespace WindowTokens

// A token is not a pointer and mixes with none: it is made only by Register,
// and crosses into a void * only where a pane record, a message or a decode
// port carries the window as one, through Handle and FromHandle.
class WindowToken
{
public:
    constexpr WindowToken() = default;

    // The token as a void * that carries a window, and back.
    void *Handle() const { return reinterpret_cast<void *>(m_value); }
    static WindowToken FromHandle(const void *handle) { return WindowToken(reinterpret_cast<uintptr_t>(handle)); }

    explicit constexpr operator bool() const { return m_value != 0; }
    friend constexpr bool operator==(WindowToken a, WindowToken b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(WindowToken a, WindowToken b) { return a.m_value != b.m_value; }

private:
    explicit constexpr WindowToken(uintptr_t value) : m_value(value) { }
    friend WindowToken WindowTokens::Register(QObject *label);
    friend QObject *WindowTokens::Find(WindowToken token);

    uintptr_t m_value = 0;
};
