#pragma once

#include <cstddef>

namespace framedeck {

// Largest side accepted for a picture written to a file; keeps every size
// computation of the writers far from overflow.
constexpr long kMaxPictureSide = 16384;

// Bytes of a planar 4:2:0 picture: the Y plane of width x height, then the U
// and V planes of ceil(width / 2) x ceil(height / 2) each (a quarter of the Y
// plane when both sides are even).
long long Yuv420Bytes(long width, long height);

// A planar 4:2:0 picture the BMP writer accepts: present, positive sides no
// larger than kMaxPictureSide, and size covering Yuv420Bytes.
bool Yuv420PictureValid(const void *picture, long long size, long width, long height);

// What the JPEG writer accepts: as Yuv420PictureValid, with even sides.
bool PictureArgsValid(const void *picture, long long size, long width, long height);

// Writes data to path ("wb"); on any failure the partly written file is
// removed. 1 on success, 0 on failure.
int WriteWholeFile(const char *path, const void *data, std::size_t size);

} // namespace framedeck
