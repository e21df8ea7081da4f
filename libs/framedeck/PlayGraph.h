#pragma once

#include "AudioDecoder.h"
#include "H264VideoRender.h"
#include "KQDecoder.h"
#include "LiveCatchUp.h"

#include <chunksieve/ChunkSieve.h>

#include <atomic>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

// Where a port's data comes from: it decides how pictures and sound are
// paced.
enum class SourceMode : int {
    kFile = 0,
    // A stream whose stream open mode is not the real-time one (playback).
    kFileLikeStream = 1,
    // A stream in the real-time open mode (live video, talk).
    kRealTimeStream = 2,
};

// What the player hands the graph when playing starts.
struct DecodeOption
{
    long port = 0;
    int bufferCount = 6;    // pictures the queue holds
    SourceMode sourceMode = SourceMode::kFile;
    bool direct = false;    // every picture to the sink at once, no queue
    void *window = nullptr;
};

// Where decoded units go (the player's decode hook).
class IGraphSink
{
public:
    // type kDecodedPicture: a planar 4:2:0 picture of a x b pixels (null
    // data: an empty picture, which only counts); type kDecodedSound: sound
    // of a bits per sample at b samples per second.
    virtual int OnDecoded(long port, unsigned char *data, int length, int type, int a, int b) = 0;
    // A frame the graph is about to decode (the demux callback).
    virtual void OnDemux(const H264_FRAME_INFO &frame) = 0;
    // Bytes of the source that wait to be read; -1 when the source cannot
    // say.
    virtual std::int64_t SourceWaiting() { return -1; }

protected:
    ~IGraphSink() = default;
};

// Sub types of an auxiliary frame (CHUNK_SIEVE_FRAME_AUX): the two text
// overlays and intelligent data.
constexpr int kAuxFirstOverlay = 1;
constexpr int kAuxSecondOverlay = 2;
constexpr int kAuxIntelligentData = 6;

// Encode types of a frame: H.264 video, video no decoder takes, and above
// kEncodeLastVideo an audio encode type. The others keep the active decoder.
constexpr int kEncodeH264 = 2;
constexpr int kEncodeNoDecoder = 3;
constexpr int kEncodeLastVideo = 6;
// The decoder mode of a video frame that goes to the H.264 decoder.
constexpr int kDecoderModeH264 = 2;

// The integrity callback: kind 1 intelligent data (buffer holds the frame's
// payload), kind 2 a frame whose integrity tag does not match (buffer holds
// the play time in milliseconds, 32-bit).
using IntegrityCallback = void (*)(char *buffer, unsigned long reserved, unsigned long length,
                                   unsigned long size, int kind, void *user);

// A port's pipeline from bytes to pictures and sound: the frame parser, the
// integrity check, the decoders, the overlays and the renderer's queues.
// parseData and GetLocateFrameData run on the port's read thread; the
// control operations on any thread.
class CPlayGraph
{
public:
    static constexpr int kMaxOverlayBytes = 2048;
    // Video frames whose parsed bytes are kept for the position of a file.
    static constexpr std::size_t kMaxFrameBytes = 4096;
    static constexpr int kMaxSide = 8192;
    static constexpr int kSoundBufferBytes = 16384;
    static constexpr int kMaxAudioPayload = 4096;

    CPlayGraph();
    virtual ~CPlayGraph();
    CPlayGraph(const CPlayGraph &) = delete;
    CPlayGraph &operator=(const CPlayGraph &) = delete;

