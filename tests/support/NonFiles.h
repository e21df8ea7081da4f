#pragma once
// Paths that name something other than a regular file, as an operator may
// pick one or a file may name one: a FIFO no one writes (its open waits for a
// writer), a folder, a device (a link to /dev/zero, whose reads never end)
// and a socket. Each is made at the path a test gives (in the file system's
// encoding, QFile::encodeName).

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace wdtest {

struct NonFile
{
    const char *name;
    bool (*make)(const char *path);
};

namespace nonfile_detail {

inline bool Fifo(const char *path)
{
    return ::mkfifo(path, 0600) == 0;
}

inline bool Folder(const char *path)
{
    return ::mkdir(path, 0700) == 0;
}

inline bool Device(const char *path)
{
    return ::symlink("/dev/zero", path) == 0;
}

// Bound and closed: the socket's file stays, and no one answers on it.
inline bool Socket(const char *path)
{
    sockaddr_un address{};
    const size_t length = std::strlen(path);
    if (length >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path, length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace nonfile_detail

inline const std::vector<NonFile> &NonFiles()
{
    static const std::vector<NonFile> kinds = {
        {"a FIFO no one writes", nonfile_detail::Fifo},
        {"a folder", nonfile_detail::Folder},
        {"a device", nonfile_detail::Device},
        {"a socket", nonfile_detail::Socket},
    };
    return kinds;
}

} // namespace wdtest
