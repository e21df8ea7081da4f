// The live catch-up fed as the decode graph feeds it, without threads or a
// decoder: the stream is cut into blocks for the frame parser, each frame
// taken out goes to the unit's entry, and the graph's side follows the
// answers. Inputs whose first byte is even are a stream as it stands (the
// seeds are real ones); odd ones describe a framing B stream of 2-byte
// records, one a frame, so that holds, lost frames and seeks are reached
// whatever the frames' contents. The input's last eighth (at most 64 bytes)
// steers the blocks: each block takes two of its bytes in turn, `wait` (the
// bytes the source says wait) and `cut`: the block's length in its low six
// bits, a seek before the block (0) or a gap (64), and in its top two bits 1
// a hand-back in the block that fails, 2 video frames the decoder is not
// given, 3 a port that may not catch up now (paused, say).
//
// The frame parser takes several microseconds a frame in the fuzz build, so a
// described stream stops at 160 frames, which keeps an input under a
// millisecond: the caps of 1024 frames and 16 MiB are left to the unit's
// table test.
#include "LiveCatchUp.h"
#include "PlayGraph.h"

#include <chunksieve/ChunkSieve.h>
#include <chunksieve/Framing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using framedeck::CLiveCatchUp;

constexpr std::size_t kMostFrames = 160;
// The payloads of a described stream: their bytes do not matter here. They
// are copied rather than filled, which the fuzz build does a byte at a time.
constexpr std::uint8_t kPayload[256] = {};

// Record: kind, then the payload's length. kind & 7 is 0 for a key frame
// declaring the rate kind >> 3, 1 audio, 2 a frame with no payload, the rest
// predicted.
void Build(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out)
{
    for (std::size_t i = 0; i + 2 <= size && i < 2 * kMostFrames; i += 2) {
        const std::uint8_t kind = data[i];
        std::size_t length = data[i + 1];
        framing::HeaderB h;
        switch (kind & 7) {
        case 0:
            h.code = framing::kCodeKey;
            h.rate = kind >> 3;
            h.widthDiv8 = 22;
            break;
        case 1:
            h.code = framing::kCodeAudio;
            h.audioEncode = framing::kAudioMulaw;
            break;
        case 2:
            h.code = framing::kCodePredicted;
            length = 0;
            break;
        default:
            h.code = framing::kCodePredicted;
            break;
        }
        h.payloadLength = static_cast<std::uint32_t>(length);
        std::uint8_t header[framing::kKeyHeaderBSize];
        const std::size_t headerSize = framing::WriteHeaderB(h, header);
        out.insert(out.end(), header, header + headerSize);
        out.insert(out.end(), kPayload, kPayload + length);
    }
}

// What the decode graph knows of the stream as it hands the unit its frames:
// whether a key frame has started decoding, and whether the decoder is in a
// run that a key frame started.
struct GraphSide
{
    bool decoding = false;
    bool inRun = false;
};

