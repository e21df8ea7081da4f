// Feeds arbitrary bytes in pieces whose sizes come from the input itself,
// and checks every returned frame lies inside what was given.
#include "ChunkSieve.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    size_t pos = 0;
    unsigned piece = size ? data[0] % 64 + 1 : 1;
    while (pos < size) {
        const size_t n = size - pos < piece ? size - pos : piece;
        CHUNK_SIEVE_InputData(sieve, data + pos, unsigned(n));
        pos += n;
        piece = piece * 7 % 251 + 1;
        while (H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve)) {
            if (!f->pHeader || !f->pPayload || f->nLength < 0 || f->pPayload < f->pHeader || !f->nComplete)
                abort();
            // Touch every byte so the sanitizer catches an out-of-buffer record.
            volatile uint8_t sum = 0;
            for (int64_t i = 0; i < f->nLength; ++i) sum = uint8_t(sum + f->pPayload[i]);
            (void)sum;
        }
        if (pos == size / 2) CHUNK_SIEVE_Reset(sieve, data[pos] & 1, 0);
    }
    CHUNK_SIEVE_GetStreamType(sieve);
    CHUNK_SIEVE_Destroy(sieve);
    return 0;
}
