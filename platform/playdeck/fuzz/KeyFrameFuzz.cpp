// The recorder's search for the first key frame in live stream bytes. The
// first byte sets the size of the pieces the rest arrives in; whatever the
// search reports must be a key frame header of the framing it names, found
// in the bytes given.
#include "KeyFrameFinder.h"

#include <chunksieve/Framing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = data[0] % 64 + 1;
    const uint8_t *stream = data + 1;
    const size_t length = size - 1;
    playdeck::CKeyFrameFinder finder;
    std::vector<uint8_t> from;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = length - at < piece ? length - at : piece;
        const auto found = finder.Feed(stream + at, n, &from);
        if (found == playdeck::CKeyFrameFinder::Framing::None)
            continue;
        // The bytes from the header on end where these bytes end.
        const size_t end = at + n;
        if (from.size() > end || std::memcmp(from.data(), stream + end - from.size(), from.size()) != 0)
            std::abort();
        if (found == playdeck::CKeyFrameFinder::Framing::A) {
            framing::HeaderA a;
            if (from.size() < framing::kHeaderASize || !framing::ReadHeaderA(from.data(), &a) ||
                a.type != framing::kTypeAKey)
                std::abort();
        } else {
            framing::HeaderB b;
            if (from.size() < framing::kKeyHeaderBSize || from[3] != framing::kCodeKey ||
                !framing::ReadHeaderB(from.data(), &b))
                std::abort();
        }
        break;
    }
    return 0;
}
