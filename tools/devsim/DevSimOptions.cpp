/*
 * Turns the command line, and device files named on it, into one filled configuration. The
 * arguments are walked in order: device options go to shared defaults until the first device is
 * opened, and to the newest device after that. A device file is rewritten line by line into the
 * same dashed form and fed back through the same walk, so both inputs obey the same rules. Once
 * all input is read, a closing step rejects clashing names and ports and fills in what was left
 * empty. Failures are reported as false plus a message, and parsing stops at the first one.
 */
#include "DevSimOptions.h"

#include "AbilityService.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace devsim {

// The header declares these extern, which gives them external linkage; without that include a
// namespace-scope const would be private to this source.
const char *const kDefaultUser = "admin";
const char *const kDefaultPassword = "123456";
const unsigned char kDefaultP2PCheck[16] = {0x57, 0x44, 0x50, 0x32, 0x50, 0x01, 0x00, 0x10,
                                            0x9C, 0x3E, 0x51, 0xA7, 0x0D, 0x62, 0xF4, 0x18};

namespace {

// Accepts a whole decimal number within min and max, both included. On failure out keeps its old
// value, so callers can preset a default. Leading blanks and a sign pass, as strtol allows them.
bool ParseInt(const std::string &text, long min, long max, long &out)
{
    // For an empty string strtol stops at once on the terminator and returns 0, so the test below
    // would take it as a valid 0.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so a leftover error would
    // make a good number fail.
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // A stop before the terminator means trailing text: "12x" fails here, and so does a lone "-".
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Allows only ASCII letters, digits, '-' and '_', whatever the locale. With no blank in it, a name
// stays one word in printed lines such as 'DEVICE <name> <port>'.
bool ValidName(const std::string &name)
{
    if (name.empty() || name.size() > 31)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Splits one line of a device file into words; "..." keeps spaces inside a
// value and # outside quotes starts a comment.
// "Y-M-D.h.m.s" into year, month, day, hour, minute, second.
bool ParseSimDiskTime(const std::string &text, int out[6])
{
    // Upper bounds per field; the lower bound is 0 for each, and the length of the month is not
    // considered, so 2023-2-31 passes.
    const long limits[6] = {9999, 12, 31, 23, 59, 59};
    size_t from = 0;
    for (int i = 0; i < 6; ++i) {
        const char stop = i < 2 ? '-' : '.';
        const size_t end = i == 5 ? text.size() : text.find(stop, from);
        long n = 0;
        if (end == std::string::npos || !ParseInt(text.substr(from, end - from), 0, limits[i], n))
            return false;
        out[i] = int(n);
        from = end + 1;
    }
    return true;
}

}  // namespace

// Stands outside the unnamed namespace because the header offers it to other sources. It appends
// to disk.partitions and may have written the number and a first partition before it fails, so
// pass a fresh object and drop it on false.
bool ParseSimDisk(const std::string &value, SSimDiskConfig &disk)
{
    std::vector<std::string> items;
    size_t from = 0;
    // Cuts at each plus sign, and the last piece runs to the end: "1+0:1000:400+2:500:0" gives
    // "1", "0:1000:400" and "2:500:0". Two plus signs in a row give an empty piece, which is
    // refused below for having too few fields.
    for (;;) {
        const size_t plus = value.find('+', from);
        items.push_back(value.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    long n = 0;
    // The first item is the disk number, so one or two partitions mean two or three items. The
    // largest value fits a long even where that has 32 bits.
    if (items.size() < 2 || items.size() > 1 + kMaxSimPartitions || !ParseInt(items[0], 0, 0x7FFFFFFF, n))
        return false;
    disk.number = uint32_t(n);
    for (size_t i = 1; i < items.size(); ++i) {
        std::vector<std::string> fields;
        size_t at = 0;
        for (;;) {
            const size_t colon = items[i].find(':', at);
            fields.push_back(items[i].substr(at, colon == std::string::npos ? std::string::npos : colon - at));
            if (colon == std::string::npos)
                break;
            at = colon + 1;
        }
        // Type, total and free are required; status and the time span are optional, in that order.
        if (fields.size() < 3 || fields.size() > 5)
            return false;
        SSimPartitionConfig part;
        long type = 0, total = 0, free = 0, status = 0;
        // The order matters: total is parsed before it serves as the upper bound of free, so
        // "0:1000:1001" is refused. A missing status stays 0, but an empty one, as in "0:10:5:",
        // fails.
        if (!ParseInt(fields[0], 0, 255, type) || !ParseInt(fields[1], 0, 0x7FFFFFFF, total) ||
            !ParseInt(fields[2], 0, total, free) || (fields.size() > 3 && !ParseInt(fields[3], 0, 255, status)))
            return false;
        part.type = uint32_t(type);
        part.totalMb = uint32_t(total);
        part.freeMb = uint32_t(free);
        part.status = uint32_t(status);
        // The span is the fifth field, so giving one requires a status before it. Without it
        // part.span keeps its zeros.
        if (fields.size() == 5) {
            const size_t tilde = fields[4].find('~');
            if (tilde == std::string::npos || !ParseSimDiskTime(fields[4].substr(0, tilde), part.span[0]) ||
                !ParseSimDiskTime(fields[4].substr(tilde + 1), part.span[1]))
                return false;
        }
        disk.partitions.push_back(part);
    }
    return true;
}

namespace {

// Fails only for a quote left open; words found before it may already be in the list. A quote may
// open in the middle of a word: name="Front door" becomes the single word name=Front door.
bool SplitLine(const std::string &line, std::vector<std::string> &words, std::string &error)
{
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // Marks a word as begun even if nothing follows inside the quotes, so "" counts as an
            // empty word instead of vanishing.
            quoted = true;
            inWord = true;
        } else if (c == '#') {
            // A comment mark also ends a word it touches: channels=8#x still gives channels=8,
            // because the word is stored after the loop.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // Several blanks in a row add no empty words. The carriage return counts as a blank so
            // that files with CRLF line ends work.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unterminated quote";
        return false;
    }
    if (inWord)
        words.push_back(word);
    return true;
}

// Holds the state of one parse: which device is open and what new devices start from. Run may be
// called many times, once for the command line and once for each device line of a file, and Finish
// once after all of them.
class CParser {
public:
    explicit CParser(SDevSimConfig &config) : m_config(config) {}

    bool Run(const std::vector<std::string> &args, bool fromFile, std::string &error);
    bool Finish(std::string &error);

private:
    bool DeviceOption(const std::string &key, const std::string &value, std::string &error);
    bool GlobalOption(const std::string &key, const std::string &value, std::string &error);
    bool LoadFile(const std::string &path, std::string &error);
    // The target of a device option. The reference points into the vector, so it must not be kept
    // across adding a device, which can move the elements.
    SDeviceConfig &Current() { return m_inDevice ? m_config.devices.back() : m_defaults; }

    // Filled in place, so the configuration must outlive the parser.
    SDevSimConfig &m_config;
    // Collects device options until the first device opens and is not changed afterwards, so every
    // device is copied from the same values.
    SDeviceConfig m_defaults;
    // Becomes true with the first device, from the command line or a file, and stays true.
    bool m_inDevice = false;
    // Tells whether the open device has already replaced the accounts copied from the defaults;
    // reset for each new device.
    bool m_deviceHasOwnUsers = false;
};

// Lists the options that stand alone. A new flag must be added here, or Run takes the argument
// after it as its value. Unknown keys count as taking a value.
bool TakesValue(const std::string &key)
{
    return key != "mute" && key != "help";
}

// Handles the arguments left to right, so a repeated single-value option keeps its last value.
// With fromFile set it is working on one line of a device file, called from LoadFile on the same
// parser.
bool CParser::Run(const std::vector<std::string> &args, bool fromFile, std::string &error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Two dashes and at least one more character are required, so a bare "--" is refused too.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        std::string key = arg.substr(2), value;
        if (TakesValue(key)) {
            if (i + 1 >= args.size()) {
                error = "--" + key + " needs a value";
                return false;
            }
            // Steps over the value so the loop does not read it as an option. It is taken as it
            // stands, even if it begins with dashes.
            value = args[++i];
        }
        if (key == "help") {
            // Only sets a flag; parsing goes on, and a later bad argument still makes the parse
            // fail.
            m_config.showHelp = true;
        } else if (key == "bind" || key == "trace" || key == "config") {
            // Keeps the recursion between Run and LoadFile one level deep, so a file cannot load
            // itself.
            if (fromFile && key == "config") {
                error = "a device file cannot name another one";
                return false;
            }
            if (key == "bind")
                m_config.bind = value;
            else if (key == "trace")
                m_config.traceFile = value;
            else if (!LoadFile(value, error))
                return false;
        } else if (key == "lan-port" || key == "ddns-port" || key == "netns" || key == "control" ||
                   key == "p2p-check") {
            if (!GlobalOption(key, value, error))
                return false;
        } else if (key == "device") {
            if (!ValidName(value)) {
                error = "device name '" + value + "' must be 1 to 31 letters, digits, '-' or '_'";
                return false;
            }
            // Copies the defaults gathered so far: "--channels 8 --config FILE" gives every device
            // in that file 8 channels unless its line says otherwise.
            m_config.devices.push_back(m_defaults);
            m_config.devices.back().name = value;
            m_inDevice = true;
            m_deviceHasOwnUsers = false;
        } else if (!DeviceOption(key, value, error)) {
            return false;
        }
    }
    return true;
}

// Applies one option to the open device, or to the defaults if there is none. A key that matches
// no branch falls through to the error at the end, so a new option needs a branch here and a line
// in Usage.
bool CParser::DeviceOption(const std::string &key, const std::string &value,
                           std::string &error)
{
    SDeviceConfig &dev = Current();
    long n = 0;
    // Parses into a long and stores only on success. The limits passed must fit an int, since the
    // result is cast to one.
    auto number = [&](long min, long max, int &out) {
        if (!ParseInt(value, min, max, n)) {
            error = "--" + key + " takes a number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ", not '" + value + "'";
            return false;
        }
        out = int(n);
        return true;
    };
    // Limits count bytes, not characters, so a UTF-8 text reaches them with fewer characters.
    auto text = [&](size_t max, std::string &out) {
        if (value.size() > max) {
            error = "--" + key + " takes at most " + std::to_string(max) + " bytes";
            return false;
        }
        out = value;
        return true;
    };
    if (key == "port") {
        // The field has 16 bits while the helper writes an int, so the value passes through a
        // local; the range makes the narrowing lossless.
        int port = 0;
        if (!number(0, 65535, port))
            return false;
        dev.port = uint16_t(port);
        return true;
    }
    if (key == "channels")
        return number(1, 64, dev.channels);
    // The range starts at 0, so the initial -1, which means "by the type", can only come from
    // leaving the option out.
    if (key == "digital")
        return number(0, 64, dev.digital);
    if (key == "alarm-in")
        return number(0, 64, dev.alarmIn);
    if (key == "alarm-out")
        return number(0, 64, dev.alarmOut);
    if (key == "type")
        return number(0, 5, dev.type);
    if (key == "idle-timeout")
        return number(0, 3600000, dev.idleTimeoutMs);
    if (key == "disk")
        return text(4096, dev.disk);
    if (key == "hdd") {
        SSimDiskConfig disk;
        // Disks copied from the defaults count towards the limit, because a device's own disks are
        // added to them rather than replacing them. The numbers in the message are literal text
        // and must follow kMaxSimDisks and kMaxSimPartitions if those change.
        if (dev.disks.size() >= kMaxSimDisks || !ParseSimDisk(value, disk)) {
            error = "--hdd takes NUMBER+TYPE:TOTAL:FREE[:STATUS[:Y-M-D.h.m.s~Y-M-D.h.m.s]] with one or two "
                    "partitions, at most 8 times";
            return false;
        }
        dev.disks.push_back(disk);
        return true;
    }
    if (key == "record-pace")
        return number(0, 1000000000, dev.recordPace);
    if (key == "log-entries")
        return number(0, 100000, dev.logEntries);
    if (key == "log-file")
        return text(4096, dev.logFile);
    if (key == "remote-devices")
        return number(0, 64, dev.remoteDevices);
    if (key == "serial")
        return text(63, dev.serial);
    if (key == "mac")
        return text(31, dev.mac);
    if (key == "name")
        return text(63, dev.displayName);
    if (key == "firmware")
        return text(63, dev.firmware);
    if (key == "information")
        return text(63, dev.information);
    if (key == "mute") {
        dev.mute = true;
        return true;
    }
    if (key == "stream")
        return text(4096, dev.streamFile);
    if (key == "live-limit")
        return number(0, 3600000, dev.liveLimitMs);
    if (key == "jpeg")
        return text(4096, dev.jpegFile);
    if (key == "bmp")
        return text(4096, dev.bmpFile);
    if (key == "alarm-every")
        return number(0, 3600000, dev.alarmEveryMs);
    // As with the digital channels, -1 cannot be given: leaving the option out means no P2P port,
    // while 0 asks for any free one.
    if (key == "p2p-port")
        return number(0, 65535, dev.p2pPort);
    if (key == "channel-name") {
        // N:TEXT, N counted from 1 as the device shows it; the text as the
        // device keeps it, in a 64-byte field with its terminator.
        const size_t colon = value.find(':');
        long channel = 0;
        // Only the first colon separates, so the text may hold more of them, and it may be empty.
        // "3:Gate 1:2" is stored as channel 2 with the text "Gate 1:2".
        if (colon == std::string::npos || !ParseInt(value.substr(0, colon), 1, 32, channel) ||
            value.size() - colon - 1 > 63) {
            error = "--channel-name takes N:TEXT (N 1 to 32, text at most 63 bytes)";
            return false;
        }
        dev.channelNames.emplace_back(int(channel) - 1, value.substr(colon + 1));
        return true;
    }
    if (key == "wifi-ap") {
        // SSID|LEVEL|AUTH|ATTRIBUTE1|ATTRIBUTE2, as the device's list holds them.
        std::vector<std::string> parts;
        size_t start = 0;
        // Every bar separates, so no field can contain one. "net|-40|a|b|c" gives five parts, the
        // last added after the loop; fields may be empty except the level, but all four bars must
        // be there.
        for (size_t bar = value.find('|'); bar != std::string::npos; bar = value.find('|', start)) {
            parts.push_back(value.substr(start, bar - start));
            start = bar + 1;
        }
        parts.push_back(value.substr(start));
        long level = 0;
        if (parts.size() != 5 || parts[0].size() > 35 || !ParseInt(parts[1], INT32_MIN, INT32_MAX, level) ||
            parts[2].size() > 31 || parts[3].size() > 31 || parts[4].size() > 31) {
            error = "--wifi-ap takes SSID|LEVEL|AUTH|ATTRIBUTE1|ATTRIBUTE2 (SSID at most 35 bytes, the texts "
                    "at most 31)";
            return false;
        }
        // Checked after the format, so a malformed value gets the format message even when the
        // list is full. Access points copied from the defaults count here as well.
        if (dev.accessPoints.size() >= kMaxSimAccessPoints) {
            error = "--wifi-ap: at most " + std::to_string(kMaxSimAccessPoints) + " access points";
            return false;
        }
        dev.accessPoints.push_back({parts[0], int32_t(level), parts[2], parts[3], parts[4]});
        return true;
    }
    if (key == "build-date") {
        // Y-M-D as the device reports it, in whichever calendar it keeps.
        long parts[3] = {};
        const size_t first = value.find('-');
        // Without a first hyphen this is npos too, so the single test below covers both. For
        // "2024-3-18" the hyphens are at 4 and 6, and the month is the 6 - 4 - 1 = 1 character
        // between them.
        const size_t second = first == std::string::npos ? first : value.find('-', first + 1);
        if (second == std::string::npos || !ParseInt(value.substr(0, first), 0, 9999, parts[0]) ||
            !ParseInt(value.substr(first + 1, second - first - 1), 0, 99, parts[1]) ||
            !ParseInt(value.substr(second + 1), 0, 99, parts[2])) {
            error = "--build-date takes Y-M-D (year 0-9999, month and day 0-99)";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            dev.buildDate[i] = int(parts[i]);
        return true;
    }
    if (key == "ability") {
        // N:FILE, the device's own answer for ability sub-type N.
        const size_t colon = value.find(':');
        long subType = 0;
        if (colon == std::string::npos || !ParseInt(value.substr(0, colon), 0, 255, subType)) {
            error = "--ability takes N:FILE (N the ability sub-type)";
            return false;
        }
        std::ifstream file(value.substr(colon + 1), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        // Tests the file and not the string stream: a failed open shows here, while an empty file
        // sets the fail state only on the string stream and goes on to the check as empty content.
        if (!file) {
            error = "--ability cannot read " + value.substr(colon + 1);
            return false;
        }
        // The content is checked before it is stored, so a refused file leaves any earlier answer
        // for that sub-type in place.
        if (!CheckAbilityAnswer(uint32_t(subType), content.str(), error))
            return false;
        // Replaces an answer given before for the same sub-type, including one copied from the
        // defaults.
        dev.abilityAnswers[uint32_t(subType)] = content.str();
        return true;
    }
    if (key == "user") {
        size_t colon = value.find(':');
        // The position of the first colon is the length of the name. Later colons belong to the
        // password, which may be empty: "admin:12:34" means password "12:34".
        if (colon == std::string::npos || colon == 0 || colon > 32 ||
            value.size() - colon - 1 > 64) {
            error = "--user takes NAME:PASSWORD (name 1 to 32 bytes, password at most 64)";
            return false;
        }
        // The first account of a device drops the inherited ones, later ones add to it. With
        // "--user a:1 --device x --user b:2 --user c:3" device x has b and c, but not a.
        if (m_inDevice && !m_deviceHasOwnUsers) {
            dev.accounts.clear();
            m_deviceHasOwnUsers = true;
        }
        dev.accounts.push_back({value.substr(0, colon), value.substr(colon + 1)});
        return true;
    }
    error = "unknown option --" + key;
    return false;
}

// Handles the process-wide options that need a check; they write to the configuration itself,
// whichever device is open. Anything that is not one of the keys tested first is treated as the
// check packet, so Run must send only the listed keys here.
bool CParser::GlobalOption(const std::string &key, const std::string &value, std::string &error)
{
    long n = 0;
    if (key == "lan-port" || key == "ddns-port") {
        if (!ParseInt(value, 0, 65535, n)) {
            error = "--" + key + " takes a port from 0 to 65535, not '" + value + "'";
            return false;
        }
        (key == "lan-port" ? m_config.lanPort : m_config.ddnsPort) = int(n);
        return true;
    }
    if (key == "netns") {
        // The shared name rule also limits the length to 31 and keeps out '/' and '.', so the
        // value cannot be a path.
        if (!ValidName(value)) {
            error = "--netns takes a namespace name of letters, digits, '-' or '_'";
            return false;
        }
        m_config.netns = value;
        return true;
    }
    if (key == "control") {
        if (value != "stdin") {
            error = "--control takes 'stdin'";
            return false;
        }
        m_config.controlStdin = true;
        return true;
    }
    // p2p-check: 32 hexadecimal digits.
    if (value.size() != 32 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error = "--p2p-check takes 32 hexadecimal digits";
        return false;
    }
    // Kept as the digits given, in either case; nothing is converted to bytes here.
    m_config.p2pCheckHex = value;
    return true;
}

// Feeds each line to Run as its own argument list and puts path and line number in front of any
// error, as in "FILE:3: unknown option --x". Devices from lines before a bad one are already in
// the configuration.
bool CParser::LoadFile(const std::string &path, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> words;
        std::string lineError;
        if (!SplitLine(line, words, lineError)) {
            error = path + ":" + std::to_string(lineNo) + ": " + lineError;
            return false;
        }
        // Skips blank and comment-only lines; the look at args[0] below relies on at least one
        // word.
        if (words.empty())
            continue;
        std::vector<std::string> args;
        for (const std::string &w : words) {
            // Only the first equals sign separates, so a value may contain others: user=a:b=c
            // becomes "--user" and "a:b=c". A word without one, such as mute, becomes a lone
            // option.
            size_t eq = w.find('=');
            args.push_back("--" + w.substr(0, eq));
            if (eq != std::string::npos)
                args.push_back(w.substr(eq + 1));
        }
        // A line is one device, so its options never spill onto the device
        // of the line before.
        bool global = true;
        // A line made up only of bind and trace settings needs no device. Any other option on it
        // clears the flag, and then the line must open with its device.
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] != "--bind" && args[i] != "--trace")
                global = false;
            // Skips the value, which would otherwise be compared as an option and clear the flag.
            if (args[i] == "--bind" || args[i] == "--trace")
                ++i;
        }
        if (!global && args[0] != "--device") {
            error = path + ":" + std::to_string(lineNo) + ": a device line starts with device=NAME";
            return false;
        }
        if (!Run(args, true, lineError)) {
            error = path + ":" + std::to_string(lineNo) + ": " + lineError;
            return false;
        }
    }
    return true;
}

// Gives the lowest byte of the hash first, two digits a byte: a hash ending in 7788 with bytes = 2
// gives "8877". The hash has 8 bytes, so bytes must not exceed 8, or the shift would reach the
// width of the type.
std::string DerivedHex(const std::string &name, int bytes)
{
    // FNV-1a: stable, distinct values per device name.
    uint64_t h = 1469598103934665603ull;
    // Reading the characters as unsigned matters: a negative char would be sign-extended and flip
    // the upper bits of the hash too.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string out;
    // Two digits and the terminator need three bytes.
    char buf[4];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned((h >> (8 * i)) & 0xFF));
        out += buf;
    }
    return out;
}

