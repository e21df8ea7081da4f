// What the play plug-in's callbacks handed over, for the tests that drive it
// through its PlayApi_* functions. Pictures arrive as YV12 and are logged by
// the MD5 of their I420 form (chroma swapped back), the form of ffmpeg's
// frame list.
#ifndef WD_TESTS_PLAYDECKTESTUTIL_H
#define WD_TESTS_PLAYDECKTESTUTIL_H

#include <playdeck/PlayApi.h>

#include <chunksieve/Framing.h>

#include "FrameDeckTestUtil.h"
#include "MediaFixtures.h"
#include "PortTestUtil.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace pdtest {

using fdport::FrameOf;
using fdport::Md5;
using fdtest::WaitFor;
using fdtest::WaitWhilePlaying;

// The I420 picture (Y, U, V) of a YV12 one (Y, V, U).
inline std::vector<unsigned char> ToI420(const unsigned char *yv12, long width, long height)
{
    const size_t luma = size_t(width) * size_t(height), chroma = size_t(width / 2) * size_t(height / 2);
    std::vector<unsigned char> out(yv12, yv12 + luma + 2 * chroma);
    std::memcpy(out.data() + luma, yv12 + luma + chroma, chroma);
    std::memcpy(out.data() + luma + chroma, yv12 + luma, chroma);
    return out;
}

struct Picture {
    std::string md5; // of the I420 form
    long port = 0;
    long width = 0;
    long height = 0;
    long size = 0;
    long type = 0;
    // Mean of the second and third plane as delivered (YV12: V, then U).
    double second = 0;
    double third = 0;
};

// The callbacks of one port; the log's address is their user value.
struct PortLog : fdport::PictureLog<Picture> {
    std::atomic<int> pictureCount{0};
    std::atomic<int> fileEnds{0};
    std::atomic<int> indexDones{0};
    std::atomic<long> lastPort{-1};
    // Runs inside the file-end callback when set.
    std::function<void(unsigned long port)> onFileEnd;

    long user() { return reinterpret_cast<long>(this); }
    void *pointer() { return this; }
    static PortLog &From(long user) { return *reinterpret_cast<PortLog *>(user); }
};

inline double Mean(const unsigned char *p, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += p[i];
    return n ? sum / double(n) : 0;
}

inline void OnDisplay(long port, char *picture, long size, long width, long height, long, long type,
                      long user)
{
    PortLog &log = PortLog::From(user);
    const auto *yv12 = reinterpret_cast<const unsigned char *>(picture);
    const std::vector<unsigned char> i420 = ToI420(yv12, width, height);
    Picture p;
    p.md5 = Md5(i420.data(), i420.size());
    p.port = port;
    p.width = width;
    p.height = height;
    p.size = size;
    p.type = type;
    const size_t luma = size_t(width) * size_t(height), chroma = size_t(width / 2) * size_t(height / 2);
    p.second = Mean(yv12 + luma, chroma);
    p.third = Mean(yv12 + luma + chroma, chroma);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.pictures.push_back(p);
    }
    log.lastPort = port;
    ++log.pictureCount;
}

inline void OnIndexDone(unsigned long port, unsigned long user)
{
    PortLog &log = PortLog::From(static_cast<long>(user));
    log.lastPort = static_cast<long>(port);
    ++log.indexDones;
}

inline void OnFileEnd(unsigned long port, unsigned long user)
{
    PortLog &log = PortLog::From(static_cast<long>(user));
    ++log.fileEnds;
    if (log.onFileEnd)
        log.onFileEnd(port);
}

// Where a list of pictures departs from ffmpeg's: empty when it does not.
inline std::string Departure(const std::vector<std::string> &seen, const std::vector<std::string> &reference)
{
    size_t i = 0;
    while (i < seen.size() && i < reference.size() && seen[i] == reference[i])
        ++i;
    if (i == seen.size() && i == reference.size())
        return {};
    return std::to_string(seen.size()) + " pictures of " + std::to_string(reference.size()) + "; picture " +
        std::to_string(i) + " is frame " +
        (i < seen.size() ? std::to_string(FrameOf(reference, seen[i])) : std::string("(none)"));
}

// Feeds the bytes in random pieces of 1 byte to 64 KiB through input (the
// plug-in's PlayApi_InputData) as a device sends a stream, no faster than the
// port plays it: each piece once the port has read the ones before (remain,
// the plug-in's PlayApi_GetSourceBufferRemain, says none wait). A live port
// with more than a second of bytes waiting skips what piled up. False when
// the port reads nothing or takes no piece.
template <class Input, class Remain>
bool Feed(Input input, Remain remain, long port, const std::vector<std::uint8_t> &data, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> piece(1, 65536);
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t n = std::min(piece(random), data.size() - pos);
        auto *p = const_cast<unsigned char *>(data.data() + pos);
        if (!WaitFor([&] { return remain(port) == 0; })
            || !WaitFor([&] { return input(port, p, n, 0) == 1; }))
            return false;
        pos += n;
    }
    return true;
}

// The offset of the n-th key frame header (from 0) of a framed stream, found
// by walking its frames; the stream's size when there is none.
inline size_t KeyFrameOffset(const std::vector<std::uint8_t> &s, int n)
{
    size_t pos = 0;
    while (pos + framing::kHeaderASize <= s.size()) {
        framing::HeaderA a;
        framing::HeaderB b;
        size_t size = 0;
        bool key = false;
        if (framing::ReadHeaderA(s.data() + pos, &a)) {
            size = a.length;
            key = a.type == framing::kTypeAKey;
        } else if (framing::ReadHeaderB(s.data() + pos, &b)) {
            size = framing::HeaderBSize(b.code) + b.payloadLength;
            key = b.code == framing::kCodeKey;
        } else {
            return s.size();
        }
        if (key && n-- == 0)
            return pos;
        pos += size;
    }
    return s.size();
}

// A framing A fixture as a device sends it live: without the "JFAV" head of
// its files.
inline std::vector<std::uint8_t> LiveStreamA(const std::string &fixture)
{
    std::vector<std::uint8_t> bytes = wdtest::ReadFixture(fixture);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "JFAV", 4) == 0)
        bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

} // namespace pdtest

#endif
