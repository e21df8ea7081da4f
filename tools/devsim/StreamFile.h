#pragma once
// A framed stream file (framing A or B, as mkframed writes them) cut into its
// frames, so that a live stream can send them at the stream's own rate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class CStreamFile {
public:
    struct SFrameRef {
        size_t offset = 0;
        size_t length = 0;
        bool video = false;
    };

    // False with a message for a file that cannot be read or holds no frame.
    bool Load(const std::string &path, std::string &error);

    const std::vector<uint8_t> &Bytes() const { return m_bytes; }
    const std::vector<SFrameRef> &Frames() const { return m_frames; }
    // Video frames per second (from the first key frame; 25 when none says).
    int Rate() const { return m_rate; }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<SFrameRef> m_frames;
    int m_rate = 25;
};

// FNV-1a, 64 bits: the running hash of the bytes a stream sent.
inline uint64_t Fnv1a(uint64_t hash, const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 1469598103934665603ull;

std::string Hex64(uint64_t value);

}  // namespace devsim
