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
    m_marks.clear();
    m_unparsed = 0;
    m_active = false;
    Release();
}

void CLiveCatchUp::FrameTaken(const H264_FRAME_INFO *frame)
{
    m_unparsed = frame ? std::max<std::int64_t>(0, m_unparsed - FrameBytes(*frame)) : 0;
}

void CLiveCatchUp::KeyFrame(const Parsed &before)
{
    if (!m_marks.empty() && before.frames <= m_marks.back().first) {
        m_marks.back() = {before.frames, before.bytes};
    } else {
        if (m_marks.size() >= kMaxMarks)
            m_marks.pop_front();
        m_marks.emplace_back(before.frames, before.bytes);
    }
    while (m_marks.size() > 2 && m_marks.back().first - m_marks[1].first >= 2LL * before.rate)
        m_marks.pop_front();
}

std::int64_t CLiveCatchUp::BytesPerSecond(const Parsed &parsed) const
{
    const int rate = parsed.rate;
    if (m_marks.empty() || rate < 1)
        return 0;
    const auto from = m_marks.front();
    // Whole groups of pictures when they cover a second: each holds one key
    // frame, which is far larger than the others.
    auto to = std::make_pair(parsed.frames, parsed.bytes);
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

bool CLiveCatchUp::Behind(const Parsed &parsed, std::int64_t sourceWaiting) const
{
    const std::int64_t second = BytesPerSecond(parsed);
    return second > 0 && Waiting(sourceWaiting) > second;
}

bool CLiveCatchUp::CaughtUp(const Parsed &parsed, std::int64_t sourceWaiting) const
{
    return Waiting(sourceWaiting) <= BytesPerSecond(parsed) / kCaughtUpShare;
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

void CLiveCatchUp::Break()
{
    Drop(false);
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
