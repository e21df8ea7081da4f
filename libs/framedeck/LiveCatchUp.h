#pragma once

#include <chunksieve/ChunkSieve.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace framedeck {

// The frame rate a key frame declares, when it is 1..100; otherwise 25.
inline int UsableRate(int declared)
{
    return declared >= 1 && declared <= 100 ? declared : 25;
}

// Catching up with a real-time source whose bytes piled up (a stall, then a
// burst). Played at the stream's pace, such a backlog would keep the pane
// behind for good. So at each video frame the unit looks whether more than a
// second of the stream waits (Behind); from then on it takes the frames
// instead of having them decoded, and holds only those from the newest key
// frame on. Once what waited has been read (CaughtUp), it hands the held
// frames back: the graph decodes them without showing them and queues the
// newest picture.
//
// The graph tells the unit each event as it comes (a block given to the
// parser, a gap before the next one, each frame the parser gives out, a
// hand-back that failed) and does what the unit answers. The unit counts the
// stream's frames and bytes itself.
//
// A second of the stream is the bytes of as many frames as its key frames
// declare a second, whatever the frames' time stamps say: a device that
// declares 25 a second and sends 12 has a second of about two seconds' bytes.
//
// The read thread's: no lock, no thread, no decoder.
class CLiveCatchUp
{
public:
    // Caught up once no more than this share of a second waits.
    static constexpr int kCaughtUpShare = 10;
    // What a catch-up holds at most: the frames from the newest key frame on.
    // Past that the frames go too, and the picture waits for the next key
    // frame.
    static constexpr std::size_t kMaxHeldBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxHeldFrames = 1024;
    // What the hold keeps between catch-ups.
    static constexpr std::size_t kKeptHeldBytes = 1024 * 1024;

    // What the graph does next.
    enum class Next {
        // Nothing more.
        Nothing,
        // It decodes the frame as it would without a catch-up.
        Decode,
        // The catch-up has the frame: a video frame is held or left out, the
        // sound of the span skipped goes with it; an overlay still applies.
        CatchingUp,
        // The decoder's run is broken: pictures wait for the next key frame.
        WaitForKey,
        // The catch-up has ended: the graph takes the held frames back
        // (HandBack), decoding them in order without showing them, following
        // on from the decoder's run, and queues the newest picture; or, when
        // it cannot start, says so (Failed).
        HandBack,
        // The same, the first held frame being a key frame: the decoder
        // starts afresh there.
        HandBackFromKey,
    };

    // What the graph knows of a frame it hands over, once it has taken the
    // frame in (a key frame has started a run of the decoder).
    struct FrameState
    {
        // False for a frame the graph passes over: an overlay cut short by
        // the end of the data, intelligent data.
        bool played = true;
        // A key frame has started decoding; the frames before it are passed
        // over.
        bool decoding = false;
        // A catch-up may run now: a real-time video port, playing, whose
        // pictures go through the queue.
        bool allowed = false;
        // The decoder is in a run that a key frame started.
        bool inRun = false;
        // The decoder would be given this frame.
        bool decodable = false;
        // Bytes of the source that wait to be read; -1 when it cannot say.
        std::int64_t sourceWaiting = -1;
    };

    // A frame held, valid until the hold changes.
    struct HeldFrame
    {
        const unsigned char *payload = nullptr;
        int length = 0;
        bool key = false;
        int decoderMode = 0;
    };

    CLiveCatchUp() = default;
    CLiveCatchUp(const CLiveCatchUp &) = delete;
    CLiveCatchUp &operator=(const CLiveCatchUp &) = delete;

    // The events.

    // Forgets the stream and ends a catch-up without a picture (a start, a
    // seek, a buffer reset).
    void Reset();
    // The parser was given a block of `length` bytes.
    void Block(int length);
    // Bytes of the source were dropped before the next block: the parser
    // starts afresh, and what is held no longer makes a right picture (the
    // catch-up holds on from the next key frame).
    void Gap();
    // A frame the parser gave out, or null once what it keeps is less than a
    // frame: then, during a catch-up, the unit looks whether what waited has
    // been read (or a catch-up may no longer run) and ends it.
    Next Frame(const H264_FRAME_INFO *frame, const FrameState &state);
    // Ends a hand-back: gives each held frame in order to decode, which
    // answers whether it decoded the frame, and lets them go. Answers Nothing
    // once every frame is decoded; at the first that is not (the decoder
    // failed, or the port stopped) it gives no more and answers as Failed.
    template <class Decode>
    Next HandBack(Decode &&decode)
    {
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            if (!decode(Held(i)))
                return Failed();
        }
        Release();
        return Next::Nothing;
    }
    // The graph cannot take the held frames back (its picture buffer could
    // not be made): they go.
    Next Failed();

    // What the unit knows.

    // The stream's bytes a second: whole groups of pictures over at least
    // two seconds once two key frames are known. 0 while less than a second
    // of frames is known.
    std::int64_t BytesPerSecond() const;
    // The bytes still to be played: sourceWaiting, and those of the block
    // being parsed that no frame has been taken from yet. A block holds up to
    // 64 KiB, seconds of a stream of a few hundred kbit/s. A source that
    // cannot say (-1) counts as nothing waiting.
    std::int64_t Waiting(std::int64_t sourceWaiting) const;
    // More than a second of the stream waits (a catch-up starts).
    bool Behind(std::int64_t sourceWaiting) const;
    // What waited has been read (a catch-up ends).
    bool CaughtUp(std::int64_t sourceWaiting) const;
    bool Active() const { return m_active; }
    // Decoding the held frames in order gives a right picture.
    bool Chained() const { return m_chained; }
    std::size_t HeldCount() const { return m_held.size(); }
    HeldFrame Held(std::size_t i) const;

private:
    // Lets the held frames go.
    void Release();

    struct Entry
    {
        std::size_t offset = 0;
        int length = 0;
        bool key = false;
        int decoderMode = 0;
    };

    // A key frame: marks the frames and bytes counted before it.
    void KeyFrame();
    // Starts a catch-up. chained: the decoder is in a run started by a key
    // frame, so the frames held before the next key frame follow on from it.
    void Start(bool chained);
    // A video frame taken while catching up; decodable: the decoder would be
    // given it. A key frame starts the hold afresh.
    void Hold(const H264_FRAME_INFO &frame, bool decodable);
    // Drops what is held; chained: the frames held next follow on.
    void Drop(bool chained);

    static constexpr std::size_t kMaxMarks = 256;
    // Video frames from the first key frame on, payload bytes of every frame
    // the graph plays, and the frame rate the last key frame declared
    // (1..100).
    std::int64_t m_frames = 0;
    std::int64_t m_bytes = 0;
    int m_rate = 25;
    bool m_keySeen = false;
    // frames and bytes counted before each key frame of the last seconds.
    std::deque<std::pair<std::int64_t, std::int64_t>> m_marks;
    std::int64_t m_unparsed = 0;
    bool m_active = false;
    bool m_chained = false;
    std::vector<Entry> m_held;
    std::vector<unsigned char> m_heldBytes;
};

} // namespace framedeck