    // Resets the graph for a start. 0; -1 when the H.264 decoder cannot be
    // loaded (video is then skipped, sound still plays).
    int init(const DecodeOption &option, std::weak_ptr<IGraphSink> sink);
    int start();
    int pause();
    // Pauses and shows one more picture; -1 with direct decoding.
    int stepGo();
    int stop();
    int RealStop();
    // 0 seek, 1 empty the picture queue, 2 stop consuming (the parse loop
    // ends at once), 3 buffer reset. Kinds 0 and 3 only on the read thread.
    int reset(int kind);
    // value frames shown per 25 of the stream (the speed table's value).
    int changeRate(int value);
    // A fixed play rate, 0 for the stream's: 0, or -1 above 250.
    int FixRate(int fps);
    // Pictures queued; -1 with direct decoding.
    int GetImgCount();
    // A queued picture is still on its way to the host: queued, or being
    // shown.
    bool PicturesPending();
    void SetIfFrameUsed(int value);
    // Copies the picture shown last; false when there is none.
    bool GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height);
    // The picture decoded while locating (overlays painted), valid until the
    // next decode; null with 0 x 0 when none was decoded since the seek.
    unsigned char *GetLocateFrameData(int &width, int &height);

    std::int64_t GetCurTimeEx();
    std::int64_t GetCurTimeStamp() { return m_curStamp; }
    int getFileRate() { return m_fileRate; }
    int getRate();
    // year, month, day, hour, minute, second of the frame being played.
    void GetTimeStr(std::int32_t out[6]);
    void SetDecVideo(int on) { m_decVideo = on != 0; }
    void SetDecAudio(int on) { m_decAudio = on != 0; }
    void SetWaterMarkCallback(IntegrityCallback fn, void *user);

    // Parses a block of source data and decodes the whole frames in it.
    int parseData(const unsigned char *data, int length);
    // Bytes of the source were dropped before the next block: the parser
    // starts afresh there and pictures wait for the next key frame. The
    // pictures queued came before the gap and stay. On the read thread.
    void BytesDropped();
    // The data has ended (a file's end): decodes what the parser still holds,
    // a last picture cut short by the end included.
    void parseEnd();
    // Video frames parsed from the first key frame on, and the payload bytes
    // of every frame parsed, since construction.
    std::int64_t VideoFramesParsed() const { return m_videoFramesParsed.load(); }
    std::int64_t BytesParsed() const { return m_bytesParsed.load(); }
    // The payload bytes parsed up to the end of the video frame numbered
    // `frame` (VideoFramesParsed just after it); false when it is no longer
    // or not yet known. Forgets the frames before it.
    bool VideoFrameBytes(std::int64_t frame, std::int64_t *bytes);

    // Paints the enabled text overlays into the Y plane, clipped to it.
    void Deinterlace(unsigned char *y, int width, int height);
    // Takes an overlay record (auxiliary frame of an overlay sub type).
    void SetOverlay(const H264_FRAME_INFO &frame);

