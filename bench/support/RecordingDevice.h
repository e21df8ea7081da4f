#pragma once

// The playback benchmarks' device: the simulator's "dvr1" with one 20 MB
// recording on channel 0 (the framed fixture repeated), started once per
// process; the recording as the plain socket reader asks for it; and the
// yardstick, the recording read with recv by that reader. No Qt, no app
// code: the libLinkCore benchmarks use it too.
#include "DevSimProcess.h"
#include "MediaFixtures.h"
#include "PlainRecordReader.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace benchrecording {

constexpr char kRecordName[] = "/mnt/sd/2024-01-01/001/10.00.00-10.10.00[R][@1][0].h264";

struct Device {
    Device()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "wd_benchdiskXXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        disk = folder;
        const std::string dir = disk + "/2024-01-01/001";
        std::error_code made;
        std::filesystem::create_directories(dir, made);
        std::ifstream in(wdtest::FixturePath("v704_alaw_A.frm"), std::ios::binary);
        const std::vector<char> piece{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (made || piece.empty())
            std::abort();
        std::ofstream out(dir + "/10.00.00-10.10.00[R][@1][0].h264", std::ios::binary);
        while (bytes < 20u * 1024 * 1024) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            bytes += piece.size();
        }
        out.close();
        if (!sim.Start({"--device", "dvr1", "--disk", disk})) {
            std::fprintf(stderr, "devsim: %s\n", sim.LastError().c_str());
            std::abort();
        }
        port = sim.Port("dvr1");
    }
    ~Device()
    {
        sim.Kill(SIGTERM);
        std::error_code removed;
        std::filesystem::remove_all(disk, removed);
    }
    DevSimProcess sim;
    std::string disk;
    size_t bytes = 0;
    uint16_t port = 0;
};

inline Device &TheDevice()
{
    static Device device;
    return device;
}

// The recording as the plain reader asks for it.
inline NET_SDK_FILE_DATA PlainReaderRecord()
{
    NET_SDK_FILE_DATA file{};
    std::strcpy(file.name, kRecordName);
    file.size = static_cast<int>(TheDevice().bytes / 1024);
    file.start = {2024, 1, 1, 0, 10, 0, 0, 0};
    file.end = {2024, 1, 1, 0, 10, 10, 0, 0};
    return file;
}

inline void BM_PlainReader(benchmark::State &state)
{
    plainreader::Reader reader(TheDevice().port, PlainReaderRecord());
    for (auto _ : state)
        if (reader.Download() != TheDevice().bytes)
            state.SkipWithError("bytes lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheDevice().bytes));
}

} // namespace benchrecording
