#ifndef WATCHDESK_FRAMEDECK_H
#define WATCHDESK_FRAMEDECK_H

/*
 * libFrameDeck: the play SDK. It parses, decodes and paces device streams and
 * recorded files on play ports 0..99 and hands pictures (planar 4:2:0: the Y
 * plane of width x height bytes, then U, then V, each a quarter of that) and
 * 16-bit PCM sound to the host's callbacks. It draws nothing itself.
 *
 * Conventions of every PLAY_SDK_* call:
 *  - The port comes first. Ports of 100 and above are refused (result 0) and
 *    record no error.
 *  - Results are 1 for success and 0 for failure unless stated. A call that
 *    finds the object it needs missing records error PLAY_SDK_ERR_NOT_READY
 *    for the port (see PLAY_SDK_GetLastError).
 *  - No call throws; every call may be made from any thread.
 *  - Callbacks run on the library's threads (named per callback below). Once
 *    a call that stops a port's playing has returned, no callback of that
 *    port runs: the one in progress is waited for (up to 10 s; a callback
 *    still running then is left to finish). A callback may stop its own
 *    port: that stop returns without waiting for the callback that made it.
 */

#include <stdint.h>

#if defined(__GNUC__)
#define FRAMEDECK_API __attribute__((visibility("default")))
#else
#define FRAMEDECK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Last-error codes of a port. 0 is never written back: a later success does
 * not clear an error. */
#define PLAY_SDK_ERR_NONE 0
#define PLAY_SDK_ERR_NOT_READY 2   /* the port is not opened, not playing or stopped */
#define PLAY_SDK_ERR_CREATE 6      /* the port's objects could not be created */

#define PLAY_SDK_MAX_PORTS 100

/* What the decode callback receives with each unit. */
typedef struct PLAY_SDK_FRAME_INFO {
    int64_t width;      /* pixels; 0 for sound */
    int64_t height;     /* pixels; 0 for sound */
    int64_t stamp_ms;   /* time played, in milliseconds */
    int64_t type;       /* 3 planar 4:2:0 picture, 100 8-bit PCM, 101 16-bit PCM */
    int64_t rate;       /* frames per second for pictures, samples per second for sound */
} PLAY_SDK_FRAME_INFO;

/* A key frame found by a key-frame search. */
typedef struct PLAY_SDK_FRAME_POS {
    int64_t file_pos;   /* file offset of the key frame's header */
    int64_t frame_num;  /* frame number, 0 at the first key frame */
    int64_t time_ms;    /* milliseconds from the file's begin time */
} PLAY_SDK_FRAME_POS;

/* The parser's record of one frame, as the demux callback receives it. Valid
 * during the call only. */
typedef struct PLAY_SDK_VIDEO_FRAME_INFO {
    const unsigned char *header;   /* the frame's own header */
    const unsigned char *payload;
    int64_t complete;              /* 1: the frame is whole */
    int64_t length;                /* payload bytes */
    int32_t type;                  /* 1 video, 2 audio, 3 auxiliary */
    int32_t sub_type;              /* video: 0 key, 1 predicted, 2 bidirectional */
    int32_t encode_type;           /* video: 2 H.264; audio: its encode type */
    int32_t reserved44;
    int64_t year, month, day, hour, minute, second; /* local date and time */
    int64_t stamp;                 /* seconds since 1970 */
    int32_t rate;                  /* video: frames per second */
    int32_t width;                 /* video: picture size */
    int32_t height;
    int32_t frame_seq;
    int32_t reserved120[3];
    int32_t bits_per_sample;       /* audio */
    int32_t sample_rate;           /* audio */
    int32_t reserved140;
    int32_t char_count;
    int32_t reserved148;
    int32_t decoder_mode;          /* video: 2 = H.264 decoder */
    int32_t reserved156;
} PLAY_SDK_VIDEO_FRAME_INFO;

/* Callback kinds, in the order PLAY_SDK_SetXxxCallBack registers them. */
enum PLAY_SDK_CALLBACK_TYPE {
    PLAY_SDK_CB_DECODE = 0,
    PLAY_SDK_CB_DISPLAY = 1,
    PLAY_SDK_CB_DRAW = 2,
    PLAY_SDK_CB_FILE_REF = 3,
    PLAY_SDK_CB_SOURCE_BUF = 4,
    PLAY_SDK_CB_AUDIO = 5,
    PLAY_SDK_CB_VERIFY = 6,
    PLAY_SDK_CB_SIZE_CHANGE = 7,
    PLAY_SDK_CB_FILE_END = 8,
    PLAY_SDK_CB_DEMUX = 9
};

