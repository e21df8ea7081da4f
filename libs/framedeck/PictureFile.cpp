/*
 * Sizes and checks planar 4:2:0 pictures and writes a finished buffer to disk as one file; the
 * even-sided check builds on the looser one, which builds on the byte count.
 */
#include "PictureFile.h"

#include "VMFFile.h"

#include <unistd.h>

namespace framedeck {

long long Yuv420Bytes(long width, long height)
{
    // Adding 1 before halving rounds odd sides up: 5 x 3 has chroma planes of 3 x 2, so 15 + 2 * 6
    // = 27 bytes.
    const long long chroma = static_cast<long long>((width + 1) / 2) * ((height + 1) / 2);
    return static_cast<long long>(width) * height + 2 * chroma;
}

bool Yuv420PictureValid(const void *picture, long long size, long width, long height)
{
    if (!picture || width <= 0 || height <= 0 || width > kMaxPictureSide
        || height > kMaxPictureSide)
        return false;
    return size >= Yuv420Bytes(width, height);
}

bool PictureArgsValid(const void *picture, long long size, long width, long height)
{
    return Yuv420PictureValid(picture, size, width, height) && !(width & 1) && !(height & 1);
}

int WriteWholeFile(const char *path, const void *data, std::size_t size)
{
    if (!path || !*path || !data || size == 0 || size > 0x7FFFFFFFu)
        return 0;
    CVMFFileImpl file;
    if (!file.Open(path, "wb"))
        return 0;
    const bool written = file.Write(data, static_cast<unsigned>(size)) == static_cast<int>(size);
    // Closed even after a short write; an error at closing also counts as failure.
    const bool closed = file.Close() == 0;
    if (written && closed)
        return 1;
    ::unlink(path);
    return 0;
}

} // namespace framedeck