private:
    class Renderer : public H264VideoRender
    {
    public:
        explicit Renderer(CPlayGraph &graph) : m_graph(graph) {}

    protected:
        int Deliver(unsigned char *data, int length, int type, int a, int b) override
        {
            return m_graph.Deliver(data, length, type, a, b);
        }

    private:
        CPlayGraph &m_graph;
    };

    struct TextOverlay
    {
        bool enabled = false;
        int count = 0;
        int column = 0;
        int row = 0;
        int bytes = 0;
        unsigned char glyphs[kMaxOverlayBytes];
    };

    struct KeyTime
    {
        std::int32_t date[6] = {0, 0, 0, 0, 0, 0};
        std::int64_t stamp = 0;
        int rate = 25;
        int width = 0;
        int height = 0;
    };

    int Deliver(unsigned char *data, int length, int type, int a, int b);
    void Demux(const H264_FRAME_INFO &frame);
    void CheckIntegrity(const H264_FRAME_INFO &frame);
    void OnKeyFrame(const H264_FRAME_INFO &frame);
    // Takes the parser's frames out and decodes them; atEnd: no more data comes.
    void TakeFrames(bool atEnd);
    void decode(const H264_FRAME_INFO &frame);
    void DecodeVideo(const H264_FRAME_INFO &frame);
    void DecodeAudio(const H264_FRAME_INFO &frame);
    void LocateVideo(const H264_FRAME_INFO &frame);
    void Pace(bool key);
    // A free slot of the picture queue; false when the queue was unlocked (a
    // stop or a seek) while waiting for one.
    bool WaitForSlot(FifoBuffer::WriteChunk &chunk);
    // Queues a picture decoded into its slot.
    void Queue(FifoBuffer::WriteChunk &chunk, int width, int height, int bytes);
    bool EnsurePictureBuffer();
    void ResetDecoding(bool keepParser);

    // The H.264 decoder is given this frame.
    bool ToH264(const H264_FRAME_INFO &frame) const;
    // A live catch-up (see CLiveCatchUp) may run: a real-time video port,
    // playing, whose pictures go through the queue.
    bool CatchUpAllowed(long port) const;
    // Bytes of the source that wait to be read; -1 when it cannot say.
    std::int64_t SourceWaiting();
    // Hands the catch-up a frame (null: the parser keeps less than a frame),
    // with what the graph knows of it, and does what it answers. played:
    // false for a frame the graph passes over.
    void Take(const H264_FRAME_INFO *frame, long port, bool played);
    void Follow(CLiveCatchUp::Next next, const H264_FRAME_INFO *frame);
    // Decodes the held frames of a catch-up that ended; fromKey: the first
    // is a key frame, where the decoder starts afresh.
    void HandBack(bool fromKey);
    void QueueCaughtUp();

    Renderer m_render{*this};
    KQDecoder m_h264;
    AudioDecoder m_audio;
    bool m_h264Ready = false;
    // The decoder frames go to: the H.264 one, the sound one, or none.
    IDecode *m_activeDecoder = nullptr;
    int m_encodeType = 2;
    void *m_parser = nullptr;

    std::mutex m_sinkMutex;
    std::weak_ptr<IGraphSink> m_sink;
    std::atomic<long> m_port{0};
    std::atomic<SourceMode> m_sourceMode{SourceMode::kFile};
    std::atomic<bool> m_direct{false};

    std::atomic<int> m_width{352};
    std::atomic<int> m_height{288};
    std::vector<unsigned char> m_picture;
    bool m_located = false;

    std::atomic<bool> m_running{true};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stepping{false};
    std::atomic<bool> m_frameUsed{true};
    std::atomic<bool> m_haveKey{false};
    std::atomic<bool> m_firstKeySeen{false};
    std::atomic<std::int64_t> m_videoFramesParsed{0};
    std::atomic<std::int64_t> m_bytesParsed{0};
    std::mutex m_frameBytesMutex;
    std::deque<std::pair<std::int64_t, std::int64_t>> m_frameBytes; // frame, bytes
    std::atomic<bool> m_firstDelivered{false};
    std::atomic<bool> m_decodingStarted{false};
    std::atomic<bool> m_decVideo{true};
    std::atomic<bool> m_decAudio{false};

    std::atomic<int> m_fileRate{25};
    std::atomic<int> m_speed{25};
    std::atomic<int> m_fixedRate{0};
    std::atomic<std::int64_t> m_firstStamp{0};
    std::atomic<std::int64_t> m_curStamp{0};
    std::atomic<std::int64_t> m_sinceKey{0};
    std::atomic<int> m_streamType{0};
    std::mutex m_timeMutex;
    KeyTime m_keyTime;

    TextOverlay m_overlays[2];

    std::mutex m_integrityMutex;
    IntegrityCallback m_integrityFn = nullptr;
    void *m_integrityUser = nullptr;
    unsigned char m_integrityTime[4] = {0, 0, 0, 0};

    std::vector<unsigned char> m_sound;
    int m_soundCounter = 0;

    // The read thread's; init resets it before it starts.
    CLiveCatchUp m_catchUp;
};

// The pool of idle graphs (each holds a decoder, a parser and two queues).
// A graph goes back to the pool when its last holder lets go of it; pooled
// graphs are deleted when the library unloads.
class GraphFactory
{
public:
    static GraphFactory &Instance();
    // A graph from the pool, or a new one; null when out of memory.
    std::shared_ptr<CPlayGraph> getObject();

private:
    GraphFactory() = default;
    ~GraphFactory();
    void returnObject(CPlayGraph *graph);

    std::mutex m_mutex;
    std::vector<CPlayGraph *> m_idle;
};

} // namespace framedeck
