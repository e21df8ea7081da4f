#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <pthread.h>

// A reader-writer lock for data read on many threads and written rarely (the
// device index of the store). A reader locks the stripe of its own thread, so
// readers on different threads touch different cache lines and do not
// serialise; a writer locks every stripe, and a waiting writer goes before
// readers that come after it, so steady reading never starves a change.
// Meets SharedMutex, for std::shared_lock and std::unique_lock. Not recursive.
class CReadMostlyMutex
{
public:
    CReadMostlyMutex()
    {
        pthread_rwlockattr_t attr;
        pthread_rwlockattr_init(&attr);
        pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        for (Stripe &s : m_stripes)
            pthread_rwlock_init(&s.lock, &attr);
        pthread_rwlockattr_destroy(&attr);
    }
    ~CReadMostlyMutex()
    {
        for (Stripe &s : m_stripes)
            pthread_rwlock_destroy(&s.lock);
    }
    CReadMostlyMutex(const CReadMostlyMutex &) = delete;
    CReadMostlyMutex &operator=(const CReadMostlyMutex &) = delete;

    void lock()
    {
        for (Stripe &s : m_stripes)
            pthread_rwlock_wrlock(&s.lock);
    }
    void unlock()
    {
        for (auto it = m_stripes.rbegin(); it != m_stripes.rend(); ++it)
            pthread_rwlock_unlock(&it->lock);
    }
    void lock_shared() { pthread_rwlock_rdlock(&m_stripes[ThreadStripe()].lock); }
    void unlock_shared() { pthread_rwlock_unlock(&m_stripes[ThreadStripe()].lock); }

private:
    static constexpr std::size_t kStripes = 16;

    struct alignas(64) Stripe
    {
        pthread_rwlock_t lock;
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
