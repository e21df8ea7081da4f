#pragma once

// All of a buffer through a call that may take part of it or be
// interrupted (write, send).
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace wdtest {

// Calls write(data, size) on what is left until all is taken; false when a
// call fails or takes nothing.
template <typename Write>
bool WriteAll(const char *data, size_t size, Write write)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace wdtest
