#include "ConfigService.h"

#include <cstring>

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

constexpr uint32_t kAllChannels = 0xFFFFFFFF;
constexpr uint32_t kNetworkSubType = 15;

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

}  // namespace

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
        return false;
    }
}

std::vector<uint8_t> &CConfigService::Record(uint32_t subType, size_t size)
{
    const bool fresh = !m_device.HasConfigRecord(subType);
    std::vector<uint8_t> &record = m_device.ConfigRecord(subType, size);
    if (fresh && subType == kNetworkSubType)
        m_device.FillNetworkRecord(record.data());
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
    if (!size || !Slice(*size, channel, offset, length)) {
        payload = CSimDevice::ResultBlock(session, kResultFailed);
    } else {
        std::vector<uint8_t> &record = Record(subType, size->all ? size->all : size->one);
        payload = CSimDevice::ResultBlock(session, kResultOk) +
                  std::string(reinterpret_cast<const char *>(record.data()) + offset, length);
    }
    conn.Send(CSimDevice::Reply(frame, cmd::kConfigReadReply, payload));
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
    if (size && Slice(*size, channel, offset, length) && dataSize == length) {
        std::vector<uint8_t> &record = Record(subType, size->all ? size->all : size->one);
        std::memcpy(record.data() + offset, frame.payload + 12, length);
        result = kResultOk;
    }
    conn.Send(CSimDevice::Reply(frame, cmd::kConfigWriteReply,
                                CSimDevice::ResultBlock(frame.header.session, result)));
}

}  // namespace devsim
