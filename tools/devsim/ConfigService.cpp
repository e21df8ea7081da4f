#include "ConfigService.h"

#include <cstdio>
#include <cstring>

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

constexpr uint32_t kAllChannels = 0xFFFFFFFF;
constexpr uint32_t kNetworkSubType = 15;
constexpr uint32_t kEncodeSubType = 0;
constexpr uint32_t kPtzSubType = 25;
constexpr uint32_t kRs485SubType = 60;

struct SRecordSize {
    uint32_t subType;
    uint32_t one;  // one channel
    uint32_t all;  // all channels; 0 when one record serves every channel
};

// Record sizes by configuration sub-type.
const SRecordSize kRecordSizes[] = {
    {0, 396, 12672},   {1, 348, 11136},   {2, 120, 3840},    {3, 1360, 87040},
    {4, 1688, 54016},  {5, 1560, 49920},  {6, 1556, 49792},  {7, 1560, 49920},
    {8, 1556, 49792},  {15, 144, 0},      {16, 516, 0},      {17, 144, 0},
    {18, 1680, 0},     {19, 524, 0},      {20, 208, 0},      {21, 216, 0},
    {22, 212, 0},      {23, 8, 0},        {24, 52, 104},     {25, 60, 1920},
    {29, 48, 0},       {33, 84, 0},       {34, 76, 0},       {35, 12, 0},
    {37, 1356, 43392}, {38, 396, 792},    {39, 4, 8},        {40, 472, 0},
    {41, 1720, 0},     {44, 8196, 0},     {45, 6784, 0},     {46, 268, 0},
    {47, 208, 0},      {48, 196, 0},      {51, 16, 0},       {54, 284, 0},
    {56, 520, 0},      {59, 88, 2816},    {60, 60, 1920},    {61, 1380, 0},
    {62, 8, 256},      {70, 412, 0},      {71, 128, 0},      {72, 2296, 73472},
    {73, 2184, 0},     {77, 80, 2560},    {79, 264, 0},      {91, 4220, 33760},
    {99, 36, 288},     {102, 68, 0},      {106, 60, 0},      {107, 64, 0},
    {108, 108, 0},
};

const SRecordSize *FindSize(uint32_t subType)
{
    for (const SRecordSize &s : kRecordSizes) {
        if (s.subType == subType)
            return &s;
    }
    return nullptr;
}

// Where the request's part of the stored image lies; false for a channel the
// record does not have.
bool Slice(const SRecordSize &size, uint32_t channel, size_t &offset, size_t &length)
{
    if (size.all == 0) {
        offset = 0;
        length = size.one;
        return true;
    }
    if (channel == kAllChannels) {
        offset = 0;
        length = size.all;
        return true;
    }
    if (channel >= size.all / size.one)
        return false;
    offset = size_t(channel) * size.one;
    length = size.one;
    return true;
}

// The blocks of the other commands: the command and sub-type a read sends,
// those a write sends, and the bytes (0: any). A read is the preamble alone.
struct SBlock {
    uint16_t read;
    uint32_t readSub;
    uint16_t write;
    uint32_t writeSub;
    size_t size;
};

const SBlock kBlocks[] = {
    {cmd::kChannelNameRead, 36, cmd::kChannelNameWrite, 36, 2048},
    {cmd::kDeviceCommand, 1, cmd::kDeviceCommand, 1, 40},
    {0, 0, cmd::kDeviceCommand, 0, 4},
    {cmd::kDeviceTime, 0, cmd::kDeviceCommand, 11, 32},
    {cmd::kDiskControl, 6, cmd::kDiskControl, 6, 24},
    {cmd::kExtraInfo, 8, 0, 0, 200},
    {0, 0, cmd::kExtraWrite, 0, 0},
    {cmd::kExtraRead1, 0, 0, 0, 64},
    {cmd::kExtraRead2, 0, 0, 0, 48},
    {0, 0, cmd::kExtraCommand, 0, 32},
    {0, 0, cmd::kNetAlarm, 13, 8},
    {0, 0, cmd::kClickKey, 12, 8},
    {0, 0, cmd::kNoDataCommand, 0, 0},
};
constexpr size_t kChannelNamesBlock = 0;
// Refusals a control line may set at once.
constexpr size_t kMaxRefusals = 256;
constexpr size_t kDeviceTimeBlock = 3;

