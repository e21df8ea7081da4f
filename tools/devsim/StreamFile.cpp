/*
 * Cuts a stored stream into whole frames of framing A or B and keeps their bytes, positions and
 * rate, ready for sending. Load reads the file into memory, walks it from header to header, then
 * trims the bytes to the frames found and shifts the offsets to match. Hex64 stands apart from
 * this and turns a 64-bit value into fixed-width text.
 */
#include "StreamFile.h"

#include <chunksieve/Framing.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace devsim {

std::string Hex64(uint64_t value)
{
    // Sixteen digits and the closing zero byte; leading zeros are kept, so 255 gives
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool CStreamFile::Load(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read stream " + path;
        return false;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    // A file head is no part of a live stream.
    if (file.size() >= framing::kFileHeadASize &&
        std::equal(file.begin(), file.begin() + framing::kFileHeadASize, framing::kFileHeadA))
        pos = framing::kFileHeadASize;
    bool rateKnown = false;
    // The walk ends at the first bytes that do not form a whole frame. Frames before that point
    // are kept, so a file cut off inside its last frame still loads without it.
    while (pos < file.size()) {
        const uint8_t *p = file.data() + pos;
        const size_t left = file.size() - pos;
        SFrameRef frame;
        if (left >= framing::kHeaderASize && std::equal(p, p + 4, framing::kMarkerA)) {
            framing::HeaderA a;
            if (!framing::ReadHeaderA(p, &a) || a.length > left)
                break;
            // In framing A the length counts the header as well; in framing B below it covers the
            // payload only, so the head is added.
            frame.length = a.length;
            frame.video = framing::IsVideoTypeA(a.type);
            // The first key frame with a rate above zero settles the rate; later ones cannot
            // change it.
            if (a.type == framing::kTypeAKey && !rateKnown && a.rateOrCode > 0) {
                m_rate = a.rateOrCode;
                rateKnown = true;
            }
        } else if (left >= 8 && framing::HasStartCodeB(p)) {
            const size_t head = framing::HeaderBSize(p[3]);
            framing::HeaderB b;
            // The test of left against head must come before the subtraction, which is unsigned
            // and would wrap.
            if (head == 0 || left < head || !framing::ReadHeaderB(p, &b) || b.payloadLength > left - head)
                break;
            frame.length = head + b.payloadLength;
            frame.video = b.code == framing::kCodeKey || b.code == framing::kCodePredicted ||
                          b.code == framing::kCodeBidirectional;
            if (b.code == framing::kCodeKey && !rateKnown && b.rate > 0) {
                m_rate = b.rate;
                rateKnown = true;
            }
        } else {
            break;
        }
        frame.offset = pos;
        m_frames.push_back(frame);
        pos += frame.length;
    }
    if (m_frames.empty()) {
        error = "no frame of framing A or B in " + path;
        return false;
    }
    // Only whole frames are kept; the bytes sent are exactly these.
    const size_t start = m_frames.front().offset;
    const size_t end = m_frames.back().offset + m_frames.back().length;
    // Frames lie back to back, so one range holds them all. With frames at 40 (100 bytes) and 140
    // (60 bytes), start is 40 and end 200: 160 bytes are kept and the offsets become 0 and 100.
    m_bytes.assign(file.begin() + long(start), file.begin() + long(end));
    for (SFrameRef &frame : m_frames)
        frame.offset -= start;
    return true;
}

}  // namespace devsim
