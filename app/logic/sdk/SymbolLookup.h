#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// The address of a function the library (a dynamic loader handle) exports
// under name, or null when it does not or the handle is null.
void *GetProcessAddrEx(void *library, const QString &name);

// Per-module cache of plug-in function addresses: each name is looked up in
// the library once, on its first call; a missing function stays missing (a
// loaded library's exports do not change). Any thread may call.
template <int Count>
class CSymbolCache
{
public:
    explicit CSymbolCache(void *library) : m_library(library)
    {
        for (auto &slot : m_slots)
            slot.store(kUnresolved, std::memory_order_relaxed);
    }

    void *Library() const { return m_library; }

    template <class Fn>
    Fn Get(int index, const char *name) const
    {
        if (!m_library || index < 0 || index >= Count)
            return nullptr;
        void *address = m_slots[index].load(std::memory_order_acquire);
        if (address == kUnresolved) {
            address = GetProcessAddrEx(m_library, QString::fromLatin1(name));
            m_slots[index].store(address, std::memory_order_release);
        }
        return reinterpret_cast<Fn>(address);
    }

private:
    // An address no function has.
    static inline void *const kUnresolved = reinterpret_cast<void *>(uintptr_t(1));

    void *const m_library;
    mutable std::atomic<void *> m_slots[Count];
};

// A play plug-in's success result counts by its low byte only.
inline bool PluginBool(unsigned int result)
{
    return (result & 0xFFu) != 0;
}
