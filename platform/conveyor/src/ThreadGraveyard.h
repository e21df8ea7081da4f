#pragma once
// Threads of connections closed from their own thread cannot join themselves;
// they are handed here, with the flag each sets as its last act, and joined
// later by another thread.

#include <atomic>
#include <memory>
#include <thread>

namespace detail {

using ThreadDone = std::shared_ptr<std::atomic<bool>>;

void RetireThread(std::thread &&thread, ThreadDone done);
// Joins the retired threads that have finished and never waits for one still
// running: two connections closing themselves at once would wait for each
// other.
void ReapFinishedThreads();
// Joins every retired thread except the calling one.
void ReapRetiredThreads();

} // namespace detail
