// The live catch-up fed as the decode graph feeds it, without threads or a
// decoder: the stream is cut into blocks for the frame parser, each frame
// taken out goes to the unit, and the bytes the source says wait before each
// block come from the input. Inputs whose first byte is even are a stream as
// it stands (the seeds are real ones); odd ones describe a framing B stream
// of 2-byte records, one a frame, so that holds, gaps and seeks are reached
// whatever the frames' contents. The input's last eighth (at most 64 bytes)
// steers the blocks: each block takes two of its bytes, in turn.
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

// What the decode graph keeps of the stream for the unit: its counts, whether
// a key frame has started decoding, and whether the decoder is in a run that
// a key frame started.
struct GraphSide
{
    CLiveCatchUp::Parsed parsed;
    bool decodingStarted = false;
    bool haveKey = false;
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// What the unit holds, checked after each frame.
void CheckCounts(const CLiveCatchUp &unit)
{
    Check(unit.HeldCount() <= CLiveCatchUp::kMaxHeldFrames);
    Check(unit.Chained() || unit.HeldCount() == 0);
}

// What the unit holds, every byte of it read, when the graph decodes it.
void CheckHeld(const CLiveCatchUp &unit)
{
    CheckCounts(unit);
    std::size_t bytes = 0;
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < unit.HeldCount(); ++i) {
        const CLiveCatchUp::HeldFrame h = unit.Held(i);
        // A key frame starts the hold afresh.
        Check(h.payload && h.length > 0 && (i == 0 || !h.key));
        bytes += static_cast<std::size_t>(h.length);
        for (int k = 0; k < h.length; k += 61)
            sum = static_cast<std::uint8_t>(sum + h.payload[k]);
        sum = static_cast<std::uint8_t>(sum + h.payload[h.length - 1]);
    }
    Check(bytes <= CLiveCatchUp::kMaxHeldBytes);
}

// One block through the parser and the unit, as CPlayGraph::parseData does.
void Parse(void *sieve, CLiveCatchUp &unit, GraphSide &graph, const std::uint8_t *block, unsigned length,
           std::int64_t sourceWaiting)
{
    if (!CHUNK_SIEVE_InputData(sieve, block, length)) {
        CHUNK_SIEVE_Reset(sieve, 1, 0);
        CHUNK_SIEVE_InputData(sieve, block, length);
    }
    unit.BlockGiven(static_cast<int>(length));
    for (;;) {
        const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
        unit.FrameTaken(f);
        if (!f)
            break;
        Check(unit.Waiting(0) >= 0 && unit.Waiting(0) <= std::int64_t(length));
        if (f->nType == CHUNK_SIEVE_FRAME_AUX && !f->nComplete)
            continue;
        if (f->nLength == 0) {
            graph.haveKey = false;
            unit.Break();
            CheckCounts(unit);
            continue;
        }
        const bool video = f->nType == CHUNK_SIEVE_FRAME_VIDEO;
        if (video && f->nSubType == CHUNK_SIEVE_VIDEO_KEY) {
            graph.parsed.rate = f->nFrameRate >= 1 && f->nFrameRate <= 100 ? f->nFrameRate : 25;
            graph.haveKey = true;
            graph.decodingStarted = true;
            unit.KeyFrame(graph.parsed);
        }
        if (f->nLength > 0)
            graph.parsed.bytes += f->nLength;
        if (video && graph.decodingStarted)
            ++graph.parsed.frames;
        if (!graph.decodingStarted)
            continue;
        Check(unit.BytesPerSecond(graph.parsed) >= 0);
        if (!unit.Active() && video && unit.Behind(graph.parsed, sourceWaiting)) {
            Check(unit.BytesPerSecond(graph.parsed) > 0 && sourceWaiting >= 0);
            unit.Start(graph.haveKey);
        }
        if (unit.Active() && video)
            unit.Hold(*f, f->nEncodeType != framedeck::kEncodeNoDecoder);
        CheckCounts(unit);
    }
    Check(unit.Waiting(-1) == 0);
    if (!unit.Active() || !unit.CaughtUp(graph.parsed, sourceWaiting))
        return;
    // The graph's end: the held frames are decoded in order, then let go.
    unit.End();
    CheckHeld(unit);
    if (!unit.Chained())
        graph.haveKey = false;
    else if (unit.HeldCount() > 0 && unit.Held(0).key)
        graph.haveKey = true;
    unit.Release();
    Check(unit.HeldCount() == 0 && !unit.Chained());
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
        // Up to 16 MiB waiting, finer towards nothing; 255 a source that
        // cannot say.
        const std::int64_t sourceWaiting =
            wait == 0xFF ? -1 : std::int64_t(wait & 0x3F) << (6 + 4 * (wait >> 6));
        if (cut == 0) {
            // A seek: the graph forgets the stream's rate and what it held.
            CHUNK_SIEVE_Reset(sieve, 1, 0);
            unit.Reset();
            graph.haveKey = false;
            Check(!unit.Active() && unit.HeldCount() == 0);
        }
        // Blocks of 64 bytes to 4 KiB.
        std::size_t length = (std::size_t(cut % 64) + 1) * 64;
        if (length > streamSize - pos)
            length = streamSize - pos;
        Parse(sieve, unit, graph, stream + pos, static_cast<unsigned>(length), sourceWaiting);
        pos += length;
    }
    return 0;
}
