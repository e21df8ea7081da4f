/*
 * Turns a folder of recordings and pictures into a sorted list held in memory, and converts
 * between calendar fields and seconds. Load walks the date folders, the channel folders and the
 * files, takes the times from the names and the size from the file system, and replaces the old
 * list. Find and Files then work on that list without touching the disk again, so files added
 * later appear only after another Load. The time block functions use the same seconds, which lets
 * block times be compared directly with a file's start and end.
 */
#include "SimDisk.h"

#include "CalendarTime.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

#include "WireFrame.h"

namespace devsim {

namespace {

// A folder that cannot be opened gives an empty list, not an error. Skipping names with a leading
// dot also removes "." and "..", and sorting makes the result independent of the order readdir
// returns.
std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Tries the recording form first, then the picture form. "08.15.00-08.30.00[R][@1f][0].h264" fills
// ten fields (%n is not counted) and gives type R. A picture name fails the first scan at the
// missing "-", and the second scan sets the start fields again. Empty first brackets match neither
// form, because %[ needs at least one character.
bool ParseName(const std::string &name, int &h, int &mi, int &s, int &h2, int &mi2, int &s2, char &type,
               bool &picture)
{
    char letter[8] = {};
    unsigned hex = 0;
    int dec = 0, used = 0;
    char ext[8] = {};
    if (std::sscanf(name.c_str(), "%2d.%2d.%2d-%2d.%2d.%2d[%7[^]]][@%x][%d].%7s%n", &h, &mi, &s, &h2, &mi2,
                    &s2, letter, &hex, &dec, ext, &used) == 10 &&
        std::string(ext) == "h264") {
        picture = false;
    } else if (std::sscanf(name.c_str(), "%2d.%2d.%2d[%7[^]]][@%x][%d].%7s", &h, &mi, &s, letter, &hex, &dec,
                           ext) == 7 &&
               std::string(ext) == "jpg") {
        picture = true;
        // A picture is a single moment, so its end equals its start.
        h2 = h;
        mi2 = mi;
        s2 = s;
    } else {
        return false;
    }
    type = letter[0];
    return true;
}

} // namespace

int64_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // A date that cannot be converted becomes -1.
    return UtcCalendarSeconds(CalendarTime{year, month, day, hour, minute, second}).value_or(-1);
}

// Writes 32 bytes. Seconds that cannot be converted are written as the fields of a default
// CalendarTime.
void PutTimeBlock(uint8_t *out, int64_t seconds)
{
    const CalendarTime t = UtcCalendarTime(seconds).value_or(CalendarTime{});
    const uint32_t words[8] = {uint32_t(t.year), uint32_t(t.month), uint32_t(t.day),    0,
                               uint32_t(t.hour), uint32_t(t.minute), uint32_t(t.second), 0};
    for (int i = 0; i < 8; ++i)
        WriteU32(out + 4 * i, words[i]);
}

int64_t ReadTimeBlock(const uint8_t *in)
{
    // The words at 12 and 28 are spare and ignored. Fields that form no valid time give -1, which
    // callers have to expect from data sent by a client.
    return CalendarSeconds(int(ReadU32(in)), int(ReadU32(in + 4)), int(ReadU32(in + 8)),
                           int(ReadU32(in + 16)), int(ReadU32(in + 20)), int(ReadU32(in + 24)));
}

bool CSimDisk::Load(const std::string &folder, std::string &error)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot read the disk folder " + folder;
        return false;
    }
    // Cleared only after the folder check, so a failed Load leaves the previous list in place.
    m_files.clear();
    for (const std::string &date : Entries(folder)) {
        int y = 0, mo = 0, d = 0;
        char rest = 0;
        // The extra %c catches trailing text: "2024-03-5x" also has ten characters, but it fills
        // four fields instead of three and is skipped.
        if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &rest) != 3)
            continue;
        for (const std::string &chDir : Entries(folder + "/" + date)) {
            int ch = 0;
            if (chDir.size() != 3 || std::sscanf(chDir.c_str(), "%3d", &ch) != 1 || ch < 1 || ch > 256)
                continue;
            const std::string dir = folder + "/" + date + "/" + chDir;
            for (const std::string &name : Entries(dir)) {
                SRecordFile f;
                int h, mi, s, h2, mi2, s2;
                if (!ParseName(name, h, mi, s, h2, mi2, s2, f.type, f.picture))
                    continue;
                f.deviceName = "/mnt/sd/" + date + "/" + chDir + "/" + name;
                // The reported name may have at most 107 characters. The part before the file name
                // takes 23, which leaves 84 for the name itself.
                if (f.deviceName.size() >= 108)
                    continue;
                f.path = dir + "/" + name;
                struct stat fs { };
                if (::stat(f.path.c_str(), &fs) != 0 || !S_ISREG(fs.st_mode))
                    continue;
                f.size = uint64_t(fs.st_size);
                f.channel = ch - 1;
                f.start = CalendarSeconds(y, mo, d, h, mi, s);
                f.end = CalendarSeconds(y, mo, d, h2, mi2, s2);
                // For 23.50.00-00.10.00 the start is 85800 seconds into the day and the end 600;
                // adding 86400 makes it 87000, a length of 1200 seconds. Equal times stay a
                // recording of length zero.
                if (f.end < f.start)
                    f.end += 24 * 3600; // across midnight
                m_files.push_back(f);
            }
        }
    }
    // Files with the same start and channel keep the order of the walk, so the list comes out the
    // same on every run.
    std::stable_sort(m_files.begin(), m_files.end(), [](const SRecordFile &a, const SRecordFile &b) {
        return a.start != b.start ? a.start < b.start : a.channel < b.channel;
    });
    return true;
}

// The pointer leads into m_files and is good only until the next Load.
const SRecordFile *CSimDisk::Find(const std::string &deviceName) const
{
    for (const SRecordFile &f : m_files)
        if (f.deviceName == deviceName)
            return &f;
    return nullptr;
}

} // namespace devsim