// The device time a read of 1452 returns until one is set: 2024-01-01 12:00:00.
std::string DefaultTime()
{
    std::string t(32, '\0');
    const uint32_t words[8] = {2024, 1, 1, 0, 12, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        WriteU32(reinterpret_cast<uint8_t *>(&t[4 * size_t(i)]), words[i]);
    return t;
}

// A recorder's encoding as it leaves the factory, for each analog channel of
// the record (396 bytes a channel: main, sub and a third stream of 132
// bytes): the main stream D1 at 25 frames, 1536 kbit/s constant, quality 4,
// an I frame every 50; the sub stream CIF at 15 frames, 384 kbit/s; both
// encoded, without audio.
void FillEncodeRecord(std::vector<uint8_t> &record, uint32_t analogChannels)
{
    constexpr size_t kChannelBytes = 396, kStreamBytes = 132, kVideoFlag = 40;
    const struct {
        uint32_t words[7]; // spare, resolution, control, quality, frames, kbit/s, I-frame interval
    } streams[2] = {{{0, 0, 0, 4, 25, 1536, 50}}, {{0, 3, 0, 3, 15, 384, 50}}};
    for (uint32_t c = 0; c < analogChannels && (c + 1) * kChannelBytes <= record.size(); ++c)
        for (size_t s = 0; s < 2; ++s) {
            uint8_t *stream = record.data() + c * kChannelBytes + s * kStreamBytes;
            for (size_t w = 0; w < 7; ++w)
                WriteU32(stream + 4 * w, streams[s].words[w]);
            stream[kVideoFlag] = 1;
        }
}

// A recorder's PTZ lines (and its RS-485 port) as it leaves the factory, for
// each analog channel of the record (60 bytes a channel: the protocol's name
// in 32 bytes, the address, a spare word, the control mode, data bits, stop
// bits, parity and baud rate): PELCOD, the first of its built-in lists,
// address 1, driven over the serial line at 9600 baud, 8 data bits, 1 stop
// bit, no parity.
void FillSerialRecord(std::vector<uint8_t> &record, uint32_t analogChannels)
{
    constexpr size_t kChannelBytes = 60, kNameBytes = 32;
    const uint32_t words[7] = {1, 0, 1, 8, 1, 0, 9600};
    for (uint32_t c = 0; c < analogChannels && (c + 1) * kChannelBytes <= record.size(); ++c) {
        uint8_t *entry = record.data() + c * kChannelBytes;
        WriteFixedText(entry, kNameBytes, "PELCOD");
        for (size_t w = 0; w < 7; ++w)
            WriteU32(entry + kNameBytes + 4 * w, words[w]);
    }
}

std::string Hex(const uint8_t *data, size_t size)
{
    std::string out;
    char byte[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += byte;
    }
    return out;
}

}  // namespace

CConfigService::CConfigService(CSimDevice &device) : m_device(device)
{
    std::string names(2048, '\0');
    for (int i = 0; i < 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "通道%02d", i + 1);
        WriteFixedText(reinterpret_cast<uint8_t *>(&names[64 * size_t(i)]), 64, name);
    }
    for (const auto &named : device.Config().channelNames)
        WriteFixedText(reinterpret_cast<uint8_t *>(&names[64 * size_t(named.first)]), 64, named.second);
    m_blocks[kChannelNamesBlock] = names;
    m_blocks[kDeviceTimeBlock] = DefaultTime();
}

bool CConfigService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case cmd::kConfigRead:
        Read(conn, frame);
        return true;
    case cmd::kConfigWrite:
        Write(conn, frame);
        return true;
    default:
        return Block(conn, frame);
    }
}

bool CConfigService::Block(CSimConnection &conn, const SFrame &frame)
{
    const uint16_t command = frame.header.command;
    bool belongs = false;
    for (const SBlock &b : kBlocks)
        belongs = belongs || b.read == command || b.write == command;
    if (!belongs)
        return false;
    uint32_t subType = 0, channel = 0;
    if (!CSimDevice::ReadPreamble(conn, frame, subType, channel))
        return true;
    const bool bare = frame.payloadSize == 12;
    const uint32_t session = frame.header.session;
    std::string payload = CSimDevice::ResultBlock(session, kResultFailed);
    for (size_t i = 0; i < sizeof kBlocks / sizeof kBlocks[0]; ++i) {
        const SBlock &b = kBlocks[i];
        const bool writes = b.write == command && b.writeSub == subType;
        const bool reads = b.read == command && b.readSub == subType && (bare || !writes);
        if ((reads || writes) && Refused(command, subType))
            break;
        if (reads) {
            std::string data = m_blocks[i];
            if (data.empty()) {
                data.assign(b.size, '\0');
                for (size_t k = 0; k < data.size(); ++k)
                    data[k] = char((k * 7 + command) & 0xFF);
            }
            payload = CSimDevice::ResultBlock(session, kResultOk) + data;
            break;
        }
        if (writes) {
            const size_t size = frame.payloadSize - 12;
            if (b.size == 0 || size == b.size) {
                m_blocks[i].assign(reinterpret_cast<const char *>(frame.payload + 12), size);
                payload = CSimDevice::ResultBlock(session, kResultOk);
                if (size <= 32)
                    m_device.Trace().Event("CONFIG", m_device.Name(), conn.Id(),
                                           " cmd=" + std::to_string(command) +
                                               " sub=" + std::to_string(subType) +
                                               " data=" + Hex(frame.payload + 12, size));
            }
            break;
        }
    }
    conn.Send(CSimDevice::Reply(frame, uint16_t(command + 1), payload));
    return true;
}

