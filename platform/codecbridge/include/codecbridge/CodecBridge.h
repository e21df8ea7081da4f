/*
 * libCodecBridge: the run-time H.264 decoder. Load the library with dlopen,
 * look up "CreateAVDecoder" (type CreateAVDecoderFn) and drive the object it
 * returns through its virtual table, slot by slot:
 *
 *   0 Reset     1 Decode     2 Close     3 Release     4 Open     5 SetOption
 *
 * The table has no virtual destructor: an object is destroyed with Release.
 * Typical use: CreateAVDecoder, SetOption(AVDEC_OPTION_COMPAT, &28, 0),
 * Open(record with MEDIASUBTYPE_FFMPEG and the output callback), Decode per
 * access unit, Close, Release.
 *
 * Decoded pictures are delivered through the output callback on the thread
 * that calls Decode, before Decode returns. For a stream without B frames
 * each access unit's picture arrives within its own Decode call; with B
 * frames pictures trail their access units (Decode with a null/empty input
 * delivers the pictures still held back). Pictures are planar 4:2:0 (Y, U,
 * V); other decoded formats are converted to it. One object is used by one
 * thread at a time.
 */
#ifndef CODEC_BRIDGE_H
#define CODEC_BRIDGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The media subtype Open accepts. */
static const uint8_t MEDIASUBTYPE_FFMPEG[16] = {
    0x35, 0x30, 0xA8, 0xCA, 0x29, 0x36, 0x32, 0x46, 0xB1, 0xC9, 0xAB, 0x10, 0xCC, 0xF1, 0x9B, 0x26};

/* Option code that callers set to 28 before Open; accepted and ignored. */
#define AVDEC_OPTION_COMPAT 0xFF00

/* One decoded picture, handed to the output callback (64-bit offsets). */
typedef struct AVDEC_PICTURE {
    void *pContext;           /*  0 AVDEC_CONTEXT.pContext of the Decode call */
    int32_t nReserved8;       /*  8 */
    int32_t nWidth;           /* 12 */
    int32_t nHeight;          /* 16 */
    int32_t nReserved20[3];   /* 20 */
    const uint8_t *pY;        /* 32 */
    const uint8_t *pU;        /* 40 */
    const uint8_t *pV;        /* 48 */
    int32_t nStrideY;         /* 56 bytes per row */
    int32_t nStrideU;         /* 60 */
    int32_t nStrideV;         /* 64 */
    int32_t nReserved68;      /* 68 */
} AVDEC_PICTURE;

/*
 * Called for each decoded picture, on the thread of the Decode call; the
 * planes are valid only during the call. Return 0 when the picture was taken,
 * -1 when it was not (the decoder goes on either way).
 */
typedef int (*AVDEC_OUTPUT_CALLBACK)(AVDEC_PICTURE *picture);

/* Open's record: 64 bytes. */
typedef struct AVDEC_OPEN_PARAM {
    uint8_t subtype[16];              /*  0 must be MEDIASUBTYPE_FFMPEG */
    uint8_t reserved16[40];           /* 16 zero */
    AVDEC_OUTPUT_CALLBACK pfnOutput;  /* 56 required */
} AVDEC_OPEN_PARAM;

/* Decode's input: one whole access unit (Annex B start codes). */
typedef struct AVDEC_INPUT {
    const uint8_t *pData;  /* 0 */
    int32_t nLength;       /* 8 */
    int32_t nReserved12;   /* 12 */
} AVDEC_INPUT;

/* Decode's context, passed back to the output callback. */
typedef struct AVDEC_CONTEXT {
    void *pContext;        /*  0 handed back as AVDEC_PICTURE.pContext */
    int32_t nDeliver;      /*  8 1: deliver pictures; 0: decode and drop them */
    int32_t nReserved12;   /* 12 */
    int64_t nReserved16[2]; /* 16 */
} AVDEC_CONTEXT;

#ifdef __cplusplus
}

/* The decoder object. Results: 0 or more for success, negative for failure. */
class IAVDecoder {
public:
    /* Drops every picture held back and waits for the next key frame. */
    virtual int Reset(int reserved) = 0;
    /*
     * Decodes one access unit; a null or empty input drains the pictures
     * still held back (then Reset before decoding on). Returns the number of
     * pictures delivered, -1 before Open or for a null argument, -2 when the
     * data cannot be decoded (Reset and start again at a key frame).
     */
    virtual int Decode(const AVDEC_INPUT *input, AVDEC_CONTEXT *context) = 0;
    /* Frees the decoding state; Open may follow. `reserved` may be null. */
    virtual int Close(void *reserved) = 0;
    /* Closes when open and destroys the object; it must not be used again. */
    virtual int Release() = 0;
    /* Opens the H.264 decoder: -1 for a null record, another subtype or a null callback, -2 when the decoder cannot open. */
    virtual int Open(const AVDEC_OPEN_PARAM *param) = 0;
    /* AVDEC_OPTION_COMPAT with a 32-bit value: 0; any other code: -1. */
    virtual int SetOption(int code, const void *value, int size) = 0;

protected:
    ~IAVDecoder() = default;
};

extern "C" {
#endif

/*
 * Creates a decoder object and stores it in *out. Returns 0 on success, -1
 * for a null `out` or when memory runs out (then *out is null).
 */
int CreateAVDecoder(void **out);
typedef int (*CreateAVDecoderFn)(void **out);

#ifdef __cplusplus
}
#endif

#endif
