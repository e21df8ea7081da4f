#pragma once

#include <array>
#include <cstdint>

namespace framedeck {

// 16-bit linear values of G.711 bytes: entries 0..255 A-law, 256..511 mu-law.
extern const std::array<std::int16_t, 512> A2l;

inline const std::int16_t *MuLawTable()
{
    return A2l.data() + 256;
}

} // namespace framedeck
