#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>

// A reader-writer lock for data read on many threads and written rarely (the
// device index of the store). A reader locks the stripe of its own thread, so
// readers on different threads touch different cache lines and do not
// serialise; a writer locks every stripe. Meets SharedMutex, for
// std::shared_lock and std::unique_lock.
class CReadMostlyMutex
{
public:
    CReadMostlyMutex() = default;
    CReadMostlyMutex(const CReadMostlyMutex &) = delete;
    CReadMostlyMutex &operator=(const CReadMostlyMutex &) = delete;

    void lock()
    {
        for (Stripe &s : m_stripes)
            s.mutex.lock();
    }
    void unlock()
    {
        for (auto it = m_stripes.rbegin(); it != m_stripes.rend(); ++it)
            it->mutex.unlock();
    }
    void lock_shared() { m_stripes[ThreadStripe()].mutex.lock_shared(); }
    void unlock_shared() { m_stripes[ThreadStripe()].mutex.unlock_shared(); }

private:
    static constexpr std::size_t kStripes = 16;

    struct alignas(64) Stripe
    {
        std::shared_mutex mutex;
    };

    // Threads take stripes in turn as they first read; a thread keeps its own.
    static std::size_t ThreadStripe()
    {
        static std::atomic<std::size_t> next{0};
        thread_local const std::size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
        return stripe;
    }

    std::array<Stripe, kStripes> m_stripes;
};
