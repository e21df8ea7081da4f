#pragma once

#include <atomic>
#include <mutex>

// The pointer behind a lazily created singleton that any thread may reach
// first: the object is made exactly once, and later calls cost one atomic load.
// Constant-initialised, so a static one is ready before any constructor runs.
template <typename T>
class CLazyInstance
{
public:
    constexpr CLazyInstance() = default;
    CLazyInstance(const CLazyInstance &) = delete;
    CLazyInstance &operator=(const CLazyInstance &) = delete;

    // The object, made by make() on the first call.
    template <typename Make>
    T *Get(Make make)
    {
        T *object = m_object.load(std::memory_order_acquire);
        if (object)
            return object;
        std::lock_guard<std::mutex> lock(m_mutex);
        object = m_object.load(std::memory_order_relaxed);
        if (!object) {
            object = make();
            m_object.store(object, std::memory_order_release);
        }
        return object;
    }

    // The object if it has been made, else null; makes nothing.
    T *Peek() const { return m_object.load(std::memory_order_acquire); }

    // Hands the object over to the caller, who destroys it, and forgets it:
    // the next Get() makes a new one. No other thread may still use it.
    T *Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_object.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<T *> m_object{nullptr};
    std::mutex m_mutex;
};
