/*
 * Wraps a POSIX file descriptor in a stdio-like interface. Open turns an fopen-style mode into
 * open flags and stores the descriptor in m_fd, where a negative value means closed; the other
 * methods check that first. Reads, writes and seeks share the descriptor's single file position.
 * Results differ by method: Open and Seek give 1 or 0, while CloseDescriptor gives 0 or -1.
 */
#include "VMFFile.h"

#include "OSLayer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framedeck {

template <class I>
int TVMFFile<I>::Open(const char *path, const char *mode)
{
    // An object holds one file at a time, so a file still open is closed first, and a failed close
    // ends the call.
    if (m_fd >= 0 && this->Close() != 0)
        return 0;
    if (!path || !mode)
        return 0;
    int flags = O_RDONLY;
    bool write = false, append = false, readWrite = false;
    // Letters other than w, a and + are ignored, so "rb" stays read-only, while "a+" becomes
    // O_RDWR with O_CREAT and O_APPEND.
    for (const char *p = mode; *p; ++p) {
        if (*p == 'w')
            write = true;
        else if (*p == 'a')
            append = true;
        else if (*p == '+')
            readWrite = true;
    }
    if (readWrite)
        flags = O_RDWR;
    else if (write || append)
        flags = O_WRONLY;
    if (write)
        flags |= O_CREAT | O_TRUNC;
    if (append)
        flags |= O_CREAT | O_APPEND;
    // A file only read (a record the operator picked) is opened without
    // blocking, so that a FIFO no one writes answers at once, and taken only
    // when the descriptor is a regular file's.
    const bool readOnly = flags == O_RDONLY;
    const int fd = ::open(path, flags | O_CLOEXEC | (readOnly ? O_NONBLOCK | O_NOCTTY : 0), 0600);
    if (fd < 0) {
        DebugLog("open errno is %d", errno);
        return 0;
    }
    if (readOnly) {
        struct stat opened {};
        // The flags are fetched so that O_NONBLOCK alone can be taken off again once the file is
        // accepted.
        const int status = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || status < 0
            || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            DebugLog("%s is not a regular file to read", path);
            ::close(fd);
            return 0;
        }
    }
    m_fd = fd;
    m_path = path;
    return 1;
}

template <class I>
int TVMFFile<I>::CloseDescriptor()
{
    if (m_fd < 0)
        return -1;
    const int rc = ::close(m_fd);
    // Forgotten even when close fails, since the number may already belong to another open file
    // and must not be closed twice.
    m_fd = -1;
    return rc == 0 ? 0 : -1;
}

template <class I>
char *TVMFFile<I>::Gets(char *buffer, int size)
{
    // Reads one line like fgets: up to size - 1 bytes, ending after the first
    // line end, always terminated; the file position follows the line end so
    // that the next call reads the next line.
    if (m_fd < 0 || !buffer || size < 2)
        return nullptr;
    const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(size - 1));
    if (n <= 0)
        return nullptr;
    ssize_t keep = n;
    if (const void *nl = std::memchr(buffer, '\n', static_cast<size_t>(n)))
        keep = static_cast<const char *>(nl) - buffer + 1;
    // Gives back what was read past the line: with 100 bytes read and the line end at index 9,
    // keep is 10 and the position moves back 90.
    if (keep < n)
        ::lseek(m_fd, static_cast<off_t>(keep - n), SEEK_CUR);
    buffer[keep] = 0;
    return buffer;
}

template <class I>
int TVMFFile<I>::Puts(const char *text)
{
    if (m_fd < 0 || !text)
        return -1;
    return WriteAll(text, static_cast<unsigned>(std::strlen(text)));
}

template <class I>
int TVMFFile<I>::Scanf(const char *, ...)
{
    return m_fd < 0 ? -1 : 0;
}

template <class I>
int TVMFFile<I>::Read(void *buffer, unsigned size)
{
    if (m_fd < 0 || !buffer)
        return 0;
    ssize_t n;
    do {
        // A read interrupted by a signal is repeated. The result may be shorter than size; 0 means
        // the end of the file and -1 an error.
        n = ::read(m_fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

template <class I>
int TVMFFile<I>::WriteAll(const void *data, unsigned size)
{
    if (m_fd < 0 || (!data && size))
        return 0;
    const char *p = static_cast<const char *>(data);
    unsigned left = size;
    // write may take only part of the data, so the loop goes on with the rest. After a -1, some
    // bytes may already be in the file.
    while (left) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        left -= static_cast<unsigned>(n);
    }
    return static_cast<int>(size);
}

template <class I>
long long TVMFFile<I>::GetLength()
{
    if (m_fd < 0)
        return 0;
    // The length is found by moving to the end, so the old position is saved here and restored
    // afterwards.
    const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    ::lseek(m_fd, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

template <class I>
int TVMFFile<I>::Seek(long long offset, int whence)
{
    if (m_fd < 0)
        return 0;
    // lseek returns the new position, and 0 is a valid one, so only a negative result counts as
    // failure.
    return ::lseek(m_fd, static_cast<off_t>(offset), whence) < 0 ? 0 : 1;
}

template <class I>
int TVMFFile<I>::SeekFromCurrent(long long offset)
{
    return Seek(offset, SEEK_CUR);
}

template <class I>
int TVMFFile<I>::SeekFromBegin(long long offset)
{
    return Seek(offset, SEEK_SET);
}

template <class I>
int TVMFFile<I>::SeekFromEnd(long long offset)
{
    return Seek(offset, SEEK_END);
}

template <class I>
long long TVMFFile<I>::GetPosition()
{
    if (m_fd < 0)
        return 0;
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : pos;
}

template class TVMFFile<CVMFFile>;
template class TVMFFile<CVMFFileEx>;

} // namespace framedeck
