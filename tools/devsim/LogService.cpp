#include "LogService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "SimDisk.h"
#include "Trace.h"

namespace devsim {

namespace {

constexpr size_t kPage = 128;
constexpr size_t kEntry = 160;
constexpr size_t kText = 68;

const char *const kTexts[] = {"系统启动", "用户登录", "配置修改", "录像开始",
                              "报警输入", "硬盘检查", "远程访问"};

// Entries are a minute apart from 2024-01-01 00:00:00.
int64_t Minute(const uint8_t *date, const uint8_t *time)
{
    const int64_t seconds =
        CalendarSeconds(int(ReadU32(date)), int(ReadU32(date + 4)), int(ReadU32(date + 8)),
                        int(ReadU32(time)), int(ReadU32(time + 4)), 0);
    return (seconds - CalendarSeconds(2024, 1, 1, 0, 0, 0)) / 60;
}

} // namespace

CLogService::CLogService(CSimDevice &device) : m_device(device)
{
    const int count = device.Config().logEntries;
    for (int i = 0; i < count; ++i) {
        const size_t kind = size_t(i) % 7;
        m_entries.push_back(
            {uint32_t(kind + 1), int64_t(i), std::string(kTexts[kind]) + " " + std::to_string(i)});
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

    std::string list(4 + kPage * kEntry, '\0');
    uint8_t *out = reinterpret_cast<uint8_t *>(&list[0]);
    uint32_t count = 0;
    for (size_t i = position; i < m_entries.size() && count < kPage; ++i) {
        const SEntry &e = m_entries[i];
        if ((type != 0 && e.type != type) || e.minute < from || e.minute > to)
            continue;
        uint8_t *entry = out + 4 + count * kEntry;
        WriteU32(entry, uint32_t(i));
        WriteU32(entry + 4, e.type);
        PutTimeBlock(entry + 8, CalendarSeconds(2024, 1, 1, 0, 0, 0) + e.minute * 60);
        WriteFixedText(entry + 56, kText, e.text);
        WriteU32(entry + 156, uint32_t(i + 1));
        ++count;
    }
    WriteU32(out, count);
    m_device.Trace().Event("LOG", m_device.Name(), conn.Id(),
                           " position=" + std::to_string(position) + " count=" + std::to_string(count));
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kQueryLog + 1),
                                CSimDevice::ResultBlock(frame.header.session, kResultOk) + list));
}

} // namespace devsim
