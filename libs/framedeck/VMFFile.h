#pragma once

#include "FrameDeck.h"

#include <string>

namespace framedeck {

// The file object over a POSIX descriptor. Interface is CVMFFile or
// CVMFFileEx (the public interfaces of FrameDeck.h); both share this code.
template <class Interface>
class TVMFFile : public Interface
{
public:
    TVMFFile() = default;
    TVMFFile(const TVMFFile &) = delete;
    TVMFFile &operator=(const TVMFFile &) = delete;
    virtual ~TVMFFile() { CloseDescriptor(); }

    int Open(const char *path, const char *mode) override;
    int IsOpen() override { return m_fd >= 0 ? 1 : 0; }
    int Close() override { return CloseDescriptor(); }
    int Flush() override { return -1; }
    char *Gets(char *buffer, int size) override;
    int Puts(const char *text) override;
    int Scanf(const char *format, ...) override;
    int Read(void *buffer, unsigned size) override;
    int Write(const void *data, unsigned size) override { return WriteAll(data, size); }
    long long GetLength() override;
    int SeekFromCurrent(long long offset) override;
    int SeekFromBegin(long long offset) override;
    int SeekFromEnd(long long offset) override;
    const char *GetFilePath() override { return m_path.c_str(); }
    long long GetPosition() override;

protected:
    int CloseDescriptor();
    // Writes all bytes (a POSIX write may take fewer); the count, or -1.
    int WriteAll(const void *data, unsigned size);
    int Seek(long long offset, int whence);

    int m_fd = -1;
    std::string m_path;
};

using CVMFFileImpl = TVMFFile<CVMFFile>;

} // namespace framedeck
