// The play SDK hands pictures over as planar 4:2:0 in Y, U, V order; the
// application takes YV12, whose chroma planes come the other way round.
#ifndef WD_PLAYDECK_YV12_H
#define WD_PLAYDECK_YV12_H

#include <cstddef>

namespace playdeck {

// Bytes of a picture of width x height: the Y plane and two chroma planes of
// (width / 2) x (height / 2).
std::size_t Yv12Size(long width, long height);

// Copies an I420 picture (Y, U, V) into out as YV12 (Y, V, U); out holds
// Yv12Size(width, height) bytes. Width and height are positive.
void I420ToYv12(const unsigned char *i420, long width, long height, unsigned char *out);

} // namespace playdeck

#endif
