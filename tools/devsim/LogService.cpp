/*
 * Keeps the device log in memory and serves it in pages. The constructor fills the list once, from
 * a file or with made-up entries; after that a query reads it and a clear command empties it. An
 * entry's index is its position in the protocol, so a client pages on by sending back the next
 * position stored in the last entry it received.
 */
#include "LogService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "SimDisk.h"
#include "Trace.h"

#include <fstream>

namespace devsim {

namespace {

constexpr size_t kPage = 128;
// Name at 0, text at 56, time at 124 and next position at 156, which ends the entry at 160. Bytes
// 24 to 55 stay zero.
constexpr size_t kEntry = 160;
constexpr size_t kLogName = 24;
constexpr size_t kLogNameAt = 0;
constexpr size_t kText = 68;
constexpr size_t kLogTextAt = 56;
constexpr size_t kLogTimeAt = 124;
constexpr size_t kLogNextAt = 156;
constexpr size_t kLogMaxFileEntries = 10000;

// Runs parallel to kLogKindNames; both need seven items because the constructor indexes them with
// i % 7.
const char *const kTexts[] = {"系统启动", "用户登录", "配置修改", "录像开始",
                              "报警输入", "硬盘检查", "远程访问"};
// Type names of the made-up kinds 1 to 7.
const char *const kLogKindNames[] = {"Reboot", "LogIn", "SaveConfig", "Record", "EventStart", "SetDriverType",
                                  "FileAccess"};

// The query type (1 system ... 7 file access) an entry of a file counts as.
uint32_t LogKindOfName(const std::string &name)
{
    static const struct {
        const char *name;
        uint32_t kind;
    } kinds[] = {{"ShutDown", 1}, {"Reboot", 1},     {"Update", 1},      {"SaveConfig", 2},
                 {"SetDriverType", 3}, {"FileAccessError", 3}, {"EventStart", 4}, {"EventStop", 4},
                 {"EventLatch", 4}, {"Record", 5},   {"LogIn", 6},       {"LogOut", 6},
                 {"FileSearch", 7}, {"FileAccess", 7}};
    for (const auto &k : kinds)
        if (name == k.name)
            return k.kind;
    // Names not in the table, an empty one included, count as type 1.
    return 1;
}

// Entries are a minute apart from 2024-01-01 00:00:00.
int64_t Minute(const uint8_t *date, const uint8_t *time)
{
    // The seconds are passed as 0, so a query's bounds are whole minutes: 2024-01-01 01:30:45
    // gives 90. Earlier dates give negative values.
    const int64_t seconds =
        CalendarSeconds(int(ReadU32(date)), int(ReadU32(date + 4)), int(ReadU32(date + 8)),
                        int(ReadU32(time)), int(ReadU32(time + 4)), 0);
    return (seconds - CalendarSeconds(2024, 1, 1, 0, 0, 0)) / 60;
}

} // namespace

CLogService::CLogService(CSimDevice &device) : m_device(device)
{
    if (!device.Config().logFile.empty()) {
        std::ifstream file(device.Config().logFile);
        std::string line;
        // A file that cannot be opened ends the loop at once and leaves the log empty; the made-up
        // entries are not used instead.
        while (m_entries.size() < kLogMaxFileEntries && std::getline(file, line)) {
            const size_t tab = line.find('\t');
            // Without a tab the whole line is the name and the detail is empty.
            const std::string name = line.substr(0, tab);
            const std::string detail = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            // The time is the line's index in minutes, whatever the line itself says.
            m_entries.push_back({LogKindOfName(name), int64_t(m_entries.size()), name, detail});
        }
        return;
    }
    const int count = device.Config().logEntries;
    for (int i = 0; i < count; ++i) {
        const size_t kind = size_t(i) % 7;
        m_entries.push_back({uint32_t(kind + 1), int64_t(i), kLogKindNames[kind],
                             std::string(kTexts[kind]) + " " + std::to_string(i)});
    }
}

bool CLogService::Handle(CSimConnection &conn, const SFrame &frame)
{
    if (frame.header.command == cmd::kQueryLog) {
        Query(conn, frame);
        return true;
    }
    // Device command 7 clears the log; the configuration service answers the rest.
    if (frame.header.command != cmd::kDeviceCommand || frame.payloadSize < 12 ||
        ReadU32(frame.payload + 4) != 7)
        return false;
    m_entries.clear();
    m_device.Trace().Event("LOG", m_device.Name(), conn.Id(), " cleared");
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kDeviceCommand + 1),
                                CSimDevice::ResultBlock(frame.header.session, kResultOk)));
    return true;
}

void CLogService::Query(CSimConnection &conn, const SFrame &frame)
{
    // {session, 0, 0, type, position, start date, start time, end date, end time}
    if (frame.payloadSize < 84) {
        conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kQueryLog + 1),
                                    CSimDevice::ResultBlock(frame.header.session, kResultFailed)));
        return;
    }
    const uint8_t *p = frame.payload;
    const uint32_t type = ReadU32(p + 12);
    const uint32_t position = ReadU32(p + 16);
    const int64_t from = Minute(p + 20, p + 36);
    const int64_t to = Minute(p + 52, p + 68);

    // The reply has room for 128 entries and goes out at full size, 4 + 128 * 160 = 20,484 bytes,
    // with the unused ones zero.
    std::string list(4 + kPage * kEntry, '\0');
    uint8_t *out = reinterpret_cast<uint8_t *>(&list[0]);
    uint32_t count = 0;
    // A position past the end gives a count of 0 with an OK result. Entries that do not match are
    // passed over without using up the page.
    for (size_t i = position; i < m_entries.size() && count < kPage; ++i) {
        const SEntry &e = m_entries[i];
        if ((type != 0 && e.type != type) || e.minute < from || e.minute > to)
            continue;
        uint8_t *entry = out + 4 + count * kEntry;
        WriteFixedText(entry + kLogNameAt, kLogName, e.name);
        WriteFixedText(entry + kLogTextAt, kText, e.text);
        PutTimeBlock(entry + kLogTimeAt, CalendarSeconds(2024, 1, 1, 0, 0, 0) + e.minute * 60);
        // The position after this entry in the whole log, not in the page. For type 3 in a made-up
        // log the matches are entries 2, 9 and 16, which carry 3, 10 and 17.
        WriteU32(entry + kLogNextAt, uint32_t(i + 1));
        ++count;
    }
    WriteU32(out, count);
    m_device.Trace().Event("LOG", m_device.Name(), conn.Id(),
                           " position=" + std::to_string(position) + " count=" + std::to_string(count));
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kQueryLog + 1),
                                CSimDevice::ResultBlock(frame.header.session, kResultOk) + list));
}

} // namespace devsim
