/*
 * Expands G.711 bytes to 16-bit samples through a table that constexpr code fills for all 256 byte
 * values of both laws, so a conversion is one lookup.
 */
#include "framedeck/G711.h"

#include <array>

namespace framedeck {

namespace {

constexpr std::int16_t AlawToLinear(std::uint8_t a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

constexpr std::int16_t UlawToLinear(std::uint8_t u)
{
    constexpr int kBias = 0x84;
    // Byte 0x00 inverts to 0xFF: 120 + 132 is 252, shifted left by 7 gives 32256, and the set sign
    // bit yields 132 - 32256 = -32124.
    u = static_cast<std::uint8_t>(~u);
    int t = ((u & 0x0F) << 3) + kBias;
    t <<= (u & 0x70) >> 4;
    return static_cast<std::int16_t>((u & 0x80) ? (kBias - t) : (t - kBias));
}

constexpr std::array<std::int16_t, 512> MakeTable()
{
    std::array<std::int16_t, 512> t{};
    for (int i = 0; i < 256; ++i) {
        t[i] = AlawToLinear(static_cast<std::uint8_t>(i));
        t[256 + i] = UlawToLinear(static_cast<std::uint8_t>(i));
    }
    return t;
}

} // namespace

const std::array<std::int16_t, 512> A2l = MakeTable();

} // namespace framedeck