/* Decoded units, on the render thread (pictures), the sound thread (sound of
 * streams) or the read thread (first picture, sound of files, direct decoding).
 * frames_shown counts the pictures shown so far. */
typedef void (*PLAY_SDK_DecCallBack)(long port, char *data, long size,
                                     PLAY_SDK_FRAME_INFO *info, long frames_shown);
/* A picture about to be shown: size is width x height x 3 / 2, type is 3.
 * The buffer is valid during the call only. Same threads as pictures above. */
typedef void (*PLAY_SDK_DisplayCallBack)(long port, char *picture, long size, long width,
                                         long height, long stamp_ms, long type, long user);
/* Never called on this platform (nothing is drawn); kept for the host's code. */
typedef void (*PLAY_SDK_DrawCallBack)(long port, void *context, long user);
/* A file's key-frame index is ready; on the thread that opened the file. */
typedef void (*PLAY_SDK_FileRefCallBack)(long port, long user);
/* The stream buffer has drained to the threshold; on the read thread. */
typedef void (*PLAY_SDK_SourceBufCallBack)(long port, unsigned long bytes_waiting, long user);
/* Decoded sound before it is played: 16-bit (or 8-bit) PCM; on the sound thread. */
typedef void (*PLAY_SDK_AudioCallBack)(long port, char *samples, long size, long stamp_ms,
                                       long bits, long user);
/* Never called (no verification runs); kept for the host's code. */
typedef void (*PLAY_SDK_VerifyCallBack)(long port, PLAY_SDK_FRAME_POS *pos, unsigned long value,
                                        long user);
/* The picture size changed; on the thread that delivers the picture. */
typedef void (*PLAY_SDK_ImageSizeChangeCallBack)(long port, long user);
/* A file played to its end; on a short-lived thread of its own. */
typedef void (*PLAY_SDK_FileEndCallBack)(long port, long user);
/* Every frame the decoder takes; on the read thread. */
typedef void (*PLAY_SDK_DemuxCallBack)(long port, const PLAY_SDK_VIDEO_FRAME_INFO *frame,
                                       long user);

/* ---- Library ---------------------------------------------------------- */

/* The library's version word, 202753 (0x31801). */
FRAMEDECK_API int64_t PLAY_SDK_GetSdkVersion(void);
/* Capability bits: 127, plus 128 with SSE, plus 256 with MMX. */
FRAMEDECK_API int PLAY_SDK_GetCaps(void);
/* The port's last error (PLAY_SDK_ERR_*); 0 for a port of 100 or above. */
FRAMEDECK_API int PLAY_SDK_GetLastError(unsigned long port);

/* ---- Port settings ---------------------------------------------------- */

/* Stores a picture quality value for the port; it is only read back. */
FRAMEDECK_API int PLAY_SDK_SetPicQuality(unsigned long port, int quality);
/* Writes the stored quality; 0 when quality is null. */
FRAMEDECK_API int PLAY_SDK_GetPictureQuality(unsigned long port, int *quality);
/* 0 real-time stream, non-zero file-like stream; 0 for a port of 100 or above. */
FRAMEDECK_API int PLAY_SDK_GetStreamOpenMode(unsigned long port);

/* ---- Callbacks -------------------------------------------------------- */
/* Each setter stores the function (null disables the kind) and the user value,
 * which is passed back as the callback's last argument. They always succeed
 * for ports 0..99. Register callbacks before playing starts. */

