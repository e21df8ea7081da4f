/*
 * libPlayApiDeck: the play plug-in over libFrameDeck. The application loads it
 * by the path its plug-in catalogue gives and binds every PlayApi_* function
 * by name; each maps onto the play SDK's PLAY_SDK_* calls (FrameDeck.h).
 *
 * Conventions of every PlayApi_* call:
 *  - The port comes first: 0..99 are the play SDK's ports of the same number,
 *    and PLAYAPI_TALK_PORT plays on PLAYAPI_SDK_TALK_PORT. Other ports fail.
 *  - Functions named "success" below return 1 on success and 0 on failure;
 *    callers need only the low byte. Functions returning a number return 0
 *    (0.0) on failure. No call throws; every call may be made from any
 *    thread, and calls on different ports are independent.
 *  - Once PlayApi_StopPlay, PlayApi_CloseStream or PlayApi_CloseFile of a port
 *    has returned, no callback of that port runs. A callback may stop or
 *    close its own port (the call returns without waiting for the callback
 *    that made it) and open the port again.
 *  - Callbacks get the application's port number (PLAYAPI_TALK_PORT for its
 *    talk port) and the user value given with them. Buffers handed to a
 *    callback are valid during the call only.
 *
 * Sound: the play SDK hands decoded sound of the port that plays sound to the
 * plug-in, which plays it as 8,000 Hz mono 16-bit PCM on the machine's
 * default audio output through Qt Multimedia, scaled by the port's volume,
 * at normal speed only. Sound plays only in a process with a Qt application
 * object. Without an audio device nothing is heard and no call fails for it.
 */
#ifndef WATCHDESK_PLAYAPI_H
#define WATCHDESK_PLAYAPI_H

#if defined(__GNUC__)
#define PLAYAPI_API __attribute__((visibility("default")))
#else
#define PLAYAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The play SDK's talk port, under its own number: the only port that decodes
 * a stream of sound alone. */
#define PLAYAPI_SDK_TALK_PORT 99
/* The application's talk port, which plays on PLAYAPI_SDK_TALK_PORT: while
 * one of the two has a stream or file open, every call on the other fails. */
#define PLAYAPI_TALK_PORT 100

/* Stream open modes (PlayApi_OpenStreamEx, PlayApi_SetStreamOpenMode). */
#define PLAYAPI_STREAM_LIVE 0     /* paced by what is queued */
#define PLAYAPI_STREAM_PLAYBACK 1 /* paced at its frame rate; as is any other mode */

/* Picture file types (PlayApi_CatchPic). */
#define PLAYAPI_PICTURE_JPEG 0
#define PLAYAPI_PICTURE_BMP 1 /* as is any type but PLAYAPI_PICTURE_JPEG */

/* A decoded picture: planar YV12, the Y plane of width x height bytes (rows
 * of exactly width bytes), then the V plane and the U plane of
 * (width / 2) x (height / 2) bytes each; size is width x height x 3 / 2.
 * stamp_ms is the time played, type is 3. Runs on the play SDK's render
 * thread (its read thread for the first picture after a start, a seek or a
 * step). */
typedef void (*PLAYAPI_DisplayCallBack)(long port, char *picture, long size, long width, long height,
                                        long stamp_ms, long type, long user);
/* A file's key-frame index is ready; on the thread that opens the file,
 * before the open returns. */
typedef void (*PLAYAPI_FileIndexCallBack)(unsigned long port, unsigned long user);
typedef void (*PLAYAPI_FileRefCallBack)(long port, long user);
/* A file has played to its end (its last picture shown); once per end, on a
 * thread of its own. */
typedef void (*PLAYAPI_FileEndCallBack)(unsigned long port, unsigned long user);
/* A stream needs a decode password: never called (the play SDK decodes no
 * protected streams). */
typedef void (*PLAYAPI_NeedPasswordCallBack)(long port, long code, void *user);
/* Captured sound: never called (the plug-in captures nothing). */
typedef void (*PLAYAPI_AudioRecordCallBack)(char *buffer, long length, long user);

/* ---- Streams ---------------------------------------------------------- */

/* Opens a stream on the port in a PLAYAPI_STREAM_* mode. The display
 * callback (may be null) receives every picture with user as its last
 * argument. The stream buffer is the plug-in's choice: buffer_size, but at
 * most 1 MiB for a live stream and 4 MiB for a playback stream, and at least
 * 51,200 bytes. reserved is not used. Success; fails when the port
 * already has a stream or file open. */
PLAYAPI_API int PlayApi_OpenStreamEx(long port, unsigned long buffer_size, unsigned long mode,
                                     PLAYAPI_DisplayCallBack display, int reserved, long user);
