#pragma once
// Atomic counters: the plain atomic_t with its Interlocked functions, and the
// AtomicCount that reference-counted objects carry.

#include <atomic>

namespace KQ_LIB {

struct atomic_t {
    std::atomic<int> counter{0};
};

inline int InterlockedIncrementEx(atomic_t *value)
{
    return value->counter.fetch_add(1, std::memory_order_acq_rel) + 1;
}
inline int InterlockedDecrementEx(atomic_t *value)
{
    return value->counter.fetch_sub(1, std::memory_order_acq_rel) - 1;
}
inline int InterlockedSetEx(atomic_t *value, int newValue)
{
    return value->counter.exchange(newValue, std::memory_order_acq_rel);
}

class AtomicCount {
public:
    explicit AtomicCount(int initial = 0) : m_count(initial) {}
    // Both return the new count.
    int ref() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    int deref() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    int value() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_count;
};

} // namespace KQ_LIB
