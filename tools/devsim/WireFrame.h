#pragma once
// The device's view of a frame on the wire: a 20-byte little-endian header
// followed by `length` payload bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

constexpr size_t kHeaderSize = 20;
constexpr uint8_t kFrameStart = 0xFF;
// A frame, header included, must stay below this many bytes; the peer's
// receive buffer is that large.
constexpr uint32_t kMaxFrameBytes = 256000;

// Result words the device puts into its replies.
constexpr uint32_t kResultOk = 100;
constexpr uint32_t kResultFailed = 101;
constexpr uint32_t kResultWrongPassword = 203;
constexpr uint32_t kResultUnknownUser = 205;
constexpr uint32_t kResultNoRecord = 109;

namespace cmd {
constexpr uint16_t kLogin = 1000;
constexpr uint16_t kLoginReply = 1001;
constexpr uint16_t kKeepAlive = 1006;
constexpr uint16_t kDeviceInfo = 1020;
constexpr uint16_t kDeviceInfoReply = 1021;
constexpr uint16_t kConfigWrite = 1040;
constexpr uint16_t kConfigWriteReply = 1041;
constexpr uint16_t kConfigRead = 1042;
constexpr uint16_t kConfigReadReply = 1043;
// Configuration blocks, abilities, users, record files, log, remote search.
constexpr uint16_t kChannelNameWrite = 1046;
constexpr uint16_t kChannelNameRead = 1048;
constexpr uint16_t kAbility = 1360;
constexpr uint16_t kFileControl = 1420;
constexpr uint16_t kFileControlReply = 1421;
constexpr uint16_t kPlaybackData = 1422;
constexpr uint16_t kFileConnection = 1424;
constexpr uint16_t kFileConnectionReply = 1425;
constexpr uint16_t kDownloadData = 1426;
constexpr uint16_t kFindByName = 1440;
constexpr uint16_t kQueryLog = 1442;
constexpr uint16_t kFindByTime = 1444;
constexpr uint16_t kDeviceCommand = 1450;
constexpr uint16_t kDeviceTime = 1452;
constexpr uint16_t kDiskControl = 1460;
constexpr uint16_t kRightList = 1470;
constexpr uint16_t kUserList = 1472;
constexpr uint16_t kGroupList = 1474;
constexpr uint16_t kAddGroup = 1476;
constexpr uint16_t kModifyGroup = 1478;
constexpr uint16_t kDeleteGroup = 1480;
constexpr uint16_t kAddUser = 1482;
constexpr uint16_t kModifyUser = 1484;
constexpr uint16_t kDeleteUser = 1486;
constexpr uint16_t kChangePassword = 1488;
constexpr uint16_t kNetAlarm = 1506;
constexpr uint16_t kExtraInfo = 1525;
constexpr uint16_t kExtraWrite = 1540;
constexpr uint16_t kExtraRead1 = 1542;
constexpr uint16_t kExtraRead2 = 1544;
constexpr uint16_t kClickKey = 1550;
constexpr uint16_t kExtraCommand = 1590;
constexpr uint16_t kNoDataCommand = 1632;
constexpr uint16_t kRemoteSearch = 1700;
}  // namespace cmd

struct SFrameHeader {
    uint8_t start = kFrameStart;
    uint8_t reserved = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
    uint32_t session = 0;
    uint32_t requestId = 0;
    uint8_t channel = 0;
    uint8_t subType = 0;
    uint16_t command = 0;
    uint32_t length = 0;
};

// One received frame: its header and a view of its payload (valid while the
// reader that produced it is not fed again).
struct SFrame {
    SFrameHeader header;
    const uint8_t *payload = nullptr;
    size_t payloadSize = 0;
};

SFrameHeader DecodeHeader(const uint8_t *bytes);
void EncodeHeader(const SFrameHeader &header, uint8_t *bytes);

uint32_t ReadU32(const uint8_t *bytes);
void WriteU32(uint8_t *bytes, uint32_t value);

// Text of a fixed-size field: up to the first NUL, or the whole field when it
// has none.
std::string ReadFixedText(const uint8_t *bytes, size_t size);
// Writes text into a zeroed field, cut so that a NUL always follows, or, for
// a field a text may fill (mayFill), cut to the field's size.
void WriteFixedText(uint8_t *bytes, size_t size, const std::string &text, bool mayFill = false);

// A whole frame (header with `length` set from the payload) ready to send.
std::string BuildFrame(SFrameHeader header, const std::string &payload);

}  // namespace devsim
