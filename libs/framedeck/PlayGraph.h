#pragma once

#include "AudioDecoder.h"
#include "H264VideoRender.h"
#include "KQDecoder.h"

#include <chunksieve/ChunkSieve.h>

#include <atomic>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

// What the player hands the graph when playing starts.
struct DecodeOption
{
    long port = 0;
    int bufferCount = 6;    // pictures the queue holds
    int sourceMode = 0;     // 0 file, 1 file-like stream, 2 real-time stream
    bool direct = false;    // every picture to the sink at once, no queue
    void *window = nullptr;
};

// Where decoded units go (the player's decode hook).
class IGraphSink
{
public:
    // type 1: a planar 4:2:0 picture of a x b pixels (null data: an empty
    // picture, which only counts); type 2: sound of a bits per sample at b
    // samples per second.
    virtual int OnDecoded(long port, unsigned char *data, int length, int type, int a, int b) = 0;
    // A frame the graph is about to decode (the demux callback).
    virtual void OnDemux(const H264_FRAME_INFO &frame) = 0;
    // Bytes of the source that wait to be read; -1 when the source cannot
    // say.
    virtual std::int64_t SourceWaiting() { return -1; }

protected:
    ~IGraphSink() = default;
};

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
    // Takes an overlay record (auxiliary frame of sub type 1 or 2).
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

    // Catching up with a real-time source whose bytes piled up (a stall, then
    // a burst): see TakeFrames.
    struct HeldFrame
    {
        std::size_t offset = 0;
        int length = 0;
        bool key = false;
        int decoderMode = 0;
    };
    // The stream's bytes per second, from the frames parsed: whole groups of
    // pictures over at least two seconds once two key frames are known.
    class StreamRate
    {
    public:
        void Reset() { m_marks.clear(); }
        // frames and bytes parsed just before a key frame.
        void KeyFrame(std::int64_t frames, std::int64_t bytes, int rate);
        // 0 while less than a second of frames is known.
        std::int64_t BytesPerSecond(std::int64_t frames, std::int64_t bytes, int rate) const;

    private:
        static constexpr std::size_t kMaxMarks = 256;
        std::deque<std::pair<std::int64_t, std::int64_t>> m_marks; // frames, bytes
    };
    bool CatchUpAllowed(long port) const;
    std::int64_t Waiting();
    static std::int64_t FrameBytes(const H264_FRAME_INFO &frame);
    void CatchUp(const H264_FRAME_INFO &frame);
    void HoldVideo(const H264_FRAME_INFO &frame);
    void DropHeld(bool keepChain);
    void EndCatchUp();
    void QueueCaughtUp();

    Renderer m_render{*this};
    KQDecoder m_h264;
    AudioDecoder m_audio;
    bool m_h264Ready = false;
    IDecode *m_active = nullptr;
    int m_encodeType = 2;
    void *m_parser = nullptr;

    std::mutex m_sinkMutex;
    std::weak_ptr<IGraphSink> m_sink;
    std::atomic<long> m_port{0};
    std::atomic<int> m_sourceMode{0};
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

    // The read thread's; init resets them before it starts.
    std::int64_t m_unparsed = 0;
    StreamRate m_streamRate;
    bool m_catchingUp = false;
    // The held frames follow on from the pictures decoded before, or from a
    // key frame: decoding them gives a right picture.
    bool m_heldChain = false;
    std::vector<HeldFrame> m_heldFrames;
    std::vector<unsigned char> m_heldBytes;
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