FRAMEDECK_API int PLAY_SDK_SetDecCallBack(unsigned long port, PLAY_SDK_DecCallBack fn);
FRAMEDECK_API int PLAY_SDK_SetDisplayCallBack(unsigned long port, PLAY_SDK_DisplayCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_RigisterDrawFun(unsigned long port, PLAY_SDK_DrawCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetFileRefCallBack(unsigned long port, PLAY_SDK_FileRefCallBack fn, long user);
/* Fires once when the bytes waiting in the stream buffer are at or below
 * threshold; re-armed by PLAY_SDK_ResetSourceBufFlag or the next play. */
FRAMEDECK_API int PLAY_SDK_SetSourceBufCallBack(unsigned long port, unsigned long threshold,
                                  PLAY_SDK_SourceBufCallBack fn, long user);
/* Re-arms the source-buffer callback; 0 when none is registered or it has
 * never fired. */
FRAMEDECK_API int PLAY_SDK_ResetSourceBufFlag(unsigned long port);
FRAMEDECK_API int PLAY_SDK_SetAudioCallBack(unsigned long port, PLAY_SDK_AudioCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetVerifyCallBack(unsigned long port, unsigned long begin, unsigned long end,
                               PLAY_SDK_VerifyCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetImageSizeChangeCallBack(unsigned long port, PLAY_SDK_ImageSizeChangeCallBack fn,
                                        long user);
FRAMEDECK_API int PLAY_SDK_SetFileEndCallBack(unsigned long port, PLAY_SDK_FileEndCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetDemuxCallBack(unsigned long port, PLAY_SDK_DemuxCallBack fn, long user);

/* ---- Picture files ---------------------------------------------------- */
/* Both take a planar 4:2:0 picture of size bytes (at least width x height x
 * 3 / 2) with positive, even width and height, and write path (created or
 * replaced). On failure (bad arguments, the file cannot be written) they
 * return 0 and leave no file behind; an existing file at path is untouched
 * when the arguments are refused. */

/* A 24-bit bottom-up BMP, rows padded to 4 bytes (BT.601 limited range). */
FRAMEDECK_API int PLAY_SDK_ConvertToBmpFile(char *picture, long size, long width, long height,
                              const char *path);
/* A baseline 4:2:0 JPEG of quality 100; width and height are rounded down to
 * multiples of 16 (pictures below 16 x 16 are refused). */
FRAMEDECK_API int PLAY_SDK_ConvertToJpgFile(char *picture, long size, long width, long height,
                              const char *path);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- File objects ----------------------------------------------------- */
/*
 * A file object over a POSIX descriptor, for hosts that record or snapshot
 * through the library's own file layer. C++ hosts call its methods; C hosts
 * only pass the pointer around. Free objects with the matching VMF_Free*.
 */
#ifdef __cplusplus
class CVMFFile
{
public:
    /* Opens path; an open object is closed first. mode letters: "w" write,
     * create and truncate; "a" append and create; "+" read and write; others
     * ("r", "b") read only. New files are private to the owner (0600). 1 on
     * success, 0 on failure. */
    virtual int Open(const char *path, const char *mode) = 0;
    virtual int IsOpen() = 0;
    /* 0 on success, -1 when not open or the close failed. */
    virtual int Close() = 0;
    /* -1: nothing is buffered by a plain file object. */
    virtual int Flush() = 0;
    /* Reads one line (up to size - 1 bytes, through the first line end) and
     * terminates it; the next call reads the next line. Null at the end or
     * when not open. */
    virtual char *Gets(char *buffer, int size) = 0;
    /* Writes text without its terminator; bytes written, -1 when not open. */
    virtual int Puts(const char *text) = 0;
    /* Reads nothing: -1 when not open, else 0. */
    virtual int Scanf(const char *format, ...) = 0;
    /* One read: bytes read, 0 at the end or when not open, -1 on error. */
    virtual int Read(void *buffer, unsigned size) = 0;
    /* Writes all bytes: size on success, -1 on error, 0 when not open. */
    virtual int Write(const void *data, unsigned size) = 0;
    /* The file size in bytes; 0 when not open. */
    virtual long long GetLength() = 0;
    /* 1 on success, 0 when not open or the seek failed. */
    virtual int SeekFromCurrent(long long offset) = 0;
    virtual int SeekFromBegin(long long offset) = 0;
    virtual int SeekFromEnd(long long offset) = 0;
    /* The path given to the last successful Open ("" before). */
    virtual const char *GetFilePath() = 0;
    /* The current offset; 0 when not open. */
    virtual long long GetPosition() = 0;

protected:
    ~CVMFFile() = default;
};

/* A file object with a write cache (none until SetCacheSize). */
class CVMFFileEx : public CVMFFile
{
public:
    /* Sets the cache size in bytes (0: no cache). Bytes already cached are
     * written out first. 0 on success, -1 when the cache cannot be allocated
     * or written out. Write then keeps small writes in memory; Close and
     * VMF_FreeFileEx write them out. */
    virtual int SetCacheSize(unsigned size) = 0;
    virtual unsigned GetCacheSize() = 0;

protected:
    ~CVMFFileEx() = default;
};
#else
typedef struct CVMFFile CVMFFile;
typedef struct CVMFFileEx CVMFFileEx;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A new, closed file object; null when out of memory. */
FRAMEDECK_API CVMFFile *VMF_CreateFile(void);
/* Closes (writing out any cache) and deletes the object; null is ignored. */
FRAMEDECK_API void VMF_FreeFile(CVMFFile *file);
FRAMEDECK_API CVMFFileEx *VMF_CreateFileEx(void);
FRAMEDECK_API void VMF_FreeFileEx(CVMFFileEx *file);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* WATCHDESK_FRAMEDECK_H */
