#include "KeyFrameFinder.h"

#include <chunksieve/Framing.h>

#include <algorithm>

namespace playdeck {

namespace {

// Bytes a position needs before it can be judged: the longer of the two key
// frame headers.
constexpr std::size_t kNeed = framing::kHeaderASize;
static_assert(framing::kKeyHeaderBSize <= kNeed, "a framing B key header fits the window");

CKeyFrameFinder::Framing KeyFrameAt(const std::uint8_t *p)
{
    framing::HeaderA a;
    if (framing::ReadHeaderA(p, &a) && a.type == framing::kTypeAKey)
        return CKeyFrameFinder::Framing::A;
    framing::HeaderB b;
    if (framing::HasStartCodeB(p) && p[3] == framing::kCodeKey && framing::ReadHeaderB(p, &b))
        return CKeyFrameFinder::Framing::B;
    return CKeyFrameFinder::Framing::None;
}

} // namespace

CKeyFrameFinder::Framing CKeyFrameFinder::Feed(const std::uint8_t *data, std::size_t length,
                                               std::vector<std::uint8_t> *from)
{
    if (!data || length == 0)
        return Framing::None;
    m_held.insert(m_held.end(), data, data + length);
    const std::size_t size = m_held.size();
    std::size_t at = 0;
    for (; at + kNeed <= size; ++at) {
        const Framing found = KeyFrameAt(m_held.data() + at);
        if (found != Framing::None) {
            from->assign(m_held.begin() + long(at), m_held.end());
            m_held.clear();
            return found;
        }
    }
    // Positions too close to the end to judge wait for the next bytes.
    m_held.erase(m_held.begin(), m_held.begin() + long(std::min(at, size)));
    return Framing::None;
}

} // namespace playdeck
