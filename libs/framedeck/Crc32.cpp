/*
 * Computes a CRC-32 with a 256-entry table built at compile time, so each byte costs one lookup
 * instead of eight bit steps.
 */
#include "Crc32.h"

#include <array>

namespace framedeck {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crc32_table = MakeTable();

} // namespace

std::uint32_t Crc32(const unsigned char *data, std::size_t length)
{
    // An empty run gives 0, the inverse of this start value.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = crc32_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace framedeck
