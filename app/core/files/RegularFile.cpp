#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

int Open(const QByteArray &localPath, Found *found, int *error)
{
    Found seen = Found::None;
    int why = 0;
    int fd = -1;
    if (localPath.isEmpty() || localPath.contains('\0')) {
        why = ENOENT;
    } else {
        // Not blocking, so that a FIFO answers at once; a terminal it names
        // never becomes the program's own.
        do
            fd = ::open(localPath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        why = fd < 0 ? errno : 0;
    }
    if (fd >= 0) {
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            why = errno;
        } else if (S_ISREG(opened.st_mode)) {
            seen = Found::File;
        } else {
            seen = S_ISDIR(opened.st_mode) ? Found::Folder : Found::Other;
        }
        // Its reads then wait for data as a file's do.
        const int flags = seen == Found::File ? ::fcntl(fd, F_GETFL) : -1;
        if (seen == Found::File && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
            why = errno;
            seen = Found::None;
        }
        if (seen != Found::File) {
            ::close(fd);
            fd = -1;
        }
    }
    if (found)
        *found = seen;
    if (error)
        *error = seen == Found::None ? why : 0;
    return fd;
}

bool OpenToRead(QFile &file, Found *found)
{
    if (file.isOpen()) {
        if (found)
            *found = Found::None;
        return false;
    }
    const int fd = Open(QFile::encodeName(file.fileName()), found);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    // Qt fails a read-only open of a descriptor only once it holds it (its
    // place cannot be read): closing the file closes it.
    file.close();
    if (found)
        *found = Found::None;
    return false;
}

} // namespace RegularFile
