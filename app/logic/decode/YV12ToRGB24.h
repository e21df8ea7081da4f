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

// The same picture straight at dstWidth x dstHeight (each at most the
// picture's own side), in 32-bit pixels 0xffRRGGBB (QImage::Format_RGB32):
// each is the nearest pixel, at column x * width / dstWidth and row
// y * height / dstHeight, of what YV12ToRGB24DI_xme makes of the whole
// picture, byte for byte (line blend and both arithmetics included), so a
// pane gets what scaling the whole conversion down would show at a fraction
// of its work. dstStride is in bytes. Width and height are positive; the
// planes are laid out as for YV12ToRGB24DI_xme. Nothing is written for an
// empty target, a side above the picture's, or null planes. Reentrant.
void YV12ToRGB32Sampled(unsigned char *dst, int dstStride, int dstWidth, int dstHeight, const unsigned char *y,
                        const unsigned char *u, const unsigned char *v, int yStride, int chromaStride, int width,
                        int height);

namespace YV12Lanes {
// Sixteen pixels in the 16-bit arithmetic, written as 48 bytes; the plain
// form stands in where SSE2 is missing and lets tests compare the two.
void ConvertLanes16(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8);
void ConvertLanes16Plain(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8);
// Sixteen pixels with a chroma sample each, in the same arithmetic, written
// as sixteen 32-bit pixels 0xffRRGGBB.
void ConvertLanes16Rgb32(uint32_t *dst, const unsigned char *y, const unsigned char *u, const unsigned char *v);
// The same with one chroma sample for each two pixels (8 of u and v).
void ConvertLanes16HalfRgb32(uint32_t *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8);
void ConvertLanes16Rgb32Plain(uint32_t *dst, const unsigned char *y, const unsigned char *u, const unsigned char *v);
} // namespace YV12Lanes
