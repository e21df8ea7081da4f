#pragma once
// Counts of this process's threads and open descriptors, for tests that check
// that nothing is left behind.

#include <cstring>
#include <dirent.h>

namespace wdtest {

// The entries of a /proc folder; for /proc/self/fd less the one the count
// itself holds open.
inline int CountEntries(const char *path)
{
    int count = 0;
    if (DIR *dir = opendir(path)) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - (std::strcmp(path, "/proc/self/fd") == 0 ? 1 : 0);
}
inline int Threads() { return CountEntries("/proc/self/task"); }
inline int Descriptors() { return CountEntries("/proc/self/fd"); }

} // namespace wdtest
