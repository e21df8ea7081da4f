// The exported C functions over CFrameSieve.
#include <chunksieve/ChunkSieve.h>
#include "FrameSieve.h"

#include <new>

#define WD_EXPORT __attribute__((visibility("default")))

// The offsets below hold only with 8-byte pointers. If a field moves or changes size, the build
// stops here instead of giving callers a record they would read at the wrong places.
static_assert(sizeof(void *) == 8, "the frame record layout is fixed for 64-bit");
static_assert(offsetof(H264_FRAME_INFO, nLength) == 24, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nType) == 32, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nEncodeType) == 40, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nYear) == 48, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nTimeStamp) == 96, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nFrameRate) == 104, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nWidth) == 108, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nFrameSeq) == 116, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nBitsPerSample) == 132, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nCharCount) == 144, "record layout");
static_assert(offsetof(H264_FRAME_INFO, nDecoderMode) == 152, "record layout");

extern "C" {

// Both arguments are ignored. When memory runs out the result is null, which the calls below
// answer with a failure or empty value.
WD_EXPORT void *CHUNK_SIEVE_Create(int, int) { return new (std::nothrow) CFrameSieve(); }

// No exception may cross into a C caller, so running out of memory becomes 0, the same answer as
// for bytes that Input refuses.
WD_EXPORT int CHUNK_SIEVE_InputData(void *handle, const unsigned char *data, unsigned length) {
    if (!handle) return 0;
    try {
        return static_cast<CFrameSieve *>(handle)->Input(data, length) ? 1 : 0;
    } catch (...) {  // out of memory
        return 0;
    }
}

// The record belongs to the handle and the next frame overwrites it. Its pointers lead into the
// handle's buffer, so the caller must use or copy the data before feeding more input.
WD_EXPORT H264_FRAME_INFO *CHUNK_SIEVE_GetNextFrame(void *handle) {
    if (!handle) return nullptr;
    try {
        return static_cast<CFrameSieve *>(handle)->Next();
    } catch (...) {  // out of memory while reading a parameter set
        return nullptr;
    }
}

WD_EXPORT H264_FRAME_INFO *CHUNK_SIEVE_GetNextFrameAtEnd(void *handle) {
    if (!handle) return nullptr;
    try {
        return static_cast<CFrameSieve *>(handle)->NextAtEnd();
    } catch (...) {  // out of memory while reading a parameter set
        return nullptr;
    }
}

WD_EXPORT int CHUNK_SIEVE_GetStreamType(void *handle) {
    return handle ? static_cast<CFrameSieve *>(handle)->StreamType() : CHUNK_SIEVE_STREAM_NONE;
}

// Buffered bytes are dropped whatever keep says; a nonzero keep only saves what was learned about
// the stream.
WD_EXPORT int CHUNK_SIEVE_Reset(void *handle, int keep, int) {
    if (!handle) return 0;
    static_cast<CFrameSieve *>(handle)->Reset(keep != 0);
    return 1;
}

WD_EXPORT void CHUNK_SIEVE_Destroy(void *handle) { delete static_cast<CFrameSieve *>(handle); }

}