std::vector<uint8_t> &CConfigService::Record(uint32_t subType, size_t size)
{
    // The network record is the one set-network by broadcast rewrites.
    if (subType == kNetworkSubType)
        return m_device.NetworkRecord();
    const bool fresh = !m_device.HasConfigRecord(subType);
    std::vector<uint8_t> &record = m_device.ConfigRecord(subType, size);
    if (fresh && subType == kEncodeSubType)
        FillEncodeRecord(record, m_device.AnalogChannels());
    if (fresh && (subType == kPtzSubType || subType == kRs485SubType))
        FillSerialRecord(record, m_device.AnalogChannels());
    return record;
}

void CConfigService::Read(CSimConnection &conn, const SFrame &frame)
{
    uint32_t subType = 0, channel = 0;
    if (!CSimDevice::ReadPreamble(conn, frame, subType, channel))
        return;
    const uint32_t session = frame.header.session;
    const SRecordSize *size = FindSize(subType);
    size_t offset = 0, length = 0;
    std::string payload;
    if (!size || !Slice(*size, channel, offset, length) || Refused(cmd::kConfigRead, subType)) {
        payload = CSimDevice::ResultBlock(session, kResultFailed);
    } else {
        std::vector<uint8_t> &record = Record(subType, size->all ? size->all : size->one);
        payload = CSimDevice::ResultBlock(session, kResultOk) +
                  std::string(reinterpret_cast<const char *>(record.data()) + offset, length);
    }
    conn.Send(CSimDevice::Reply(frame, cmd::kConfigReadReply, payload));
}

bool CConfigService::Refused(uint16_t command, uint32_t subType) const
{
    return m_refusals.count({command, subType}) != 0;
}

bool CConfigService::Command(const std::vector<std::string> &words)
{
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        m_refusals.clear();
        return true;
    }
    if (words.size() == 3 && (words[0] == "refuse" || words[0] == "lift")) {
        uint32_t command = 0, sub = 0;
        // The ability and remote search services refuse their own.
        if (!ParseControlNumber(words[1], command) || command > 0xFFFF || command == cmd::kAbility ||
            command == cmd::kRemoteSearch || !ParseControlNumber(words[2], sub))
            return false;
        const std::pair<uint16_t, uint32_t> key(uint16_t(command), sub);
        if (words[0] == "lift")
            return m_refusals.erase(key) != 0;
        if (m_refusals.size() >= kMaxRefusals && !m_refusals.count(key))
            return false;
        m_refusals.insert(key);
        return true;
    }
    uint32_t subType = 0, count = 0;
    if (words.size() != 3 || words[0] != "refuse-writes" || !ParseControlNumber(words[1], subType) ||
        !ParseControlNumber(words[2], count) || !FindSize(subType))
        return false;
    m_refusedWrites[subType] = count;
    return true;
}

void CConfigService::Write(CSimConnection &conn, const SFrame &frame)
{
    // The record follows the preamble.
    uint32_t subType = 0, channel = 0;
    if (!CSimDevice::ReadPreamble(conn, frame, subType, channel))
        return;
    const size_t dataSize = frame.payloadSize - 12;
    const SRecordSize *size = FindSize(subType);
    size_t offset = 0, length = 0;
    uint32_t result = kResultFailed;
    const auto refused = m_refusedWrites.find(subType);
    if (Refused(cmd::kConfigWrite, subType)) {
        // Refused until lifted: the record stays as it was.
    } else if (refused != m_refusedWrites.end() && refused->second > 0) {
        --refused->second;
    } else if (size && Slice(*size, channel, offset, length) && dataSize == length) {
        std::vector<uint8_t> &record = Record(subType, size->all ? size->all : size->one);
        std::memcpy(record.data() + offset, frame.payload + 12, length);
        result = kResultOk;
    }
    // Which record a write reached: the frame's header does not say.
    m_device.Trace().Event("CONFIG", m_device.Name(), conn.Id(),
                           " cmd=" + std::to_string(frame.header.command) + " sub=" + std::to_string(subType) +
                               " ch=" + std::to_string(static_cast<int32_t>(channel)) +
                               " result=" + std::to_string(result));
    conn.Send(CSimDevice::Reply(frame, cmd::kConfigWriteReply,
                                CSimDevice::ResultBlock(frame.header.session, result)));
}

}  // namespace devsim
