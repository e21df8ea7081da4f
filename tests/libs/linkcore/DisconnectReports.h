#pragma once
// The handles a disconnect callback reported, for tests that wait for a
// device to be dropped or make sure it is not.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct DisconnectReports {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<long> handles;

    // The callback's shape; user is the object.
    static void OnDisconnect(long handle, char *, long, unsigned long user)
    {
        auto *self = reinterpret_cast<DisconnectReports *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->handles.push_back(handle);
        self->cond.notify_all();
    }
    // True when the handle was reported by the deadline.
    bool WaitFor(long handle, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_until(lock, deadline, [&] { return Has(handle); });
    }
    bool WaitFor(long handle) { return WaitFor(handle, std::chrono::steady_clock::now() + std::chrono::seconds(30)); }
    bool Reported(long handle)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return Has(handle);
    }

private:
    bool Has(long handle) const { return std::find(handles.begin(), handles.end(), handle) != handles.end(); }
};
