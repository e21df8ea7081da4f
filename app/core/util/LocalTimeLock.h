#pragma once

#include <mutex>

// Local-time conversions of the application (mktime, localtime_r and Qt's
// local-time calls) are made under this lock: glibc reloads its time-zone
// state inside them under a lock of its own that ThreadSanitizer cannot see.
std::mutex &LocalTimeMutex();