/* Opens a stream with the display callback of PlayApi_SetDisplayCallBack,
 * if any (the talk port has none): header is not used; the buffer is
 * buffer_size, bounded as above by the port's stream open mode. Success. */
PLAYAPI_API int PlayApi_OpenStream(long port, unsigned char *header, unsigned long header_length,
                                   unsigned long buffer_size);
/* A PLAYAPI_STREAM_* mode; read when playing starts. */
PLAYAPI_API int PlayApi_SetStreamOpenMode(long port, unsigned long mode);
/* Pictures queued for showing, 6..50. Success. */
PLAYAPI_API int PlayApi_SetDisplayBuf(long port, unsigned long count);
/* Appends stream bytes (either device framing, cut anywhere) while the port
 * plays; type is not used. Fails before PlayApi_StartPlay and after
 * PlayApi_StopPlay. A live stream on any port but the two talk ports takes
 * every call: what does not fit drops the oldest bytes waiting, and the
 * pictures go on from the next key frame after them. Any other stream fails
 * when its buffer has no room for all of them (nothing is taken). While the
 * port records, the bytes taken go to the recording too. Called on the
 * stream's thread. */
PLAYAPI_API int PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long type);
/* Stops the port and closes its stream; ends a recording of the port.
 * Success; fails when the port holds a file. */
PLAYAPI_API int PlayApi_CloseStream(long port);
/* Drops the bytes waiting in the stream buffer and the pictures queued. */
PLAYAPI_API int PlayApi_ResetSourceBuffer(long port);
/* Bytes waiting in the stream buffer. */
PLAYAPI_API unsigned long PlayApi_GetSourceBufferRemain(long port);
/* kind 1: a stream's waiting bytes and queued pictures dropped; kind 3: the
 * queued pictures dropped. Success. */
PLAYAPI_API int PlayApi_ResetBuffer(long port, unsigned long kind);
/* kind 1 or 2: the stream buffer's size; kind 3: pictures queued. */
PLAYAPI_API unsigned long PlayApi_GetBufferValue(long port, unsigned long kind);

/* ---- Files ------------------------------------------------------------ */

/* Opens a recorded file (either device framing) and builds its key-frame
 * index before it returns, calling index_done (may be null) with the port and
 * user. The display callback (may be null) receives every picture with user
 * as its last argument. Success; fails for a file the play SDK does not take
 * and when the port already has a stream or file open. */
PLAYAPI_API int PlayApi_OpenFileEx(long port, char *path, PLAYAPI_FileIndexCallBack index_done,
                                   PLAYAPI_DisplayCallBack display, void *user);
/* The same with the callbacks set by PlayApi_SetFileRefCallBack and
 * PlayApi_SetDisplayCallBack. */
PLAYAPI_API int PlayApi_OpenFile(long port, char *path);
/* Stops the port and closes its file. Success; fails when the port holds a
 * stream. */
PLAYAPI_API int PlayApi_CloseFile(long port);
/* Registers the file-end callback (null: none) for the file open now; the
 * close of the file forgets it. Success. */
PLAYAPI_API int PlayApi_SetFileEndCallBack(long port, PLAYAPI_FileEndCallBack fn, long user);
/* Registers the index-ready callback for PlayApi_OpenFile, until the port's
 * file is closed. Success. */
PLAYAPI_API int PlayApi_SetFileRefCallBack(long port, PLAYAPI_FileRefCallBack fn, long user);

/* ---- Playing ---------------------------------------------------------- */

/* Starts playing the port's stream or file; window is not used (the plug-in
 * draws nothing, pictures go to the display callback). On a playing port,
 * returns to normal speed and leaves single steps. Success. */
PLAYAPI_API int PlayApi_StartPlay(long port, void *window);
/* Stops playing and silences the port; no callback of the port runs once it
 * has returned. Success; fails when the port does not play. */
PLAYAPI_API int PlayApi_StopPlay(long port);
/* 1 pauses, 0 resumes (any non-zero value pauses), also after single steps,
 * at the speed set before them. Success. */
PLAYAPI_API int PlayApi_PlayPause(long port, int pause);
/* One step along the speed table 1/25, 3/25, 6/25, 12/25, normal, 2x, 4x,
 * 6x, 8x; fails at either end. */
PLAYAPI_API int PlayApi_PlayFast(long port);
PLAYAPI_API int PlayApi_PlaySlow(long port);
/* Pauses and shows the next picture. Success. */
PLAYAPI_API int PlayApi_PlayOneByOneForhead(long port);
/* Pauses and shows the picture before the current one: files whose index
 * counts frames (start-code framing); fails on the first frame. */
