// cutseeds: cuts small fuzzing seeds out of the media fixtures.
//   cutseeds frames IN OUT FIRST COUNT  frames FIRST.. of a framing A or B stream,
//                                       header to end ("JFAV" kept when FIRST is 0)
//   cutseeds bytes IN OUT PREFIX COUNT  the byte PREFIX (decimal) then IN's first COUNT bytes
#include <chunksieve/Framing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Size of the frame at p (header included), 0 when no valid frame starts there.
size_t FrameSize(const uint8_t *p, size_t avail) {
    if (avail >= framing::kHeaderASize && std::memcmp(p, framing::kMarkerA, framing::kMarkerASize) == 0) {
        framing::HeaderA a;
        return framing::ReadHeaderA(p, &a) && a.length <= avail ? a.length : 0;
    }
    if (avail < 4 || !framing::HasStartCodeB(p)) return 0;
    const size_t header = framing::HeaderBSize(p[3]);
    framing::HeaderB b;
    if (!header || avail < header || !framing::ReadHeaderB(p, &b)) return 0;
    return header + b.payloadLength <= avail ? header + b.payloadLength : 0;
}

int Fail(const char *message) {
    std::fprintf(stderr, "cutseeds: %s\n", message);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 6) return Fail("usage: cutseeds frames|bytes IN OUT N COUNT");
    const std::string mode = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long n = std::atol(argv[4]), count = std::atol(argv[5]);
    Bytes out;
    if (mode == "bytes") {
        if (n < 0 || n > 255 || count < 0 || size_t(count) > data.size()) return Fail("bad byte range");
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin(), data.begin() + count);
    } else if (mode == "frames") {
        const bool head = data.size() >= framing::kFileHeadASize &&
                          std::memcmp(data.data(), framing::kFileHeadA, framing::kFileHeadASize) == 0;
        size_t pos = head ? framing::kFileHeadASize : 0, begin = 0;
        for (long i = 0; i < n + count; ++i) {
            if (i == n && n > 0) begin = pos;
            const size_t size = FrameSize(data.data() + pos, data.size() - pos);
            if (!size) return Fail("the stream has fewer whole frames");
            pos += size;
        }
        out.assign(data.begin() + long(begin), data.begin() + long(pos));
    } else {
        return Fail("mode must be frames or bytes");
    }
    std::ofstream o(argv[3], std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    return o ? 0 : Fail("cannot write the output");
}
