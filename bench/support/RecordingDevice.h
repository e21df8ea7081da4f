#pragma once

// The playback benchmarks' device: the simulator's "dvr1" with one 20 MB
// recording on channel 0 (the framed fixture repeated), started once per
// process; the recording as a search lists it; the device's record for the
// store; and the yardstick, the recording read with recv by the plain socket
// reader.
#include "CalendarTime.h"
#include "DataCenter.h"
#include "DevSimProcess.h"
#include "FixedText.h"
#include "MediaFixtures.h"
#include "PlainRecordReader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace benchrecording {

// The device's id in the store.
constexpr int64_t kDevice = 1;
constexpr char kRecordName[] = "/mnt/sd/2024-01-01/001/10.00.00-10.10.00[R][@1][0].h264";

// A local time of the recording's day; it runs from 10:00:00 to 10:10:00.
inline int64_t LocalTime(int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{2024, 1, 1, h, mi, s}).value_or(-1);
}

struct Device {
    Device()
    {
        if (!disk.isValid())
            std::abort();
        const QString dir = disk.filePath(QStringLiteral("2024-01-01/001"));
        QDir().mkpath(dir);
        std::ifstream in(wdtest::FixturePath("v704_alaw_A.frm"), std::ios::binary);
        const std::vector<char> piece{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (piece.empty())
            std::abort();
        std::ofstream out(QFile::encodeName(dir + QStringLiteral("/10.00.00-10.10.00[R][@1][0].h264")).toStdString(),
                          std::ios::binary);
        while (bytes < 20u * 1024 * 1024) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            bytes += piece.size();
        }
        out.close();
        if (!sim.Start({"--device", "dvr1", "--disk", disk.path().toStdString()})) {
            std::fprintf(stderr, "devsim: %s\n", sim.LastError().c_str());
            std::abort();
        }
        port = sim.Port("dvr1");
    }
    ~Device() { sim.Kill(SIGTERM); }
    QTemporaryDir disk;
    DevSimProcess sim;
    size_t bytes = 0;
    uint16_t port = 0;
};

inline Device &TheDevice()
{
    static Device device;
    return device;
}

// The device as the store keeps it, under kDevice.
inline _DEVICE_INFO StoredDevice()
{
    _DEVICE_INFO device;
    device.id = kDevice;
    FixedText::Copy(device.name, "dvr1");
    FixedText::Copy(device.address, "127.0.0.1");
    FixedText::Copy(device.userName, "admin");
    FixedText::Copy(device.password, "123456");
    device.port = TheDevice().port;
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