PLAYAPI_API int PlayApi_PlayOneByOneBack(long port);
/* Seeks to a fraction 0.0..1.0 of the file (1.0: the last frame); the
 * picture follows on the read thread. Success. */
PLAYAPI_API int PlayApi_SetPlayPos(long port, float pos);
/* The position as a fraction of the file; 0.0 on failure. */
PLAYAPI_API float PlayApi_GetPlayPos(long port);
/* kind 1: six ints year, month, day, hour, minute, second of the picture
 * played (needs 24 bytes); kind 2: the frame rate in the first byte of 4.
 * *returned receives the length needed; the buffer is written only when
 * long enough. Success whenever buffer and returned are given and the port
 * plays. */
PLAYAPI_API int PlayApi_QueryInfo(long port, int kind, char *buffer, int size, int *returned);
/* Shows the current picture again. Success. */
PLAYAPI_API int PlayApi_RefreshPlay(long port);
/* Not supported (no stream in the SVAC codec is decoded): always 0. */
PLAYAPI_API int PlayApi_SetParam(long port, long kind, void *data);
/* Registers the display callback for PlayApi_OpenFile and PlayApi_OpenStream,
 * until the port's file or stream is closed. Success. */
PLAYAPI_API int PlayApi_SetDisplayCallBack(long port, PLAYAPI_DisplayCallBack fn, long user);
/* Registers the decode-password callback, which is never called. Success. */
PLAYAPI_API int PlayApi_SetNeedDecodePasswordCallbackFun(long port, PLAYAPI_NeedPasswordCallBack fn,
                                                         void *user);
/* Nothing to initialise (nothing is drawn): 1. */
PLAYAPI_API int PlayApi_InitDDraw(void *window);

/* ---- Sound ------------------------------------------------------------ */

/* The port takes the sound exclusively: every other port of the plug-in
 * falls silent. Success. */
PLAYAPI_API int PlayApi_PlaySound(long port);
/* Silences the port, also when it owns the sound. Success. */
PLAYAPI_API int PlayApi_StopSoundShare(long port);
/* Silences every port and ends the plug-in's sound thread (at most 5 s for
 * an audio output that does not let go; the next PlaySound starts it again).
 * The application calls it before unloading the plug-in. Success. */
PLAYAPI_API int PlayApi_StopSound(void);
/* The port's volume, 0..65535 (larger values count as 65535, negative ones
 * as 0); sound is scaled by volume / 65535. It stays with the port number;
 * 65535 at first. Success. */
PLAYAPI_API int PlayApi_SetVolume(long port, long volume);
/* The port's volume, 0..65535. */
PLAYAPI_API unsigned long PlayApi_GetVolume(long port);
/* Not supported (the application captures sound itself): always 0. */
PLAYAPI_API int PlayApi_OpenAudioRecord(PLAYAPI_AudioRecordCallBack fn, long bits, long rate, long length,
                                        long reserved, long user);
/* Nothing is captured, so nothing to close: 1. */
PLAYAPI_API int PlayApi_CloseAudioRecord(void);

/* ---- Pictures, colour and recording ----------------------------------- */

/* Writes the picture shown last to path, a PLAYAPI_PICTURE_* type. Before
 * the first picture it waits (up to 3 s, on the caller's thread) for the
 * next one. Success. */
PLAYAPI_API int PlayApi_CatchPic(long port, char *path, int type);
/* Colour values, stored and read back (pictures are not altered); region is
 * passed on. The outputs of PlayApi_GetColor must all be given. Success. */
PLAYAPI_API int PlayApi_SetColor(long port, unsigned long region, int brightness, int contrast,
                                 int saturation, int hue);
PLAYAPI_API int PlayApi_GetColor(long port, unsigned long region, long *brightness, long *contrast,
                                 long *saturation, long *hue);
/* Records the port's stream to path (created or replaced) from its next key
 * frame on, as a file the play SDK opens and indexes: a stream in "ZADO"
 * frames gets the "JFAV" file head those files begin with, a stream in
 * start-code frames is written as it comes. A port playing a file records
 * the part of the file between the places shown at the start and at the
 * end of the recording (from the key frame at or before the start), in the
 * same form, written when the recording ends. Every
 * format, 1 (AVI) too, records this way, as the devices' AVI downloads are
 * the stream under that name. Fails for a port without an open stream or
 * file and when path cannot be created. A recording already running is
 * ended first. */
PLAYAPI_API int PlayApi_StartDataRecord(long port, char *path, int format);
/* Ends the recording. Success; fails when none runs or a write failed (the
 * file then holds what was written before). */
PLAYAPI_API int PlayApi_StopDataRecord(long port);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* WATCHDESK_PLAYAPI_H */
