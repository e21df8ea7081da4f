#ifndef WATCHDESK_FRAMEDECK_H
#define WATCHDESK_FRAMEDECK_H

/*
 * libFrameDeck: the play SDK. It parses, decodes and paces device streams and
 * recorded files on play ports 0..99 and hands pictures (planar 4:2:0: the Y
 * plane of width x height bytes, then U, then V, each a quarter of that) and
 * PCM sound to the host's callbacks. It draws nothing and plays no sound
 * itself.
 *
 * Conventions of every PLAY_SDK_* call:
 *  - The port comes first. Ports of 100 and above are refused (result 0, a
 *    pointer result null, a position 0.0) and record no error.
 *  - Results are 1 for success and 0 for failure unless stated. A call that
 *    finds the object it needs missing records PLAY_SDK_ERR_NOT_READY for
 *    the port (see PLAY_SDK_GetLastError); a later success does not clear it.
 *  - No call throws; every call may be made from any thread, and calls on
 *    different ports are independent.
 *  - A port's objects are made by the first call that needs them ("creates
 *    the port" below): a data source, an output stage and a player. Stop
 *    deletes the player; CloseFile and CloseStream stop the port first and
 *    then delete its data source. Settings (stream open mode, fluency,
 *    picture quality, callbacks) stay with the port number.
 *  - Typical order for a file: GetPort, callback setters, OpenFile, Play,
 *    control calls, Stop, CloseFile, FreePort. For a stream:
 *    SetStreamOpenMode, OpenStream, callback setters, Play, InputData
 *    repeatedly, Stop, CloseStream.
 *
 * Threads and callbacks:
 *  - A playing port has a read thread (reads the source, parses and decodes),
 *    a render thread (shows queued pictures at the play rate) and, for
 *    streams with sound, a sound thread. Each callback type below names the
 *    thread it runs on.
 *  - Calls "holding the port lock" are OpenFile, CloseFile, OpenStream,
 *    CloseStream, InputData, ResetSourceBuffer, Play, Stop and PlaySound;
 *    they are serialised per port. The library never waits for one of the
 *    port's threads while holding that lock.
 *  - Once Stop, CloseFile or CloseStream has returned, no callback of that
 *    port runs: the ones in progress are waited for (up to 10 s each; a
 *    callback still running then is left to finish on its own).
 *  - A callback may call Stop, CloseFile or CloseStream of its own port:
 *    the call returns without waiting for the callback that made it, and no
 *    further callback of the port follows. A callback must not call the
 *    port's other calls that hold the port lock: they may wait behind the
 *    host's own calls on that port.
 *  - Callback buffers are valid during the call only.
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
/* The play SDK's talk port. Talk sound brings no key frame: the port decodes
 * from the first frame on, and a live stream on it keeps every byte (a full
 * buffer takes no more) and never skips ahead. */
#define PLAY_SDK_TALK_PORT 99

/* Stream open modes (PLAY_SDK_SetStreamOpenMode). */
#define PLAY_SDK_STREAM_LIVE 0 /* the default: paced by how much is queued */
#define PLAY_SDK_STREAM_FILE 1 /* file-like, paced at its frame rate; as is any other mode */

/* What the decode callback gets (PLAY_SDK_SetDecCBStream). */
#define PLAY_SDK_DEC_CB_VIDEO 1
#define PLAY_SDK_DEC_CB_AUDIO 2
#define PLAY_SDK_DEC_CB_BOTH 3 /* the default */

/* Picture file types (PLAY_SDK_CatchPic). */
#define PLAY_SDK_PICTURE_JPEG 0 /* as is any type but PLAY_SDK_PICTURE_BMP */
#define PLAY_SDK_PICTURE_BMP 1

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

/* A rectangle in pixels: columns left..right - 1, rows top..bottom - 1. */
typedef struct PLAY_SDK_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} PLAY_SDK_RECT;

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

/* Decoded units. Pictures (info->type 3) come on the render thread, or on the
 * read thread for the first picture after Play, a picture shown by a seek and
 * with direct decoding: a decode callback registered before Play while the
 * decode-callback stream type is PLAY_SDK_DEC_CB_BOTH (the default) gets
 * every picture as soon as it is decoded, unpaced. Sound (info->type 100
 * or 101) comes on the sound thread for streams and on the read thread for
 * files. frames_shown counts the pictures shown so far. */
