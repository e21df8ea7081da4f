#include "LiveCatchUp.h"

#include <algorithm>
#include <new>

namespace framedeck {

namespace {

// A frame's header and its extension, at most.
constexpr std::ptrdiff_t kMaxHeaderBytes = 4096;

// The frame's bytes in the input: its header and payload.
std::int64_t FrameBytes(const H264_FRAME_INFO &f)
{
    const std::int64_t payload = f.nLength > 0 ? f.nLength : 0;
    if (!f.pHeader || !f.pPayload || f.pPayload < f.pHeader || f.pPayload - f.pHeader > kMaxHeaderBytes)
        return payload;
    return payload + (f.pPayload - f.pHeader);
}

} // namespace

void CLiveCatchUp::Reset()
{
    m_frames = 0;
    m_bytes = 0;
    m_rate = 25;
    m_keySeen = false;
    m_marks.clear();
    m_unparsed = 0;
    m_active = false;
    Release();
}

void CLiveCatchUp::Block(int length)
{
    m_unparsed = length > 0 ? length : 0;
}

void CLiveCatchUp::Gap()
{
    m_unparsed = 0;
    Drop(false);
}

CLiveCatchUp::Next CLiveCatchUp::Frame(const H264_FRAME_INFO *f, const FrameState &state)
{
    if (!f) {
        // What the parser keeps is less than a frame.
        m_unparsed = 0;
        if (!m_active || (state.allowed && !CaughtUp(state.sourceWaiting)))
            return Next::Nothing;
        m_active = false;
        if (!m_chained) {
            // Frames were skipped that later pictures depend on.
            Release();
            return Next::WaitForKey;
        }
        return !m_held.empty() && m_held.front().key ? Next::HandBackFromKey : Next::HandBack;
    }
    // The frame's bytes no longer wait in the block.
    m_unparsed = std::max<std::int64_t>(0, m_unparsed - FrameBytes(*f));
    if (!state.played)
        return Next::Nothing;
    if (f->nLength == 0) {
        // A frame was lost: what is held no longer makes a right picture.
        Drop(false);
        return Next::WaitForKey;
    }
    const bool video = f->nType == CHUNK_SIEVE_FRAME_VIDEO;
    if (video && f->nSubType == CHUNK_SIEVE_VIDEO_KEY) {
        m_rate = UsableRate(f->nFrameRate);
        KeyFrame();
        m_keySeen = true;
    }
    if (f->nLength > 0)
        m_bytes += f->nLength;
    if (video && m_keySeen)
        ++m_frames;
    if (!state.decoding)
        return Next::Nothing;
    if (!m_active && video && state.allowed && Behind(state.sourceWaiting))
        Start(state.inRun);
    if (!m_active)
        return Next::Decode;
    if (video)
        Hold(*f, state.decodable);
    return Next::CatchingUp;
}

CLiveCatchUp::Next CLiveCatchUp::Failed()
{
    Release();
    return Next::WaitForKey;
}

void CLiveCatchUp::KeyFrame()
{
    if (!m_marks.empty() && m_frames <= m_marks.back().first) {
        m_marks.back() = {m_frames, m_bytes};
    } else {
        if (m_marks.size() >= kMaxMarks)
            m_marks.pop_front();
        m_marks.emplace_back(m_frames, m_bytes);
    }
    while (m_marks.size() > 2 && m_marks.back().first - m_marks[1].first >= 2LL * m_rate)
        m_marks.pop_front();
}

std::int64_t CLiveCatchUp::BytesPerSecond() const
{
    const int rate = m_rate;
    if (m_marks.empty() || rate < 1)
        return 0;
    const auto from = m_marks.front();
    // Whole groups of pictures when they cover a second: each holds one key
    // frame, which is far larger than the others.
    auto to = std::make_pair(m_frames, m_bytes);
    if (m_marks.size() > 1 && m_marks.back().first - from.first >= rate)
        to = m_marks.back();
    const std::int64_t span = to.first - from.first;
    if (span < rate || to.second <= from.second)
        return 0;
    return (to.second - from.second) * rate / span;
}

std::int64_t CLiveCatchUp::Waiting(std::int64_t sourceWaiting) const
{
    return sourceWaiting < 0 ? 0 : sourceWaiting + m_unparsed;
}

bool CLiveCatchUp::Behind(std::int64_t sourceWaiting) const
{
    const std::int64_t second = BytesPerSecond();
    return second > 0 && Waiting(sourceWaiting) > second;
}

bool CLiveCatchUp::CaughtUp(std::int64_t sourceWaiting) const
{
    return Waiting(sourceWaiting) <= BytesPerSecond() / kCaughtUpShare;
}

void CLiveCatchUp::Start(bool chained)
{
    m_active = true;
    Drop(chained);
}

void CLiveCatchUp::Hold(const H264_FRAME_INFO &f, bool decodable)
{
    const bool key = f.nSubType == CHUNK_SIEVE_VIDEO_KEY;
    if (key)
        Drop(true);
    if (!m_chained || !decodable || !f.pPayload || f.nLength <= 0)
        return;
    if (m_held.size() >= kMaxHeldFrames
        || static_cast<std::uint64_t>(f.nLength) > kMaxHeldBytes - m_heldBytes.size()) {
        Drop(false);
        return;
    }
    // The parser's record and bytes last only until its next frame, so each
    // frame is copied. The copy grows with the hold, up to the caps, rather
    // than being set aside whole for each port: between catch-ups a port
    // keeps at most kKeptHeldBytes (16 MiB kept by each of 100 ports would
    // be 1.6 GB).
    try {
        Entry held;
        held.offset = m_heldBytes.size();
        held.length = static_cast<int>(f.nLength);
        held.key = key;
        held.decoderMode = f.nDecoderMode;
        m_held.push_back(held);
        m_heldBytes.insert(m_heldBytes.end(), f.pPayload, f.pPayload + f.nLength);
    } catch (const std::bad_alloc &) {
        Drop(false);
    }
}

CLiveCatchUp::HeldFrame CLiveCatchUp::Held(std::size_t i) const
{
    HeldFrame frame;
    if (i >= m_held.size())
        return frame;
    const Entry &e = m_held[i];
    frame.payload = m_heldBytes.data() + e.offset;
    frame.length = e.length;
    frame.key = e.key;
    frame.decoderMode = e.decoderMode;
    return frame;
}

void CLiveCatchUp::Release()
{
    Drop(false);
    if (m_heldBytes.capacity() > kKeptHeldBytes) {
        std::vector<unsigned char>().swap(m_heldBytes);
        std::vector<Entry>().swap(m_held);
    }
}

void CLiveCatchUp::Drop(bool chained)
{
    m_held.clear();
    m_heldBytes.clear();
    m_chained = chained;
}

} // namespace framedeck
