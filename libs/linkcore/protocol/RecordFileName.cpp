/*
 * Reads the channel, times, type and trailing values out of a record file's path. getInfo finds
 * the date directory by counting slashes from the end, scans the directories and times from there,
 * and then scans the bracketed parts. It writes info only after the whole name has parsed, so a
 * return of 0 leaves the caller's structure as it was.
 */
#include "protocol/RecordFileName.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kNameField = 108;

NET_SDK_SYSTEM_TIME Time(int year, int month, int day, int hour, int minute, int second)
{
    NET_SDK_SYSTEM_TIME t{};
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

} // namespace

int getInfo(const char *name, MediaFileInfo &info)
{
    if (!name)
        return 0;
    // The name may fill its field without a NUL, so its length is bounded before it becomes a
    // string.
    const std::string text(name, strnlen(name, kNameField));
    int kind;
    if (text.find("h264") != std::string::npos)
        kind = 0;
    else if (text.find("jpg") != std::string::npos)
        kind = 1;
    else
        return 0;

    // The third "/" from the end, before the date directory.
    size_t at = std::string::npos;
    // In "/a/2024-01-02/003/10.00.00-10.05.00[T][@1f][7].h264" the third slash from the end
    // precedes 2024. A slash at 0 is accepted only in the last round: before that, at - 1 would
    // wrap around and restart the search from the end.
    for (int i = 0; i < 3; ++i) {
        at = text.rfind('/', at == std::string::npos ? std::string::npos : at - 1);
        if (at == std::string::npos || (i < 2 && at == 0))
            return 0;
    }
    const std::string rest = text.substr(at);

    int y, mo, d, ch, h, mi, s, h2 = 0, mi2 = 0, s2 = 0;
    if (kind == 0) {
        if (std::sscanf(rest.c_str(), "/%4d-%2d-%2d/%3d/%2d.%2d.%2d-%2d.%2d.%2d", &y, &mo, &d, &ch, &h, &mi,
                        &s, &h2, &mi2, &s2) != 10)
            return 0;
    } else {
        if (std::sscanf(rest.c_str(), "/%4d-%2d-%2d/%3d/%2d.%2d.%2d", &y, &mo, &d, &ch, &h, &mi, &s) != 7)
            return 0;
        // A picture has one time, so its end equals its start.
        h2 = h;
        mi2 = mi;
        s2 = s;
    }

    const size_t open = rest.find('[');
    const size_t close = rest.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return 0;
    const std::string type = rest.substr(open + 1, close - open - 1);
    unsigned int hex = 0;
    int dec = 0;
    char extension[8] = {};
    if (std::sscanf(rest.c_str() + close + 1, "[@%x][%d].%7s", &hex, &dec, extension) != 3 ||
        extension[0] == '\0')
        return 0;

    // Resetting first zeroes the text fields; the copies below stop one byte short, which keeps
    // them terminated.
    info = MediaFileInfo();
    info.channel = ch - 1;
    info.start = Time(y, mo, d, h, mi, s);
    info.end = Time(y, mo, d, h2, mi2, s2);
    info.kind = kind;
    std::memcpy(info.extension, extension, sizeof info.extension - 1);
    std::strncpy(info.type, type.c_str(), sizeof info.type - 1);
    info.hexValue = hex;
    info.decValue = dec;
    return 1;
}
