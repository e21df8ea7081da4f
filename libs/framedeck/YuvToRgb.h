#pragma once

#include <cstdint>

#include "FrameDeck.h"

namespace framedeck {

// BT.601 limited-range 4:2:0 to 24-bit colour, 13-bit fixed point, through
// the exported tables RGB_Y_tab, B_U_tab, G_U_tab, G_V_tab and R_V_tab
// (FrameDeck.h).

// Converts one pixel; used for single values and tests of the tables.
void YuvToBgr(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t bgr[3]);

// Converts a planar 4:2:0 picture into rows of B, G, R bytes, bottom row
// first, each row padded to rowBytes. Each chroma sample serves a 2 x 2
// block; with an odd side the planes are ceil(width / 2) x ceil(height / 2)
// and the last column or row has its samples alone.
void Yuv420ToBgrBottomUp(const std::uint8_t *picture, int width, int height, std::uint8_t *out,
                         int rowBytes);

} // namespace framedeck
