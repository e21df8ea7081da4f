/*
 * Sizes and reorders planar 4:2:0 pictures; both functions must split the buffer by the same plane
 * arithmetic.
 */
#include "Yv12.h"

#include <cstring>

namespace playdeck {

std::size_t Yv12Size(long width, long height)
{
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    // Halves round down before multiplying: 5 x 3 gives 2 x 1 = 2, so 15 + 4 = 19 bytes.
    const std::size_t chroma = std::size_t(width / 2) * std::size_t(height / 2);
    return luma + 2 * chroma;
}

void I420ToYv12(const unsigned char *i420, long width, long height, unsigned char *out)
{
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    const std::size_t chroma = std::size_t(width / 2) * std::size_t(height / 2);
    std::memcpy(out, i420, luma);
    std::memcpy(out + luma, i420 + luma + chroma, chroma);
    std::memcpy(out + luma + chroma, i420 + luma, chroma);
}

} // namespace playdeck
