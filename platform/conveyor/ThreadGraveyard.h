#pragma once
// Threads of connections closed from their own thread cannot join themselves;
// they are handed here and joined later by another thread.

#include <thread>

namespace detail {

void RetireThread(std::thread &&thread);
// Joins every retired thread except the calling one.
void ReapRetiredThreads();

} // namespace detail