// Must run after all arguments and files, since a device, account or serial may still come from
// later input until then.
bool CParser::Finish(std::string &error)
{
    if (m_config.devices.empty()) {
        m_config.devices.push_back(m_defaults);
        m_config.devices.back().name = "dvr1";
    }
    std::set<std::string> names;
    std::set<uint16_t> ports;
    for (SDeviceConfig &dev : m_config.devices) {
        if (!names.insert(dev.name).second) {
            error = "device " + dev.name + " is defined twice";
            return false;
        }
        // Port 0 asks for any free port and may repeat. A fixed port among the defaults is copied
        // to every device, so with two devices that keep it the second fails here.
        if (dev.port != 0 && !ports.insert(dev.port).second) {
            error = "port " + std::to_string(dev.port) + " is given to two devices";
            return false;
        }
        // The default account is added only now, so it appears just where neither the defaults nor
        // the device named one.
        if (dev.accounts.empty())
            dev.accounts.push_back({kDefaultUser, kDefaultPassword});
        // Built from the name alone, so it is the same on every run: "SIM" and 12 hexadecimal
        // digits.
        if (dev.serial.empty())
            dev.serial = "SIM" + DerivedHex(dev.name, 6);
        if (dev.mac.empty()) {
            // Five bytes follow the fixed first one, making the usual six. They are the same low
            // hash bytes a derived serial starts with, so the two match for one device.
            std::string hex = DerivedHex(dev.name, 5);
            dev.mac = "02";  // locally administered
            for (size_t i = 0; i < hex.size(); i += 2)
                dev.mac += ":" + hex.substr(i, 2);
        }
        if (dev.displayName.empty())
            dev.displayName = dev.name;
    }
    return true;
}

}  // namespace

