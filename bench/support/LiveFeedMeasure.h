// For the benchmarks that feed live ports a framed stream as a device sends
// it and judge what the ports showed: the stream cut into units of one
// picture each, which frame a picture shown is (a hash of a sample of its
// luma, against ffmpeg's own decoding of the stream), and the machine's
// figures around a run.
#pragma once

#include "MediaFixtures.h"
#include "StreamFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace livefeed {

class PictureUnits {
public:
    // The framed fixture and the H.264 it was made from, of pictures of
    // width x height. False with a message when it cannot be read or ffmpeg's
    // pictures do not tell its frames apart.
    bool Load(const std::string &framed, const std::string &h264, long width, long height, std::string &error)
    {
        m_width = width;
        m_height = height;
        if (!m_file.Load(wdtest::FixturePath(framed), error))
            return false;
        for (std::size_t i = 0; i < m_file.Frames().size(); ++i)
            if (m_file.Frames()[i].video || m_starts.empty())
                m_starts.push_back(i == 0 ? 0 : m_file.Frames()[i].offset);
        m_starts.push_back(m_file.Bytes().size());
        const std::string cmd = "ffmpeg -nostdin -v error -threads 1 -f h264 -i '" + wdtest::FixturePath(h264) +
            "' -f rawvideo -pix_fmt yuv420p -";
        FILE *pipe = popen(cmd.c_str(), "r");
        std::vector<unsigned char> picture(std::size_t(width * height * 3 / 2));
        int n = 0;
        while (pipe && std::fread(picture.data(), 1, picture.size(), pipe) == picture.size())
            m_frameOf.emplace(LumaHash(picture.data()), n++);
        if (pipe)
            pclose(pipe);
        if (n != Count() || static_cast<int>(m_frameOf.size()) != n) {
            error = "the reference pictures do not tell the stream's frames apart";
            return false;
        }
        return true;
    }

    int Count() const { return static_cast<int>(m_starts.size()) - 1; }
    const devsim::CStreamFile &File() const { return m_file; }
    // Unit u (a picture and the sound after it).
    unsigned char *Bytes(long u) const
    {
        return const_cast<unsigned char *>(m_file.Bytes().data() + m_starts[std::size_t(u)]);
    }
    unsigned long Length(long u) const
    {
        return static_cast<unsigned long>(m_starts[std::size_t(u) + 1] - m_starts[std::size_t(u)]);
    }
    // The frame a picture of the stream's size is (its luma first), -1 none.
    int FrameOf(const unsigned char *picture, long width, long height) const
    {
        if (width != m_width || height != m_height)
            return -1;
        const auto found = m_frameOf.find(LumaHash(picture));
        return found == m_frameOf.end() ? -1 : found->second;
    }

private:
    static constexpr std::size_t kSampleStride = 61;

    std::uint64_t LumaHash(const unsigned char *picture) const
    {
        std::uint64_t hash = 1469598103934665603ull;
        for (std::size_t i = 0; i < std::size_t(m_width * m_height); i += kSampleStride) {
            hash ^= picture[i];
            hash *= 1099511628211ull;
        }
        return hash;
    }

    devsim::CStreamFile m_file;
    std::vector<std::size_t> m_starts; // unit i: [m_starts[i], m_starts[i + 1])
    std::unordered_map<std::uint64_t, int> m_frameOf;
    long m_width = 0;
    long m_height = 0;
};

struct Shown {
    int frame; // -1: none of the stream's
    std::chrono::steady_clock::time_point at;
};

// One port's pictures as its display callback saw them, and when each unit
// was fed to it.
struct PortLog {
    const PictureUnits *stream = nullptr;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<std::chrono::steady_clock::time_point> fedAt; // per unit fed, in order

    void Reset(const PictureUnits &s)
    {
        stream = &s;
        std::lock_guard<std::mutex> lock(mutex);
        shown.clear();
        fedAt.clear();
    }
    // Before the unit's call: its picture may be shown before the call returns.
    void Feeding()
    {
        std::lock_guard<std::mutex> lock(mutex);
        fedAt.push_back(std::chrono::steady_clock::now());
    }
    // In the display callback, with the picture's luma first.
    void Showed(const char *picture, long width, long height)
    {
        const auto at = std::chrono::steady_clock::now();
        const int frame = stream->FrameOf(reinterpret_cast<const unsigned char *>(picture), width, height);
        std::lock_guard<std::mutex> lock(mutex);
        shown.push_back(Shown{frame, at});
    }
};

inline double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The 1 and 5 minute load averages.
inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

// The p-th share (0..1) of the values, nearest rank; -1 for none.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}

} // namespace livefeed
