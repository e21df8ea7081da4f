// Feeds the parser in pieces whose sizes come from the input. Half of the
// inputs are used raw; the other half describe a stream of frames with valid
// headers (then damaged here and there), so that whole-frame paths are reached.
#include <chunksieve/ChunkSieve.h>
#include <chunksieve/Framing.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace {

// The longest stream BuildStream makes: it stops once 64 KiB are written,
// after a frame of at most a header and 4,095 bytes.
constexpr size_t kMaxStream = (size_t(1) << 16) + framing::kHeaderASize + 4095;

// Writes the stream into one buffer kept for every input (unoptimised, a
// byte appended at a time cost most of an input's time) and gives its size.
size_t BuildStream(const uint8_t *data, size_t size, uint8_t *out) {
    size_t n = 0;
    size_t i = 0;
    auto take = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i + 4 <= size && n < 1 << 16) {
        const uint8_t kind = take();
        const size_t length = size_t(take()) << 4 | take() >> 4;
        const uint8_t extra = take();
        uint8_t header[framing::kHeaderASize];  // the larger of the two framings
        size_t headerSize;
        if (kind & 1) {
            framing::HeaderA a;
            const uint8_t types[] = {framing::kTypeAKey, framing::kTypeAPredicted, framing::kTypeABidirectional,
                                     framing::kTypeAAudio, 0x12};
            a.type = types[(kind >> 1) % 5];
            a.encode = extra;
            a.rateOrCode = kind;
            a.extensionLength = extra % 16;
            a.length = uint32_t(framing::kHeaderASize + a.extensionLength + length);
            a.packedTime = uint32_t(extra) * 0x01010101u;
            framing::WriteHeaderA(a, header);
            headerSize = framing::kHeaderASize;
        } else {
            framing::HeaderB b;
            const uint8_t codes[] = {framing::kCodeKey, framing::kCodePredicted, framing::kCodeAudio, framing::kCodeMotion};
            b.code = codes[(kind >> 1) % 4];
            b.rate = extra;
            b.widthDiv8 = kind;
            b.audioEncode = extra;
            b.packedTime = uint32_t(extra) * 0x01030507u;
            b.payloadLength = uint32_t(length);
            headerSize = framing::WriteHeaderB(b, header);
        }
        if ((kind & 0xE0) == 0xE0) header[extra % headerSize] ^= kind;  // damage
        std::memcpy(out + n, header, headerSize);
        n += headerSize;
        // The payload: the rest of the input over and over, or a count once
        // the input is used up.
        if (i < size) {
            for (size_t k = 0; k < length;) {
                const size_t piece = std::min(length - k, size - i);
                std::memcpy(out + n + k, data + i, piece);
                k += piece;
            }
        } else {
            for (size_t k = 0; k < length; ++k) out[n + k] = uint8_t(k);
        }
        n += length;
        if (kind == 0xFF) n -= length / 2;  // a truncated frame
    }
    return n;
}

// Checks a returned record and reads every byte of its payload, so the
// sanitizer catches an out-of-buffer record: copied whole, as the sanitizer
// checks every byte a copy reads (unoptimised, a loop over them took about
// half of the target's time). An empty payload has no byte to read, and the
// copy may not have a buffer yet.
void TouchFrame(const H264_FRAME_INFO *f, bool cutAllowed) {
    if (!f->pHeader || !f->pPayload || f->nLength < 0 || f->pPayload < f->pHeader || (!cutAllowed && !f->nComplete))
        abort();
    if (f->nLength == 0) return;
    static std::vector<uint8_t> copy;
    if (copy.size() < size_t(f->nLength)) copy.resize(size_t(f->nLength));
    std::memcpy(copy.data(), f->pPayload, size_t(f->nLength));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        // Past the stream the buffer reads as freed memory would, so that a
        // read beyond what the parser was given is caught as before.
        static std::vector<uint8_t> built(kMaxStream);
        ASAN_UNPOISON_MEMORY_REGION(built.data(), kMaxStream);
        size = BuildStream(data + 1, size - 1, built.data());
        ASAN_POISON_MEMORY_REGION(built.data() + size, kMaxStream - size);
        data = built.data();
    }
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    size_t pos = 0;
    unsigned piece = size ? data[0] % 64 + 1 : 1;
    while (pos < size) {
        const size_t n = size - pos < piece ? size - pos : piece;
        CHUNK_SIEVE_InputData(sieve, data + pos, unsigned(n));
        pos += n;
        piece = piece * 7 % 251 + 1;
        while (H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve)) TouchFrame(f, false);
        if (pos == size / 2) CHUNK_SIEVE_Reset(sieve, data[pos - 1] & 1, 0);
    }
    // The end of the input: what is held back comes out, a cut picture included.
    while (H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrameAtEnd(sieve)) TouchFrame(f, true);
    CHUNK_SIEVE_GetStreamType(sieve);
    CHUNK_SIEVE_Destroy(sieve);
    return 0;
}
