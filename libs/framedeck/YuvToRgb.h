#pragma once

#include <cstdint>

namespace framedeck {

// BT.601 limited-range 4:2:0 to 24-bit colour, 13-bit fixed point:
// R = (9535 (Y-16) + 13074 (V-128)) >> 13, G = (9535 (Y-16) - 3203 (U-128)
// - 6660 (V-128)) >> 13, B = (9535 (Y-16) + 16531 (U-128)) >> 13, clamped.
struct YuvToRgbTables
{
    std::int32_t RGB_Y_tab[256];
    std::int32_t B_U_tab[256];
    std::int32_t G_U_tab[256];
    std::int32_t G_V_tab[256];
    std::int32_t R_V_tab[256];
};

const YuvToRgbTables &YuvTables();

// Converts one pixel; used for single values and tests of the tables.
void YuvToBgr(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t bgr[3]);

// Converts a planar 4:2:0 picture into rows of B, G, R bytes, bottom row
// first, each row padded to rowBytes. Each chroma sample serves a 2 x 2
// block; with an odd side the planes are ceil(width / 2) x ceil(height / 2)
// and the last column or row has its samples alone.
void Yuv420ToBgrBottomUp(const std::uint8_t *picture, int width, int height, std::uint8_t *out,
                         int rowBytes);

} // namespace framedeck
