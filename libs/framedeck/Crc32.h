#pragma once

#include <cstddef>
#include <cstdint>

namespace framedeck {

// The standard CRC-32 (reflected, polynomial 0xEDB88320, initial value and
// final XOR all ones) that the integrity tags of framing A carry.
std::uint32_t Crc32(const unsigned char *data, std::size_t length);

} // namespace framedeck