// Resets the configuration first, so nothing from an earlier use survives. The parser writes
// straight into it, which leaves it partly filled on failure; use it only after true.
bool CDevSimOptions::Parse(const std::vector<std::string> &args, SDevSimConfig &config,
                           std::string &error)
{
    config = SDevSimConfig();
    CParser parser(config);
    return parser.Run(args, false, error) && parser.Finish(error);
}

// One literal kept by hand: defaults and limits in it, such as 8 disks, 32 access points or 300
// log entries, repeat values from the header and the parser and must be changed along with them.
std::string CDevSimOptions::Usage()
{
    return "usage: devsim [--bind ADDR] [--trace FILE] [--config FILE]\n"
           "              [--device NAME [device options]]...\n"
           "device options (before the first --device: defaults for every device):\n"
           "  --port N            TCP port, 0 = any free port (default 0)\n"
           "  --user NAME:PASS    an account; repeatable (default admin:123456)\n"
           "  --channels N        video channels, 1-64 (default 4)\n"
           "  --digital N         of the channels, the last N are digital (default: an NVR's all, else none)\n"
           "  --alarm-in N        alarm inputs (default 4)\n"
           "  --build-date Y-M-D  the firmware's build date as the device reports it (default 2024-3-18)\n"
           "  --ability N:FILE    the answer to ability sub-type N: a block's bytes, or a list's names\n"
           "                      one a line (default: for sub-type 1 the encode ability of a recorder\n"
           "                      of the analog channels, another block a pattern of the sub-type, a list\n"
           "                      the built-in names)\n"
           "  --alarm-out N       alarm outputs (default 1)\n"
           "  --type N            0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR (default 0)\n"
           "  --serial TEXT, --mac TEXT, --name TEXT, --firmware TEXT\n"
           "  --information TEXT  the device information's text (default \"device simulator\")\n"
           "  --channel-name N:TEXT  the name of channel N (1-32), UTF-8; repeatable\n"
           "  --mute              accept and read, never answer\n"
           "  --idle-timeout MS   drop a connection silent for MS milliseconds (default 0: never)\n"
           "  --disk DIR          record files: DIR/yyyy-mm-dd/ccc/hh.mm.ss-hh.mm.ss[T][@x][n].h264\n"
           "                      (pictures hh.mm.ss[T][@x][n].jpg; ccc the channel from 001)\n"
           "  --hdd NUMBER+PART[+PART]  a disk (repeatable, at most 8; default one fixed disk): its\n"
           "                      number and partitions TYPE:TOTAL_MB:FREE_MB[:STATUS[:FIRST~LAST]],\n"
           "                      times Y-M-D.h.m.s of the first and last recording\n"
           "  --record-pace N     send record data (playback and download) at N bytes per second\n"
           "                      (default 0: as fast as the connection takes it)\n"
           "  --log-entries N     entries of the device log (default 300)\n"
           "  --log-file PATH     the device log from a file: per line a type name, a tab and\n"
           "                      the detail (at most 10,000 lines)\n"
           "  --remote-devices N  devices a remote search finds, 0-64 (default 3)\n"
           "  --wifi-ap SSID|LEVEL|AUTH|ATTR1|ATTR2  an access point the wireless search finds\n"
           "                      (repeatable, at most 32; default none)\n"
           "  --stream FILE       framed stream (framing A or B) sent, looped, as every live stream\n"
           "  --live-limit MS     a live stream ends after MS milliseconds (default 0: when stopped)\n"
           "  --jpeg FILE         JPEG snapshot answer (default: an empty answer)\n"
           "  --bmp FILE          BMP snapshot answer (default: a generated picture)\n"
           "  --alarm-every MS    toggle a motion alarm on channel 0 every MS milliseconds: raised\n"
           "                      MS after the start, ended MS later (one alarm every 2 x MS)\n"
           "  --p2p-port N        also serve P2P channels on port N (0 = any free port)\n"
           "process options:\n"
           "  --lan-port N        answer LAN search and set-network datagrams on UDP port N (34569)\n"
           "  --ddns-port N       serve DDNS lookups on TCP port N (0 = any free port)\n"
           "  --netns NAME        enter network namespace NAME before opening any socket\n"
           "  --control stdin     read commands from the standard input:\n"
           "                        DEVICE alarm CHANNEL TYPE STATE  report an alarm state:\n"
           "                          TYPE 1 or 2 an alarm input, 4 motion, 5 video loss, 6 video blind;\n"
           "                          STATE 0 active (the alarm starts), any other value not (it ends)\n"
           "                        DEVICE refuse-writes SUBTYPE COUNT  fail the next COUNT configuration writes\n"
           "                                                         (1040) of that sub-type\n"
           "                        DEVICE refuse-downloads COUNT   refuse the next COUNT download starts\n"
           "                        DEVICE refuse-searches COUNT    answer the next COUNT record searches\n"
           "                                                         with a failure\n"
           "                        DEVICE stall-downloads          running downloads send nothing more\n"
           "                        DEVICE stall-next-download [N]  the next download sends N bytes (0) and no more\n"
           "                        DEVICE drop-downloads           close the connections of running downloads\n"
           "                        DEVICE refuse COMMAND SUBTYPE   fail requests of that command whose payload's\n"
           "                                                         second word is SUBTYPE, until lifted, e.g.\n"
           "                                                         configuration reads 1042 or writes 1040,\n"
           "                                                         the channel names 1048 36, device\n"
           "                                                         information reads 1020, ability reads\n"
           "                                                         1360; the wire's sub-type, not the\n"
           "                                                         configuration code (the RS-485 port's\n"
           "                                                         read, code 44, is 1042 60)\n"
           "                        DEVICE hold COMMAND SUBTYPE     requests of that command whose payload's\n"
           "                                                         second word is SUBTYPE (0 for remote\n"
           "                                                         searches 1700), e.g. 1042 15, or the\n"
           "                                                         channel names 1048 36: taken and left\n"
           "                                                         unanswered until lifted; the device\n"
           "                                                         answers every other request; the first\n"
           "                                                         64 held are kept, and those past them\n"
           "                                                         are never answered, lifted or not\n"
           "                        DEVICE late COMMAND SUBTYPE MS  the same, every one answered MS\n"
           "                                                         milliseconds after it came, however\n"
           "                                                         many; at most 64 kinds held or late\n"
           "                        DEVICE lift COMMAND SUBTYPE | DEVICE lift all  (ends a hold or late,\n"
           "                                                         answering what it kept)\n"
           "                        DEVICE ability N FILE           answer ability sub-type N with FILE\n"
           "                        DEVICE refuse-user COMMAND COUNT  (users changes fail, lists go unanswered; 0 lifts)\n"
           "                        DEVICE stop-reading             the device reads nothing more (its connections\n"
           "                                                         stay open; the system takes what fits)\n"
           "                        DEVICE silent                   the device reads everything, answers nothing\n"
           "                        DEVICE junk-only                the same, and sends its logged-in connections\n"
           "                                                         32 bytes that are no frame every 100 ms\n"
           "                        DEVICE keep-alive-only          the same with keep-alive frames (1006)\n"
           "                        DEVICE behave                   reads and answers again\n"
           "                        DEVICE hdd [NUMBER+PART[+PART]]...  the disks the next reads report, as\n"
           "                                                         --hdd gives them (none: no disk)\n"
           "  --p2p-check HEX     the 16-byte check packet P2P channels begin with (32 digits)\n"
           "A device file has one device per line, the same options without the\n"
           "dashes: device=dvr1 channels=8 user=admin:123456   (# starts a comment)\n"
           "Prints 'DEVICE <name> <port>' per device, 'P2P <name> <port>' per P2P port,\n"
           "'LAN <port>' and 'DDNS <port>' when serving them, then 'READY'.\n";
}

}  // namespace devsim
