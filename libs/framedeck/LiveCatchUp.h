#pragma once

#include <chunksieve/ChunkSieve.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace framedeck {

// Catching up with a real-time source whose bytes piled up (a stall, then a
// burst). Played at the stream's pace, such a backlog would keep the pane
// behind for good. So the graph asks at each video frame whether more than a
// second of the stream waits (Behind); from then on it hands the frames here
// instead of decoding them, and only those from the newest key frame on are
// held. Once what waited has been read (CaughtUp), the graph decodes the held
// frames without showing them and queues the newest picture.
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

    // What the graph has parsed: video frames from the first key frame on,
    // payload bytes of every frame, and the frame rate the last key frame
    // declared (1..100).
    struct Parsed
    {
        std::int64_t frames = 0;
        std::int64_t bytes = 0;
        int rate = 25;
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

    // Forgets the stream and ends a catch-up without a picture (a start, a
    // seek, a buffer reset).
    void Reset();

    // The parser was given a block of `length` bytes.
    void BlockGiven(int length) { m_unparsed = length > 0 ? length : 0; }
    // A frame the parser gave out: its bytes no longer wait in the block.
    // Null: what the parser keeps is less than a frame.
    void FrameTaken(const H264_FRAME_INFO *frame);
    // A key frame was parsed; `before` counts what came before it, at the
    // rate it declares.
    void KeyFrame(const Parsed &before);

    // The stream's bytes a second: whole groups of pictures over at least
    // two seconds once two key frames are known. 0 while less than a second
    // of frames is known.
    std::int64_t BytesPerSecond(const Parsed &parsed) const;
    // The bytes still to be played: sourceWaiting, and those of the block
    // being parsed that no frame has been taken from yet. A block holds up to
    // 64 KiB, seconds of a stream of a few hundred kbit/s. A source that
    // cannot say (-1) counts as nothing waiting.
    std::int64_t Waiting(std::int64_t sourceWaiting) const;

    // Start? More than a second of the stream waits.
    bool Behind(const Parsed &parsed, std::int64_t sourceWaiting) const;
    // End? What waited has been read.
    bool CaughtUp(const Parsed &parsed, std::int64_t sourceWaiting) const;

    bool Active() const { return m_active; }
    // Starts a catch-up. chained: the decoder is in a run started by a key
    // frame, so the frames held before the next key frame follow on from it.
    void Start(bool chained);
    // A video frame parsed while catching up; decodable: the decoder would be
    // given it. A key frame starts the hold afresh.
    void Hold(const H264_FRAME_INFO &frame, bool decodable);
    // A frame was lost: what is held no longer makes a right picture.
    void Break();
    // Ends the catch-up; the held frames stay until Release.
    void End() { m_active = false; }
    // Decoding the held frames in order gives a right picture.
    bool Chained() const { return m_chained; }
    std::size_t HeldCount() const { return m_held.size(); }
    HeldFrame Held(std::size_t i) const;
    // Lets the held frames go.
    void Release();

private:
    struct Entry
    {
        std::size_t offset = 0;
        int length = 0;
        bool key = false;
        int decoderMode = 0;
    };

    // Drops what is held; chained: the frames held next follow on.
    void Drop(bool chained);

    static constexpr std::size_t kMaxMarks = 256;
    // frames and bytes parsed before each key frame of the last seconds.
    std::deque<std::pair<std::int64_t, std::int64_t>> m_marks;
    std::int64_t m_unparsed = 0;
    bool m_active = false;
    bool m_chained = false;
    std::vector<Entry> m_held;
    std::vector<unsigned char> m_heldBytes;
};

} // namespace framedeck
