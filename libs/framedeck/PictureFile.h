#pragma once

#include <cstddef>

namespace framedeck {

// Largest side accepted for a picture written to a file; keeps every size
// computation of the writers far from overflow.
constexpr long kMaxPictureSide = 16384;

// A planar 4:2:0 picture the writers accept: present, positive even sides no
// larger than kMaxPictureSide, and size covering width x height x 3 / 2 bytes.
bool PictureArgsValid(const void *picture, long long size, long width, long height);

// Writes data to path ("wb"); on any failure the partly written file is
// removed. 1 on success, 0 on failure.
int WriteWholeFile(const char *path, const void *data, std::size_t size);

} // namespace framedeck
