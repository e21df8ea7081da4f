#include "PictureFile.h"

#include "VMFFile.h"

#include <unistd.h>

namespace framedeck {

bool PictureArgsValid(const void *picture, long long size, long width, long height)
{
    if (!picture || width <= 0 || height <= 0 || width > kMaxPictureSide
        || height > kMaxPictureSide || (width & 1) || (height & 1))
        return false;
    return size >= static_cast<long long>(width) * height * 3 / 2;
}

int WriteWholeFile(const char *path, const void *data, std::size_t size)
{
    if (!path || !*path || !data || size == 0 || size > 0x7FFFFFFFu)
        return 0;
    CVMFFileImpl file;
    if (!file.Open(path, "wb"))
        return 0;
    const bool written = file.Write(data, static_cast<unsigned>(size)) == static_cast<int>(size);
    const bool closed = file.Close() == 0;
    if (written && closed)
        return 1;
    ::unlink(path);
    return 0;
}

} // namespace framedeck