typedef void (*PLAY_SDK_DecCallBack)(long port, char *data, long size,
                                     PLAY_SDK_FRAME_INFO *info, long frames_shown);
/* A picture as it is shown: size is width x height x 3 / 2, type is 3,
 * stamp_ms the time played. Same threads as pictures above. */
typedef void (*PLAY_SDK_DisplayCallBack)(long port, char *picture, long size, long width,
                                         long height, long stamp_ms, long type, long user);
/* Never called on this platform (nothing is drawn); kept for the host's code. */
typedef void (*PLAY_SDK_DrawCallBack)(long port, void *context, long user);
/* A file's key-frame index is ready (or was given with SetRefValue); on the
 * thread that calls PLAY_SDK_OpenFile, before it returns. */
typedef void (*PLAY_SDK_FileRefCallBack)(long port, long user);
/* The stream buffer has drained to the threshold; on the read thread. */
typedef void (*PLAY_SDK_SourceBufCallBack)(long port, unsigned long bytes_waiting, long user);
/* Decoded sound at normal speed of a port that plays sound (PlaySound,
 * PlaySoundShare) or decodes directly: 16-bit (or 8-bit) PCM, mono; on the
 * sound thread (streams) or the read thread (files). */
typedef void (*PLAY_SDK_AudioCallBack)(long port, char *samples, long size, long stamp_ms,
                                       long bits, long user);
/* Never called (no verification runs); kept for the host's code. */
typedef void (*PLAY_SDK_VerifyCallBack)(long port, PLAY_SDK_FRAME_POS *pos, unsigned long value,
                                        long user);
/* The picture size changed; on the thread that delivers the picture. */
typedef void (*PLAY_SDK_ImageSizeChangeCallBack)(long port, long user);
/* A file played to its end (its last picture shown); once per end, again
 * after a seek back; on a thread of its own. */
typedef void (*PLAY_SDK_FileEndCallBack)(long port, long user);
/* Every video and audio frame the decoder takes; on the read thread. */
typedef void (*PLAY_SDK_DemuxCallBack)(long port, const PLAY_SDK_VIDEO_FRAME_INFO *frame,
                                       long user);

/* ---- Library and ports ------------------------------------------------- */

/* The library's version word, 202753 (0x31801). */
FRAMEDECK_API int64_t PLAY_SDK_GetSdkVersion(void);
/* Capability bits: 127, plus 128 with SSE, plus 256 with MMX. */
FRAMEDECK_API int PLAY_SDK_GetCaps(void);
/* The port's last error (PLAY_SDK_ERR_*); 0 for a port of 100 or above. */
FRAMEDECK_API int PLAY_SDK_GetLastError(unsigned long port);
/* Always 128. */
FRAMEDECK_API int PLAY_SDK_GetFileHeadLength(void);
/* Hands out the lowest free port of 1..99 in *port (port 0 is never handed
 * out, though every call accepts it); 0 when all 99 are taken or port is
 * null. Only marks the port taken: it creates nothing. */
FRAMEDECK_API int PLAY_SDK_GetPort(unsigned long *port);
/* Marks the port free again; destroys nothing (Stop and Close first). */
FRAMEDECK_API int PLAY_SDK_FreePort(unsigned long port);

/* ---- Port settings ---------------------------------------------------- */

/* Stores a picture quality value for the port; it is only read back. */
FRAMEDECK_API int PLAY_SDK_SetPicQuality(unsigned long port, int quality);
/* Writes the stored quality; 0 when quality is null. */
FRAMEDECK_API int PLAY_SDK_GetPictureQuality(unsigned long port, int *quality);
/* A PLAY_SDK_STREAM_* mode, kept as given. Read by Play. Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetStreamOpenMode(unsigned long port, unsigned long mode);
/* The stream open mode; PLAY_SDK_STREAM_LIVE for a port of 100 or above. */
FRAMEDECK_API int PLAY_SDK_GetStreamOpenMode(unsigned long port);
/* Live-stream smoothness level 1..7 (more queued pictures at 1); other levels
 * fail. Creates the port. */
