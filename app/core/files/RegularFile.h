#pragma once

#include <QByteArray>
#include <QFile>

// Opening for reading a file whose path an operator chose or a file names,
// without waiting on what stands there: the open of a FIFO no one writes
// waits for a writer, and a device or a socket is no file to read. Only a
// regular file is opened; what the path names is checked on the open
// descriptor, so that nothing put in its place after a look at the path gets
// through. Any thread.
namespace RegularFile {

enum class Found
{
    File,
    Folder,
    Other, // a FIFO, a device or a socket
    None,  // not opened: error holds errno (no such file, no right to it)
};

// A descriptor of the regular file at localPath (QFile::encodeName), open for
// reading, close-on-exec, its reads blocking as usual; -1 when it is not one,
// with what was found and, for None, errno's value.
int Open(const QByteArray &localPath, Found *found = nullptr, int *error = nullptr);

// Opens file (named, closed) read-only on such a descriptor, which it then
// owns. Its name is then empty: Qt keeps none for a descriptor it is given.
// False, the file closed, when the path names no regular file.
bool OpenToRead(QFile &file, Found *found = nullptr);

} // namespace RegularFile
