#pragma once
// Splits the byte stream of one connection into frames. Bytes come from the
// network and are checked before use: a stream that does not start a frame
// with 0xFF, or announces a frame the device would never accept, is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WireFrame.h"

namespace devsim {

class CFrameReader {
public:
    enum class EResult { Frame, NeedMore, Bad };

    void Append(const uint8_t *data, size_t size);

    // Frame: `frame` views the reader's buffer until the next Append or Next.
    // Bad: `reason` says why; the stream cannot be resynchronised.
    EResult Next(SFrame &frame, std::string &reason);

    size_t Buffered() const { return m_data.size() - m_read; }

private:
    std::vector<uint8_t> m_data;
    size_t m_read = 0;
};

}  // namespace devsim
