#pragma once

#include <cstdint>

// Converts one planar YV12 picture into 24-bit pixels, three bytes each in
// the order blue, green, red (QImage::Format_BGR888), BT.601 limited range.
// Lines are blended with their neighbours on the way (a vertical 1-2-1 blend
// of luma and of chroma, first and last line kept) to smooth interlacing.
//
// Interior rows (2 to height - 3) are converted in whole groups of 16 columns
// with 16-bit fixed-point factors scaled by 64; the other rows and the
// columns right of the last whole group use 32-bit tables scaled by 8192.
// The two differ by at most one step (Y 235 gives 253 and 254).
//
// dst receives |height| rows of width * 3 bytes, dstStride bytes apart; a
// negative height writes them bottom-up. The U and V planes hold
// (width + 1) / 2 samples per row and (|height| + 1) / 2 rows, chromaStride
// bytes apart: an odd last column takes the chroma of its left neighbour's
// pair, an odd last row forms a row pair of its own. Nothing is written for
// an empty picture or null planes. Reentrant; the tables are built once.
void YV12ToRGB24DI_xme(unsigned char *dst, int dstStride, const unsigned char *y, const unsigned char *u,
                       const unsigned char *v, int yStride, int chromaStride, unsigned int width, int height);

namespace detail {
// Sixteen pixels in the 16-bit arithmetic, written as 48 bytes; the plain
// form stands in where SSE2 is missing and lets tests compare the two.
void ConvertLanes16(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8);
void ConvertLanes16Plain(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8);
} // namespace detail
