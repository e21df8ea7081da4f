#pragma once

#include <cstdint>
#include <string>

// Channel types of a backup channel.
enum { kBackupCamera = 2, kBackupAlarmPort = 3 };

// One channel the external backup program records.
class CXmlBackupChannel
{
public:
    static constexpr std::size_t kMaxNameBytes = 35;

    CXmlBackupChannel(int64_t deviceId, int channelNo, const char *name, int channelType);

    // The name, at most kMaxNameBytes bytes of UTF-8 (a longer one is cut).
    const std::string &name() const { return m_name; }
    void setName(const char *name);

    int m_channelType; // kBackupCamera or kBackupAlarmPort
    int64_t m_deviceId;
    int m_channelNo;   // from 0

private:
    std::string m_name;
};
