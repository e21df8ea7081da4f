#include "FileClip.h"

#include "KeyFrameFinder.h"
#include "StreamRecorder.h"

#include <FrameDeck.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace playdeck {

namespace {

constexpr std::int64_t kFileClipBlock = 256 * 1024;
// How far back a key frame before the clip's start is looked for.
constexpr int kFileClipBackBlocks = 64;

std::int64_t FileClipSize(std::FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    return size < 0 ? -1 : size;
}

bool FileClipRead(std::FILE *file, std::int64_t at, std::int64_t length, std::vector<std::uint8_t> *out)
{
    out->resize(static_cast<std::size_t>(length));
    if (length == 0)
        return true;
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
        return false;
    out->resize(std::fread(out->data(), 1, out->size(), file));
    return !std::ferror(file);
}

// Where the last key frame header that begins before `before` lies; where
// the search gave up (then the clip begins at the next one) when none is
// found within its reach.
std::int64_t FileClipKeyFrameBefore(std::FILE *file, std::int64_t before)
{
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> from;
    std::int64_t end = before;
    for (int i = 0; i < kFileClipBackBlocks && end > 0; ++i) {
        const std::int64_t start = std::max<std::int64_t>(0, end - kFileClipBlock);
        // A few bytes past the end, for a header that begins just before it.
        if (!FileClipRead(file, start, end - start + 64, &block))
            return start;
        std::int64_t last = -1;
        for (std::size_t at = 0; at < block.size();) {
            CKeyFrameFinder finder;
            if (finder.Feed(block.data() + at, block.size() - at, &from) == CKeyFrameFinder::Framing::None)
                break;
            const std::size_t found = block.size() - from.size();
            if (start + static_cast<std::int64_t>(found) >= end)
                break;
            last = start + static_cast<std::int64_t>(found);
            at = found + 1;
        }
        if (last >= 0)
            return last;
        end = start;
    }
    return end;
}

std::int64_t FileClipOffset(float fraction, std::int64_t size)
{
    if (!std::isfinite(fraction) || fraction <= 0.0f)
        return 0;
    if (fraction >= 1.0f)
        return size;
    return static_cast<std::int64_t>(static_cast<double>(fraction) * static_cast<double>(size));
}

} // namespace

bool CFileClip::Start(unsigned long sdkPort, const std::string &file, const char *path)
{
    if (!path || !*path || file.empty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
    std::FILE *clip = std::fopen(path, "wb");
    if (!clip)
        return false;
    std::fclose(clip);
    m_active = true;
    m_port = sdkPort;
    m_file = file;
    m_path = path;
    m_from = PLAY_SDK_GetPlayPos(sdkPort);
    return true;
}

bool CFileClip::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return StopLocked();
}

bool CFileClip::StopLocked()
{
    if (!m_active)
        return false;
    m_active = false;
    const float to = PLAY_SDK_GetPlayPos(m_port);
    CStreamRecorder clip;
    if (!clip.Start(m_path.c_str()))
        return false;
    std::FILE *read = std::fopen(m_file.c_str(), "rb");
    bool ok = read != nullptr;
    if (read) {
        const std::int64_t size = FileClipSize(read);
        ok = size >= 0;
        if (ok) {
            const std::int64_t start = FileClipKeyFrameBefore(read, FileClipOffset(m_from, size));
            std::int64_t end = FileClipOffset(to, size);
            // A clip that ended before it began (a seek back) runs to the end.
            if (end <= start)
                end = size;
            std::vector<std::uint8_t> block;
            for (std::int64_t at = start; ok && at < end; at += kFileClipBlock) {
                ok = FileClipRead(read, at, std::min(kFileClipBlock, end - at), &block) && !block.empty();
                if (ok)
                    clip.Write(block.data(), block.size());
            }
        }
        std::fclose(read);
    }
    return clip.Stop() && ok;
}

} // namespace playdeck
