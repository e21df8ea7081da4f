#pragma once

#include <KQSDKRecords.h>

#include <QString>
#include <cstdint>
#include <map>
#include <mutex>

// What each device reports about itself at login and keeps for the session:
// its channel names and the talk formats it accepts. Kept and returned whole.
class CDeviceReports
{
public:
    void SetChannelNames(uint64_t devId, const RQ_CHANNELNAME_CFG &names);
    // 0, or -1 without a table.
    int ChannelNames(uint64_t devId, RQ_CHANNELNAME_CFG &names) const;
    // The name of channel 0-31; empty without a table or for another number.
    QString ChannelName(uint64_t devId, int channel) const;

    void SetTalkFormats(uint64_t devId, const RQ_TALKFORMAT_LIST &formats);
    int TalkFormats(uint64_t devId, RQ_TALKFORMAT_LIST &formats) const;
    // The device's format of that coding type, else its first format; 0 or -1.
    int TalkFormat(uint64_t devId, RQ_TALK_CODING_TYPE type, RQ_TALKDECODE_INFO &format) const;

    void ForgetDevice(uint64_t devId);

private:
    using Lock = std::lock_guard<std::mutex>;
    template <typename Value>
    void Put(std::map<uint64_t, Value> &map, uint64_t devId, const Value &value);
    template <typename Value>
    int CopyOut(const std::map<uint64_t, Value> &map, uint64_t devId, Value &out) const;

    mutable std::mutex m_mutex;
    std::map<uint64_t, RQ_CHANNELNAME_CFG> m_channelNames;
    std::map<uint64_t, RQ_TALKFORMAT_LIST> m_talkFormats;
};
