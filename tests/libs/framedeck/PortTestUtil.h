// What the callbacks of a play port saw, for tests that drive ports through
// the PLAY_SDK_* calls. Each port's callbacks get a PortLog as their user
// value.
#ifndef WD_TESTS_PORTTESTUTIL_H
#define WD_TESTS_PORTTESTUTIL_H

#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"
#include "MediaFixtures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/md5.h>
}

namespace fdport {

using Clock = std::chrono::steady_clock;

inline std::string Md5(const void *data, size_t size)
{
    std::uint8_t digest[16];
    av_md5_sum(digest, static_cast<const std::uint8_t *>(data), static_cast<int>(size));
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

struct Picture
{
    std::string md5;
    Clock::time_point at;
    long width = 0;
    long height = 0;
    long size = 0;
    long stampMs = 0;
    std::thread::id thread;
};

// The pictures a display callback logged, each with its md5.
template <class P>
struct PictureLog {
    std::mutex mutex;
    std::vector<P> pictures;

    std::vector<P> Pictures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures;
    }
    std::vector<std::string> Md5s()
    {
        std::vector<std::string> out;
        for (const P &p : Pictures())
            out.push_back(p.md5);
        return out;
    }
    P Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.empty() ? P{} : pictures.back();
    }
};

struct PortLog : PictureLog<Picture> {
    std::vector<unsigned char> audio;
    std::atomic<int> pictureCount{0};
    std::atomic<int> audioCount{0};
    std::atomic<int> decodeCount{0};
    std::atomic<int> demuxCount{0};
    std::atomic<int> fileEnds{0};
    std::atomic<int> fileRefs{0};
    std::atomic<int> sizeChanges{0};

    std::vector<unsigned char> Audio()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return audio;
    }
    long user() { return reinterpret_cast<long>(this); }
    static PortLog &From(long user) { return *reinterpret_cast<PortLog *>(user); }
};

inline void OnDisplay(long, char *picture, long size, long width, long height, long stampMs,
                      long, long user)
{
    PortLog &log = PortLog::From(user);
    Picture p;
    p.md5 = Md5(picture, static_cast<size_t>(size));
    p.at = Clock::now();
    p.width = width;
    p.height = height;
    p.size = size;
    p.stampMs = stampMs;
    p.thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.pictures.push_back(p);
    }
    ++log.pictureCount;
}

inline void OnAudio(long, char *samples, long size, long, long, long user)
{
    PortLog &log = PortLog::From(user);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.audio.insert(log.audio.end(), samples, samples + size);
    }
    ++log.audioCount;
}

inline void OnFileEnd(long, long user)
{
    ++PortLog::From(user).fileEnds;
}

inline void OnFileRef(long, long user)
{
    ++PortLog::From(user).fileRefs;
}

inline void OnDemux(long, const PLAY_SDK_VIDEO_FRAME_INFO *, long user)
{
    ++PortLog::From(user).demuxCount;
}

inline void OnSizeChange(long, long user)
{
    ++PortLog::From(user).sizeChanges;
}

// Registers every callback of the log on the port.
inline void Watch(unsigned long port, PortLog &log)
{
    PLAY_SDK_SetDisplayCallBack(port, OnDisplay, log.user());
    PLAY_SDK_SetAudioCallBack(port, OnAudio, log.user());
    PLAY_SDK_SetFileEndCallBack(port, OnFileEnd, log.user());
    PLAY_SDK_SetFileRefCallBack(port, OnFileRef, log.user());
    PLAY_SDK_SetDemuxCallBack(port, OnDemux, log.user());
    PLAY_SDK_SetImageSizeChangeCallBack(port, OnSizeChange, log.user());
}

// Index of a picture in ffmpeg's frame list; -1 when it is none of them.
inline long FrameOf(const std::vector<std::string> &reference, const std::string &md5)
{
    const auto it = std::find(reference.begin(), reference.end(), md5);
    return it == reference.end() ? -1 : static_cast<long>(it - reference.begin());
}

// Stops and closes the port when the test ends, whatever the outcome. Made
// after the logs its callbacks write to, so it is gone before them.
class PortGuard
{
public:
    explicit PortGuard(unsigned long port) : m_port(port) {}
    ~PortGuard()
    {
        PLAY_SDK_Stop(m_port);
        PLAY_SDK_CloseFile(m_port);
        PLAY_SDK_CloseStream(m_port);
    }
    PortGuard(const PortGuard &) = delete;
    PortGuard &operator=(const PortGuard &) = delete;

private:
    unsigned long m_port;
};

} // namespace fdport

#endif
