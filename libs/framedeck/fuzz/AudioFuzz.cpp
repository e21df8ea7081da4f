// Device audio payloads of every encode type through the audio decoder.
#include "AudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The first byte picks the encode type (10 % 9 = 1 gives type 10) and the rest is the payload. The
// decoder is static, so its state carries over between inputs. A negative or oversized result
// traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1 || size > 20000)
        return 0;
    static const int kTypes[] = {9, 10, 11, 12, 13, 14, 15, 22, 30};
    static framedeck::AudioDecoder decoder;
    std::vector<unsigned char> out(16384);
    const int type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const int n = decoder.decode(data + 1, static_cast<int>(size - 1), out.data(),
                                 static_cast<int>(out.size()), type, 16);
    if (n < 0 || n > static_cast<int>(out.size()))
        __builtin_trap();
    return 0;
}