// What the steering says of a block.
struct Steer
{
    std::int64_t sourceWaiting = 0;
    // The port may catch up (it is not paused, say).
    bool allowed = true;
    // The decoder is given the block's video frames.
    bool decoder = true;
    // A hand-back in the block fails on its newest frame.
    bool handBackFails = false;
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// What the unit holds, checked after each answer.
void CheckCounts(const CLiveCatchUp &unit)
{
    Check(unit.HeldCount() <= CLiveCatchUp::kMaxHeldFrames);
    Check(unit.Chained() || unit.HeldCount() == 0);
}

// A held frame as the graph decodes it, every byte of it read; i: its place
// in the hold, bytes: those of the frames before it.
void CheckHeld(const CLiveCatchUp::HeldFrame &h, std::size_t i, std::size_t &bytes)
{
    // A key frame starts the hold afresh.
    Check(h.payload && h.length > 0 && (i == 0 || !h.key));
    bytes += static_cast<std::size_t>(h.length);
    Check(bytes <= CLiveCatchUp::kMaxHeldBytes);
    volatile std::uint8_t sum = 0;
    for (int k = 0; k < h.length; k += 61)
        sum = static_cast<std::uint8_t>(sum + h.payload[k]);
    sum = static_cast<std::uint8_t>(sum + h.payload[h.length - 1]);
}

// One block through the parser and the unit, as CPlayGraph::parseData hands
// them over, following the answers as the graph does.
void Parse(void *sieve, CLiveCatchUp &unit, GraphSide &graph, const std::uint8_t *block, unsigned length,
           const Steer &steer)
{
    using Next = CLiveCatchUp::Next;
    if (!CHUNK_SIEVE_InputData(sieve, block, length)) {
        CHUNK_SIEVE_Reset(sieve, 1, 0);
        CHUNK_SIEVE_InputData(sieve, block, length);
    }
    unit.Block(static_cast<int>(length));
    for (;;) {
        const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
        const bool video = f && f->nType == CHUNK_SIEVE_FRAME_VIDEO;
        CLiveCatchUp::FrameState state;
        if (f) {
            state.played = f->nType != CHUNK_SIEVE_FRAME_AUX || f->nComplete;
            if (state.played && video && f->nSubType == CHUNK_SIEVE_VIDEO_KEY && f->nLength != 0)
                graph.decoding = graph.inRun = true;
            state.decodable = steer.decoder && f->nEncodeType != framedeck::kEncodeNoDecoder;
        }
        state.decoding = graph.decoding;
        state.inRun = graph.inRun;
        state.allowed = steer.allowed;
        state.sourceWaiting = steer.sourceWaiting;
        const bool wasActive = unit.Active();
        const Next next = unit.Frame(f, state);
        CheckCounts(unit);
        Check(unit.Waiting(0) >= 0 && unit.Waiting(0) <= std::int64_t(length));
        Check(unit.BytesPerSecond() >= 0);
        if (!wasActive && unit.Active())
            Check(video && steer.allowed && unit.BytesPerSecond() > 0 && steer.sourceWaiting >= 0);
        switch (next) {
        case Next::Nothing:
            Check(unit.Active() == wasActive);
            break;
        case Next::Decode:
            Check(f && !unit.Active());
            break;
        case Next::CatchingUp:
            Check(f && unit.Active());
            break;
        case Next::WaitForKey:
            graph.inRun = false;
            Check(!unit.Chained() && unit.HeldCount() == 0);
            break;
        case Next::HandBack:
        case Next::HandBackFromKey: {
            // The graph's end: the held frames are decoded in order, then let
            // go, or the decoder fails on the newest.
            Check(!f && wasActive && !unit.Active() && unit.Chained());
            Check((next == Next::HandBackFromKey) == (unit.HeldCount() > 0 && unit.Held(0).key));
            if (next == Next::HandBackFromKey)
                graph.inRun = true;
            const std::size_t held = unit.HeldCount();
            const bool fails = steer.handBackFails && held > 0;
            std::size_t handed = 0, bytes = 0;
            const Next after = unit.HandBack([&](const CLiveCatchUp::HeldFrame &h) {
                CheckHeld(h, handed, bytes);
                ++handed;
                return !(fails && handed == held);
            });
            Check(handed == held);
            Check(after == (fails ? Next::WaitForKey : Next::Nothing));
            if (fails)
                graph.inRun = false;
            Check(unit.HeldCount() == 0 && !unit.Chained());
            break;
        }
        }
        if (!f)
            break;
    }
    Check(unit.Waiting(-1) == 0 && unit.Waiting(0) == 0);
}

} // namespace

// The frame parser turns each frame's time into local time: with the zone
// named, the C library no longer looks at the system's zone file each time.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("TZ", "UTC0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t steering = size / 8 < 64 ? size / 8 : 64;
    const std::size_t pairs = steering / 2;
    const std::uint8_t *steer = data + size - steering;
    std::size_t streamSize = size - steering;
    const std::uint8_t *stream = data;
    const bool described = data[0] & 1;
    static std::vector<std::uint8_t> built;
    built.clear();
    if (described) {
        Build(data + 1, streamSize - 1, built);
        stream = built.data();
        streamSize = built.size();
    }

    static void *sieve = CHUNK_SIEVE_Create(0, 0);
    CHUNK_SIEVE_Reset(sieve, 0, 0);
    CLiveCatchUp unit;
    GraphSide graph;
    std::size_t pos = 0;
    for (std::size_t turn = 0; pos < streamSize; ++turn) {
        const std::uint8_t wait = pairs ? steer[2 * (turn % pairs)] : 0;
        const std::uint8_t cut = pairs ? steer[2 * (turn % pairs) + 1] : 1;
        Steer block;
        // Up to 16 MiB waiting, finer towards nothing; 255 a source that
        // cannot say.
        block.sourceWaiting = wait == 0xFF ? -1 : std::int64_t(wait & 0x3F) << (6 + 4 * (wait >> 6));
        block.handBackFails = cut >> 6 == 1;
        block.decoder = cut >> 6 != 2;
        block.allowed = cut >> 6 != 3;
        if (cut == 0) {
            // A seek: the graph forgets the stream's rate and what it held.
            CHUNK_SIEVE_Reset(sieve, 1, 0);
            unit.Reset();
            graph.inRun = false;
            Check(!unit.Active() && unit.HeldCount() == 0);
        } else if (cut == 0x40) {
            // Bytes of the source were dropped before the block.
            CHUNK_SIEVE_Reset(sieve, 1, 0);
            unit.Gap();
            graph.inRun = false;
            Check(unit.HeldCount() == 0 && !unit.Chained());
        }
        // Blocks of 64 bytes to 4 KiB.
        std::size_t length = (std::size_t(cut % 64) + 1) * 64;
        if (length > streamSize - pos)
            length = streamSize - pos;
        Parse(sieve, unit, graph, stream + pos, static_cast<unsigned>(length), block);
        pos += length;
    }
    return 0;
}
