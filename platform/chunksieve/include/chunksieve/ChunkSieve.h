/*
 * libChunkSieve: cuts a device byte stream (framing A "ZADO" frames or
 * framing B 00 00 01 Fx start-code frames, see Framing.h) into whole frames.
 *
 * One handle is used by one thread at a time; different handles are
 * independent. No call throws. Every length read from the input is checked:
 * a frame is returned only when all of its bytes have arrived, a header that
 * fails its checks is skipped one byte at a time until the next valid header.
 * Framing A frames of other types and framing B motion data are passed over.
 */
#ifndef CHUNK_SIEVE_H
#define CHUNK_SIEVE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Frame types (H264_FRAME_INFO.nType). */
#define CHUNK_SIEVE_FRAME_VIDEO 1
#define CHUNK_SIEVE_FRAME_AUDIO 2
#define CHUNK_SIEVE_FRAME_AUX 3

/* Video sub types (H264_FRAME_INFO.nSubType). */
#define CHUNK_SIEVE_VIDEO_KEY 0
#define CHUNK_SIEVE_VIDEO_PREDICTED 1
#define CHUNK_SIEVE_VIDEO_BIDIRECTIONAL 2

/* Results of CHUNK_SIEVE_GetStreamType. */
#define CHUNK_SIEVE_STREAM_NONE 0
#define CHUNK_SIEVE_STREAM_START_CODE 4 /* framing B */
#define CHUNK_SIEVE_STREAM_ZADO 8       /* framing A */

/* Bytes the parser holds at most (whole frames are at most 512,000 bytes). */
#define CHUNK_SIEVE_MAX_BUFFERED (16u * 1024u * 1024u)

/*
 * One parsed frame. The layout is fixed (64-bit offsets in the comments):
 * the play SDK and the network SDK read these fields by position.
 * Date, time, rate and size are filled on every video frame (for predicted
 * frames from the last key frame); nTimeStamp is set on every frame (framing
 * B, whose predicted and audio frames carry no time, from its first key frame on).
 */
typedef struct H264_FRAME_INFO {
    const unsigned char *pHeader;  /*   0 the frame's own header in the input (framing A: 24 bytes,
                                             extension from offset 24, its length in header byte 22) */
    const unsigned char *pPayload; /*   8 the payload, right behind the header and its extension */
    int64_t nComplete;             /*  16 1: the frame is whole; 0: cut short by the end of the input
                                             (CHUNK_SIEVE_GetNextFrameAtEnd only) */
    int64_t nLength;               /*  24 payload length in bytes */
    int32_t nType;                 /*  32 CHUNK_SIEVE_FRAME_* */
    int32_t nSubType;              /*  36 video: CHUNK_SIEVE_VIDEO_*; 0 for audio */
    int32_t nEncodeType;           /*  40 video 2 (H.264); audio: its encode type (9, 12..15, 22, 30) */
    int32_t nReserved44;           /*  44 */
    int64_t nYear;                 /*  48 local date and time of the frame */
    int64_t nMonth;                /*  56 1..12 */
    int64_t nDay;                  /*  64 */
    int64_t nHour;                 /*  72 */
    int64_t nMinute;               /*  80 */
    int64_t nSecond;               /*  88 */
    int64_t nTimeStamp;            /*  96 seconds since 1970 (local calendar time through mktime) */
    int32_t nFrameRate;            /* 104 frames per second as the last key frame announced it (video) */
    int32_t nWidth;                /* 108 picture width from the sequence parameter set (video) */
    int32_t nHeight;               /* 112 picture height from the sequence parameter set (video) */
    int32_t nFrameSeq;             /* 116 framing A: header sequence number; framing B: frames since Create/Reset */
    int32_t nReserved120[3];       /* 120 */
    int32_t nBitsPerSample;        /* 132 audio: bits per sample after decoding (16, or 8 for 8-bit PCM) */
    int32_t nSampleRate;           /* 136 audio: samples per second */
    int32_t nReserved140;          /* 140 */
    int32_t nCharCount;            /* 144 overlay frames only (never produced here) */
    int32_t nReserved148;          /* 148 */
    int32_t nDecoderMode;          /* 152 video: 2 = decode with the H.264 decoder */
    int32_t nReserved156;          /* 156 */
} H264_FRAME_INFO;

/*
 * Creates a parser. Both framings are always recognised; the arguments are
 * accepted for compatibility (callers pass 0, 0). Returns null only when
 * memory runs out.
 */
void *CHUNK_SIEVE_Create(int streamType, int reserved);

/*
 * Appends `length` bytes to the parser's buffer. Returns 1 when they were
 * taken; 0 (nothing taken) for a null handle, null data with a non-zero
 * length, or when the buffer would exceed CHUNK_SIEVE_MAX_BUFFERED (take
 * frames out with CHUNK_SIEVE_GetNextFrame first). Invalidates the record
 * returned before.
 */
int CHUNK_SIEVE_InputData(void *handle, const unsigned char *data, unsigned length);

/*
 * The next whole frame, or null when no whole frame is buffered. The record
 * and the bytes it points into stay valid until the next call on this handle.
 */
H264_FRAME_INFO *CHUNK_SIEVE_GetNextFrame(void *handle);

/*
 * CHUNK_SIEVE_GetNextFrame for when no more input will come (the end of a
 * file): the whole frames first, then a video frame the end cut short, with
 * nLength the payload bytes that arrived and nComplete 0; bytes that make no
 * frame (a cut header, a header without payload, cut audio or motion data)
 * are dropped. Null once
 * nothing is left. The record stays valid as for CHUNK_SIEVE_GetNextFrame.
 */
H264_FRAME_INFO *CHUNK_SIEVE_GetNextFrameAtEnd(void *handle);

/* CHUNK_SIEVE_STREAM_* of the last frame returned (0 before any, or null handle). */
int CHUNK_SIEVE_GetStreamType(void *handle);

/*
 * Drops every buffered byte. keep = 1 (a seek) keeps what was learnt of the
 * stream (framing, rate, picture size, time); keep = 0 forgets it too.
 * Returns 1, or 0 for a null handle.
 */
int CHUNK_SIEVE_Reset(void *handle, int keep, int reserved);

/* Frees the parser; null is ignored. */
void CHUNK_SIEVE_Destroy(void *handle);

#ifdef __cplusplus
}
#endif

#endif
