// One run of `ffmpeg -threads 1` decoding an H.264 stream to nothing, the
// yardstick the play benchmarks compare their decoding with.
#ifndef WD_TESTS_FFMPEGDECODE_H
#define WD_TESTS_FFMPEGDECODE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wdtest {

// Seconds of the whole process in *wall and of its decoding loop alone, as
// `-benchmark` reports it (rtime: after the tool has started and opened its
// input), in *loop, and the loop's processor time (utime + stime) in *cpu if
// given; false when ffmpeg failed.
inline bool FfmpegDecode(const std::string &h264, double *wall, double *loop, double *cpu = nullptr)
{
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -benchmark -threads 1 -f h264 -i '" + h264 + "' -f null - 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    FILE *p = popen(cmd.c_str(), "r");
    double rtime = 0, utime = 0, stime = 0;
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
        if (const char *r = std::strstr(line, "rtime="))
            rtime = std::atof(r + 6);
        if (const char *u = std::strstr(line, "utime="))
            utime = std::atof(u + 6);
        if (const char *st = std::strstr(line, "stime="))
            stime = std::atof(st + 6);
    }
    if (!p || pclose(p) != 0 || rtime <= 0)
        return false;
    *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    *loop = rtime;
    if (cpu)
        *cpu = utime + stime;
    return true;
}

} // namespace wdtest

#endif