FRAMEDECK_API int PLAY_SDK_AdjustFluency(unsigned long port, int level);
/* Pictures queued for showing, 6..50 (default 6), used from the next Play;
 * other counts fail. Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetDisplayBuf(unsigned long port, unsigned long count);
/* The picture buffer count; 0 on failure. Creates the port. */
FRAMEDECK_API int64_t PLAY_SDK_GetDisplayBuf(unsigned long port);
/* Timer type 1 for at most 16 ports at a time (ports 0..15 start in type 1,
 * the others in 2); setting 1 fails when 16 ports have it. Stored and
 * reported only. Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetTimerType(unsigned long port, unsigned long type);
FRAMEDECK_API int PLAY_SDK_GetTimerType(unsigned long port, unsigned long *type);

/* ---- Callbacks -------------------------------------------------------- */
/* Each setter stores the function (null disables the kind) and the user value,
 * which is passed back as the callback's last argument. They always succeed
 * for ports 0..99. Register callbacks before Play (the decode callback, and
 * the index-ready callback before OpenFile, decide how the port works). */

/* Stop disables the decode callback. */
FRAMEDECK_API int PLAY_SDK_SetDecCallBack(unsigned long port, PLAY_SDK_DecCallBack fn);
FRAMEDECK_API int PLAY_SDK_SetDisplayCallBack(unsigned long port, PLAY_SDK_DisplayCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_RigisterDrawFun(unsigned long port, PLAY_SDK_DrawCallBack fn, long user);
/* Only with an index-ready callback registered before OpenFile does the port
 * seek by frame and by time. */
FRAMEDECK_API int PLAY_SDK_SetFileRefCallBack(unsigned long port, PLAY_SDK_FileRefCallBack fn, long user);
/* Fires once when the bytes waiting in the stream buffer are at or below
 * threshold (a file counts as 0 waiting); re-armed by
 * PLAY_SDK_ResetSourceBufFlag or the next Play. */
FRAMEDECK_API int PLAY_SDK_SetSourceBufCallBack(unsigned long port, unsigned long threshold,
                                  PLAY_SDK_SourceBufCallBack fn, long user);
/* Re-arms the source-buffer callback, which the read thread checks at once;
 * 0 when none is registered or it has never fired. */
FRAMEDECK_API int PLAY_SDK_ResetSourceBufFlag(unsigned long port);
FRAMEDECK_API int PLAY_SDK_SetAudioCallBack(unsigned long port, PLAY_SDK_AudioCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetVerifyCallBack(unsigned long port, unsigned long begin, unsigned long end,
                               PLAY_SDK_VerifyCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetImageSizeChangeCallBack(unsigned long port, PLAY_SDK_ImageSizeChangeCallBack fn,
                                        long user);
FRAMEDECK_API int PLAY_SDK_SetFileEndCallBack(unsigned long port, PLAY_SDK_FileEndCallBack fn, long user);
FRAMEDECK_API int PLAY_SDK_SetDemuxCallBack(unsigned long port, PLAY_SDK_DemuxCallBack fn, long user);
/* Store a window message for the file end / a size change; no message is
 * ever posted on this platform (use the callbacks). Create the port. */
FRAMEDECK_API int PLAY_SDK_SetFileEndMsg(unsigned long port, void *window, unsigned int message);
FRAMEDECK_API int PLAY_SDK_SetImageSizeChangeMsg(unsigned long port, void *window, unsigned int message);

/* ---- Files ------------------------------------------------------------ */

/* Opens a recorded file (framing A "ZADO" frames, framing B 00 00 01 Fx
 * frames; 1025 bytes to 4 GiB; a path of at most 515 characters) and builds
 * its key-frame index, reading the whole file once, unless an index was
 * given with PLAY_SDK_SetRefValue. Holds the port lock; creates the port.
 * An index that cannot be built does not fail the open (seeking by frame
 * and time is then unavailable). */
FRAMEDECK_API int PLAY_SDK_OpenFile(unsigned long port, const char *path);
/* Stops the port, closes its file and deletes its data source. 0 (error 2)
 * when the port has no data source; 0 when it holds a stream (nothing is
 * changed). Holds the port lock (not while it waits for the port's threads). */
FRAMEDECK_API int PLAY_SDK_CloseFile(unsigned long port);
/* The file's length in seconds (framing B; framing A files report 0). */
FRAMEDECK_API int64_t PLAY_SDK_GetFileTime(unsigned long port);
/* Frames in the file (framing B; framing A files report 0). */
FRAMEDECK_API int64_t PLAY_SDK_GetFileTotalFrames(unsigned long port);
/* The key frame at or before value, a frame number (kind 1, at most the frame
 * count) or milliseconds from the file's start (kind 2). 0 without an index
 * (see PLAY_SDK_SetFileRefCallBack); any other kind: 1, nothing written. */
FRAMEDECK_API int PLAY_SDK_GetKeyFramePos(unsigned long port, unsigned long value, unsigned long kind,
                            PLAY_SDK_FRAME_POS *pos);
/* The key frame after it; 0 when there is none. */
FRAMEDECK_API int PLAY_SDK_GetNextKeyFramePos(unsigned long port, unsigned long value,
                                unsigned long kind, PLAY_SDK_FRAME_POS *pos);
/* The file's index as a blob (40-byte header, 40 bytes per key frame) for
 * PLAY_SDK_SetRefValue on another port: *length receives the length needed;
 * the blob is copied (1) only when buffer is given and *length was at least
 * that. */
FRAMEDECK_API int PLAY_SDK_GetRefValue(unsigned long port, unsigned char *buffer, unsigned long *length);
/* Gives the port an index blob before PLAY_SDK_OpenFile, so the open does
 * not scan the file. 0 for a blob that is malformed (its length, frames,
 * times or offsets out of order) or when the port already has an index; a
 * blob whose offsets lie beyond the file opened later is dropped and the
 * file scanned. Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetRefValue(unsigned long port, unsigned char *blob, unsigned long length);
/* Motion search over the motion data that framing B files keep after key
 * frames: SetMDRange sets the frames (from the key frame at or before begin
 * to the one after end, begin and end as in GetKeyFramePos) and the pixel
 * rectangle searched (cells of 16 x 16 pixels); SetMDThreShold the value a
 * cell must reach (below 256). */
FRAMEDECK_API int PLAY_SDK_SetMDRange(unsigned long port, const PLAY_SDK_RECT *rect,
                        unsigned long begin, unsigned long end, unsigned long kind);
FRAMEDECK_API int PLAY_SDK_SetMDThreShold(unsigned long port, unsigned long threshold);
/* The frame number of the first key frame after (direction non-zero) or
 * before start with motion in the rectangle; *value receives the cell's
 * value. 0 when none is found. Reads the file on the caller's thread. */
FRAMEDECK_API int64_t PLAY_SDK_GetMDPosition(unsigned long port, unsigned long direction,
                               unsigned long start, unsigned long *value);

/* ---- Streams ---------------------------------------------------------- */

/* A stream source with a buffer of size bytes (51,200..102,400,000); header
 * is not used. Holds the port lock; creates the port. */
FRAMEDECK_API int PLAY_SDK_OpenStream(unsigned long port, unsigned char *header,
                        unsigned long header_length, unsigned long size);
/* Stops the port and deletes its stream source. 0 (error 2) without a data
 * source; 0 when it holds a file. Holds the port lock (not while waiting). */
FRAMEDECK_API int PLAY_SDK_CloseStream(unsigned long port);
/* Appends stream bytes (either framing, cut anywhere) while the port plays;
 * 0 before Play and after Stop. A live stream on any port but
 * PLAY_SDK_TALK_PORT takes every block: one that does not fit drops the
 * oldest bytes waiting (of a block larger than the buffer, its newest bytes
 * are kept) and the port decodes on from the next key frame after them.
 * Other streams: 0 when the buffer has no room for all of them (nothing is
 * taken: try again later). Holds the port lock. */
FRAMEDECK_API int PLAY_SDK_InputData(unsigned long port, unsigned char *data, unsigned long length);
/* The same, decoding only video / only audio from now on. */
FRAMEDECK_API int PLAY_SDK_InputVideoData(unsigned long port, unsigned char *data, unsigned long length);
FRAMEDECK_API int PLAY_SDK_InputAudioData(unsigned long port, unsigned char *data, unsigned long length);
/* Drops the bytes waiting in the stream buffer and the pictures queued.
 * Holds the port lock. */
FRAMEDECK_API int PLAY_SDK_ResetSourceBuffer(unsigned long port);
/* Bytes waiting in the stream buffer (0 for a file). */
FRAMEDECK_API unsigned long PLAY_SDK_GetSourceBufferRemain(unsigned long port);
/* kind 1: a stream's waiting bytes and queued pictures dropped; kind 3: the
 * queued pictures dropped (a file counts them as played); kind 2 fails;
 * other kinds do nothing (1). */
FRAMEDECK_API int PLAY_SDK_ResetBuffer(unsigned long port, unsigned long kind);
/* kind 1 or 2: the stream buffer's size; kind 3: pictures queued; else 0. */
FRAMEDECK_API unsigned long PLAY_SDK_GetBufferValue(unsigned long port, unsigned long kind);

/* ---- Playing ---------------------------------------------------------- */

/* Starts playing the port's file or stream (window is only remembered);
 * on a playing port, returns to normal speed and leaves single steps. 0
 * (error 2) without an open file or stream. Holds the port lock. */
FRAMEDECK_API int PLAY_SDK_Play(unsigned long port, void *window);
/* Stops playing and deletes the port's player (not its source). When it
 * returns no callback of the port runs (see above). 0 (error 2) when the
 * port does not play. Holds the port lock (not while waiting). */
FRAMEDECK_API int PLAY_SDK_Stop(unsigned long port);
/* 1 pauses, 0 resumes; other values fail. */
FRAMEDECK_API int PLAY_SDK_Pause(unsigned long port, unsigned long pause);
/* One step along the speed table 1/25, 3/25, 6/25, 12/25, normal, 2x, 4x,
 * 6x, 8x; 0 at either end. Sound is heard only at normal speed. */
FRAMEDECK_API int PLAY_SDK_Fast(unsigned long port);
FRAMEDECK_API int PLAY_SDK_Slow(unsigned long port);
/* Pauses and shows the next picture (on the render thread). */
FRAMEDECK_API int PLAY_SDK_NextFrame(unsigned long port);
/* Pauses and shows the picture before the current one (files with an
 * index); 0 on the first frame. */
FRAMEDECK_API int PLAY_SDK_PrevFrame(unsigned long port);
/* Kept for the host's code: 1, no effect. */
FRAMEDECK_API int PLAY_SDK_Back(unsigned long port);
/* Seeks to a fraction 0.0..1.0 of the file: to that frame with an index
 * (1.0 the last frame), else to that byte position (decoding starts at the
 * next key frame). Seeks run on the read thread after the call returns. */
FRAMEDECK_API int PLAY_SDK_SetPlayPos(unsigned long port, float pos);
/* The position as a fraction of the file; 0.0 on failure. */
FRAMEDECK_API float PLAY_SDK_GetPlayPos(unsigned long port);
/* Seeks to a time in milliseconds from the file's start (at most its length;
 * the exact frame with an index, else only the time reported). */
FRAMEDECK_API int PLAY_SDK_SetPlayedTimeEx(unsigned long port, unsigned long ms);
FRAMEDECK_API int64_t PLAY_SDK_GetPlayedTimeEx(unsigned long port);
/* Seconds played. */
FRAMEDECK_API int64_t PLAY_SDK_GetPlayedTime(unsigned long port);
/* Pictures the port has put out since Play (to its window, or to its
 * display or decode callback), each once: a redraw adds none, nor does a
 * frame that gave no picture. A live port that catches up after a stall
 * reads the frames that piled up without showing them: of that span only the
 * newest picture is shown, and counted. */
FRAMEDECK_API int64_t PLAY_SDK_GetPlayedFrames(unsigned long port);
/* Seeks to a frame (files with an index; below the frame count): the key
 * frame before it is decoded up to it and that picture shown. */
FRAMEDECK_API int PLAY_SDK_SetCurrentFrameNum(unsigned long port, unsigned long frame);
/* The frame being shown (files with an index), else the pictures shown. */
FRAMEDECK_API int64_t PLAY_SDK_GetCurrentFrameNum(unsigned long port);
/* The time stamp (seconds since 1970) of the last key frame. */
FRAMEDECK_API int64_t PLAY_SDK_GetCurTimeStamp(unsigned long port);
/* A fixed play rate in frames per second (at most 250; 0 back to the
 * stream's rate). Sound is not decoded while it is set. */
FRAMEDECK_API int PLAY_SDK_SetPlayFPS(unsigned long port, unsigned long fps);
/* The play rate in frames per second. */
FRAMEDECK_API int64_t PLAY_SDK_GetPlayFPS(unsigned long port);
/* kind 1: six int32 year, month, day, hour, minute, second of the picture
 * played (needs 24 bytes); kind 2: the stream's frame rate in the first byte
 * of 4. *needed receives the length; the buffer is written only when long
 * enough. 1 whenever buffer and needed are given. */
FRAMEDECK_API int PLAY_SDK_QueryInfo(unsigned long port, int kind, char *buffer, int length,
                       int *needed);
/* type 0: writes every byte the port reads, unchanged, to path (created or
 * replaced); types 1..4 are accepted and write nothing; other types fail.
 * Creates the port. */
FRAMEDECK_API int PLAY_SDK_StartDataRecord(unsigned long port, const char *path, int type);
FRAMEDECK_API int PLAY_SDK_StopDataRecord(unsigned long port);

/* ---- Output ----------------------------------------------------------- */

/* Sound is decoded for one port exclusively (PlaySound; fails while ports
 * share it) or for the ports that share it (PlaySoundShare; fails while a
 * port owns it); other ports drop it. PlaySound holds the port lock and
 * creates the port. */
FRAMEDECK_API int PLAY_SDK_PlaySound(unsigned long port);
FRAMEDECK_API int PLAY_SDK_StopSound(void);
FRAMEDECK_API int PLAY_SDK_PlaySoundShare(unsigned long port);
FRAMEDECK_API int PLAY_SDK_StopSoundShare(unsigned long port);
/* Stored and read back (nothing is played here). */
FRAMEDECK_API int PLAY_SDK_SetVolume(unsigned long port, unsigned short volume);
FRAMEDECK_API unsigned short PLAY_SDK_GetVolume(unsigned long port);
/* Sound gain in per cent, -100..100, for sound not taken by a callback. */
FRAMEDECK_API int PLAY_SDK_AdjustWaveAudio(unsigned long port, long gain);
/* 1 normal, 2 quarter size; other values fail. Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetDisplayType(unsigned long port, long type);
/* The display type; -1 without an output stage. */
FRAMEDECK_API int64_t PLAY_SDK_GetDisplayType(unsigned long port);
/* What the decode callback gets, a PLAY_SDK_DEC_CB_* type; other types fail.
 * Creates the port. */
FRAMEDECK_API int PLAY_SDK_SetDecCBStream(unsigned long port, unsigned long type);
FRAMEDECK_API int PLAY_SDK_RefreshPlay(unsigned long port);
FRAMEDECK_API int PLAY_SDK_RefreshPlayEx(unsigned long port, unsigned long region);
/* The size of the pictures played (352 x 288 before the first). */
FRAMEDECK_API int PLAY_SDK_GetPictureSize(unsigned long port, long *width, long *height);
/* Colour values, stored and read back only (pictures are not altered). */
FRAMEDECK_API int PLAY_SDK_SetColor(unsigned long port, unsigned long region, int brightness,
                      int contrast, int saturation, int hue);
FRAMEDECK_API int PLAY_SDK_GetColor(unsigned long port, unsigned long region, int *brightness,
                      int *contrast, int *saturation, int *hue);

/* ---- Pictures --------------------------------------------------------- */

/* Writes the picture shown last to path, a PLAY_SDK_PICTURE_* type.
 * Before the first picture has been queued it waits (up to 3 s, on the
 * caller's thread) for the next picture shown to a display callback; 0 when
 * none comes (always without a display callback) or the file cannot be
 * written. A path of at most 2047 bytes. */
FRAMEDECK_API int PLAY_SDK_CatchPic(unsigned long port, const char *path, int type);
/* Both take a planar 4:2:0 picture of size bytes with positive width and
 * height, and write path (created or replaced). The picture is the Y plane
 * of width x height bytes, then U, then V, each of ceil(width / 2) x
 * ceil(height / 2) bytes (width x height x 3 / 2 in all for even sides). On
 * failure (bad arguments, the file cannot be written) they return 0 and
 * leave no file behind; an existing file at path is untouched when the
 * arguments are refused. */

/* A 24-bit bottom-up BMP, rows padded to 4 bytes (BT.601 limited range);
 * any positive sides. */
FRAMEDECK_API int PLAY_SDK_ConvertToBmpFile(char *picture, long size, long width, long height,
                              const char *path);
/* A baseline 4:2:0 JPEG of quality 100; even sides only, rounded down to
 * multiples of 16 (pictures below 16 x 16 are refused). */
FRAMEDECK_API int PLAY_SDK_ConvertToJpgFile(char *picture, long size, long width, long height,
                              const char *path);

/* ---- Kept for the host's code: no effect on playing ------------------- */

FRAMEDECK_API int PLAY_SDK_SetOverlayMode(unsigned long port, int overlay, unsigned long color_key); /* 1 */
FRAMEDECK_API int PLAY_SDK_GetOverlayMode(unsigned long port);    /* 0 */
FRAMEDECK_API unsigned long PLAY_SDK_GetColorKey(unsigned long port); /* 0 */
FRAMEDECK_API int PLAY_SDK_InitDDrawDevice(void);                 /* 1 */
FRAMEDECK_API int PLAY_SDK_ReleaseDDrawDevice(void);              /* 1 */
FRAMEDECK_API int PLAY_SDK_GetDDrawDeviceTotalNums(void);         /* 0 */
FRAMEDECK_API int PLAY_SDK_SetDisplayRegion(unsigned long port, unsigned long region,
                              PLAY_SDK_RECT *rect, void *window, int enable); /* 0 */
FRAMEDECK_API int PLAY_SDK_StartAudioCapture(void);               /* 1 */
FRAMEDECK_API int PLAY_SDK_StopAudioCapture(void);                /* 1 */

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
     * ("r", "b") read only, and only a regular file: a folder, a FIFO, a
     * device or a socket is refused without waiting on it. New files are
     * private to the owner (0600). 1 on success, 0 on failure. */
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

/* ---- Picture helpers ---------------------------------------------------- */

/* Encodes a planar 4:2:0 picture (width x height x 3 / 2 bytes, positive even
 * sides) as a baseline JPEG of quality 100 into output, which holds
 * outputSize bytes. Width and height are rounded down to multiples of 16;
 * pictures below 16 x 16 are refused. The number of bytes written; 0 on
 * failure, an output buffer too small for the image included. Any thread. */
FRAMEDECK_API int PicJpeg_Enc(unsigned char *output, int outputSize, const unsigned char *picture,
                              int width, int height);

/* The terms of the BMP writer's colour conversion (BT.601 limited range, 13-bit
 * fixed point), indexed by the sample value: RGB_Y_tab[y] = 9535 (y - 16),
 * B_U_tab[u] = 16531 (u - 128), G_U_tab[u] = 3203 (u - 128),
 * G_V_tab[v] = 6660 (v - 128), R_V_tab[v] = 13074 (v - 128). Then
 * R = (Y + R_V) >> 13, G = (Y - G_U - G_V) >> 13, B = (Y + B_U) >> 13, each
 * clamped to 0..255. Constant. */
FRAMEDECK_API extern const int32_t RGB_Y_tab[256];
FRAMEDECK_API extern const int32_t B_U_tab[256];
FRAMEDECK_API extern const int32_t G_U_tab[256];
FRAMEDECK_API extern const int32_t G_V_tab[256];
FRAMEDECK_API extern const int32_t R_V_tab[256];

/* The library also exports g_PlayManage, its one port registry, made when the
 * library is loaded. Its type is internal: a host reaches the ports through
 * the PLAY_SDK_* calls only. */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* WATCHDESK_FRAMEDECK_H */
