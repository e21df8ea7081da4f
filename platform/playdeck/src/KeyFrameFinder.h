// Finds where a recording of a live stream may begin: the first key frame
// header of either device framing, in stream bytes cut anywhere.
#ifndef WD_PLAYDECK_KEYFRAMEFINDER_H
#define WD_PLAYDECK_KEYFRAMEFINDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace playdeck {

class CKeyFrameFinder {
public:
    enum class Framing { None, A, B };

    // Looks at the next bytes of the stream. Once a key frame header is found
    // (it may have begun in bytes of an earlier call) returns its framing and
    // fills `from` with the stream from that header to the end of these
    // bytes; until then returns None and keeps the few bytes a header could
    // still begin in.
    Framing Feed(const std::uint8_t *data, std::size_t length, std::vector<std::uint8_t> *from);

    void Reset() { m_held.clear(); }

private:
    std::vector<std::uint8_t> m_held;
};

} // namespace playdeck

#endif
