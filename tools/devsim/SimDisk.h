#pragma once
// The record files of a simulated device: a folder laid out as the device
// names its files, <yyyy-mm-dd>/<ccc>/<name>, where ccc is the one-based
// channel, a recording is named <hh.mm.ss>-<hh.mm.ss>[T][@x][n].h264 (an end
// before the start lies on the next day) and a picture <hh.mm.ss>[T][@x][n].jpg.
// The device reports each as "/mnt/sd/<yyyy-mm-dd>/<ccc>/<name>".
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct SRecordFile {
    std::string path;       // on this machine
    std::string deviceName; // as the device reports it
    int channel = 0;        // zero-based
    int64_t start = 0;      // seconds of the calendar time (as if UTC)
    int64_t end = 0;
    char type = 0; // the letter in the first brackets
    bool picture = false;
    uint64_t size = 0; // bytes
};

class CSimDisk {
public:
    // Reads the folder; names that do not follow the layout are skipped.
    // False with a message when the folder cannot be read.
    bool Load(const std::string &folder, std::string &error);

    // Sorted by start time, then channel.
    const std::vector<SRecordFile> &Files() const { return m_files; }
    const SRecordFile *Find(const std::string &deviceName) const;

private:
    std::vector<SRecordFile> m_files;
};

// The device's calendar as seconds: a plain calendar with no clock changes
// (as if UTC), so that what the simulator answers never depends on the time
// zone of the machine it runs on; only calendar fields cross the wire.
int64_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second);
// {year, month, day, 0, hour, minute, second, 0}
void PutTimeBlock(uint8_t *out, int64_t seconds);
// Reads {year, month, day, 0, hour, minute, second, 0}.
int64_t ReadTimeBlock(const uint8_t *in);

} // namespace devsim
