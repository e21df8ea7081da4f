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
    // Counts one more only while the count is above 0: an object whose count
    // has reached 0 is being destroyed. The new count, or 0 when refused.
    int tryRef()
    {
        int count = m_count.load(std::memory_order_acquire);
        while (count > 0) {
            if (m_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                return count + 1;
        }
        return 0;
    }
    int value() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_count;
};

} // namespace KQ_LIB
